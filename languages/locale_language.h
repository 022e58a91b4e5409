// From the user's locale to an interface language: the locale string of the
// environment (ll_TT[.codeset][@modifier]) becomes the Windows locale number
// (LCID) of that language and territory, and the LCID picks the language
// through LocaleLanguageTable. Pure functions, so every case can be tested.
#pragma once

#include <QString>
#include <functional>

// The user's language as a locale string, read through `getenv` (the process
// environment when empty): the first entry of LANGUAGE (a colon-separated
// list, "de_AT:fr") whose language has a table, unless the locale is C or
// POSIX; otherwise the first non-empty of LC_ALL, LC_MESSAGES and LANG.
QString LocaleFromEnvironment(const std::function<QString(const char*)>& getenv = {});

// The LCID of a locale string: "de_AT.UTF-8" -> 3079, "sr_RS@latin" -> 2074.
// A language with a table but an unlisted territory gives its first LCID;
// any other language, "C", "POSIX" or "" gives 1033 (US English).
int LcidFromLocale(const QString& locale);

// The interface language of an LCID ("English" for any LCID not listed).
QString LocaleLanguageTable(int lcid);
