// Two chunks of one loop write the same int with nothing ordering them. The
// ThreadSanitizer build runs this expecting the sanitizer's report, so a
// suppression of oneTBB's own frames that also hid a race in a loop body of
// ours would be seen at once. "for" races in ParallelFor, "bands" in
// ParallelBands.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "imaging/core/parallel.h"

namespace {

// Holds each chunk until both have come, so they surely run on two threads
// at once. Relaxed, so the wait itself orders nothing.
std::atomic<int> arrived{0};
int shared = 0;

void Meet() {
  arrived.fetch_add(1, std::memory_order_relaxed);
  while (arrived.load(std::memory_order_relaxed) < 2) std::this_thread::yield();
}

}  // namespace

int main(int argc, char** argv) {
  const bool bands = argc > 1 && std::strcmp(argv[1], "bands") == 0;
  const ScopedPictureThreads threads(2);
  if (bands) {
    ParallelBands(0, 2, 1, [](int band, int, int) {
      Meet();
      shared += band + 1;
    });
  } else {
    ParallelFor(0, 2, 1, [](int first, int) {
      Meet();
      shared += first + 1;
    });
  }
  std::printf("shared %d\n", shared);
  return 0;
}
