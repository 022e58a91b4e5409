/*
 * Checks the finishing step and the paper texture. ApplyFinishingOptions is expected to copy the
 * source when its options are off, to soften before texturing when both are on, and to give the
 * same result in place. ApplyPaperTexture is compared with the clamped per-pixel sum c + w - t * k
 * / 10 over tile periods, strengths and sizes down to one pixel, with row 0 and column 0 left
 * alone. A last test runs every filter of the family on tiny and thin pictures.
 */
#include <gtest/gtest.h>

#include <utility>

#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A 256 x 256 tile of one grey. 128 is neutral, since 128 * k / 10 equals w at each strength
// tested: w 64 gives k 5, and 640 / 10 = 64.
Bitmap24 UniformTile(uint8_t v) { return MakePicture(256, 256, [v](int, int) { return Grey(v); }); }

}  // namespace

TEST(ApplyFinishingOptions, OptionsOffGiveAnExactCopy) {
  const Bitmap24 src = NoisePicture(23, 17, 1);
  const Bitmap24 tile = NoisePicture(256, 256, 2);
  RecordingHost host;
  host.paperTile = &tile;
  // dst starts at a different size from src, so the copy has to take src's size.
  Bitmap24 dst(3, 3);
  ApplyFinishingOptions(src, dst, TEffectParameters{}, host);
  EXPECT_TRUE(dst.SamePixels(src));
}

TEST(ApplyFinishingOptions, SoftenThenTexture) {
  const Bitmap24 src = NoisePicture(30, 20, 3);
  const Bitmap24 tile = NoisePicture(256, 256, 4);
  RecordingHost host;
  host.paperTile = &tile;
  TEffectParameters p;
  p.SoftenEdges = true;
  p.UseTexture = true;
  // Strength item 2 maps to 256, matching the texture call that builds the expected picture.
  p.TextureStrength = 2;
  Bitmap24 dst;
  ApplyFinishingOptions(src, dst, p, host);

  Bitmap24 expected = src;
  Soften3x3(expected);
  ApplyPaperTexture(expected, 256, tile, 255, 255);
  EXPECT_TRUE(dst.SamePixels(expected));
}

TEST(ApplyFinishingOptions, WorksInPlace) {
  const Bitmap24 src = NoisePicture(40, 12, 5);
  const Bitmap24 tile = NoisePicture(256, 256, 6);
  RecordingHost host;
  host.paperTile = &tile;
  TEffectParameters p;
  p.SoftenEdges = true;
  p.UseTexture = true;
  p.TextureStrength = 1;
  Bitmap24 separate;
  ApplyFinishingOptions(src, separate, p, host);
  Bitmap24 same = src;
  // Source and destination are one object here, yet the result must match the separate run and
  // differ from the source.
  ApplyFinishingOptions(same, same, p, host);
  EXPECT_TRUE(same.SamePixels(separate));
  EXPECT_FALSE(same.SamePixels(src));
}

TEST(PaperTexture, NeutralTileChangesNothingAtAnyStrength) {
  const Bitmap24 tile = UniformTile(128);
  for (int strength : {64, 128, 256, 512}) {
    Bitmap24 b = NoisePicture(19, 13, 7);
    const Bitmap24 before = b;
    ApplyPaperTexture(b, strength, tile, 255, 255);
    EXPECT_TRUE(b.SamePixels(before)) << strength;
  }
}

TEST(PaperTexture, StrongOnWhiteAndFirstRowAndColumnKept) {
  struct Case {
    uint8_t tile;
    int strength;
    uint8_t white, black;
  };
  // c + w - t * k div 10 with k = 10w div 128.
  const Case cases[] = {{0, 256, 255, 255}, {255, 256, 1, 0}, {255, 64, 192, 0}, {0, 64, 255, 64}, {100, 128, 255, 28}};
  for (const Case& c : cases) {
    const Bitmap24 tile = UniformTile(c.tile);
    Bitmap24 white = MakePicture(4, 3, [](int, int) { return Grey(255); });
    Bitmap24 black = MakePicture(4, 3, [](int, int) { return Grey(0); });
    ApplyPaperTexture(white, c.strength, tile, 255, 255);
    ApplyPaperTexture(black, c.strength, tile, 255, 255);
    EXPECT_EQ(PixelAt(white, 2, 2), Grey(c.white)) << int(c.tile) << " " << c.strength;
    EXPECT_EQ(PixelAt(black, 3, 1), Grey(c.black)) << int(c.tile) << " " << c.strength;
    // Row 0 and column 0 stay black even where the sum would lift them to 255 or 64.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(black, x, 0), Grey(0));
    for (int y = 0; y < 3; ++y) EXPECT_EQ(PixelAt(black, 0, y), Grey(0));
  }
}

TEST(PaperTexture, TileRepeatsWithThePeriodAndMatchesPixelOneOne) {
  // Tile value at (x, y) is x + 10 * y in blue, so the texture shows which tile pixel was used.
  const Bitmap24 tile = MakePicture(6, 5, [](int x, int y) { return Bgr{static_cast<uint8_t>(x + 10 * y), 128, 128}; });
  Bitmap24 b = MakePicture(12, 11, [](int, int) { return Grey(100); });
  // Periods 5 and 4 leave the tile's column 5 and row 4 unused. Pixel (x, y) takes tile (x mod 5,
  // y mod 4) with no shift, and strength 128 gives k 10, so the tile value is subtracted whole.
  ApplyPaperTexture(b, 128, tile, 5, 4);
  for (int y = 1; y < 11; ++y)
    for (int x = 1; x < 12; ++x) {
      const int t = (x % 5) + 10 * (y % 4);
      EXPECT_EQ(PixelAt(b, x, y), (Bgr{ClampByte(100 + 128 - t), 100, 100})) << x << "," << y;
    }
}

TEST(PaperTexture, EqualsThePixelByPixelSumOnNoiseForEveryStrength) {
  const Bitmap24 tile = NoisePicture(37, 23, 12);
  // 2000 and the negative strength take the table; the others the lanes.
  for (int strength : {64, 128, 256, 512, 1600, 2000, -64, 0})
    for (const auto& [px, py] : {std::pair{36, 22}, std::pair{37, 23}, std::pair{5, 7}, std::pair{1, 1}}) {
      Bitmap24 b = NoisePicture(83, 19, static_cast<uint32_t>(strength + px));
      const Bitmap24 before = b;
      ApplyPaperTexture(b, strength, tile, px, py);
      // Division truncates toward zero: strength -64 gives k -5, and 0 gives k 0, which leaves
      // every pixel unchanged.
      const int k = (10 * strength) / 128;
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 83; ++x)
          for (int c = 0; c < 3; ++c) {
            const int v = before.Row(y)[3 * x + c];
            const int t = tile.Row(y % py)[3 * (x % px) + c];
            // Row 0 and column 0 keep their old value. Periods equal to the 37 x 23 tile, just
            // below it and far below it are all checked.
            const int want = x == 0 || y == 0 ? v : ClampByte(v + strength - (t * k) / 10);
            ASSERT_EQ(b.Row(y)[3 * x + c], want) << strength << " period " << px << " at " << x << "," << y;
          }
    }
}

TEST(PaperTexture, OnePixelWideOrHighPicturesStay) {
  const Bitmap24 tile = UniformTile(0);
  // Every pixel of a one-pixel-wide or one-pixel-high picture lies in row 0 or column 0, so even
  // tile 0 at strength 256 changes nothing.
  for (auto [w, h] : {std::pair{1, 9}, {9, 1}, {1, 1}}) {
    Bitmap24 b = NoisePicture(w, h, 8);
    const Bitmap24 before = b;
    ApplyPaperTexture(b, 256, tile, 255, 255);
    EXPECT_TRUE(b.SamePixels(before));
  }
}

TEST(PaperTexture, DegeneratePeriodsAreHarmless) {
  const Bitmap24 tile = UniformTile(0);
  Bitmap24 b = NoisePicture(5, 5, 9);
  const Bitmap24 before = b;
  // A period of 0 must leave the picture untouched.
  ApplyPaperTexture(b, 128, tile, 0, 10);
  EXPECT_TRUE(b.SamePixels(before));
  const Bitmap24 one(1, 1);
  ApplyPaperTexture(b, 128, one, 1000, 1000);  // limited to the 1 x 1 tile
  EXPECT_EQ(PixelAt(b, 0, 0), PixelAt(before, 0, 0));
}

TEST(ApplyFinishingOptions, StrengthItems) {
  EXPECT_EQ(TextureStrengthValue(0), 64);
  EXPECT_EQ(TextureStrengthValue(1), 128);
  EXPECT_EQ(TextureStrengthValue(2), 256);
  // Items outside 0 to 2, such as -1, fall back to 64.
  EXPECT_EQ(TextureStrengthValue(-1), 64);
}

#include "imaging/filters/tone_filters.h"

// Every filter of the family on the smallest and thinnest pictures; the
// sanitizer build checks that nothing reads or writes outside them.
TEST(AllFilters, RunOnTinyAndThinPictures) {
  const Bitmap24 tile = NoisePicture(256, 256, 12);
  for (auto [w, h] : {std::pair{1, 1}, {1, 17}, {17, 1}, {7, 7}, {2, 3}, {14, 9}}) {
    const Bitmap24 src = NoisePicture(w, h, static_cast<uint32_t>(w * 31 + h));
    RecordingHost host;
    host.busy = true;
    host.meanColour = {116, 149, 69};
    host.paperTile = &tile;
    TEffectParameters p;
    p.SoftenEdges = p.UseTexture = true;
    p.TextureStrength = 2;
    p.SliderValues = {127, 60, 50, 0, 0};
    Bitmap24 b = src;
    AdjustBrightness(b, 30);
    AdjustContrast(b, 100, 40);
    AdjustSaturation(b, 50, host);
    TMeanColour m{};
    ComputeMeanColour(b, m);
    EnhanceLocalContrast(b, 50, host);
    SmoothOrSharpen9x9(b, 50, host);
    LocalContrastTiles(b, 50, host);
    EqualizeHistogram(b, 0.2f);
    // Source and destination are the same bitmap in this call and the next.
    AdaptiveSharpen(b, b, 20);
    BoostColours(b, b);
    Bitmap24 other = src;
    AlphaBlendImages(b, other, p, host);
    Soften3x3(b);
    BoxBlur3x3(b);
    Sharpen3x3(b);
    // Windows up to 12 exceed most of these pictures, yet both medians must keep the picture's
    // size.
    for (int n = 1; n <= 12; ++n) {
      Bitmap24 d;
      HistogramMedianFilter(b, d, n, 1, 1, host);
      EXPECT_EQ(d.Width(), w);
      EXPECT_EQ(MedianFilter(b, n, host).Height(), h);
    }
    Bitmap24 finished;
    ApplyFinishingOptions(b, finished, p, host);
    EXPECT_EQ(finished.Width(), w);
  }
}
