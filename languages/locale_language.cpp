/*
 * Maps a locale string from the environment to a Windows LCID, and an LCID to the name of an
 * interface language table. LocaleFromEnvironment reads the locale variables and checks the
 * LANGUAGE list through the other two functions. LcidFromLocale parses
 * ll[_Script][_TT][.codeset][@modifier] against kLcids, with Serbian and Chinese handled by
 * special cases. LocaleLanguageTable searches kLanguageTable for the LCID. A locale reaches a
 * language other than English only if its LCID appears in both tables.
 */
#include "languages/locale_language.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>

namespace {

struct TerritoryLcid {
  // Compared with the territory after it has been upper-cased, so entries must be in capitals; a
  // numeric region such as "419" is compared as it stands, so "es_419" gives 22538.
  const char* Territory;  // "" for the language's default
  int Lcid;
};

struct LanguageLcids {
  const char* Language;  // ISO 639-1
  // LcidFromLocale falls back to the first entry when the territory is absent or unlisted, so both
  // "fr" and "fr_XX" give 1036.
  std::initializer_list<TerritoryLcid> Lcids;  // the first is the default
};

// Every LCID the language table knows, by language and territory.
const LanguageLcids kLcids[] = {
    {"en", {{"US", 1033}, {"GB", 2057}}},
    {"fr", {{"FR", 1036}, {"BE", 2060}, {"CA", 3084}, {"CH", 4108}, {"LU", 5132}}},
    {"de", {{"DE", 1031}, {"AT", 3079}, {"LI", 5127}, {"LU", 4103}, {"CH", 2055}}},
    {"it", {{"IT", 1040}, {"CH", 2064}}},
    {"cs", {{"CZ", 1029}}},
    {"pl", {{"PL", 1045}}},
    {"nl", {{"NL", 1043}, {"BE", 2067}}},
    {"fi", {{"FI", 1035}}},
    {"ru", {{"RU", 1049}, {"MD", 2073}}},
    {"ro", {{"RO", 1048}, {"MD", 2072}}},
    {"ar", {{"SA", 1025}, {"DZ", 5121}, {"BH", 15361}, {"EG", 3073}, {"IQ", 2049}, {"JO", 11265},
            {"KW", 13313}, {"LB", 12289}, {"LY", 4097}, {"MA", 6145}, {"OM", 8193}, {"QA", 16385},
            {"SY", 10241}, {"TN", 7169}, {"AE", 14337}, {"YE", 9217}}},
    {"es", {{"ES", 3082}, {"AR", 11274}, {"BO", 16394}, {"CL", 13322}, {"CO", 9226}, {"CR", 5130},
            {"DO", 7178}, {"EC", 12298}, {"SV", 17418}, {"GT", 4106}, {"HN", 18442}, {"419", 22538},
            {"MX", 2058}, {"NI", 19466}, {"PA", 6154}, {"PY", 15370}, {"PE", 10250}, {"PR", 20490},
            {"US", 21514}, {"UY", 14346}, {"VE", 8202}}},
    {"af", {{"ZA", 1078}}},
    {"sv", {{"SE", 1053}, {"FI", 2077}}},
    {"el", {{"GR", 1032}}},
    {"lv", {{"LV", 1062}}},
    {"hu", {{"HU", 1038}}},
    {"tr", {{"TR", 1055}}},
    {"pt", {{"BR", 1046}, {"PT", 2070}}},
    {"ja", {{"JP", 1041}}},
    {"ko", {{"KR", 1042}}},
};

struct LanguageList {
  const char* Name;
  std::initializer_list<int> Lcids;
};

// Compared in this order; the first list holding the LCID wins.
const LanguageList kLanguageTable[] = {
    {"French", {1036, 2060, 3084, 4108, 5132}},
    {"German", {1031, 3079, 5127, 4103, 2055}},
    {"Italian", {1040, 2064}},
    {"Czech", {1029}},
    {"Polish", {1045}},
    {"Dutch", {1043, 2067}},
    {"Finnish", {1035}},
    {"Russian", {1049, 2073}},
    {"Romanian", {1048, 2072}},
    {"Arab", {1025, 5121, 15361, 3073, 2049, 11265, 13313, 12289, 4097, 6145, 8193, 16385, 10241, 7169, 14337, 9217}},
    {"Spanish", {3082, 1034, 11274, 16394, 13322, 9226, 5130, 7178, 12298, 17418, 4106, 18442, 22538, 2058, 19466,
                 6154, 15370, 10250, 20490, 21514, 14346, 8202}},
    {"Afrikaans", {1078}},
    {"Swedish", {1053, 2077}},
    {"Greek", {1032}},
    {"Latvian", {1062}},
    {"Hungarian", {1038}},
    {"Turkish", {1055}},
    {"Chinese", {2052, 1028}},
    {"Serbian", {2074, 3098}},
    {"Portuguese", {1046, 2070}},
    {"Japanese", {1041}},
    {"Hangul", {1042}},
};

// The result for an empty string, C, POSIX or an unknown language; no list in kLanguageTable holds
// it, so LocaleLanguageTable turns it into "English".
constexpr int kUsEnglish = 1033;

}  // namespace

QString LocaleFromEnvironment(const std::function<QString(const char*)>& getenv) {
  const auto get = [&](const char* name) {
    // An empty std::function means the real process environment; an unset variable comes back as
    // an empty string.
    return getenv ? getenv(name) : QString::fromLocal8Bit(std::getenv(name));
  };
  QString locale;
  // Follows the usual precedence: LC_ALL over LC_MESSAGES over LANG, and the first non-empty value
  // is kept.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = get(name);
    if (!locale.isEmpty()) break;
  }
  // glibc's list of preferred languages comes first, except in the C locale,
  // where glibc ignores it too; its first language with a table counts.
  if (!locale.isEmpty() && locale != QLatin1String("C") && locale != QLatin1String("POSIX")) {
    // SkipEmptyParts drops the empty entries left by "::" or by a trailing colon.
    for (const QString& entry : get("LANGUAGE").split(':', Qt::SkipEmptyParts)) {
      // The language is the text before the first _, ., @ or -, lower-cased, so "EN_gb" counts as
      // English.
      const bool english = entry.section(QRegularExpression("[_.@-]"), 0, 0).toLower() == QLatin1String("en");
      // English is accepted by name because it has no list in kLanguageTable and would otherwise
      // be passed over. Other languages are skipped when they map to "English". Example:
      // LANGUAGE="xx:de_AT" with LANG="fr_FR" returns "de_AT".
      if (english || LocaleLanguageTable(LcidFromLocale(entry)) != QLatin1String("English")) return entry;
    }
  }
  // Reached when LANGUAGE is unset, when no entry qualifies, or when the locale is empty, C or
  // POSIX.
  return locale;
}

int LcidFromLocale(const QString& locale) {
  QString rest = locale.trimmed();
  QString modifier;
  // The modifier is cut off before the codeset, so "sr_RS@latin" leaves "sr_RS" with the modifier
  // "latin".
  if (const qsizetype at = rest.indexOf('@'); at >= 0) {
    modifier = rest.mid(at + 1).toLower();
    rest.truncate(at);
  }
  // The codeset is dropped, so "de_AT.UTF-8" becomes "de_AT".
  if (const qsizetype dot = rest.indexOf('.'); dot >= 0) rest.truncate(dot);
  // ll, then an optional four-letter script (Latn, Hant), then the territory.
  const QStringList parts = rest.split(QRegularExpression("[_-]"), Qt::SkipEmptyParts);
  // A blank string, or one made only of separators, has no language part.
  if (parts.isEmpty()) return kUsEnglish;
  const QString language = parts[0].toLower();
  QString script, territory;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    // Only the first four-character part becomes the script. Any later part fills the territory
    // once, and further parts are ignored. Example: "zh_Hant_TW" gives the script "hant" and the
    // territory "TW".
    if (parts[i].size() == 4 && script.isEmpty()) script = parts[i].toLower();
    else if (territory.isEmpty()) territory = parts[i].toUpper();
  }

  // Serbian has no kLcids row. The Latin modifier or script gives 2074; anything else, "sr_RS"
  // included, gives 3098.
  if (language == "sr") return modifier == "latin" || script == "latn" ? 2074 : 3098;
  // Chinese is also handled here: TW, HK, MO or the Hant script give 1028, and every other zh
  // locale gives 2052.
  if (language == "zh")
    return territory == "TW" || territory == "HK" || territory == "MO" || script == "hant" ? 1028 : 2052;
  for (const LanguageLcids& l : kLcids) {
    if (language != QLatin1String(l.Language)) continue;
    for (const TerritoryLcid& t : l.Lcids)
      if (territory == QLatin1String(t.Territory)) return t.Lcid;
    // A known language with no matching territory gives its first listed LCID.
    return l.Lcids.begin()->Lcid;
  }
  return kUsEnglish;
}

QString LocaleLanguageTable(int lcid) {
  // A linear search in table order; the first list holding the LCID decides.
  for (const LanguageList& l : kLanguageTable)
    for (int id : l.Lcids)
      if (id == lcid) return QString::fromLatin1(l.Name);
  return QStringLiteral("English");
}
