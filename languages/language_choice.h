// Choosing the interface language: the 23 languages, their setters, the
// choice by name at start-up, the choice from the locale, and ApplyLanguage,
// which writes one table into every window through the bindings each window
// made (language_bindings.h). The language menu's actions and the first-run
// hooks are the main window's (mainwindow/U_Main_language.cpp).
#pragma once

#include <QString>
#include <functional>
#include <span>

#include "languages/language_host.h"
#include "languages/language_text.h"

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
void ApplyLanguage(TLanguageHost& host, const TLanguageText& table);

// Sets LanguageName to the language and applies its table.
void SetLanguage(TLanguageHost& host, const TUiLanguageEntry& language);
void SetLanguageEnglish(TLanguageHost& host);
void SetLanguageFrench(TLanguageHost& host);
void SetLanguageGerman(TLanguageHost& host);
void SetLanguageItalian(TLanguageHost& host);
void SetLanguageRussian(TLanguageHost& host);
void SetLanguagePolish(TLanguageHost& host);
void SetLanguageCzech(TLanguageHost& host);
void SetLanguageFinnish(TLanguageHost& host);
void SetLanguageDutch(TLanguageHost& host);
void SetLanguageRomanian(TLanguageHost& host);
void SetLanguageArab(TLanguageHost& host);
void SetLanguageSpanish(TLanguageHost& host);
void SetLanguageAfrikaans(TLanguageHost& host);
void SetLanguageSwedish(TLanguageHost& host);
void SetLanguageGreek(TLanguageHost& host);
void SetLanguageLatvian(TLanguageHost& host);
void SetLanguageTurkish(TLanguageHost& host);
void SetLanguageHungarian(TLanguageHost& host);
void SetLanguageChinese(TLanguageHost& host);
void SetLanguageSerbian(TLanguageHost& host);
void SetLanguagePortuguese(TLanguageHost& host);
void SetLanguageJapanese(TLanguageHost& host);
void SetLanguageHangul(TLanguageHost& host);

// Applies the language LanguageName names and checks its action; a name that
// matches none (compared case-sensitively) applies nothing.
void SelectLanguageByName(TLanguageHost& host);

// Sets LanguageName from the user's locale; `getenv` reads the environment
// (the process's when empty).
void DetectLanguageFromLocale(TLanguageHost& host, const std::function<QString(const char*)>& getenv = {});

// Back to the English texts with no language chosen (the main window's end).
void ResetLanguageState();
