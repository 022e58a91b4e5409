// The first bytes of the web site's version file, fetched without blocking
// the window: a GET with the system's proxy settings, the executable's file
// name as the user agent, no cookies or credentials, at most 5 redirects and
// only to http or https, 10 seconds at most, and only the first 10 bytes
// read before the transfer is stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct TVersionReply {
  bool Ok = false;     // the server answered (any status)
  int Status = 0;      // its HTTP status
  std::string Bytes;   // the first bytes of the body, at most MaxBytes
  std::string Error;   // why there was no answer
};

// The seam the main window checks through, so tests can fake the server.
class VersionFetcher {
 public:
  virtual ~VersionFetcher() = default;
  // Starts the fetch and returns; done runs once, later, from the event loop.
  virtual void Start(const std::string& address, std::function<void(const TVersionReply&)> done) = 0;
};

struct TVersionFetchLimits {
  int TimeoutMs = 10000;
  int MaxBytes = 10;
  int MaxRedirects = 5;
};

class HttpVersionFetcher : public VersionFetcher {
 public:
  explicit HttpVersionFetcher(TVersionFetchLimits limits = {});
  ~HttpVersionFetcher() override;
  void Start(const std::string& address, std::function<void(const TVersionReply&)> done) override;

 private:
  struct Transfer;
  TVersionFetchLimits limits_;
  std::unique_ptr<class QNetworkAccessManager> manager_;
};

// The running program's file name without its folder.
std::string ExecutableFileName();

// The machine reports a connection; a system without a connection monitor
// counts as online.
bool SystemIsOnline();
