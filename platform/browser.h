// Web pages open in the desktop's browser through here, so that tests can
// record what would be opened.
#pragma once

#include <string>

class Browser {
 public:
  virtual ~Browser() = default;
  // Hands the address to the browser; false when nothing took it.
  virtual bool Open(const std::string& address) = 0;
};

// The desktop's browser (QDesktopServices::openUrl), or what a test set.
Browser& TheBrowser();
// Replaces the browser; null brings the desktop's back.
void SetBrowser(Browser* browser);

// Opens the page; a page that does not open is reported in a message box.
// Returns whether it opened.
bool OpenWebPage(const std::string& address);
