/*
 * Opens web addresses through a replaceable Browser. A browser set by a test takes precedence;
 * otherwise one backed by QDesktopServices is used, and an address that fails to open is reported
 * in an error box.
 */
#include "platform/browser.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/dialogs.h"

namespace {

class DesktopBrowser : public Browser {
 public:
  bool Open(const std::string& address) override {
    // StrictMode rejects a malformed address, and then openUrl is never called.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
  }
};

Browser* replacement = nullptr;

}  // namespace

Browser& TheBrowser() {
  // The desktop browser is a function-local static, created on the first call.
  static DesktopBrowser desktop;
  return replacement ? *replacement : desktop;
}

// Passing null makes TheBrowser fall back to the desktop browser.
void SetBrowser(Browser* browser) { replacement = browser; }

bool OpenWebPage(const std::string& address) {
  if (TheBrowser().Open(address)) return true;
  Dialogs::ShowError("The web page " + address + " could not be opened in the browser.");
  return false;
}
