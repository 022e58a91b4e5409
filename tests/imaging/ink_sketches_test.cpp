/*
 * Tests the two pen-and-ink sketch effects and the smudge stage, comparing the effect code with
 * plainly written oracles defined here. The fixture puts a coded hatch sheet into the host's
 * picture table, so a copied pixel shows which tile it came from and where it lay in that tile.
 * The sketch 1 tests cover tone bands, outlines, paper texture, seeding, stops and tiny pictures.
 * The sketch 2 tests compare the threshold-and-edge stage and the smudge with OracleInk2 and
 * OracleSmudge over many sizes and slider values, then check the whole chain.
 */
#include "imaging/effects/ink_sketches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Default sliders for sketch 1; each test changes at most one of them.
TEffectParameters PenAndInkDefaults() { return WithSliders({50, 50, 90, 110, 0}); }

// Default sliders for sketch 2: detail 40, a second slider of 160 (giving the 32 in the reference
// formula) and smudge strength 40.
TEffectParameters PenAndInk2Defaults() { return WithSliders({40, 160, 40, 0, 0}); }

// Sheet pixel of tile k at (x, y) within the tile: blue 20 k, green x, red y,
// so a copied pixel names its tile and its place in it.
Bitmap24 CodedSheet() {
  return MakePicture(300, 600, [](int x, int y) {
    // The sheet holds nine tiles of 100 x 200, three across and three down, so k runs 0..8 and
    // blue 20 k stays within a byte; for example (150, 205) lies in tile 3 + 1 = 4.
    const int k = (y / 200) * 3 + x / 100;
    return Bgr{static_cast<uint8_t>(20 * k), static_cast<uint8_t>(x % 100), static_cast<uint8_t>(y % 200)};
  });
}

// ---- The plainly written oracles of effect 21 ----

void OracleInk2(Bitmap24& pic, const TEffectParameters& params, TMeanColour mean) {
  const int w = pic.Width(), h = pic.Height();
  // A softened copy taken before pic is overwritten; only the edge stage reads it.
  Bitmap24 s = pic;
  Soften3x3(s);
  // The copies at offsets 0 and 9 are written in turn, later ones over earlier ones, so (x + 9, y
  // + 9) holds pic(x, y) and, where the copies reach, the margins hold the picture shifted by 9.
  Bitmap24 p(w + 18, h + 18);
  for (TPoint o : {TPoint{0, 0}, TPoint{9, 0}, TPoint{0, 9}, TPoint{9, 9}})
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixelAt(p, x + o.X, y + o.Y, PixelAt(pic, x, y));
  // Softening the padded picture lets the 9 x 9 sums read softened values right up to the
  // picture's border.
  Soften3x3(p);
  // In blue, green, red order, matching the byte order of a pixel, where byte 2 is red.
  const int m[3] = {mean.Blue, mean.Green, mean.Red};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* c = p.Row(y + 9) + 3 * (x + 9);
      int64_t ref = 0;
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 0;
        for (int dy = -4; dy <= 4; ++dy)
          for (int dx = -4; dx <= 4; ++dx) sum += p.Row(y + 9 + dy)[3 * (x + 9 + dx) + ch];
        // The sum less the centre covers the 80 neighbours, so dividing by 20 gives four times
        // their mean; adding the source mean and 192 minus the second slider, then dividing by 6,
        // gives this channel's share of the reference.
        ref += (int64_t{(sum - c[ch]) / 20} + m[ch] + 192 - params.SliderValues[1]) / 6;
      }
      // On flat grey v with the default sliders, each channel gives (4v + v + 32) div 6: at v = 32
      // that is 32, so the reference 96 is not below 96 and the pixel turns black; at v = 33 it is
      // 197 div 6 = 32, and 96 < 99 turns it white.
      SetPixelAt(pic, x, y, Grey(ref < c[0] + c[1] + c[2] ? 255 : 0));
    }
  // Only pixels at least 2 from every border are tested, so the 5 x 5 window stays inside s;
  // pictures narrower or shorter than 5 skip this stage.
  for (int y = 2; y <= h - 3; ++y)
    for (int x = 2; x <= w - 3; ++x) {
      int e = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          // The weights add up to 30 - 5 - 23 = 2, so flat grey v, with a channel sum of 3v, gives
          // e = 6v.
          const int weight = dx == 0 && dy == 0 ? 30 : (dx == 0 && dy == 2 ? -5 : -1);
          const Bgr q = PixelAt(s, x + dx, y + dy);
          e += weight * (q.R + q.G + q.B);
        }
      // For example v = 40 gives e = 240: detail 63 sets the bound 5 x 48 = 240, which is not
      // exceeded, so the pixel stays white; detail 64 sets 245 and blackens it.
      if (e < 5 * (params.SliderValues[0] - 15)) SetPixelAt(pic, x, y, Grey(0));
    }
}

void OracleSmudge(Bitmap24& pic, int h) {
  const int w = pic.Width(), ht = pic.Height();
  // At most 11 passes; a pass that changes fewer than 20 pixels ends the loop early.
  for (int k = 0; k <= 10; ++k) {
    // Each pass reads from this copy, so pixels flipped earlier in the same pass do not affect
    // their neighbours until the next pass.
    Bitmap24 q(w + 6, ht + 6);
    for (int y = 0; y < ht; ++y)
      for (int x = 0; x < w; ++x) SetPixelAt(q, x + 3, y + 3, PixelAt(pic, x, y));
    int n = 0;
    for (int y = 0; y < ht; ++y)
      for (int x = 0; x < w; ++x) {
        int a = 0;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) a += (7 - std::abs(dx) - std::abs(dy)) * PixelAt(q, x + 3 + dx, y + 3 + dy).R;
        uint8_t& red = pic.Row(y)[3 * x + 2];
        // A white pixel goes black when its weighted mean is at most h, and a black one goes white
        // when the mean is at least 255 - h; a lone white pixel has a = 7 x 255 = 1785, which
        // stays above 175 x 10 = 1750 but not 175 x 11 = 1925.
        if (a <= 175 * h && red == 255) {
          red = 0;
          ++n;
        } else if (a >= 175 * (255 - h) && red == 0) {
          red = 255;
          ++n;
        }
      }
    if (n < 20) break;
  }
  // Only red takes part in the passes; at the end it is copied into blue and green to give grey.
  for (int y = 0; y < ht; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = pic.Row(y) + 3 * x;
      px[0] = px[1] = px[2];
    }
}

Bitmap24 BlackAndWhiteNoise(int w, int h, uint32_t seed, int whitePercent) {
  // The seed is captured by reference and advanced with each pixel, so every pixel draws the next
  // value and the same seed always gives the same picture.
  return MakePicture(w, h, [&seed, whitePercent](int, int) {
    seed = seed * 1664525u + 1013904223u;
    return Grey(static_cast<int>((seed >> 8) % 100) < whitePercent ? 255 : 0);
  });
}

// A picture with smooth areas and sharp boundaries, detailed enough for the
// 9 x 9 and 5 x 5 kernels to see everything.
Bitmap24 Scene(int w, int h, uint32_t seed) {
  Bitmap24 noise = NoisePicture(w, h, seed);
  return MakePicture(w, h, [&](int x, int y) {
    const Bgr n = PixelAt(noise, x, y);
    // Diagonal stripes of grey 60 and 180 give sharp boundaries, and the added noise gives
    // texture; channels stay within 40..211, so the byte casts never wrap.
    const int base = (x * 5 + y * 3) % 256 > 128 ? 180 : 60;
    return Bgr{static_cast<uint8_t>(base + n.B / 8), static_cast<uint8_t>(base + n.G / 8),
               static_cast<uint8_t>(base - 20 + n.R / 6)};
  });
}

class InkSketchTest : public ::testing::Test {
 protected:
  // Installed before each test; the missing-sheet test removes it again.
  void SetUp() override { host.pictures[HatchTilesPictureName] = CodedSheet(); }
  RecordingHost host;
};

// ---- Pen and ink sketch 1 ----

TEST_F(InkSketchTest, ToneBandsPickTheirHatchTile) {
  // The brightness step turns g into g + 10 (255 - g) div 100; the shift of
  // "Darken/Lighten" then puts the tone exactly on the band edges.
  const int g = 100, filtered = g + 10 * (255 - g) / 100;
  const struct {
    int tone;
    int tile;  // -1: white paper
  } cases[] = {{0, 0}, {24, 0}, {25, 1}, {124, 4}, {200, 8}, {224, 8}, {225, -1}, {255, -1}};
  for (const auto& c : cases) {
    TEffectParameters params = PenAndInkDefaults();
    // For g = 100 the filtered value is 115, so tone 0 needs the fourth slider at 12 and tone 255
    // needs it at 267.
    params.SliderValues[3] = 127 + c.tone - filtered;
    Bitmap24 src = Flat(250, 210, g), dst;
    ApplyPenAndInkSketch(src, dst, params, host);
    for (TPoint at : {TPoint{1, 1}, TPoint{57, 3}, TPoint{150, 205}, TPoint{249, 209}}) {
      // The tile is laid from the origin with period 100 x 200, so green and red give the offset
      // of the probe within its tile.
      const Bgr expected = c.tile < 0 ? Grey(255)
                                      : Bgr{static_cast<uint8_t>(20 * c.tile), static_cast<uint8_t>(at.X % 100),
                                            static_cast<uint8_t>(at.Y % 200)};
      EXPECT_EQ(PixelAt(dst, at.X, at.Y), expected) << "tone " << c.tone << " at " << at.X << "," << at.Y;
    }
    // Row 0 and column 0 stay white whatever the tone.
    for (int x = 0; x < 250; ++x) ASSERT_EQ(PixelAt(dst, x, 0), Grey(255));
    for (int y = 0; y < 210; ++y) ASSERT_EQ(PixelAt(dst, 0, y), Grey(255));
  }
}

TEST_F(InkSketchTest, OutlinesWhereTheColourJumps) {
  // Left half 20, right half 220; after the box blur the step spreads over
  // two columns, each with a difference of 3 x 66 or 3 x 67 to its left.
  Bitmap24 src = MakePicture(20, 6, [](int x, int) { return Grey(x < 10 ? 20 : 220); }), dst;
  // Repeats the effect's box blur and brightness step on a copy to obtain the filtered values
  // around the step.
  Bitmap24 filtered = src;
  BoxBlur3x3(filtered);
  AdjustBrightness(filtered, 10);
  const int left = PixelAt(filtered, 9, 3).R, right = PixelAt(filtered, 10, 3).R, before = PixelAt(filtered, 8, 3).R;
  ApplyPenAndInkSketch(src, dst, PenAndInkDefaults(), host);
  const int tone = std::clamp(left + 110 - 127, 0, 255);
  const int d = 3 * (left - before);
  // The outline pixel is tone div 25 plus 205, less three times the rise from its left neighbour,
  // clamped to a byte.
  EXPECT_EQ(PixelAt(dst, 9, 3), Grey(ClampByte(tone / 25 + 205 - d)));
  EXPECT_GT(3 * (right - left), 50);
  EXPECT_LT(PixelAt(dst, 10, 3).R, 200);
  // With threshold 255 no outline is drawn; the flat hatch returns.
  TEffectParameters params = PenAndInkDefaults();
  params.SliderValues[0] = 255;
  Bitmap24 again = MakePicture(20, 6, [](int x, int) { return Grey(x < 10 ? 20 : 220); });
  ApplyPenAndInkSketch(again, dst, params, host);
  // Without an outline the pixel is a plain copy from the hatch sheet, whose blue is always a
  // multiple of 20.
  EXPECT_EQ(PixelAt(dst, 9, 3).B % 20, 0);
}

TEST_F(InkSketchTest, StrongTextureOnWhiteAndNothingOnRowAndColumnZero) {
  Bitmap24 tile = MakePicture(256, 256, [](int x, int y) { return Grey(static_cast<uint8_t>((x + y) % 256)); });
  host.paperTile = &tile;
  TEffectParameters params = PenAndInkDefaults();
  params.UseTexture = true;
  params.TextureStrength = 2;
  Bitmap24 src = Flat(300, 40, 250), dst;  // tone 225 and more: white paper
  ApplyPenAndInkSketch(src, dst, params, host);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) {
      const int t = (x % 256 + y % 256) % 256;
      // On white paper the texture darkens only where t > 128: t = 129 gives 767 - 516 = 251, and
      // t = 191 gives 3; t = 128 gives exactly 255.
      const int expected = x == 0 || y == 0 ? 255 : (t <= 128 ? 255 : 767 - 4 * t);
      ASSERT_EQ(PixelAt(dst, x, y), Grey(ClampByte(expected))) << x << "," << y;
    }
}

TEST_F(InkSketchTest, SameDrawingEveryRunAndTheSeedIsSet) {
  const Bitmap24 src = Scene(120, 90, 3);
  Bitmap24 a, b, in = src;
  RandSeed = 5;
  // After the call RandSeed is 1969 from a start of 5, and the render below, starting from 123,
  // still gives the same picture.
  ApplyPenAndInkSketch(in, a, PenAndInkDefaults(), host);
  EXPECT_EQ(RandSeed, 1969u);
  RandSeed = 123;
  RenderPenAndInkSketch1(src, b, PenAndInkDefaults(), host);
  EXPECT_TRUE(a.SamePixels(b));
}

TEST_F(InkSketchTest, AbortAtTheFirstRowLeavesWhiteAndSkipsTheFinish) {
  Bitmap24 tile = Flat(256, 256, 0);
  host.paperTile = &tile;
  TEffectParameters params = PenAndInkDefaults();
  params.UseTexture = true;
  params.SoftenEdges = true;
  Bitmap24 src = Scene(50, 30, 1), dst;
  host.busy = true;
  // The stop is raised on the first pump, so the output stays white and texturing and softening
  // leave no mark.
  host.onPump = [](RecordingHost& h) { h.abort = true; };
  ApplyPenAndInkSketch(src, dst, params, host);
  EXPECT_TRUE(dst.SamePixels(Flat(50, 30, 255)));
}

TEST_F(InkSketchTest, ProgressRowsAndTinyPictures) {
  Bitmap24 src = Scene(10, 2, 1), dst;
  ApplyPenAndInkSketch(src, dst, PenAndInkDefaults(), host);
  // A 10 x 2 picture makes a single progress call.
  EXPECT_EQ(host.progress, (std::vector<ProgressCall>{{0, 0, 1, 1}}));

  Bitmap24 tile = Flat(256, 256, 50);
  host.paperTile = &tile;
  TEffectParameters params = PenAndInkDefaults();
  params.SoftenEdges = params.UseTexture = true;
  for (TRenderMode mode : {TRenderMode::FinalRender, TRenderMode::PreviewRender}) {
    host.mode = mode;
    for (const auto& s : {std::pair{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}}) {
      Bitmap24 in = NoisePicture(s.first, s.second, 9), out;
      ApplyPenAndInkSketch(in, out, params, host);
      EXPECT_EQ(out.Width(), s.first);
      if (s.first == 1 || s.second == 1) {
        // In both render modes, a picture one pixel wide or high comes out all white.
        EXPECT_TRUE(out.SamePixels(Flat(s.first, s.second, 255)));
      }
    }
  }
}

TEST_F(InkSketchTest, MissingHatchSheetStillGivesTones) {
  host.pictures.clear();
  Bitmap24 dark = Flat(30, 30, 10), light = Flat(30, 30, 180), a, b;
  ApplyPenAndInkSketch(dark, a, PenAndInkDefaults(), host);
  ApplyPenAndInkSketch(light, b, PenAndInkDefaults(), host);
  // Without the hatch sheet a darker source still gives a darker result.
  EXPECT_LT(PixelAt(a, 15, 15).R, PixelAt(b, 15, 15).R);
}

// ---- Pen and ink sketch 2 ----

TEST_F(InkSketchTest, ThresholdAndEdgeStagesMatchTheOracle) {
  host.meanColour = {120, 110, 100};
  // Sizes from 1 x 1 upward, including ones below 5 and one tall and narrow, so both stages'
  // border handling is compared.
  const int sizes[][2] = {{1, 1}, {2, 3}, {4, 4}, {5, 5}, {13, 7}, {41, 33}, {9, 60}};
  for (const auto& s : sizes)
    for (int detail : {0, 40, 90}) {
      TEffectParameters params = PenAndInk2Defaults();
      params.SliderValues[0] = detail;
      Bitmap24 fast = Scene(s[0], s[1], 17), slow = fast;
      ApplyPenAndInk2(fast, 100, params, host);
      OracleInk2(slow, params, host.meanColour);
      EXPECT_TRUE(fast.SamePixels(slow)) << s[0] << "x" << s[1] << " detail " << detail;
    }
}

TEST_F(InkSketchTest, FlatGreyAtTheSourceMeans) {
  // Reference (4v + v + 32) div 6 per channel: white from v = 33; the edge
  // response 6v then blackens it below 5 (detail - 15).
  const struct {
    uint8_t v;
    int detail;
    uint8_t out;
  } cases[] = {{32, 15, 0}, {33, 15, 255}, {40, 63, 255}, {40, 64, 0}, {100, 40, 255}};
  for (const auto& c : cases) {
    host.meanColour = {c.v, c.v, c.v};
    TEffectParameters params = PenAndInk2Defaults();
    params.SliderValues[0] = c.detail;
    Bitmap24 pic = Flat(30, 30, c.v);
    ApplyPenAndInk2(pic, 100, params, host);
    EXPECT_EQ(PixelAt(pic, 15, 15), Grey(c.out)) << int(c.v) << " " << c.detail;
  }
}

TEST_F(InkSketchTest, AbortInTheThresholdStageKeepsTheRowsDone) {
  host.meanColour = {100, 100, 100};
  const Bitmap24 src = Scene(30, 20, 4);
  Bitmap24 pic = src;
  host.abort = true;
  ApplyPenAndInk2(pic, 100, PenAndInk2Defaults(), host);
  // The stop is seen after the first row: row 0 is already black and white, the other rows are
  // untouched and the edge stage never runs.
  for (int x = 0; x < 30; ++x) {
    const Bgr p = PixelAt(pic, x, 0);
    EXPECT_TRUE(p == Grey(0) || p == Grey(255));
  }
  for (int y = 1; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(PixelAt(pic, x, y), PixelAt(src, x, y));
}

TEST_F(InkSketchTest, SmudgeMatchesTheOracle) {
  const int sizes[][2] = {{1, 1}, {3, 2}, {7, 7}, {30, 25}, {64, 9}};
  for (const auto& s : sizes)
    for (int h : {11, 40, 120}) {
      for (int white : {30, 50, 80}) {
        TEffectParameters params = PenAndInk2Defaults();
        params.SliderValues[2] = h;
        // Seeding with 21 + white gives each density its own noise, at 30, 50 and 80 percent
        // white.
        Bitmap24 fast = BlackAndWhiteNoise(s[0], s[1], 21u + white, white), slow = fast;
        SmudgeShading(fast, params, host);
        OracleSmudge(slow, h);
        EXPECT_TRUE(fast.SamePixels(slow)) << s[0] << "x" << s[1] << " h " << h;
      }
    }
}

TEST_F(InkSketchTest, SmudgeOffOrALoneWhitePixel) {
  TEffectParameters params = PenAndInk2Defaults();
  params.SliderValues[2] = 0;
  const Bitmap24 noise = BlackAndWhiteNoise(20, 20, 1, 50);
  Bitmap24 pic = noise;
  SmudgeShading(pic, params, host);
  EXPECT_TRUE(pic.SamePixels(noise));
  // A strength of 0 changes nothing and makes only the final progress call.
  EXPECT_EQ(host.progress, (std::vector<ProgressCall>{{101, 100, 2, 2}}));

  for (int h : {10, 11}) {
    params.SliderValues[2] = h;
    Bitmap24 lone = Flat(21, 21, 0);
    SetPixelAt(lone, 10, 10, Grey(255));
    SmudgeShading(lone, params, host);
    // See the worked number in OracleSmudge: h = 10 keeps the lone pixel white, while h = 11
    // blackens it.
    EXPECT_EQ(PixelAt(lone, 10, 10), Grey(h >= 11 ? 0 : 255)) << h;
  }
}

TEST_F(InkSketchTest, SmudgeAbortKeepsRedAndEndsTheProgress) {
  TEffectParameters params = PenAndInk2Defaults();
  params.SliderValues[2] = 120;
  Bitmap24 pic = BlackAndWhiteNoise(40, 60, 3, 50);
  host.busy = true;
  host.onPump = [](RecordingHost& h) { h.abort = true; };
  SmudgeShading(pic, params, host);
  // The smudge starts with the progress call {0, 600, 2, 2} and, even when stopped, ends with
  // {101, 100, 2, 2}.
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 600, 2, 2}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 2, 2}));
  bool redMoved = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) {
      const Bgr p = PixelAt(pic, x, y);
      ASSERT_EQ(p.B, p.G);
      // Blue and green still match each other, so after the stop red is not copied into them, and
      // row 0's changed red shows as a difference.
      if (p.R != p.G) redMoved = true;
      if (y > 0) {
        ASSERT_EQ(p.R, p.G);  // aborted after row 0
      }
    }
  EXPECT_TRUE(redMoved);
}

TEST_F(InkSketchTest, SecondChainIsInkThenSmudgeThenFinish) {
  host.meanColour = {90, 100, 110};
  Bitmap24 tile = MakePicture(256, 256, [](int x, int) { return Grey(static_cast<uint8_t>(x)); });
  host.paperTile = &tile;
  TEffectParameters params = PenAndInk2Defaults();
  params.UseTexture = true;
  const Bitmap24 src = Scene(80, 60, 8);
  Bitmap24 expected = src, result;
  ApplyPenAndInk2(expected, 100, params, host);
  SmudgeShading(expected, params, host);
  // The same bitmap serves as source and destination of the finishing step.
  ApplyFinishingOptions(expected, expected, params, host);
  // RenderPenAndInkSketch2 must equal the ink stage, then the smudge, then the finishing options,
  // run in that order.
  RenderPenAndInkSketch2(src, result, params, host);
  EXPECT_TRUE(result.SamePixels(expected));
}

}  // namespace
