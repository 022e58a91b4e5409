#include "platform/file_dialogs.h"

#include <QFileDialog>
#include <QStringList>
#include <algorithm>

#include "platform/idle.h"

namespace {

FileDialogs::Responder& CurrentResponder() {
  static FileDialogs::Responder responder;
  return responder;
}

}  // namespace

namespace FileDialogs {

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      // Some dialogs match patterns case by case: "*.JPG" alone would hide photo.jpg.
      const QString pattern = p.trimmed();
      if (!patterns.contains(pattern.toLower())) patterns << pattern.toLower();
      if (!patterns.contains(pattern)) patterns << pattern;
    }
    // The description's own bracket would read as patterns: they are named once, after it.
    QString description = parts[i];
    const int paren = description.indexOf('(');
    if (paren >= 0) description = description.left(paren).trimmed();
    out << description + " (" + patterns.join(' ') + ")";
  }
  return out;
}

void SetResponder(Responder responder) { CurrentResponder() = std::move(responder); }

std::optional<TFileDialogChoice> Run(QWidget* parent, const TFileDialogRequest& request) {
  IdleGate gate;
  if (CurrentResponder()) return CurrentResponder()(request);
  const QStringList filters = QtNameFilters(request.Filter);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The program asks its own overwrite question.
  if (request.Save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.Folder.isEmpty()) dialog.setDirectory(request.Folder);
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  dialog.setNameFilters(filters);
  const int index = std::clamp(request.FilterIndex, 1, static_cast<int>(std::max<qsizetype>(filters.size(), 1)));
  if (!filters.isEmpty()) dialog.selectNameFilter(filters[index - 1]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  TFileDialogChoice choice;
  choice.Path = dialog.selectedFiles().first();
  choice.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (choice.FilterIndex < 1) choice.FilterIndex = 1;
  return choice;
}

}  // namespace FileDialogs
