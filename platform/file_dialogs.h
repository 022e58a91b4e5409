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
};

struct TFileDialogChoice {
  QString Path;
  int FilterIndex = 1;
};

namespace FileDialogs {

// The filter "Text (*.a)|*.A|Other (*.b)|*.b" as Qt's name filters, one per
// pair, each pattern also in lower case: {"Text (*.a *.A)", "Other (*.b)"}.
QStringList QtNameFilters(const QString& filter);

// Nothing when cancelled.
std::optional<TFileDialogChoice> Run(QWidget* parent, const TFileDialogRequest& request);

using Responder = std::function<std::optional<TFileDialogChoice>(const TFileDialogRequest&)>;
// An empty responder brings the real dialogs back.
void SetResponder(Responder responder);

}  // namespace FileDialogs
