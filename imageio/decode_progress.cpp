/*
 * Holds one listener and abandon flag per thread; each scope saves the outer pair and restores it
 * when destroyed, so nested scopes stack.
 */
#include "imageio/decode_progress.h"

#include <utility>

namespace {
thread_local DecodeProgressReport current;
thread_local bool abandon = false;
}  // namespace

DecodeProgressScope::DecodeProgressScope(DecodeProgressReport report)
    : previous_(std::move(current)), previousAbandon_(abandon) {
  current = std::move(report);
  abandon = false;
}

DecodeProgressScope::~DecodeProgressScope() {
  current = std::move(previous_);
  abandon = previousAbandon_;
}

void AbandonDecode() {
  // With no listener open the request is dropped, so nothing is abandoned.
  if (current) abandon = true;
}

bool DecodeAbandonRequested() { return abandon; }

bool DecodeProgressWanted() { return static_cast<bool>(current); }

bool ReportDecodeProgress(long long done, long long total) {
  if (!current) return true;
  try {
    current(done, total);
  } catch (...) {
  }
  return !abandon;
}
