// The parts of the language texts that depend on the program's settings.
#include "languages/language_text.h"
#include "platform/web_addresses.h"

QString CurrentSiteAddress() {
  // Empty when the build sets no site: the address lines are empty then and
  // the commands that need an address say none is set.
  return QString::fromStdString(WebAddresses::Site());
}

const TLanguageText& EnglishTable() {
  static const TLanguageText table = EmbeddedLanguageText("English", CurrentSiteAddress());
  return table;
}
