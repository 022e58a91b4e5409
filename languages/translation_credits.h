// Who translated the interface: one row per label of the credits window, in
// its order. The languages apply the rows' lines; the credits window shows
// each line, a blank and the credit, and links the five translators' pages.
#pragma once

#include <array>
#include <string>

#include "platform/web_addresses.h"

struct TTranslationCredit {
  const char* Language;
  int Line;  // the language line of the label's text
  const char* Credit;
  // The translator's page among the web settings; null when it has none.
  std::string TWebSettings::*Page;
};

// Labels 1..21 of the credits window; the last is the Korean one.
extern const std::array<TTranslationCredit, 21> TranslationCredits;
