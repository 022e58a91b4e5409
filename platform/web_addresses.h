// The program's pages on the web. The site's address is a build setting
// (the CMake cache variable VELLUMINE_WEB_ADDRESS), empty by default: a copy
// built without it fetches nothing and opens no page of its own, and every
// command that would says why. The donation page, its button identifier and
// the translators' pages are build settings too, empty by default.
#pragma once

#include <string>

struct TWebSettings {
  std::string Site;              // "https://host" (a trailing slash is dropped)
  std::string DonationService;   // the payment service's site, "https://host"
  std::string DonationButtonId;  // the hosted button's identifier
  // The translators' pages, by the credits window's labels.
  std::string ItalianTranslator, PolishTranslator, RomanianTranslator, SpanishTranslator,
      HungarianTranslator;
};

class WebAddresses {
 public:
  // The build's settings, or what a test put in their place.
  static const TWebSettings& Settings();
  // Tests replace the settings; Restore brings the build's back.
  static void Override(const TWebSettings& settings);
  static void Restore();

  // A usable site address is set (http or https with a host).
  static bool HasSite();
  // The site without a trailing slash; empty when none is usable.
  static std::string Site();
  // Each page on the site; empty without a site.
  static std::string HomePage();        // Site + "/"
  static std::string VersionFile();     // Site + "/currentversion.txt"
  static std::string DownloadPage();    // Site + "/download-vellumine/"
  static std::string OnlineHelpPage();  // Site + "/vellumine-help/"
  // The site as a reader sees it (no scheme): the About window's link text.
  static std::string SiteForDisplay();
  // A text with every "%SITE_ADDRESS%" replaced by the site's address (the texts of
  // the online-help question and the download invitation carry it).
  static std::string WithSite(std::string text);
  // The hosted donation page; empty unless both the service and the button are set.
  static std::string DonationPage();
};
