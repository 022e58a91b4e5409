/*
 * Builds the batch output path of each input file and the format it is written in. The name is
 * taken after the last '/' and split at its last dot. Any extension other than .jpg, .jpeg, .png
 * or .bmp becomes ".bmp", and the marker goes before the extension. BatchOutputNames checks every
 * path against those already given, so clashes within one list are renamed, and BatchOutputFormat
 * reads the format back from the extension.
 */
#include "automation/batch_names.h"

#include <QSet>

namespace {

const QString Marker = QStringLiteral("_Vellumine");

bool WrittenExtension(const QString& ext) {
  const QString lower = ext.toLower();
  return lower == ".jpg" || lower == ".jpeg" || lower == ".png" || lower == ".bmp";
}

// The file name after the last separator: a dot in a folder's name is no extension.
QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

QString WithSeparator(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith('/')) return folder;
  return folder + '/';
}

// The name split at its last dot; the extension is empty when there is none.
void SplitName(const QString& name, QString& stem, QString& ext) {
  const int dot = name.lastIndexOf('.');
  stem = dot < 0 ? name : name.left(dot);
  ext = dot < 0 ? QString() : name.mid(dot);
  if (!WrittenExtension(ext)) ext = QStringLiteral(".bmp");
}

}  // namespace

QString BatchOutputName(const QString& inputPath, const QString& folder) {
  QString stem, ext;
  SplitName(FileNameOf(inputPath), stem, ext);
  return WithSeparator(folder) + stem + Marker + ext;
}

std::vector<TBatchOutput> BatchOutputNames(const QStringList& inputPaths, const QString& folder) {
  std::vector<TBatchOutput> out;
  QSet<QString> taken;
  for (const QString& input : inputPaths) {
    QString stem, ext;
    SplitName(FileNameOf(input), stem, ext);
    const QString base = WithSeparator(folder) + stem + Marker;
    TBatchOutput o{base + ext, false};
    // Inputs "a/x.png" and "b/x.png" with folder "out" give "out/x_Vellumine.png" and then
    // "out/x_Vellumine_2.png"; "x.gif" and "x.bmp" both map to a ".bmp" name, so the second of
    // them is renamed as well.
    for (int n = 2; taken.contains(o.Path); ++n) o = {base + '_' + QString::number(n) + ext, true};
    taken.insert(o.Path);
    out.push_back(o);
  }
  return out;
}

TBatchFormat BatchOutputFormat(const QString& outputPath) {
  const QString name = FileNameOf(outputPath).toLower();
  if (name.endsWith(".jpg") || name.endsWith(".jpeg")) return TBatchFormat::Jpeg;
  if (name.endsWith(".png")) return TBatchFormat::Png;
  return TBatchFormat::Bmp;
}
