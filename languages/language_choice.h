// Choosing the interface language: the 23 languages, their setters and menu
// handlers, the choice by name at start-up, the choice from the locale, and
// ApplyLanguage, which writes one table into every window.
#pragma once

#include <QString>
#include <functional>
#include <span>

#include "languages/language_text.h"

class TForm1;

struct TUiLanguageEntry {
  const char* Name;          // held in LanguageName and the settings file
  const char* TableFile;     // languages/tables/<TableFile>.txt
  const char* Action;        // the language's action in the main window
};

// The 23 languages in the order of the language menu.
std::span<const TUiLanguageEntry> UiLanguages();
// The entry of a name, compared exactly; nullptr when none matches.
const TUiLanguageEntry* FindUiLanguage(const QString& name);
// The table of a language held by the repository (English when there is no
// repository yet).
const TLanguageText& TableOf(const TUiLanguageEntry& language);

// Writes `table` into every window (LanguageName must already name it).
void ApplyLanguage(TForm1& form, const TLanguageText& table);

// Sets LanguageName to the language and applies its table.
void SetLanguage(TForm1& form, const TUiLanguageEntry& language);
void SetLanguageEnglish(TForm1& form);
void SetLanguageFrench(TForm1& form);
void SetLanguageGerman(TForm1& form);
void SetLanguageItalian(TForm1& form);
void SetLanguageRussian(TForm1& form);
void SetLanguagePolish(TForm1& form);
void SetLanguageCzech(TForm1& form);
void SetLanguageFinnish(TForm1& form);
void SetLanguageDutch(TForm1& form);
void SetLanguageRomanian(TForm1& form);
void SetLanguageArab(TForm1& form);
void SetLanguageSpanish(TForm1& form);
void SetLanguageAfrikaans(TForm1& form);
void SetLanguageSwedish(TForm1& form);
void SetLanguageGreek(TForm1& form);
void SetLanguageLatvian(TForm1& form);
void SetLanguageTurkish(TForm1& form);
void SetLanguageHungarian(TForm1& form);
void SetLanguageChinese(TForm1& form);
void SetLanguageSerbian(TForm1& form);
void SetLanguagePortuguese(TForm1& form);
void SetLanguageJapanese(TForm1& form);
void SetLanguageHangul(TForm1& form);

// Applies the language LanguageName names and checks its action; a name that
// matches none (compared case-sensitively) applies nothing.
void SelectLanguageByName(TForm1& form);

// Sets LanguageName from the user's locale; `getenv` reads the environment
// (the process's when empty).
void DetectLanguageFromLocale(TForm1& form, const std::function<QString(const char*)>& getenv = {});

// Enables the 23 language actions, connects each to its setter, fills the
// first-run hooks and binds the main window's texts. Called once by TForm1.
void InstallLanguageChoice(TForm1& form);

// Back to the English texts with no language chosen (the main window's end).
void ResetLanguageState();
