// Progress of a long decode, for the caller to keep its window alive: while
// a scope is open on this thread, the decoders report how far they are
// (libjpeg's progress monitor; for PNG the rows read), and so does the JPEG
// encoder (the rows written). The report must not throw; it may process
// events, and it may ask the work to be abandoned (the user's Esc): the
// decoder or encoder then stops at its next report, frees what it made and
// throws DecodeAbandoned.
#pragma once

#include <functional>
#include <stdexcept>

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
  bool previousAbandon_;
};

// Not a failure of the file: the user gave the work up.
class DecodeAbandoned : public std::runtime_error {
 public:
  DecodeAbandoned() : std::runtime_error("The picture was not opened: abandoned") {}
};

// For a report: the work in the innermost open scope is to stop.
void AbandonDecode();
bool DecodeAbandonRequested();

// For the decoders: whether anyone listens, and the report itself (a
// failure of the listener is swallowed: it runs inside C libraries).
// Returns false once the work is to be abandoned.
bool DecodeProgressWanted();
bool ReportDecodeProgress(long long done, long long total);
