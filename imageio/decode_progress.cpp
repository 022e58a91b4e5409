#include "imageio/decode_progress.h"

#include <utility>

namespace {
thread_local DecodeProgressReport current;
}  // namespace

DecodeProgressScope::DecodeProgressScope(DecodeProgressReport report) : previous_(std::move(current)) {
  current = std::move(report);
}

DecodeProgressScope::~DecodeProgressScope() { current = std::move(previous_); }

bool DecodeProgressWanted() { return static_cast<bool>(current); }

void ReportDecodeProgress(long long done, long long total) {
  if (!current) return;
  try {
    current(done, total);
  } catch (...) {
  }
}
