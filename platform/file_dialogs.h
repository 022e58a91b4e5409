// The open and save dialogs, behind a seam so that tests can script the
// chosen file. Every dialog holds the idle gate while it shows.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

struct TFileDialogRequest {
  bool Save = false;
  QString Folder;       // the initial folder; empty for the current one
  QString FileName;     // the proposed name (save)
  QString Filter;       // "Text (*.a)|*.A|Other (*.b)|*.b": description|patterns pairs
  int FilterIndex = 1;  // 1-based
  QString DefaultExtension;
  bool Multiple = false;     // open: several files may be chosen
  bool ChooseFolder = false; // a folder browser instead of a file dialog
  bool AnyCase = false;      // the filter's patterns match names in any case
  QString Title;             // the dialog's title; empty for the usual one
};

struct TFileDialogChoice {
  QString Path;         // the first chosen file, or the chosen folder
  int FilterIndex = 1;
  QStringList Paths;    // every chosen file, in the dialog's order (Path alone when one)
};

namespace FileDialogs {

// The filter "Text (*.a)|*.A|Other (*.b)|*.b" as Qt's name filters, one per
// pair, each pattern also in lower case: {"Text (*.a *.A)", "Other (*.b)"}.
QStringList QtNameFilters(const QString& filter);
// The same with every pattern in any case: "*.jpg" -> "*.[jJ][pP][gG]".
QStringList AnyCaseNameFilters(const QString& filter);

// Nothing when cancelled.
std::optional<TFileDialogChoice> Run(QWidget* parent, const TFileDialogRequest& request);

using Responder = std::function<std::optional<TFileDialogChoice>(const TFileDialogRequest&)>;
// An empty responder brings the real dialogs back.
void SetResponder(Responder responder);

}  // namespace FileDialogs
