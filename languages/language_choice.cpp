/*
 * Lists the 23 interface languages, each with its stored name, table-file name and menu action
 * name, and maps each one by position to its table in the repository. SetLanguage stores the name
 * in the host, applies the table and checks the matching menu action. ApplyLanguage works in a
 * fixed order: direction bindings, shared messages, current language, message and Qt translations,
 * window bindings, text fitting, then the shown-again bindings. Other entry points set the name
 * from the locale, apply a stored name, or go back to English with no language chosen.
 */
#include "languages/language_choice.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "languages/U_Repository.h"
#include "languages/language_bindings.h"
#include "languages/locale_language.h"
#include "languages/message_texts.h"
#include "languages/qt_translations.h"
#include "platform/text_fit.h"

namespace {

// Index i here must match index i of kTables. The stored name "Arab" differs from its table file
// "Arabic".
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
// Catches only a count mismatch, not two entries swapped.
static_assert(std::size(kTables) == std::size(kLanguages));

// The setters below pass only names that appear in kLanguages, so the lookup finds an entry.
const TUiLanguageEntry& Entry(const char* name) { return *FindUiLanguage(QString::fromLatin1(name)); }

}  // namespace

std::span<const TUiLanguageEntry> UiLanguages() { return kLanguages; }

// A linear, exact, case-sensitive search, so "french" finds nothing.
const TUiLanguageEntry* FindUiLanguage(const QString& name) {
  for (const TUiLanguageEntry& l : kLanguages)
    if (name == QLatin1String(l.Name)) return &l;
  return nullptr;
}

// Indexes by pointer difference, so `language` must be an element of kLanguages (from UiLanguages
// or FindUiLanguage), not a copy. For example, &kLanguages[10] gives index 10, which is
// ArabicText.
const TLanguageText& TableOf(const TUiLanguageEntry& language) {
  if (!Repository) return EnglishTable();
  return Repository->*kTables[&language - kLanguages];
}

// Callers must set host.LanguageName first; it names the language for every binding, the messages
// and the Qt translations.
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
  // A name outside the list, such as "void", falls back to the English messages.
  SetMessageLanguage(entry ? entry->TableFile : "English");
  ApplyQtTranslations(name);
  // SetCurrentLanguage ran just before, so a window that binds during this walk starts in the new
  // table.
  ApplyBindings(TLanguageStep::MainWindow, TLanguageStep::Script, table, name);
  // Every text shows whole: controls grow to their texts in this language,
  // and a window kept left to right (all but the host's own) aligns
  // right-to-left texts to the left.
  const QWidget* own = dynamic_cast<const QWidget*>(&host);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Menus are neither kept left to right nor fitted.
    if (qobject_cast<QMenu*>(w)) continue;
    if (w != own) KeepTextsLeftToRight(w);
    FitTextsToControls(w);
  }
  // 16. Windows shown again, so that their show handlers run with the new texts.
  ApplyBindings(TLanguageStep::ShownAgain, table, name);
}

// The name is set before ApplyLanguage, which reads it. A missing or null action leaves the menu
// checks unchanged.
void SetLanguage(TLanguageHost& host, const TUiLanguageEntry& language) {
  host.LanguageName = QString::fromLatin1(language.Name);
  ApplyLanguage(host, TableOf(language));
  const auto action = host.LanguageActions.find(QString::fromLatin1(language.Action));
  if (action != host.LanguageActions.end() && action->second) action->second->setChecked(true);
}

// Expands to SetLanguageEnglish and the rest, each looking up its entry by name.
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

// Only sets the name (locale, then locale code, then table name); nothing is applied until
// SelectLanguageByName runs.
void DetectLanguageFromLocale(TLanguageHost& host, const std::function<QString(const char*)>& getenv) {
  host.LanguageName = LocaleLanguageTable(LcidFromLocale(LocaleFromEnvironment(getenv)));
}

// Applies no bindings, so open windows keep their texts until the next ApplyLanguage.
void ResetLanguageState() {
  SetCurrentLanguage(EnglishTable(), QStringLiteral("void"));
  SetMessageLanguage("English");
  ApplyQtTranslations(QString());
  InterfaceMessages.Fill(EnglishTable());
}
