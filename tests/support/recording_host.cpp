/*
 * Counts each pump, runs and counts onPump when a test has set one, and logs progress calls in
 * order.
 */
#include "tests/support/recording_host.h"

RecordingHost::RecordingHost() : preview(200, 200) {}

void RecordingHost::ProcessMessages() {
  ++pumps;
  if (onPump) {
    ++eventPasses;
    onPump(*this);
  }
}

void RecordingHost::ShowProgress(int cur, int total, int pass, int passes) {
  progress.push_back({cur, total, pass, passes});
}
