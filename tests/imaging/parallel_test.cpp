/*
 * Checks the helpers that split a row range into chunks and run them on the picture threads. Each
 * test fixes the worker count with ScopedPictureThreads, runs the same loop at several counts and
 * checks that what gets done, and where it stops, is the same at every count. The tests cover how
 * chunks and bands are cut, stopping between batches or at a polled row, exceptions thrown by
 * workers, nested loops, and the default count taken from the cores the process may use.
 */
#include "imaging/core/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

TEST(ParallelTest, EveryItemIsVisitedOnceAtEveryThreadCount) {
  for (int threads : {1, 2, 3, 8}) {
    ScopedPictureThreads scope(threads);
    EXPECT_EQ(PictureThreadCount(), threads);
    for (int count : {0, 1, 7, 1000}) {
      // Atomic counters, because chunks run at the same time; count 0 checks that an empty range
      // visits nothing, and 1000 with grain 3 gives many chunks.
      std::vector<std::atomic<int>> visits(static_cast<size_t>(count));
      ParallelFor(0, count, 3, [&](int first, int last) {
        for (int i = first; i < last; ++i) visits[static_cast<size_t>(i)]++;
      });
      for (int i = 0; i < count; ++i) EXPECT_EQ(visits[static_cast<size_t>(i)], 1) << threads << " " << i;
    }
  }
}

// A process held to some cores (taskset, a container) runs as many threads as
// it has cores, not as many as the machine has. Run in a fresh process, where
// nothing has asked for the count yet.
TEST(ParallelDeathTest, TheDefaultCountIsTheCoresTheProcessMayUse) {
  // The threadsafe style re-runs the test binary for the child, so no thread count has been
  // settled there before the affinity is narrowed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("VELLUMINE_THREADS");
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) std::_Exit(2);
        SetPictureThreadCount(0);
        std::_Exit(PictureThreadCount() == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ParallelTest, BandsAreCutTheSameWayAtEveryThreadCount) {
  std::set<std::tuple<int, int, int>> reference;
  for (int threads : {1, 2, 3, 8}) {
    ScopedPictureThreads scope(threads);
    std::mutex lock;
    std::set<std::tuple<int, int, int>> seen;
    // Rows 5 to 105 in bands of 30 give four bands, the last holding only rows 95 to 105; the
    // mutex guards the set against concurrent callbacks.
    ParallelBands(5, 105, 30, [&](int band, int first, int last) {
      std::lock_guard<std::mutex> hold(lock);
      seen.insert({band, first, last});
    });
    if (threads == 1) {
      reference = seen;
      EXPECT_EQ(seen, (std::set<std::tuple<int, int, int>>{{0, 5, 35}, {1, 35, 65}, {2, 65, 95}, {3, 95, 105}}));
    }
    EXPECT_EQ(seen, reference) << threads;
  }
}

TEST(ParallelTest, TheArenaHasAsManySlotsAsAskedEvenOnFewerCores) {
  for (int threads : {2, 3, 8}) {
    ScopedPictureThreads scope(threads);
    EXPECT_EQ(parallel_detail::PictureArena().max_concurrency(), threads);
  }
}

TEST(ParallelTest, BatchesStopWhenTheStepBetweenSaysSo) {
  for (int threads : {1, 3}) {
    ScopedPictureThreads scope(threads);
    std::vector<int> rows(100, 0);
    std::vector<int> stops;
    // Batches of 16 rows; the between-step gets the rows done so far and stops the run by
    // returning false, here after 48, so the call returns false and rows 48 to 99 stay 0.
    const bool finished = ParallelRowBatches(
        0, 100, 16, 1,
        [&](int first, int last) {
          for (int y = first; y < last; ++y) rows[static_cast<size_t>(y)] = 1;
        },
        [&](int done) {
          stops.push_back(done);
          return done < 48;
        });
    EXPECT_FALSE(finished);
    EXPECT_EQ(stops, (std::vector<int>{16, 32, 48}));
    for (int y = 0; y < 100; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)], y < 48 ? 1 : 0) << y;
  }
}

TEST(ParallelTest, PolledRowsPollInRowOrderAndKeepTheRowsBeforeAStop) {
  for (int threads : {1, 3, 8}) {
    ScopedPictureThreads scope(threads);
    for (int stopAt : {-1, 0, 5, 16, 37, 99}) {
      std::vector<std::atomic<int>> rows(100);
      std::vector<int> polls;
      // One poll per row, in row order; with stopAt 5, rows 0 to 5 are polled (six polls) and rows
      // 0 to 4 are laid, while -1 never stops and gives 100 polls.
      const bool finished = ParallelPolledRows(
          0, 100, 16, 1,
          [&](int y) {
            polls.push_back(y);
            return y != stopAt;
          },
          [&](int first, int last) {
            for (int y = first; y < last; ++y) rows[static_cast<size_t>(y)]++;
          });
      const int through = stopAt < 0 ? 100 : stopAt;
      EXPECT_EQ(finished, stopAt < 0);
      ASSERT_EQ(polls.size(), static_cast<size_t>(stopAt < 0 ? 100 : stopAt + 1)) << threads << " " << stopAt;
      for (size_t i = 0; i < polls.size(); ++i) EXPECT_EQ(polls[i], static_cast<int>(i));
      for (int y = 0; y < 100; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)], y < through ? 1 : 0) << threads << " " << y;
    }
  }
}

TEST(ParallelTest, AWorkersExceptionReachesTheCaller) {
  ScopedPictureThreads scope(4);
  // The bad_alloc from the worker that reaches item 777 comes out of ParallelFor with its type
  // kept.
  EXPECT_THROW(ParallelFor(0, 1000, 1,
                           [](int first, int last) {
                             for (int i = first; i < last; ++i)
                               if (i == 777) throw std::bad_alloc();
                           }),
               std::bad_alloc);
  EXPECT_THROW(ParallelBands(0, 100, 10,
                             [](int band, int, int) {
                               if (band == 6) throw std::out_of_range("row");
                             }),
               std::out_of_range);
}

TEST(ParallelTest, NestedLoopsRunInPlace) {
  ScopedPictureThreads scope(4);
  std::atomic<int> total{0};
  // Sixteen outer items each run an inner loop over 10 items, so the total is 160.
  ParallelFor(0, 16, 1, [&](int first, int last) {
    for (int i = first; i < last; ++i)
      ParallelFor(0, 10, 1, [&](int a, int b) { total += b - a; });
  });
  EXPECT_EQ(total.load(), 160);
}

TEST(ParallelTest, RowsPerBatchKeepsABatchNearTwentyMilliseconds) {
  EXPECT_EQ(RowsPerBatch(4000, 5.0), 1000);
  EXPECT_EQ(RowsPerBatch(100000, 1000.0), 1);
  // Even zero inputs give at least one row per batch.
  EXPECT_GE(RowsPerBatch(0, 0.0), 1);
}

}  // namespace
