/*
 * Resolves the program's web addresses from build-time definitions, with a replacement that tests
 * can swap in. Settings() returns the replacement while one is held, and otherwise a settings
 * object built on its first call. Every page address goes through Site(), which checks the
 * configured site with UsableBase on each call, so an Override takes effect at once. Each page
 * comes back empty rather than malformed when the site is not http or https with a host.
 * DonationPage checks the donation service the same way and adds its query items.
 */
#include "platform/web_addresses.h"

#include <QUrl>
#include <QUrlQuery>
#include <optional>

#ifndef VELLUMINE_WEB_ADDRESS
#define VELLUMINE_WEB_ADDRESS ""
#endif
#ifndef VELLUMINE_DONATION_SERVICE
#define VELLUMINE_DONATION_SERVICE ""
#endif
#ifndef VELLUMINE_DONATION_BUTTON
#define VELLUMINE_DONATION_BUTTON ""
#endif
#ifndef VELLUMINE_TRANSLATOR_PAGE_ITALIAN
#define VELLUMINE_TRANSLATOR_PAGE_ITALIAN ""
#endif
#ifndef VELLUMINE_TRANSLATOR_PAGE_POLISH
#define VELLUMINE_TRANSLATOR_PAGE_POLISH ""
#endif
#ifndef VELLUMINE_TRANSLATOR_PAGE_ROMANIAN
#define VELLUMINE_TRANSLATOR_PAGE_ROMANIAN ""
#endif
#ifndef VELLUMINE_TRANSLATOR_PAGE_SPANISH
#define VELLUMINE_TRANSLATOR_PAGE_SPANISH ""
#endif
#ifndef VELLUMINE_TRANSLATOR_PAGE_HUNGARIAN
#define VELLUMINE_TRANSLATOR_PAGE_HUNGARIAN ""
#endif

namespace {

// Copies each build definition into one settings object; only Settings() calls it.
TWebSettings BuildSettings() {
  TWebSettings s;
  s.Site = VELLUMINE_WEB_ADDRESS;
  s.DonationService = VELLUMINE_DONATION_SERVICE;
  s.DonationButtonId = VELLUMINE_DONATION_BUTTON;
  s.ItalianTranslator = VELLUMINE_TRANSLATOR_PAGE_ITALIAN;
  s.PolishTranslator = VELLUMINE_TRANSLATOR_PAGE_POLISH;
  s.RomanianTranslator = VELLUMINE_TRANSLATOR_PAGE_ROMANIAN;
  s.SpanishTranslator = VELLUMINE_TRANSLATOR_PAGE_SPANISH;
  s.HungarianTranslator = VELLUMINE_TRANSLATOR_PAGE_HUNGARIAN;
  return s;
}

// Holds the test replacement: empty until Override, emptied again by Restore.
std::optional<TWebSettings>& Replacement() {
  static std::optional<TWebSettings> replacement;
  return replacement;
}

// An address we may open or fetch: http or https with a host; trailing
// slashes dropped. Anything else counts as not set.
std::string UsableBase(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) return {};
  std::string base = address;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string OnSite(const char* path) {
  const std::string site = WebAddresses::Site();
  return site.empty() ? std::string() : site + path;
}

}  // namespace

const TWebSettings& WebAddresses::Settings() {
  // Built once; Override never changes it, so Restore always returns to these same values.
  static const TWebSettings build = BuildSettings();
  return Replacement() ? *Replacement() : build;
}

void WebAddresses::Override(const TWebSettings& settings) { Replacement() = settings; }
void WebAddresses::Restore() { Replacement().reset(); }

bool WebAddresses::HasSite() { return !Site().empty(); }
std::string WebAddresses::Site() { return UsableBase(Settings().Site); }
std::string WebAddresses::HomePage() { return OnSite("/"); }
std::string WebAddresses::VersionFile() { return OnSite("/currentversion.txt"); }
std::string WebAddresses::DownloadPage() { return OnSite("/download-vellumine/"); }
std::string WebAddresses::OnlineHelpPage() { return OnSite("/vellumine-help/"); }

std::string WebAddresses::SiteForDisplay() {
  const QUrl url(QString::fromStdString(Site()));
  return url.toString(QUrl::RemoveScheme | QUrl::StripTrailingSlash).mid(2).toStdString();
}

std::string WebAddresses::WithSite(std::string text) {
  static const std::string token = "%SITE_ADDRESS%";
  const std::string site = Site();
  // The search resumes after the inserted site, so a site that itself contains the token is not
  // expanded again. With no usable site, each token is simply deleted.
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + site.size()))
    text.replace(at, token.size(), site);
  return text;
}

std::string WebAddresses::DonationPage() {
  const std::string service = UsableBase(Settings().DonationService);
  // Only the service address is checked for scheme and host; the button identifier only has to be
  // non-empty.
  if (service.empty() || Settings().DonationButtonId.empty()) return {};
  QUrl url(QString::fromStdString(service + "/cgi-bin/webscr"));
  QUrlQuery query;
  query.addQueryItem("cmd", "_s-xclick");
  query.addQueryItem("hosted_button_id", QString::fromStdString(Settings().DonationButtonId));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded).toStdString();
}
