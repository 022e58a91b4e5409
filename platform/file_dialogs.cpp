#include "platform/file_dialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QStringList>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/idle.h"

namespace {

FileDialogs::Responder& CurrentResponder() {
  static FileDialogs::Responder responder;
  return responder;
}

}  // namespace

namespace FileDialogs {

namespace {

// The filter's description|patterns pairs as Qt's name filters, each pattern
// replaced by its variants.
QStringList NameFilters(const QString& filter, const std::function<QStringList(const QString&)>& variants) {
  const QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
      for (const QString& v : variants(p.trimmed()))
        if (!patterns.contains(v)) patterns << v;
    // The description's own bracket would read as patterns: they are named once, after it.
    QString description = parts[i];
    const int paren = description.indexOf('(');
    if (paren >= 0) description = description.left(paren).trimmed();
    // A description the message tables hold ("Image files") speaks the
    // interface language; the language tables' own filters come translated.
    description = QString::fromStdString(Dialogs::InInterfaceLanguage(description.toStdString()));
    out << description + " (" + patterns.join(' ') + ")";
  }
  return out;
}

}  // namespace

QStringList QtNameFilters(const QString& filter) {
  // Some dialogs match patterns case by case: "*.JPG" alone would hide photo.jpg.
  return NameFilters(filter, [](const QString& p) { return QStringList{p.toLower(), p}; });
}

QStringList AnyCaseNameFilters(const QString& filter) {
  return NameFilters(filter, [](const QString& p) {
    QString pattern;
    for (const QChar c : p) {
      if (c.toLower() != c.toUpper())
        pattern += QString("[%1%2]").arg(c.toLower(), c.toUpper());
      else
        pattern += c;
    }
    return QStringList{pattern};
  });
}

void SetResponder(Responder responder) { CurrentResponder() = std::move(responder); }

std::optional<TFileDialogChoice> Run(QWidget* parent, const TFileDialogRequest& request) {
  IdleGate gate;
  if (CurrentResponder()) {
    std::optional<TFileDialogChoice> choice = CurrentResponder()(request);
    if (choice && choice->Paths.isEmpty() && !choice->Path.isEmpty()) choice->Paths = {choice->Path};
    if (choice && choice->Path.isEmpty() && !choice->Paths.isEmpty()) choice->Path = choice->Paths.first();
    return choice;
  }
  QFileDialog dialog(parent);
  // Wide enough for the detail columns, each as wide as its heading and
  // entries in the language (a type or a date is never cut to "...").
  dialog.resize(dialog.sizeHint().expandedTo(QSize(860, 520)));
  for (QTreeView* details : dialog.findChildren<QTreeView*>())
    details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  if (!request.Title.isEmpty()) dialog.setWindowTitle(request.Title);
  if (request.ChooseFolder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!request.Folder.isEmpty()) dialog.setDirectory(request.Folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    TFileDialogChoice choice;
    choice.Path = dialog.selectedFiles().first();
    choice.Paths = {choice.Path};
    return choice;
  }
  const QStringList filters = request.AnyCase ? AnyCaseNameFilters(request.Filter) : QtNameFilters(request.Filter);
  // The bracketed any-case patterns would only clutter the filter's name.
  if (request.AnyCase) dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile
                                  : (request.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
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
  choice.Paths = request.Multiple ? dialog.selectedFiles() : QStringList{choice.Path};
  choice.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (choice.FilterIndex < 1) choice.FilterIndex = 1;
  return choice;
}

}  // namespace FileDialogs
