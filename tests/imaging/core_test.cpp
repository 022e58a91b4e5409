#include <gtest/gtest.h>

#include <new>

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
