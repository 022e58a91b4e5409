// The main window's side of the language choice: the language menu's 23
// actions, the first-run language steps and the bindings of this window's
// texts and reading direction.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>

#include "languages/language_bindings.h"
#include "languages/language_choice.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/toolbar.h"
#include "platform/guard.h"

namespace {

// The drop-downs of the File, Edit and Help menus are at least as wide as
// their first entry followed by this many blanks.
void WidenMenu(QMenu* menu, const QString& firstEntry, int blanks) {
  if (!menu) return;
  const QFontMetrics metrics(menu->font());
  // Room for the check column, the shortcut column and the frame.
  menu->setMinimumWidth(metrics.horizontalAdvance(firstEntry + QString(blanks, ' ')) + 48);
}

void BindMainWindowTexts(TForm1& form) {
  // Only the main window and its menu bar read right to left, for Arabic;
  // the panes keep their left-to-right drawing and every other window is
  // left to right whatever it inherits.
  TLanguageBinder direction(&form, TLanguageStep::Direction);
  direction.Custom([&form](const TLanguageApplication& a) {
    const Qt::LayoutDirection d = a.LanguageName == QLatin1String("Arab") ? Qt::RightToLeft : Qt::LeftToRight;
    form.setLayoutDirection(d);
    if (form.ActionMainMenuBar1) form.ActionMainMenuBar1->setLayoutDirection(d);
    for (QWidget* pane : {static_cast<QWidget*>(form.ScrollBox1), static_cast<QWidget*>(form.ScrollBox2)})
      if (pane) pane->setLayoutDirection(Qt::LeftToRight);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &form && !qobject_cast<QMenu*>(w)) w->setLayoutDirection(Qt::LeftToRight);
    // The main window's drop-downs and pop-ups are windows of their own, which
    // take no direction from it: they read as its menu bar does.
    for (QMenu* menu : form.findChildren<QMenu*>()) menu->setLayoutDirection(d);
  });
  TLanguageBinder bind(&form, TLanguageStep::MainWindow);
  // The menus of the menu bar and the two submenus of Help.
  bind.Text(form.findChild<QMenu*>("File1"), 0);
  bind.Text(form.findChild<QMenu*>("Edit1"), 7);
  bind.Text(form.findChild<QMenu*>("About1"), 22);
  bind.Text(form.findChild<QMenu*>("Changelangage1"), 6);
  bind.Text(form.findChild<QMenu*>("Changewindowstyle1"), 8);
  // Every command's action: its menu entries, pop-ups and the processing bar share it.
  static const std::pair<const char*, int> actions[] = {
      {"Ouvrir", 1},        {"Savedrawing1", 2},       {"Savecurrentimage1", 2}, {"papierpeint1", 3},
      {"Impression1", 4},   {"Quitter1", 5},           {"ResizeSource1", 9},     {"RotRight1", 10},
      {"RotLeft1", 11},     {"Cancel1", 12},           {"Retablir1", 13},        {"Copierpressepapier1", 14},
      {"Collerpressepapier1", 15}, {"ModifySource1", 16}, {"AutoContrast1", 17}, {"CancelProcess1", 18},
      {"Batch1", 19},       {"Dessin1", 20},           {"AjouterTexte1", 21},    {"Apropos1", 23},
      {"Onlinehelp1", 24},  {"Intervertir1", 217},     {"Invert1", 236},         {"Coffee1", 29},
      {"Thx1", 169},        {"Check4update1", 180},    {"Scripting1", 208},      {"CropSelection1", 28},
  };
  for (const auto& [name, line] : actions) bind.Text(form.Action(name), line);
  bind.Hint(form.ScrollBox2, 26);
  bind.Custom([&form](const TLanguageApplication& a) {
    WidenMenu(form.findChild<QMenu*>("File1"), a.Line(1), 30);
    WidenMenu(form.findChild<QMenu*>("Edit1"), a.Line(12), 75);
    WidenMenu(form.findChild<QMenu*>("About1"), a.Line(24), 50);
    // Tool-bar hints: the captions just set, and four lines of their own.
    const auto text = [&form](const char* action) { return form.Action(action)->text(); };
    form.Panel1->Hints = {text("Ouvrir"),        text("Savedrawing1"), text("Copierpressepapier1"),
                          text("Collerpressepapier1"), text("Cancel1"), text("Retablir1"),
                          a.Line(28),            text("ModifySource1"), text("Dessin1"),
                          text("AjouterTexte1"), text("Impression1"),  text("Apropos1"),
                          text("Onlinehelp1"),   a.Line(29),           a.Line(30),
                          a.Line(31),            a.Line(32)};
    // The style names are the same in every language but Japanese.
    const bool japanese = a.LanguageName == QLatin1String("Japanese");
    form.Action("Carbon2")->setText(japanese ? QString::fromUtf8("チャコール") : QStringLiteral("Charcoal"));
    form.Action("Obsidian2")->setText(japanese ? QString::fromUtf8("黒曜石") : QStringLiteral("Obsidian"));
    form.Action("Slate2")->setText(japanese ? QString::fromUtf8("スレート") : QStringLiteral("Slate"));
  });
}

}  // namespace

void InstallLanguageChoice(TForm1& form) {
  for (const TUiLanguageEntry& language : UiLanguages()) {
    QAction* action = form.Action(language.Action);
    if (!action) continue;
    form.LanguageActions[QString::fromLatin1(language.Action)] = action;
    action->setEnabled(true);
    action->setToolTip(QString());
    QObject::connect(action, &QAction::triggered, &form, [&form, &language] {
      GuardedCall([&] { SetLanguage(form, language); });
    });
  }
  if (!form.Seams.DetectLanguageFromLocale)
    form.Seams.DetectLanguageFromLocale = [&form] { DetectLanguageFromLocale(form); };
  if (!form.Seams.SelectLanguageByName)
    form.Seams.SelectLanguageByName = [&form] { SelectLanguageByName(form); };
  BindMainWindowTexts(form);
}
