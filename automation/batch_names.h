// Where a batch run writes each result, and in which format: the input's
// file name with "_Vellumine" before its extension, in the output folder.
// The format follows the output's extension, so an input the writers have no
// format for (a GIF, a name without extension) is written as ".bmp".
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The open dialog's filter of the batch window's "Add files".
inline constexpr const char* BatchOpenFilter =
    "All Image Files (*.jpg, *.png, *.bmp, *.gif)|*.jpg;*.jpeg;*.png;*.bmp;*.gif|PNG Image Files (*.png)|*.png|"
    "BMP Image Files (*.bmp)|*.bmp|JPEG Image Files (*.jpg)|*.jpg;*.jpeg|GIF Image Files (*.gif)|*.gif";

enum class TBatchFormat { Jpeg, Png, Bmp };

// The output path of one input: folder, a separator unless the folder ends
// in one (none for an empty folder), then the name with "_Vellumine" before
// the extension; ".bmp" takes the place of any extension but .jpg, .jpeg,
// .png and .bmp (any case, kept as written).
QString BatchOutputName(const QString& inputPath, const QString& folder);

struct TBatchOutput {
  QString Path;
  // Another input of the list already maps to the plain name: this one got
  // "_2", "_3" ... before its extension.
  bool Renamed = false;
};

// The output of every input, in order; two inputs never share one.
std::vector<TBatchOutput> BatchOutputNames(const QStringList& inputPaths, const QString& folder);

// The format an output path is written in, by its extension in any case.
TBatchFormat BatchOutputFormat(const QString& outputPath);
