// The 2 x 2 mean that brings double-size text back to its own size.
#include <gtest/gtest.h>

#include "imaging/core/supersample.h"
#include "tests/support/pictures.h"

TEST(AverageDown2x2, EachChannelIsTheTruncatedMeanOfItsBlock) {
  struct Case {
    uint8_t a, b, c, d, mean;
  };
  const Case cases[] = {{255, 255, 255, 0, 191}, {255, 0, 0, 0, 63}, {255, 255, 0, 0, 127},
                        {1, 1, 1, 0, 0},         {3, 3, 3, 2, 2},   {200, 200, 200, 200, 200}};
  for (const Case& k : cases) {
    Bitmap24 big(2, 2);
    // The four pixels of the block carry the values in different channels,
    // so a channel mixed up with another shows.
    SetPixelAt(big, 0, 0, {k.a, k.b, k.c});
    SetPixelAt(big, 1, 0, {k.b, k.c, k.d});
    SetPixelAt(big, 0, 1, {k.c, k.d, k.a});
    SetPixelAt(big, 1, 1, {k.d, k.a, k.b});
    Bitmap24 small(1, 1);
    AverageDown2x2(big, small);
    EXPECT_EQ(PixelAt(small, 0, 0), (Bgr{k.mean, k.mean, k.mean})) << int(k.a) << " " << int(k.d);
  }
}

TEST(AverageDown2x2, BlocksFollowTheirPixelsOnPaddedRows) {
  // 7 x 3 small from 14 x 6 big: rows of odd widths are padded.
  const Bitmap24 big = MakePicture(14, 6, [](int x, int y) { return Bgr{uint8_t(x * 10), uint8_t(y * 40), 99}; });
  Bitmap24 small(7, 3);
  AverageDown2x2(big, small);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 7; ++i) {
      // Columns 2i and 2i + 1, rows 2r and 2r + 1.
      const uint8_t b = static_cast<uint8_t>((2 * (20 * i) + 2 * (20 * i + 10)) >> 2);
      const uint8_t g = static_cast<uint8_t>((2 * (80 * r) + 2 * (80 * r + 40)) >> 2);
      EXPECT_EQ(PixelAt(small, i, r), (Bgr{b, g, 99})) << i << "," << r;
    }
}

TEST(AverageDown2x2, PixelsWithoutAWholeBlockKeepTheirValues) {
  const Bitmap24 big = Flat(5, 3, 0);  // whole blocks only for (0..1, 0)
  Bitmap24 small = Flat(3, 2, 77);
  AverageDown2x2(big, small);
  EXPECT_EQ(PixelAt(small, 0, 0), Grey(0));
  EXPECT_EQ(PixelAt(small, 1, 0), Grey(0));
  EXPECT_EQ(PixelAt(small, 2, 0), Grey(77));
  EXPECT_EQ(PixelAt(small, 0, 1), Grey(77));
  Bitmap24 none;
  AverageDown2x2(none, small);  // nothing to read: nothing happens
  EXPECT_EQ(PixelAt(small, 2, 1), Grey(77));
}

TEST(InkMean2x2, InkedQuartersTakeTheColourInTruncatedQuarters) {
  // Ink counts 0..4 over black with white, and over a colour with black.
  const uint8_t ink[4][8] = {{0, 1, 1, 1, 1, 0, 1, 1}, {0, 0, 0, 1, 1, 0, 1, 1}, {1, 1, 0, 0, 0, 0, 0, 0},
                             {1, 1, 0, 0, 0, 0, 0, 0}};
  // Pixel i of the 4 x 2 part reads ink columns 2i, 2i + 1 of rows 2r, 2r + 1.
  Bitmap24 b = Flat(4, 2, 0);
  InkMean2x2(b, TRect{0, 0, 4, 1}, &ink[0][0], 8, 0, 0, clWhite);
  EXPECT_EQ(PixelAt(b, 0, 0), Grey(63));   // 1 of 4
  EXPECT_EQ(PixelAt(b, 1, 0), Grey(191));  // 3 of 4: (255, 255, 255, 0)
  EXPECT_EQ(PixelAt(b, 2, 0), Grey(127));  // 2 of 4
  EXPECT_EQ(PixelAt(b, 3, 0), Grey(255));
  EXPECT_EQ(PixelAt(b, 0, 1), Grey(0));    // outside the part
  Bitmap24 c = MakePicture(2, 1, [](int, int) { return Bgr{200, 100, 50}; });
  InkMean2x2(c, TRect{0, 0, 2, 1}, &ink[1][0], 8, 0, 0, RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(c, 0, 0), (Bgr{100, 50, 25}));  // 2 of 4 black
  EXPECT_EQ(PixelAt(c, 1, 0), (Bgr{150, 75, 37}));  // 1 of 4
  // A part away from the corner reads its own blocks.
  Bitmap24 d = Flat(3, 3, 0);
  InkMean2x2(d, TRect{1, 1, 2, 2}, &ink[0][0], 8, 2, 0, RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(d, 1, 1), (Bgr{0, 0, 191}));
  EXPECT_EQ(PixelAt(d, 0, 0), Grey(0));
}
