/*
 * Holds the process-wide picture thread count and the oneTBB arena that picture loops run in. A
 * count set with SetPictureThreadCount wins; otherwise VELLUMINE_THREADS or the affinity core
 * count is read once and cached. PictureArena rebuilds the arena and the global parallelism cap
 * whenever the count differs from the one they were built for, and a thread-local flag marks
 * threads already inside a loop body.
 */
#include "imaging/core/parallel.h"

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <tbb/global_control.h>

namespace {

// The cores this process may run on (taskset, a container's cpuset), not
// all the machine has: more threads than that only take turns.
int CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // When the affinity call fails or reports no cores, hardware_concurrency is used; that may be 0,
  // which DefaultThreadCount lifts to 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  return static_cast<int>(std::thread::hardware_concurrency());
}

int DefaultThreadCount() {
  if (const char* text = std::getenv("VELLUMINE_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Only a whole positive decimal with nothing after it counts, so "8x" or "0" fall back to the
    // cores; values above 256 become 256.
    if (end != text && *end == '\0' && n > 0) return static_cast<int>(std::min(n, 256L));
  }
  return std::max(1, CoresAvailable());
}

std::atomic<int> chosenThreads{0};
thread_local bool insideBody = false;

struct ArenaState {
  int threads = 0;
  std::unique_ptr<tbb::global_control> control;
  std::unique_ptr<tbb::task_arena> arena;
};

ArenaState& State() {
  static ArenaState state;
  return state;
}

}  // namespace

int PictureThreadCount() {
  const int chosen = chosenThreads.load(std::memory_order_relaxed);
  if (chosen > 0) return chosen;
  // Read once on the first call, so later changes to the environment are not seen.
  static const int fallback = DefaultThreadCount();
  return fallback;
}

void SetPictureThreadCount(int threads) {
  // A negative count is stored as 0, which means the default.
  chosenThreads.store(std::max(threads, 0), std::memory_order_relaxed);
}

ScopedPictureThreads::ScopedPictureThreads(int threads)
    : previous_(chosenThreads.load(std::memory_order_relaxed)) {
  SetPictureThreadCount(threads);
}

ScopedPictureThreads::~ScopedPictureThreads() { SetPictureThreadCount(previous_); }

namespace parallel_detail {

tbb::task_arena& PictureArena() {
  ArenaState& state = State();
  const int threads = PictureThreadCount();
  if (!state.arena || state.threads != threads) {
    state.arena.reset();
    // The process-wide cap follows the count, so more threads than cores
    // can be asked for (and fewer are kept to).
    state.control = std::make_unique<tbb::global_control>(
        tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
    state.arena = std::make_unique<tbb::task_arena>(threads);
    state.threads = threads;
  }
  return *state.arena;
}

bool InsideParallelBody() { return insideBody; }

BodyScope::BodyScope() : previous(insideBody) { insideBody = true; }
BodyScope::~BodyScope() { insideBody = previous; }

}  // namespace parallel_detail

int RowsPerBatch(int width, double nsPerPixel) {
  constexpr double batchNs = 20e6;
  // Width and cost are floored so a row costs at least 1 ns; width 1000 at 10 ns a pixel gives
  // 10,000 ns rows, so 20e6 / 10,000 = 2000 rows.
  const double rowNs = std::max(1.0, static_cast<double>(std::max(width, 1)) * std::max(nsPerPixel, 0.01));
  return std::max(1, static_cast<int>(batchNs / rowNs));
}
