// The program's web addresses, the browser seam and the version in the
// captions.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QApplication>

#include "mainwindow/U_Main.h"
#include "mainwindow/U_Splash.h"
#include "mainwindow/version.h"
#include "parameters/U_controls.h"
#include "platform/browser.h"
#include "platform/web_addresses.h"
#include "tests/app/app_support.h"
#include "tests/support/recording_browser.h"

namespace {

// Sets the site and both donation settings, then restores the build's settings on exit. The
// interface texts are not refilled here.
struct SiteScope {
  explicit SiteScope(const std::string& site, const std::string& service = {}, const std::string& button = {}) {
    TWebSettings s;
    s.Site = site;
    s.DonationService = service;
    s.DonationButtonId = button;
    WebAddresses::Override(s);
  }
  ~SiteScope() { WebAddresses::Restore(); }
};

TEST(WebAddressesTest, TheBuildSetsNoAddressSoEveryPageIsEmpty) {
  // Restore returns to the build's settings, in which every page and every translator field is
  // empty.
  WebAddresses::Restore();
  EXPECT_FALSE(WebAddresses::HasSite());
  for (const std::string& page : {WebAddresses::HomePage(), WebAddresses::VersionFile(), WebAddresses::DownloadPage(),
                                  WebAddresses::OnlineHelpPage(), WebAddresses::DonationPage()})
    EXPECT_EQ(page, "");
  const TWebSettings& s = WebAddresses::Settings();
  for (const std::string& page : {s.ItalianTranslator, s.PolishTranslator, s.RomanianTranslator, s.SpanishTranslator,
                                  s.HungarianTranslator, s.DonationButtonId})
    EXPECT_EQ(page, "");
}

TEST(WebAddressesTest, PagesHangOffTheSiteWhateverItsTrailingSlashes) {
  struct Case {
    std::string configured;
    std::string site;  // empty: not usable
  };
  // Trailing slashes are dropped. A scheme other than http or https, a missing scheme or a missing
  // host leaves no usable site.
  const Case cases[] = {{"https://www.example.org", "https://www.example.org"},
                        {"https://www.example.org//", "https://www.example.org"},
                        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                        {"ftp://www.example.org", ""},
                        {"www.example.org", ""},
                        {"https://", ""},
                        {"", ""}};
  for (const Case& c : cases) {
    SiteScope scope(c.configured);
    SCOPED_TRACE(c.configured);
    EXPECT_EQ(WebAddresses::Site(), c.site);
    EXPECT_EQ(WebAddresses::HasSite(), !c.site.empty());
    // With no usable site, only the version file is checked, and it must be empty so that no check
    // is sent.
    if (c.site.empty()) {
      EXPECT_EQ(WebAddresses::VersionFile(), "");
      continue;
    }
    EXPECT_EQ(WebAddresses::HomePage(), c.site + "/");
    EXPECT_EQ(WebAddresses::VersionFile(), c.site + "/currentversion.txt");
    EXPECT_EQ(WebAddresses::DownloadPage(), c.site + "/download-vellumine/");
    EXPECT_EQ(WebAddresses::OnlineHelpPage(), c.site + "/vellumine-help/");
  }
}

TEST(WebAddressesTest, TextsCarryTheSiteAndTheDonationPageNeedsBothSettings) {
  {
    SiteScope scope("https://www.example.org/");
    EXPECT_EQ(WebAddresses::WithSite("Go to %SITE_ADDRESS% to download version"),
              "Go to https://www.example.org to download version");
    // Every placeholder is replaced, not just the first.
    EXPECT_EQ(WebAddresses::WithSite("%SITE_ADDRESS% and %SITE_ADDRESS%"), "https://www.example.org and https://www.example.org");
    // The display form drops the scheme and the trailing slash.
    EXPECT_EQ(WebAddresses::SiteForDisplay(), "www.example.org");
    EXPECT_EQ(WebAddresses::DonationPage(), "");
  }
  {
    SiteScope scope("", "https://pay.example.com", "AB 12&x");
    // The donation page needs both the service and the button id. The id is percent-encoded, so a
    // space becomes %20 and & becomes %26.
    EXPECT_EQ(WebAddresses::DonationPage(),
              "https://pay.example.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=AB%2012%26x");
  }
  // A service without a button id still gives no donation page.
  SiteScope scope("", "https://pay.example.com", "");
  EXPECT_EQ(WebAddresses::DonationPage(), "");
}

TEST(BrowserTest, APageThatDoesNotOpenIsReported) {
  TestApp();
  RecordingBrowser browser;
  ScriptedDialogs dialogs;
  EXPECT_TRUE(OpenWebPage("https://www.example.org/"));
  EXPECT_TRUE(dialogs.requests.empty());
  browser.Opens = false;
  // A failed open shows one Error dialog and returns false; the browser still records both
  // attempts.
  EXPECT_FALSE(OpenWebPage("https://www.example.org/x"));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].Kind, TDialogKind::Error);
  EXPECT_EQ(dialogs.requests[0].Text, "The web page https://www.example.org/x could not be opened in the browser.");
  EXPECT_EQ(browser.Opened, (std::vector<std::string>{"https://www.example.org/", "https://www.example.org/x"}));
}

TEST(VersionTest, CaptionAndSplashCarryTheOneVersion) {
  TestApp();
  EXPECT_STREQ(VellumineVersion, "3.30");
  TForm1 form;
  EXPECT_EQ(form.windowTitle(), "Vellumine 3.30");
  // The update check compares the caption's last four characters.
  EXPECT_EQ(form.windowTitle().right(4), QString(VellumineVersion));
  TSplashForm splash;
  EXPECT_EQ(splash.Label1->text(), "Version 3.30 ");
}

// The parameters window's home-page link.
class HomePageLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
  // Shows the window and sends a left press at (2, 2) in Label3's own coordinates, with the global
  // position mapped from the label.
  void Click(TForm4& window) {
    window.show();
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, window.Label3->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window.Label3, &press);
  }
  RecordingBrowser browser;
};

TEST_F(HomePageLinkTest, WithoutAnAddressTheLinkIsPlainText) {
  WebAddresses::Restore();
  TForm4 window;
  Click(window);
  EXPECT_TRUE(browser.Opened.empty());
  EXPECT_TRUE(window.isVisible());
  // Without a site, the label also does not offer the pointing-hand cursor of a link.
  EXPECT_NE(window.Label3->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(HomePageLinkTest, WithAnAddressItOpensTheHomePageAndCloses) {
  SiteScope scope("https://www.example.org");
  TForm4 window;
  Click(window);
  EXPECT_EQ(browser.Opened, (std::vector<std::string>{"https://www.example.org/"}));
  // A click opens the home page and hides the parameters window.
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
