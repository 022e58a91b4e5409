/*
 * Tests how a locale string or the environment picks an interface language. LcidFromLocale turns a
 * locale name into a number, and LocaleLanguageTable maps that number to a table name, giving
 * English for any number it does not list. LocaleFromEnvironment reads the variables through a
 * getter, so the tests never touch the real environment. The last test chains all three, with
 * LANGUAGE taking part in the choice.
 */
#include <gtest/gtest.h>

#include <map>

#include "languages/locale_language.h"

TEST(LocaleLanguage, LocaleStringsGiveTheirLcidAndLanguage) {
  struct Case {
    const char* Locale;
    int Lcid;
    const char* Language;
  };
  // Covers encodings after the dot, modifiers after '@', script subtags and regions that map to
  // another region's number. It also covers the C, POSIX and empty locales, which all give
  // English.
  const Case cases[] = {
      {"de_AT.UTF-8", 3079, "German"},     {"en_GB.UTF-8", 2057, "English"},  {"es_ES", 3082, "Spanish"},
      {"es_MX", 2058, "Spanish"},          {"ar_QA.UTF-8", 16385, "Arab"},    {"zh_TW.UTF-8", 1028, "Chinese"},
      {"zh_CN", 2052, "Chinese"},          {"zh_HK", 1028, "Chinese"},        {"zh_SG.GB2312", 2052, "Chinese"},
      {"zh_Hant", 1028, "Chinese"},        {"sr_RS@latin", 2074, "Serbian"},  {"sr_RS", 3098, "Serbian"},
      {"sr_RS.UTF-8@latin", 2074, "Serbian"}, {"sr_Latn_RS", 2074, "Serbian"}, {"fr_MC", 1036, "French"},
      {"fr_CA.ISO-8859-1", 3084, "French"}, {"pt_PT", 2070, "Portuguese"},   {"pt_BR", 1046, "Portuguese"},
      {"ko_KR.UTF-8", 1042, "Hangul"},     {"ja_JP.eucJP", 1041, "Japanese"}, {"de", 1031, "German"},
      {"sv_FI", 2077, "Swedish"},          {"nl_BE@euro", 2067, "Dutch"},     {"el_GR", 1032, "Greek"},
      {"ga_IE", 1033, "English"},          {"en_AU", 1033, "English"},        {"C", 1033, "English"},
      {"POSIX", 1033, "English"},          {"C.UTF-8", 1033, "English"},      {"", 1033, "English"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LcidFromLocale(c.Locale), c.Lcid) << c.Locale;
    EXPECT_EQ(LocaleLanguageTable(LcidFromLocale(c.Locale)).toStdString(), c.Language) << c.Locale;
  }
}

// Numbers the table does not list, zero included, give English.
TEST(LocaleLanguage, TheTableOrderAndUnlistedNumbers) {
  EXPECT_EQ(LocaleLanguageTable(1034).toStdString(), "Spanish");  // traditional sort
  EXPECT_EQ(LocaleLanguageTable(2057).toStdString(), "English");
  EXPECT_EQ(LocaleLanguageTable(1081).toStdString(), "English");  // a language without a table
  EXPECT_EQ(LocaleLanguageTable(0).toStdString(), "English");
}

TEST(LocaleLanguage, TheFirstNonEmptyVariableCounts) {
  // An empty LC_ALL is skipped like an absent one, so LC_MESSAGES wins over LANG. A non-empty
  // LC_ALL then overrides both.
  std::map<std::string, QString> env = {{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}};
  auto get = [&](const char* n) { return env.count(n) ? env[n] : QString(); };
  EXPECT_EQ(LocaleFromEnvironment(get).toStdString(), "fr_FR");
  EXPECT_EQ(LocaleLanguageTable(LcidFromLocale(LocaleFromEnvironment(get))).toStdString(), "French");
  env["LC_ALL"] = "ja_JP.UTF-8";
  EXPECT_EQ(LocaleFromEnvironment(get).toStdString(), "ja_JP.UTF-8");
  env = {{"LANG", "de_DE"}};
  EXPECT_EQ(LocaleFromEnvironment(get).toStdString(), "de_DE");
  env.clear();
  EXPECT_EQ(LocaleFromEnvironment(get).toStdString(), "");
}

TEST(LocaleLanguage, TheLanguageListComesFirstUnlessTheLocaleIsC) {
  struct Case {
    const char* Language;  // LANGUAGE
    const char* LcAll;
    const char* Lang;
    const char* Chosen;    // the interface language
  };
  // LANGUAGE is a colon-separated list tried in order until an entry has a table. It is ignored
  // under C, POSIX or no locale, but C.UTF-8 does not count as C here. "::" has no entries at all,
  // so the locale decides.
  const Case cases[] = {
      {"de_AT:fr", "", "en_US.UTF-8", "German"},
      {"ja", "fr_FR.UTF-8", "", "Japanese"},       // before LC_ALL too
      {"ga:eo:pt_PT", "", "de_DE", "Portuguese"},  // the first with a table
      {"ga", "", "de_DE", "German"},               // none has one: the locale
      {"en_GB:de", "", "fr_FR", "English"},        // English is a table too
      {"zh:ko", "", "C.UTF-8", "Chinese"},         // glibc honours it under C.UTF-8
      {"sr@latin", "", "en_US", "Serbian"},
      {"de", "", "C", "English"},                  // the C locale ignores it
      {"de", "POSIX", "", "English"},
      {"de", "", "", "English"},                   // no locale is the C locale
      {"::", "", "it_IT", "Italian"},
      {"", "", "nl_NL", "Dutch"},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh environment with only these three variables; any other name reads
    // as absent.
    std::map<std::string, QString> env = {{"LANGUAGE", c.Language}, {"LC_ALL", c.LcAll}, {"LANG", c.Lang}};
    auto get = [&](const char* n) { return env.count(n) ? env[n] : QString(); };
    EXPECT_EQ(LocaleLanguageTable(LcidFromLocale(LocaleFromEnvironment(get))).toStdString(), c.Chosen)
        << c.Language << " / " << c.LcAll << " / " << c.Lang;
  }
}
