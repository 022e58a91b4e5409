// One HTTP GET of a picture into memory, bounded: a time limit, a size cap,
// a few redirects and only to http or https, no credentials sent. Nothing is
// written to disk or run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TDownloadResult {
  bool Ok = false;
  std::vector<uint8_t> Body;
  std::string Error;  // why it failed, for the message box
};

// The seam the main window downloads through, so tests can fake the network.
class PictureFetcher {
 public:
  virtual ~PictureFetcher() = default;
  virtual TDownloadResult Fetch(const std::string& url) = 0;
};

struct TDownloadLimits {
  int TimeoutMs = 30000;
  int64_t MaxBytes = int64_t{64} << 20;
  int MaxRedirects = 5;
};

class HttpPictureFetcher : public PictureFetcher {
 public:
  explicit HttpPictureFetcher(TDownloadLimits limits = {}) : limits_(limits) {}
  // Runs a local event loop until the transfer ends.
  TDownloadResult Fetch(const std::string& url) override;

 private:
  TDownloadResult FetchOnce(const std::string& url);
  TDownloadLimits limits_;
};
