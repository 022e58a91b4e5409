// Progress of a long decode, for the caller to keep its window alive: while
// a scope is open on this thread, the decoders report how far they are
// (libjpeg's progress monitor; for PNG the compressed bytes consumed, then
// the rows converted), and so does the JPEG encoder (the rows written). The
// report must not throw; it may process events.
#pragma once

#include <functional>

// done of total, in the decoder's own units; done reaches total at the end.
using DecodeProgressReport = std::function<void(long long done, long long total)>;

class DecodeProgressScope {
 public:
  explicit DecodeProgressScope(DecodeProgressReport report);
  ~DecodeProgressScope();
  DecodeProgressScope(const DecodeProgressScope&) = delete;
  DecodeProgressScope& operator=(const DecodeProgressScope&) = delete;

 private:
  DecodeProgressReport previous_;
};

// For the decoders: whether anyone listens, and the report itself (a
// failure of the listener is swallowed: it runs inside C libraries).
bool DecodeProgressWanted();
void ReportDecodeProgress(long long done, long long total);
