#include "languages/language_choice.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>

#include "languages/U_Repository.h"
#include "languages/language_bindings.h"
#include "languages/locale_language.h"
#include "languages/message_texts.h"
#include "languages/qt_translations.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/toolbar.h"
#include "platform/guard.h"
#include "platform/text_fit.h"

namespace {

const TUiLanguageEntry kLanguages[] = {
    {"English", "English", "Anglais1"},        {"French", "French", "Francais1"},
    {"German", "German", "Allemand1"},         {"Italian", "Italian", "Italien1"},
    {"Russian", "Russian", "Russe1"},          {"Polish", "Polish", "Polonais1"},
    {"Czech", "Czech", "Tcheque1"},            {"Finnish", "Finnish", "Finnois1"},
    {"Dutch", "Dutch", "Hollandais1"},         {"Romanian", "Romanian", "Roumain1"},
    {"Arab", "Arabic", "Arabe1"},              {"Spanish", "Spanish", "Espagnol1"},
    {"Afrikaans", "Afrikaans", "Afrikaans2"},  {"Swedish", "Swedish", "Suedois1"},
    {"Greek", "Greek", "Grec1"},               {"Latvian", "Latvian", "Letton1"},
    {"Turkish", "Turkish", "Turc1"},           {"Hungarian", "Hungarian", "Hongrois1"},
    {"Chinese", "Chinese", "Chinois1"},        {"Serbian", "Serbian", "Serbe1"},
    {"Portuguese", "Portuguese", "Portugais1"}, {"Japanese", "Japanese", "Japonais1"},
    {"Hangul", "Hangul", "Coreen1"},
};

// The repository's table of each language, in the order of kLanguages.
TLanguageText TRepository::* const kTables[] = {
    &TRepository::EnglishText,   &TRepository::FrenchText,   &TRepository::GermanText,
    &TRepository::ItalianText,   &TRepository::RussianText,  &TRepository::PolishText,
    &TRepository::CzechText,     &TRepository::FinnishText,  &TRepository::DutchText,
    &TRepository::RomanianText,  &TRepository::ArabicText,   &TRepository::SpanishText,
    &TRepository::AfrikaansText, &TRepository::Swedishtext,  &TRepository::GreekText,
    &TRepository::LatvianText,   &TRepository::TurkishText,  &TRepository::HungarianText,
    &TRepository::ChineseText,   &TRepository::SerbianText,  &TRepository::PortugueseText,
    &TRepository::JapaneseText,  &TRepository::HangulText,
};
static_assert(std::size(kTables) == std::size(kLanguages));

const TUiLanguageEntry& Entry(const char* name) { return *FindUiLanguage(QString::fromLatin1(name)); }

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

std::span<const TUiLanguageEntry> UiLanguages() { return kLanguages; }

const TUiLanguageEntry* FindUiLanguage(const QString& name) {
  for (const TUiLanguageEntry& l : kLanguages)
    if (name == QLatin1String(l.Name)) return &l;
  return nullptr;
}

const TLanguageText& TableOf(const TUiLanguageEntry& language) {
  if (!Repository) return EnglishTable();
  return Repository->*kTables[&language - kLanguages];
}

void ApplyLanguage(TLanguageHost& host, const TLanguageText& table) {
  const QString name = host.LanguageName;
  // 1. Which windows read right to left.
  ApplyBindings(TLanguageStep::Direction, table, name);
  // 2 and 6. The shared messages.
  InterfaceMessages.Fill(table);
  // 3 .. 15. Every window's bound texts, window by window.
  SetCurrentLanguage(table, name);
  // The program's own messages and Qt's own dialogs follow the same choice.
  const TUiLanguageEntry* entry = FindUiLanguage(name);
  SetMessageLanguage(entry ? entry->TableFile : "English");
  ApplyQtTranslations(name);
  ApplyBindings(TLanguageStep::MainWindow, TLanguageStep::Script, table, name);
  // Every text shows whole: controls grow to their texts in this language,
  // and a window kept left to right (all but the host's own) aligns
  // right-to-left texts to the left.
  const QWidget* own = dynamic_cast<const QWidget*>(&host);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(w)) continue;
    if (w != own) KeepTextsLeftToRight(w);
    FitTextsToControls(w);
  }
  // 16. Windows shown again, so that their show handlers run with the new texts.
  ApplyBindings(TLanguageStep::ShownAgain, table, name);
}

void SetLanguage(TLanguageHost& host, const TUiLanguageEntry& language) {
  host.LanguageName = QString::fromLatin1(language.Name);
  ApplyLanguage(host, TableOf(language));
  if (QAction* a = host.Action(language.Action)) a->setChecked(true);
}

#define VELLUMINE_LANGUAGE_SETTER(Suffix, Name) \
  void SetLanguage##Suffix(TLanguageHost& host) { SetLanguage(host, Entry(Name)); }
VELLUMINE_LANGUAGE_SETTER(English, "English")
VELLUMINE_LANGUAGE_SETTER(French, "French")
VELLUMINE_LANGUAGE_SETTER(German, "German")
VELLUMINE_LANGUAGE_SETTER(Italian, "Italian")
VELLUMINE_LANGUAGE_SETTER(Russian, "Russian")
VELLUMINE_LANGUAGE_SETTER(Polish, "Polish")
VELLUMINE_LANGUAGE_SETTER(Czech, "Czech")
VELLUMINE_LANGUAGE_SETTER(Finnish, "Finnish")
VELLUMINE_LANGUAGE_SETTER(Dutch, "Dutch")
VELLUMINE_LANGUAGE_SETTER(Romanian, "Romanian")
VELLUMINE_LANGUAGE_SETTER(Arab, "Arab")
VELLUMINE_LANGUAGE_SETTER(Spanish, "Spanish")
VELLUMINE_LANGUAGE_SETTER(Afrikaans, "Afrikaans")
VELLUMINE_LANGUAGE_SETTER(Swedish, "Swedish")
VELLUMINE_LANGUAGE_SETTER(Greek, "Greek")
VELLUMINE_LANGUAGE_SETTER(Latvian, "Latvian")
VELLUMINE_LANGUAGE_SETTER(Turkish, "Turkish")
VELLUMINE_LANGUAGE_SETTER(Hungarian, "Hungarian")
VELLUMINE_LANGUAGE_SETTER(Chinese, "Chinese")
VELLUMINE_LANGUAGE_SETTER(Serbian, "Serbian")
VELLUMINE_LANGUAGE_SETTER(Portuguese, "Portuguese")
VELLUMINE_LANGUAGE_SETTER(Japanese, "Japanese")
VELLUMINE_LANGUAGE_SETTER(Hangul, "Hangul")
#undef VELLUMINE_LANGUAGE_SETTER

void SelectLanguageByName(TLanguageHost& host) {
  // The names are compared exactly; their order does not matter then.
  if (const TUiLanguageEntry* language = FindUiLanguage(host.LanguageName)) SetLanguage(host, *language);
}

void DetectLanguageFromLocale(TLanguageHost& host, const std::function<QString(const char*)>& getenv) {
  host.LanguageName = LocaleLanguageTable(LcidFromLocale(LocaleFromEnvironment(getenv)));
}

void InstallLanguageChoice(TForm1& form) {
  for (const TUiLanguageEntry& language : kLanguages) {
    QAction* action = form.Action(language.Action);
    if (!action) continue;
    action->setEnabled(true);
    action->setToolTip(QString());
    QObject::connect(action, &QAction::triggered, &form, [&form, &language] {
      GuardedCall([&] { SetLanguage(form, language); });
    });
  }
  if (!form.FirstRun.DetectLanguageFromLocale)
    form.FirstRun.DetectLanguageFromLocale = [&form] { DetectLanguageFromLocale(form); };
  if (!form.FirstRun.SelectLanguageByName)
    form.FirstRun.SelectLanguageByName = [&form] { SelectLanguageByName(form); };
  BindMainWindowTexts(form);
}

void ResetLanguageState() {
  SetCurrentLanguage(EnglishTable(), QStringLiteral("void"));
  SetMessageLanguage("English");
  ApplyQtTranslations(QString());
  InterfaceMessages.Fill(EnglishTable());
}
