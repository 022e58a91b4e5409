#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/numeric.h"
#include "imaging/core/random.h"
#include "tests/support/pictures.h"

TEST(Random, SeedSequenceFrom1969) {
  RandSeed = 1969;
  Random(10);
  EXPECT_EQ(RandSeed, 3380570742u);
  Random(10);
  EXPECT_EQ(RandSeed, 2786192463u);
  Random(10);
  EXPECT_EQ(RandSeed, 1454004620u);
}

TEST(Random, ValueIsHighWordOfProduct) {
  RandSeed = 1969;
  const int v = Random(1000);
  EXPECT_EQ(v, static_cast<int>((uint64_t{3380570742u} * 1000) >> 32));
  EXPECT_GE(v, 0);
  EXPECT_LT(v, 1000);
}

TEST(Random, SkipMatchesSteppingForManyCounts) {
  for (uint64_t count : {0ull, 1ull, 2ull, 3ull, 7ull, 64ull, 1000ull, 123457ull}) {
    RandSeed = 69006;
    for (uint64_t i = 0; i < count; ++i) Random(1);
    const uint32_t stepped = RandSeed;
    RandSeed = 69006;
    RandomSkip(count);
    EXPECT_EQ(RandSeed, stepped) << count;
  }
}

TEST(Random, AffineStepsGiveTheSeedsAhead) {
  constexpr auto steps = RandomAffineSteps<16>();
  for (uint32_t seed : {0u, 1969u, 0xFFFFFFFFu}) {
    uint32_t stepped = seed;
    for (int k = 1; k <= 16; ++k) {
      RandomFrom(stepped, 1);
      EXPECT_EQ(steps[k - 1][0] * seed + steps[k - 1][1], stepped) << seed << " after " << k;
    }
  }
}

TEST(Numeric, MulDivRoundsHalvesUp) {
  EXPECT_EQ(MulDiv(1, 65536, 4), 16384);
  EXPECT_EQ(MulDiv(1, 3, 2), 2);   // 1.5 -> 2
  EXPECT_EQ(MulDiv(5, 1, 4), 1);   // 1.25 -> 1
  EXPECT_EQ(MulDiv(7, 1, 2), 4);   // 3.5 -> 4
  EXPECT_EQ(MulDiv(1, 65536, 4000), 16);  // 16.384
  EXPECT_EQ(MulDiv(3999, 65536, 2000), 131039);  // no 32-bit overflow
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Numeric, RoundHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
  EXPECT_EQ(RoundHalfEven(2.6), 3);
  EXPECT_THROW(RoundHalfEven(1e12), RangeError);
}

TEST(Bitmap24, NewIsWhiteAndRowsAreAligned) {
  Bitmap24 b(5, 3);
  EXPECT_EQ(b.Stride(), 16);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(b, x, y), Grey(255));
  EXPECT_THROW(b.ScanLine(3), RangeError);
  EXPECT_THROW(b.ScanLine(-1), RangeError);
}

TEST(Bitmap24, GrowKeepsTopLeftAndFillsWithBrush) {
  Bitmap24 b = MakePicture(2, 2, [](int x, int y) { return Grey(static_cast<uint8_t>(10 * (x + 2 * y))); });
  b.Canvas.Brush.Color = RGB(1, 2, 3);
  b.SetSize(3, 4);
  EXPECT_EQ(PixelAt(b, 1, 1), Grey(30));
  EXPECT_EQ(PixelAt(b, 0, 1), Grey(20));
  EXPECT_EQ(PixelAt(b, 2, 0), (Bgr{3, 2, 1}));
  EXPECT_EQ(PixelAt(b, 0, 3), (Bgr{3, 2, 1}));
  b.SetSize(1, 1);
  EXPECT_EQ(PixelAt(b, 0, 0), Grey(0));
  b.SetSize(0, 7);
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap24, AllocationBeyondBudgetFailsAndFreesNothingTwice) {
  // Blocks pooled by earlier tests in this process would be let go under
  // the budget's pressure, and the allocation below would then fit.
  PictureMemory::ReleasePool();
  const size_t before = PictureMemory::InUse();
  {
    Bitmap24 a(100, 100);
    EXPECT_GT(PictureMemory::InUse(), before);
    PictureMemory::SetFailureHook([](size_t bytes) { return bytes > 1000000; });
    Bitmap24 c(10, 10);
    EXPECT_THROW(c.SetSize(1000, 1000), std::bad_alloc);
    EXPECT_EQ(c.Width(), 10);  // untouched after the failure
    PictureMemory::SetFailureHook({});
    const size_t budget = PictureMemory::Budget();
    PictureMemory::SetBudget(PictureMemory::InUse() + 100);
    EXPECT_THROW(Bitmap24(100, 100), std::bad_alloc);
    PictureMemory::SetBudget(budget);
  }
  EXPECT_EQ(PictureMemory::InUse(), before);
}

// --------------------------------------------------------- picture memory

namespace {

constexpr int kLargeSide = 700;  // 700 x 700 is 1.47 MB: a pooled block

// Budget and hook as they were, and an empty pool, whatever a test did.
class PictureMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PictureMemory::ReleasePool();
    budget_ = PictureMemory::Budget();
    base_ = PictureMemory::InUse();
  }
  void TearDown() override {
    PictureMemory::SetFailureHook({});
    PictureMemory::SetBudget(budget_);
    PictureMemory::ReleasePool();
    EXPECT_EQ(PictureMemory::InUse(), base_);
  }
  size_t budget_ = 0, base_ = 0;
};

}  // namespace

TEST_F(PictureMemoryTest, FreedLargeBlocksStayInTheBudgetUntilReleased) {
  const uint8_t* block = nullptr;
  size_t held = 0;
  {
    Bitmap24 a(kLargeSide, kLargeSide);
    block = a.Row(0);
    held = PictureMemory::InUse() - base_;
    EXPECT_GE(held, Bitmap24::StrideFor(kLargeSide) * kLargeSide);
  }
  EXPECT_EQ(PictureMemory::Pooled(), held);
  EXPECT_EQ(PictureMemory::InUse(), base_ + held);
  {
    // The next picture of that size takes the block, white again.
    Bitmap24 b(kLargeSide, kLargeSide);
    EXPECT_EQ(b.Row(0), block);
    EXPECT_EQ(PictureMemory::Pooled(), 0u);
    EXPECT_EQ(PictureMemory::InUse(), base_ + held);
    EXPECT_EQ(PixelAt(b, kLargeSide - 1, kLargeSide - 1), Grey(255));
  }
  PictureMemory::ReleasePool();
  EXPECT_EQ(PictureMemory::Pooled(), 0u);
  EXPECT_EQ(PictureMemory::InUse(), base_);

  // Small pictures are never pooled; the pool holds a few blocks at most.
  { Bitmap24 small(20, 20); }
  EXPECT_EQ(PictureMemory::Pooled(), 0u);
  {
    std::vector<Bitmap24> many;
    for (int i = 0; i < 10; ++i) many.emplace_back(kLargeSide, kLargeSide + i);
  }
  EXPECT_GT(PictureMemory::Pooled(), 0u);
  EXPECT_LE(PictureMemory::Pooled(), 6 * held + 6 * 10 * Bitmap24::StrideFor(kLargeSide));
  EXPECT_EQ(PictureMemory::InUse(), base_ + PictureMemory::Pooled());
}

TEST_F(PictureMemoryTest, PoolGivesWayUnderPressure) {
  { Bitmap24 a(kLargeSide, kLargeSide); }
  const size_t pooled = PictureMemory::Pooled();
  ASSERT_GT(pooled, 0u);
  // A picture of another size fits only once the pool has let go.
  PictureMemory::SetBudget(base_ + pooled + 100000);
  {
    Bitmap24 other(kLargeSide / 2 + 100, kLargeSide);
    EXPECT_EQ(PictureMemory::Pooled(), 0u);
    EXPECT_LE(PictureMemory::InUse(), PictureMemory::Budget());
  }
  // Beyond the budget even with an empty pool it still fails, and charges nothing.
  PictureMemory::ReleasePool();
  PictureMemory::SetBudget(base_ + 1000);
  EXPECT_THROW(Bitmap24(kLargeSide, kLargeSide), std::bad_alloc);
  EXPECT_EQ(PictureMemory::InUse(), base_);
}

TEST_F(PictureMemoryTest, FailureHookSeesRequestsThePoolCouldServe) {
  { Bitmap24 a(kLargeSide, kLargeSide); }
  const size_t pooled = PictureMemory::Pooled();
  Bitmap24 small(3, 3);
  const Bitmap24 source(10, 10);
  std::vector<size_t> seen;
  PictureMemory::SetFailureHook([&seen](size_t bytes) {
    seen.push_back(bytes);
    return true;
  });
  EXPECT_THROW(Bitmap24(kLargeSide, kLargeSide), std::bad_alloc);
  EXPECT_THROW(small.SetSize(kLargeSide, kLargeSide), std::bad_alloc);
  EXPECT_EQ(small.Width(), 3);
  EXPECT_THROW(Bitmap24 copy(source), std::bad_alloc);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.front(), Bitmap24::StrideFor(kLargeSide) * kLargeSide);
  EXPECT_EQ(PictureMemory::Pooled(), pooled);  // nothing taken by the failed requests
}

// Live pictures never share a block, however their sizes come and go: every
// picture keeps its own pattern and no two overlap. Under AddressSanitizer a
// pooled block is poisoned as well, so a use after release would be caught.
TEST_F(PictureMemoryTest, NoBlockIsReusedWhileAlive) {
  std::map<int, Bitmap24> live;
  uint32_t seed = 5;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto check = [&live] {
    std::vector<std::pair<const uint8_t*, const uint8_t*>> spans;
    for (const auto& [id, b] : live) {
      const size_t rowBytes = static_cast<size_t>(b.Width()) * 3;
      for (int y = 0; y < b.Height(); y += 37)
        for (size_t i = 0; i < rowBytes; i += 101) ASSERT_EQ(b.Row(y)[i], static_cast<uint8_t>(id)) << id;
      spans.push_back({b.Row(0), b.Row(b.Height() - 1) + rowBytes});
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].second, spans[i].first);
  };
  const int sides[] = {600, 610, 700, 720};
  for (int step = 0; step < 120; ++step) {
    const int id = static_cast<int>(next(12));
    auto it = live.find(id);
    if (it != live.end() && next(3) == 0) {
      live.erase(it);
    } else if (it != live.end() && next(2) == 0) {
      // Copy-assign from a fresh picture: reuses the block when sizes fit.
      const int side = sides[next(4)];
      Bitmap24 fresh(side, side - 50);
      fresh.Fill(RGB(id, id, id));
      it->second = fresh;
    } else {
      const int side = sides[next(4)];
      Bitmap24 b(side, side + 20);
      b.Fill(RGB(id, id, id));
      live.insert_or_assign(id, std::move(b));
    }
    check();
  }
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(PictureMemoryTest, PooledBlockIsPoisoned) {
  uint8_t* stale = nullptr;
  {
    Bitmap24 a(kLargeSide, kLargeSide);
    stale = a.Row(10);
  }
  EXPECT_DEATH(stale[0] = 1, "use-after-poison");
}
#endif

// Same-size copies and resizes whose bytes fit keep the block; the pixels
// come out as from a fresh picture.
TEST_F(PictureMemoryTest, FittingSetSizeAndCopyReuseTheBlock) {
  struct Case {
    int w0, h0, w1, h1;
  };
  const Case cases[] = {{400, 300, 300, 400}, {300, 400, 400, 300}, {400, 300, 390, 290}, {401, 300, 400, 301},
                        {700, 700, 700, 690}};
  for (const Case& c : cases) {
    Bitmap24 b = NoisePicture(c.w0, c.h0, 3);
    const Bitmap24 original = b;
    b.Canvas.Brush.Color = RGB(9, 8, 7);
    const uint8_t* block = b.Row(0);
    b.SetSize(c.w1, c.h1);
    EXPECT_EQ(b.Row(0), block) << c.w0 << "x" << c.h0 << " -> " << c.w1 << "x" << c.h1;
    bool same = true;
    for (int y = 0; y < c.h1; ++y) {
      for (int x = 0; x < c.w1; ++x)
        same &= PixelAt(b, x, y) == (x < c.w0 && y < c.h0 ? PixelAt(original, x, y) : Bgr{7, 8, 9});
      for (ptrdiff_t i = 3 * c.w1; i < b.Stride(); ++i) same &= b.Row(y)[i] == 0;
    }
    EXPECT_TRUE(same) << c.w0 << "x" << c.h0 << " -> " << c.w1 << "x" << c.h1;
  }

  const Bitmap24 source = NoisePicture(500, 400, 4);
  Bitmap24 target(500, 400);
  const uint8_t* block = target.Row(0);
  target = source;
  EXPECT_EQ(target.Row(0), block);
  EXPECT_TRUE(target.SamePixels(source));
  Bitmap24 tiny(2, 2);
  tiny = source;  // too small a block: a new one
  EXPECT_TRUE(tiny.SamePixels(source));
  Bitmap24 large(1500, 1500);
  large = Bitmap24(4, 4);  // far too large a block is not kept for a tiny picture
  EXPECT_EQ(large.Width(), 4);
}

TEST_F(PictureMemoryTest, UnfilledPictureHasZeroPaddingAndTheTestPattern) {
  PictureMemory::SetUnfilledPattern(0x5A);
  const Bitmap24 b(5, 3, kEveryPixelWritten);
  PictureMemory::SetUnfilledPattern(-1);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(b, x, y), Grey(0x5A));
    EXPECT_EQ(b.Row(y)[15], 0);
  }
  const Bitmap24 none(0, 4, kEveryPixelWritten);
  EXPECT_TRUE(none.Empty());
}

TEST(Bitmap24, ReservationSharesThePictureBudget) {
  const size_t before = PictureMemory::InUse();
  const size_t budget = PictureMemory::Budget();
  {
    PictureMemory::Reservation table(6000);
    EXPECT_EQ(PictureMemory::InUse(), before + 6000);
    // A picture no longer fits beside the table, nor a second table.
    PictureMemory::SetBudget(PictureMemory::InUse() + 1000);
    EXPECT_THROW(Bitmap24(100, 100), std::bad_alloc);
    EXPECT_THROW(PictureMemory::Reservation(2000), std::bad_alloc);
    EXPECT_EQ(PictureMemory::InUse(), before + 6000);
    // Moving hands the charge on once.
    PictureMemory::Reservation moved(std::move(table));
    EXPECT_EQ(moved.Bytes(), 6000u);
    EXPECT_EQ(table.Bytes(), 0u);
    moved = PictureMemory::Reservation(500);
    EXPECT_EQ(PictureMemory::InUse(), before + 500);
    PictureMemory::SetBudget(budget);
    // The failure hook sees reservations as it sees pictures.
    PictureMemory::SetFailureHook([](size_t bytes) { return bytes == 12345; });
    EXPECT_THROW(PictureMemory::Reservation(12345), std::bad_alloc);
    PictureMemory::SetFailureHook({});
  }
  EXPECT_EQ(PictureMemory::InUse(), before);
}
