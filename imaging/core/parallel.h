// Data parallelism for picture work. Every loop that splits a picture among
// threads goes through here, so the thread count has one setting
// (VELLUMINE_THREADS, else every core) and tests can run any routine at
// 1, 2, 3 or 8 threads and compare the bytes.
//
// Rules for the bodies: each writes only its own rows, tiles or bands; it
// never calls RenderHost, a window or the toolkit; anything it would draw
// at random starts from the seed it would have had in the one-thread order
// (RandomSeedAfter); sums are combined afterwards in a fixed order. An
// exception thrown in a body reaches the caller of the loop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

// The threads picture work uses now: VELLUMINE_THREADS when it holds a
// positive number, else every core the process may run on, unless
// SetPictureThreadCount chose.
int PictureThreadCount();

// Chooses the thread count for the whole process; 0 goes back to the
// default. Only the thread that runs picture work calls it, and never while
// a parallel loop runs. More threads than cores is allowed (tests at 8
// threads on a 2-core machine really split eight ways).
void SetPictureThreadCount(int threads);

// The count for as long as the scope lives (tests and benchmarks).
class ScopedPictureThreads {
 public:
  explicit ScopedPictureThreads(int threads);
  ~ScopedPictureThreads();
  ScopedPictureThreads(const ScopedPictureThreads&) = delete;
  ScopedPictureThreads& operator=(const ScopedPictureThreads&) = delete;

 private:
  int previous_;
};

namespace parallel_detail {
// The arena every loop runs in, sized to PictureThreadCount().
tbb::task_arena& PictureArena();
// True on a thread that is running a body of ours: a nested loop then runs
// in place instead of entering the arena again.
bool InsideParallelBody();
struct BodyScope {
  BodyScope();
  ~BodyScope();
  bool previous;
};

inline void MarkRelease([[maybe_unused]] const void* mark) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(mark));
#endif
}
inline void MarkAcquire([[maybe_unused]] const void* mark) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(mark));
#endif
}

// One loop's chunks: run(first, last) per range oneTBB hands out. It stays
// on the caller's stack and oneTBB copies only a reference to it.
//
// oneTBB's library is built without ThreadSanitizer, so the sanitizer does
// not see how it hands the chunks to its threads and back; the loop says so
// itself. What the caller did before the loop happens before every chunk
// (fork: released here once built, acquired by a chunk before it reads
// anything), every chunk happens before what the caller does after it
// (join: released at a chunk's end, acquired when the loop is over), and the
// chunks stay unordered among themselves, so two chunks touching the same
// memory are still reported. Two marks, not one: chunks that acquired what
// earlier chunks released would look ordered.
template <class Run>
class Chunks {
 public:
  explicit Chunks(Run& run) : run_(run) { MarkRelease(&fork_); }
  ~Chunks() { MarkAcquire(&join_); }
  Chunks(const Chunks&) = delete;
  Chunks& operator=(const Chunks&) = delete;

  void operator()(const tbb::blocked_range<int>& r) const {
    MarkAcquire(&fork_);
    const End end{&join_};
    const BodyScope scope;
    run_(r.begin(), r.end());
  }

 private:
  struct End {
    const char* join;
    ~End() { MarkRelease(join); }
  };
  Run& run_;
  char fork_ = 0;
  char join_ = 0;
};

template <class Run, class... Partitioner>
void RunChunks(int begin, int end, int grain, Run& run, Partitioner... partitioner) {
  const Chunks<Run> chunks(run);
  PictureArena().execute([&] {
    tbb::parallel_for(tbb::blocked_range<int>(begin, end, grain), std::cref(chunks), partitioner...);
  });
}
}  // namespace parallel_detail

// Calls body(first, last) on disjoint ranges that together cover
// [begin, end), each at least `grain` long except perhaps the last. How the
// range is cut depends on the thread count, so the body's result for an
// item must not depend on which range it came in (use ParallelBands when it
// does).
template <class Body>
void ParallelFor(int begin, int end, int grain, Body&& body) {
  if (end <= begin) return;
  grain = std::max(grain, 1);
  if (end - begin <= grain || PictureThreadCount() == 1 || parallel_detail::InsideParallelBody()) {
    body(begin, end);
    return;
  }
  parallel_detail::RunChunks(begin, end, grain, body);
}

// Fixed bands of `bandSize` items from begin (the last may be shorter):
// body(band, first, last) for band 0, 1, ... in any order and on any
// thread, but the cut never depends on the thread count. For work whose
// state (a seed, a running sum) restarts at each band.
template <class Body>
void ParallelBands(int begin, int end, int bandSize, Body&& body) {
  if (end <= begin) return;
  bandSize = std::max(bandSize, 1);
  const int64_t span = static_cast<int64_t>(end) - begin;
  const int bands = static_cast<int>((span + bandSize - 1) / bandSize);
  auto run = [&](int firstBand, int lastBand) {
    for (int band = firstBand; band < lastBand; ++band) {
      const int first = begin + band * bandSize;
      const int last = static_cast<int>(std::min<int64_t>(end, static_cast<int64_t>(first) + bandSize));
      body(band, first, last);
    }
  };
  if (bands == 1 || PictureThreadCount() == 1 || parallel_detail::InsideParallelBody()) {
    run(0, bands);
    return;
  }
  parallel_detail::RunChunks(0, bands, 1, run, tbb::simple_partitioner());
}

// Rows [begin, end) in batches of `batchRows`, each batch split among the
// threads as ParallelFor does. After each batch the calling thread runs
// between(rowsDone), where the one-thread loop pumped, showed progress and
// asked whether to stop; a false from it ends the loop with the rows done so
// far kept. Returns false when it stopped early. Choose batchRows so a batch
// takes about 20 ms at most on one thread.
template <class Body, class Between>
bool ParallelRowBatches(int begin, int end, int batchRows, int grain, Body&& body,
                        Between&& between) {
  batchRows = std::max(batchRows, 1);
  for (int y = begin; y < end;) {
    const int last = static_cast<int>(std::min<int64_t>(end, static_cast<int64_t>(y) + batchRows));
    ParallelFor(y, last, grain, body);
    y = last;
    if (!between(y)) return false;
  }
  return true;
}

// Rows [begin, end) of a one-thread loop that, on the calling thread, asked
// poll(y) before row y (pump, progress, abort test, live display) and
// stopped before the first row whose poll said false. Per batch the polls
// run first, in row order, then the rows they let through are computed as
// ParallelFor does; so the host sees the same calls in the same order at
// every thread count, and a stop keeps exactly the rows before it. A loop
// that polled after each row polls before the next instead (and once more
// at the end). Returns false when a poll stopped it.
template <class Poll, class Body>
bool ParallelPolledRows(int begin, int end, int batchRows, int grain, Poll&& poll, Body&& body) {
  batchRows = std::max(batchRows, 1);
  for (int y = begin; y < end;) {
    const int last = static_cast<int>(std::min<int64_t>(end, static_cast<int64_t>(y) + batchRows));
    int through = y;
    while (through < last && poll(through)) ++through;
    ParallelFor(y, through, grain, body);
    if (through < last) return false;
    y = last;
  }
  return true;
}

// Rows per batch for a loop that costs about `nsPerPixel` a pixel on one
// thread at this width, so a batch stays near 20 ms; at least one row.
int RowsPerBatch(int width, double nsPerPixel);

// The fewest rows a task of a row loop takes at this width, so that a task
// has a few thousand pixels and splitting never costs more than it gains.
inline int GrainRows(int width, int pixels = 4096) { return std::max(1, pixels / std::max(width, 1)); }
