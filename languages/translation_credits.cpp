/*
 * Defines the credits window's 21 rows in label order. Each row pairs a language with its
 * language-table line, one shared credit text, and a TWebSettings member for the translator's
 * page. Only the Italian, Polish, Romanian, Spanish and Hungarian rows have a page; the others
 * hold null.
 */
#include "languages/translation_credits.h"

namespace {
// The credit text shared by every row.
constexpr const char* Team = "the Vellumine team";
}

// clang-format off
const std::array<TTranslationCredit, 21> TranslationCredits = {{
  {"Czech",      172, Team, nullptr},
  {"Dutch",      178, Team, nullptr},
  {"Finnish",    179, Team, nullptr},
  {"German",     170, Team, nullptr},
  {"Italian",    171, Team, &TWebSettings::ItalianTranslator},
  {"Polish",     173, Team, &TWebSettings::PolishTranslator},
  {"Russian",    174, Team, nullptr},
  {"Romanian",   191, Team, &TWebSettings::RomanianTranslator},
  {"Spanish",    196, Team, &TWebSettings::SpanishTranslator},
  {"Arabic",     192, Team, nullptr},
  {"Afrikaans",  198, Team, nullptr},
  {"Swedish",    193, Team, nullptr},
  {"Greek",      202, Team, nullptr},
  {"Latvian",    201, Team, nullptr},
  {"Hungarian",  204, Team, &TWebSettings::HungarianTranslator},
  {"Turkish",    205, Team, nullptr},
  {"Chinese",    175, Team, nullptr},
  {"Serbian",    229, Team, nullptr},
  {"Portuguese", 233, Team, nullptr},
  {"Japanese",   234, Team, nullptr},
  {"Korean",     235, Team, nullptr},
}};
// clang-format on
