/*
 * Checks the block pass and the painting routines built on it. Painting2BlockPass is compared byte
 * for byte with ReferenceBlockPass, a plain loop over 2 x 2 blocks, on seeded grainy pictures. It
 * is then probed with hand-set 4 x 4 blocks for its threshold, rounding and grid offset. The
 * ApplyPainting2, RenderPainting3, RenderPainting4 and PatchPainting4 tests set a RecordingHost's
 * fields first and afterwards read its recorded progress calls, wait cursors and abort flag.
 * FourRounds rebuilds the expected RenderPainting4 output from the single filters.
 */
#include "imaging/effects/filter_paintings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "imaging/core/random.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A 4 x 4 picture with one block at (0, 0): P0, its right neighbour P1, the
// pixel below P2 and the diagonal P3; the rest far from everything.
Bitmap24 Block(Bgr p0, Bgr p1, Bgr p2, Bgr p3) {
  Bitmap24 b = MakePicture(4, 4, [](int, int) { return Bgr{0, 0, 0}; });
  SetPixelAt(b, 0, 0, p0);
  SetPixelAt(b, 1, 0, p1);
  SetPixelAt(b, 0, 1, p2);
  SetPixelAt(b, 1, 1, p3);
  return b;
}

// White. Against a grey-100 P0 each channel differs by 155, or 310 once red is doubled, far above
// the threshold of 20 used with it, so the Far pixels never join and stay as they are.
const Bgr Far{255, 255, 255};

// The block pass as described: P0's threshold, the neighbours that join it,
// and their mean rounded up only above half, written to the joined pixels.
void ReferenceBlockPass(Bitmap24& dst, int offset, int blending) {
  // Blocks start at even coordinates plus the offset, with Height / 2 - 1 rows and Width / 2 - 1
  // columns of them. A 4 x 4 picture has one block and a 3-wide picture none, so offset 1 never
  // reaches past the last row or column.
  for (int b = 0; b < dst.Height() / 2 - 1; ++b)
    for (int a = 0; a < dst.Width() / 2 - 1; ++a) {
      // Pixels are stored blue, green, red, so byte 0 is blue and byte 2 red. p[0] is P0, p[1] its
      // right neighbour, p[2] the pixel below and p[3] the diagonal.
      uint8_t* p[4] = {dst.Row(2 * b + offset) + 3 * (2 * a + offset), nullptr, dst.Row(2 * b + offset + 1) + 3 * (2 * a + offset), nullptr};
      p[1] = p[0] + 3;
      p[3] = p[2] + 3;
      // The division comes before the subtraction: a grey-100 P0 sums to 300, 300 / 30 = 10, and
      // 10 - 25 + 35 = 20. With blending 0 the threshold is at most 765 / 30 - 25 = 0, so no
      // neighbour can ever join.
      const int threshold = (p[0][0] + p[0][1] + p[0][2]) / 30 - 25 + blending;
      bool joined[4] = {true, false, false, false};
      int n = 1;
      for (int i = 1; i < 4; ++i) {
        // The distance is the largest channel gap with red counted twice, and joining needs it
        // strictly below the threshold. At threshold 20 a red gap of 9 (18) joins, and a red gap
        // of 10 (20) does not.
        const int d = std::max({2 * std::abs(p[i][2] - p[0][2]), std::abs(p[i][1] - p[0][1]), std::abs(p[i][0] - p[0][0])});
        if (threshold > d) {
          joined[i] = true;
          ++n;
        }
      }
      // A P0 with no joined neighbour leaves its block unchanged.
      if (n == 1) continue;
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int i = 0; i < 4; ++i)
          if (joined[i]) sum += p[i][c];
        int mean = sum / n;
        // The mean rounds up only when the remainder exceeds half of n. 10 and 11 give 21 / 2 = 10
        // remainder 1, not above 1, so 10. 10, 11, 11 give 32 / 3 = 10 remainder 2, above 1, so
        // 11. 10, 10, 11, 11 give 42 / 4 = 10 remainder 2, not above 2, so 10.
        if (sum % n > n / 2) ++mean;
        for (int i = 0; i < 4; ++i)
          if (joined[i]) p[i][c] = static_cast<uint8_t>(std::min(mean, 255));
      }
    }
}

// Smooth shading with grain of a few levels, bright and dark parts and a
// band of plain noise, so that blocks of one to four joined pixels all occur.
Bitmap24 GrainyPicture(int w, int h, uint32_t seed) {
  // The seed is captured by reference and stepped once per generated pixel, so the picture depends
  // on the order in which MakePicture visits pixels as well as on the seed.
  return MakePicture(w, h, [&seed, w](int x, int y) {
    seed = seed * 1664525u + 1013904223u;
    // grain keeps the top 4 bits (0 to 15), wild the top 8 (0 to 255).
    const int grain = static_cast<int>(seed >> 28), wild = static_cast<int>(seed >> 24);
    // Columns w / 2 + 1 and w / 2 + 2 take noise from wild, unrelated to the shading around them.
    if (x > w / 2 && x < w / 2 + 3) return Bgr{static_cast<uint8_t>(wild), static_cast<uint8_t>(255 - wild), static_cast<uint8_t>(wild * 7)};
    // Elsewhere the picture is a gradient in x and y plus a few levels of grain, clamped at 255 so
    // the bright corner goes flat.
    return Bgr{static_cast<uint8_t>(std::min(255, 6 * x + grain)), static_cast<uint8_t>(std::min(255, 4 * y + 2 * grain)),
               static_cast<uint8_t>(std::min(255, 3 * (x + y) + grain / 2))};
  });
}

}  // namespace

TEST(Painting2BlockPass, EqualsTheReferenceOnGrainyPictures) {
  // Rows of whole runs of 16 blocks and of a few left over, in both offsets.
  for (const auto& [w, h] : {std::pair{41, 37}, std::pair{40, 40}, std::pair{5, 64}, std::pair{4, 4}, std::pair{2, 9},
                             std::pair{32, 7}, std::pair{34, 7}, std::pair{35, 6}, std::pair{67, 5}, std::pair{165, 9}})
    for (int blending : {0, 20, 35, 90, 255})
      for (int offset : {0, 1}) {
        // The seed mixes size and blending so each case draws a different picture, and both copies
        // start identical.
        const Bitmap24 picture = GrainyPicture(w, h, static_cast<uint32_t>(w * 31 + h + blending));
        Bitmap24 fast = picture, reference = picture;
        Painting2BlockPass(fast, offset, blending);
        ReferenceBlockPass(reference, offset, blending);
        EXPECT_TRUE(fast.SamePixels(reference)) << w << "x" << h << " blending " << blending << " offset " << offset;
        // One case must change pixels, so the comparison cannot pass merely because both passes
        // did nothing.
        if (w == 40 && blending == 35) {
          EXPECT_FALSE(fast.SamePixels(picture));
        }
      }
}

TEST(Painting2BlockPass, NeighboursJoinBelowTheThresholdWithRedCountedTwice) {
  // P0 = (100, 100, 100) and blending 35 make the threshold 20.
  struct Case {
    Bgr p1;
    int blending;
    bool joins;
  };
  // With threshold 20 the boundaries are a red gap of 9 against 10, and green or blue gaps of 19
  // against 20. At blending 0 the threshold is -5, so even an identical neighbour stays apart.
  const Case cases[] = {
      {{100, 100, 109}, 35, true},  {{100, 100, 110}, 35, false}, {{100, 119, 100}, 35, true},
      {{100, 120, 100}, 35, false}, {{119, 100, 100}, 35, true},  {{120, 100, 100}, 35, false},
      {{100, 100, 101}, 0, false},  {{100, 100, 100}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.p1.B) << "," << int(c.p1.G) << "," << int(c.p1.R) << " at "
                                    << c.blending);
    Bitmap24 b = Block(Grey(100), c.p1, Far, Far);
    Painting2BlockPass(b, 0, c.blending);
    if (c.joins) {
      // The mean of two is the truncated half sum: a remainder of 1 is never above 2 / 2, so it
      // never rounds up.
      const Bgr mean{static_cast<uint8_t>((100 + c.p1.B) / 2), static_cast<uint8_t>((100 + c.p1.G) / 2),
                     static_cast<uint8_t>((100 + c.p1.R) / 2)};
      EXPECT_EQ(PixelAt(b, 0, 0), mean);
      EXPECT_EQ(PixelAt(b, 1, 0), mean);
    } else {
      EXPECT_EQ(PixelAt(b, 0, 0), Grey(100));
      EXPECT_EQ(PixelAt(b, 1, 0), c.p1);
    }
    EXPECT_EQ(PixelAt(b, 0, 1), Far);
    EXPECT_EQ(PixelAt(b, 1, 1), Far);
  }
}

TEST(Painting2BlockPass, MeanRoundsOnlyAboveHalf) {
  // Values in blue; the threshold at P0 = 10 with blending 35 is 11.
  const Bgr ten{10, 10, 10}, eleven{11, 10, 10};
  // A blue gap of 1 is well under 11, so every eleven pixel joins P0 and only the rounding decides
  // the result.
  Bitmap24 two = Block(ten, eleven, Far, Far);
  Painting2BlockPass(two, 0, 35);
  EXPECT_EQ(PixelAt(two, 0, 0).B, 10);  // {10, 11}
  Bitmap24 three = Block(ten, eleven, eleven, Far);
  Painting2BlockPass(three, 0, 35);
  EXPECT_EQ(PixelAt(three, 0, 0).B, 11);  // {10, 11, 11}
  EXPECT_EQ(PixelAt(three, 0, 1).B, 11);
  Bitmap24 four = Block(ten, ten, eleven, eleven);
  Painting2BlockPass(four, 0, 35);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(four, i % 2, i / 2).B, 10);  // {10, 10, 11, 11}
}

TEST(Painting2BlockPass, OddPassesShiftTheGridAndNarrowPicturesHaveNoBlock) {
  // A 5 x 5 checkerboard of 100 and 101. With offset 1 its single block covers (1, 1) to (2, 2),
  // where P0 is 100, the threshold is 20, and all three neighbours join with mean 402 / 4 = 100.
  Bitmap24 b = MakePicture(5, 5, [](int x, int y) { return Grey(static_cast<uint8_t>(100 + (x + y) % 2)); });
  Bitmap24 shifted = b;
  Painting2BlockPass(shifted, 1, 35);
  EXPECT_EQ(PixelAt(shifted, 0, 0), Grey(100));  // outside the shifted block
  EXPECT_EQ(PixelAt(shifted, 1, 1), PixelAt(shifted, 2, 2));
  EXPECT_EQ(PixelAt(shifted, 1, 2), PixelAt(shifted, 2, 1));

  // Width 3 gives 3 / 2 - 1 = 0 block columns, so even blending 255 changes nothing.
  const Bitmap24 narrow = MakePicture(3, 8, [](int x, int) { return Grey(static_cast<uint8_t>(100 + x)); });
  Bitmap24 n = narrow;
  Painting2BlockPass(n, 0, 255);
  EXPECT_TRUE(n.SamePixels(narrow));
}

TEST(ApplyPainting2, BrightnessLeavesRowZeroAndColumnZero) {
  RecordingHost host;
  host.meanColour = {100, 100, 100};
  host.currentEffect = 6;
  auto paint = [&](int brightness) {
    Bitmap24 src = Flat(16, 16, 100), dst;
    ApplyPainting2(src, dst, 1, 1, WithSliders({35, 255, 2, brightness, 0}), host);
    return dst;
  };
  // Slider 3 is brightness with 127 as neutral. 140 must lift an interior pixel of the flat grey
  // by exactly 13 per channel, while row 0 and column 0 come out as at 127.
  const Bitmap24 neutral = paint(127), lighter = paint(140);
  ASSERT_EQ(lighter.Width(), 16);
  const Bgr n = PixelAt(neutral, 7, 7);
  EXPECT_EQ(PixelAt(lighter, 7, 7), (Bgr{uint8_t(n.B + 13), uint8_t(n.G + 13), uint8_t(n.R + 13)}));
  EXPECT_EQ(PixelAt(lighter, 0, 7), PixelAt(neutral, 0, 7));
  EXPECT_EQ(PixelAt(lighter, 7, 0), PixelAt(neutral, 7, 0));
  // A 3-pixel-wide picture gets no block and no fault; the later steps run.
  Bitmap24 narrow = Flat(3, 12, 100), dst;
  ApplyPainting2(narrow, dst, 1, 1, WithSliders({35, 255, 2, 140, 0}), host);
  EXPECT_EQ(dst.Width(), 3);
}

TEST(ApplyPainting2, OwnPaperTextureRepeatsTheTileEvery255Pixels) {
  struct Case {
    int strength;
    uint8_t tile;
    uint8_t expected;
  };
  // The expected values follow c + w - t * k / 10 with k = 10 w / 128, where strength items 0, 1,
  // 2 give w 64, 128, 256. Item 2 gives k 20, so white under a 255 tile is 255 + 256 - 510 = 1 and
  // under 128 is 255. Item 0 gives k 5 and 255 + 64 - 127 = 192.
  for (const Case c : {Case{2, 255, 1}, Case{2, 128, 255}, Case{0, 255, 192}}) {
    SCOPED_TRACE(c.strength);
    RecordingHost host;
    host.meanColour = {255, 255, 255};
    const Bitmap24 tile = Flat(256, 256, c.tile);
    host.paperTile = &tile;
    TEffectParameters p = WithSliders({35, 255, 1, 127, 0});
    p.UseTexture = true;
    p.TextureStrength = c.strength;
    Bitmap24 src = Flat(20, 20, 255), dst;
    ApplyPainting2(src, dst, 1, 1, p, host);
    EXPECT_EQ(PixelAt(dst, 10, 10), Grey(c.expected));
    EXPECT_EQ(PixelAt(dst, 0, 10), Grey(255));
  }
  // The period is the tile less one pixel.
  Bitmap24 tile = Flat(256, 256, 128);
  SetPixelAt(tile, 0, 0, Grey(255));
  Bitmap24 picture = Flat(300, 2, 255);
  // Strength 255 gives k 19. Tile pixel (0, 0) would give 255 + 255 - 484 = 26, while the grey 128
  // of tile row 1 gives 267, clamped to 255.
  ApplyPaperTexture(picture, 256, tile, 255, 255);
  EXPECT_EQ(PixelAt(picture, 255, 1), Grey(255));  // (255 mod 255, 1): tile row 1
}

TEST(ApplyPainting2, EllipsesOnlyForEffect5AndSizedByTheLastResult) {
  // In these cases the size rises from 3 to 8 as the result size grows, and it is 0 when the first
  // argument is 255.
  EXPECT_EQ(Painting2EllipseSize(0, {700, 800}), 5);
  EXPECT_EQ(Painting2EllipseSize(0, {0, 0}), 3);
  EXPECT_EQ(Painting2EllipseSize(0, {6000, 6000}), 8);
  EXPECT_EQ(Painting2EllipseSize(255, {0, 0}), 0);

  const Bitmap24 source = NoisePicture(90, 60, 3);
  auto paint = [&](int effect, int precision, uint32_t seedBefore) {
    RecordingHost host;
    host.currentEffect = effect;
    host.resultSize = {700, 800};
    // RandSeed differs between the calls, so matching pictures show the routine does not depend on
    // it.
    RandSeed = seedBefore;
    Bitmap24 src = source, dst;
    ApplyPainting2(src, dst, 1, 1, WithSliders({35, precision, 3, 140, 0}), host);
    return dst;
  };
  const Bitmap24 five = paint(5, 255, 1);
  // At precision 255, effect 5 draws the same picture as effect 6 despite different seeds; at
  // precision 0 they differ.
  EXPECT_TRUE(five.SamePixels(paint(6, 255, 2)));  // none at 255
  EXPECT_FALSE(paint(5, 0, 3).SamePixels(paint(6, 0, 3)));
  // Seeded by the routine: whatever the seed before, the same picture.
  EXPECT_TRUE(paint(5, 0, 77).SamePixels(paint(5, 0, 12345)));
}

TEST(ApplyPainting2, FinalRenderReportsPassesAndStopsWithTheCursorRestored) {
  const Bitmap24 source = NoisePicture(40, 30, 4);
  {
    RecordingHost host;
    Bitmap24 src = source, dst;
    // Given pass 2 of 2, the final render must report 0, 1, 2 and 3 out of 3, in that order.
    ApplyPainting2(src, dst, 2, 2, WithSliders({35, 255, 3, 140, 0}), host);
    std::vector<ProgressCall> passes;
    for (const ProgressCall& c : host.progress)
      if (c.Passes == 2) passes.push_back(c);
    EXPECT_EQ(passes, (std::vector<ProgressCall>{{0, 3, 2, 2}, {1, 3, 2, 2}, {2, 3, 2, 2}, {3, 3, 2, 2}}));
    // Zero means every wait cursor shown was taken down again.
    EXPECT_EQ(host.waitCursors, 0);
  }
  {
    // A stop in the preparation: dst stays white and the hourglass goes.
    RecordingHost host;
    // The abort flag is raised at the first message pump.
    host.onPump = [](RecordingHost& h) { h.abort = true; };
    Bitmap24 src = source, dst;
    ApplyPainting2(src, dst, 1, 1, WithSliders({35, 255, 3, 140, 0}), host);
    EXPECT_TRUE(dst.SamePixels(Flat(40, 30, 255)));
    EXPECT_EQ(host.waitCursors, 0);
  }
  {
    // The preview neither reports nor stops in its passes.
    RecordingHost host;
    host.mode = TRenderMode::PreviewRender;
    Bitmap24 src = source, dst;
    ApplyPainting2(src, dst, 1, 1, WithSliders({35, 255, 3, 140, 0}), host);
    // No report may carry Total 3, the count the final render gives its passes.
    for (const ProgressCall& c : host.progress) EXPECT_NE(c.Total, 3);
  }
}

TEST(Painting3, MedianIsPassOneOfTwoInTheFinalRender) {
  RecordingHost host;
  const Bitmap24 source = NoisePicture(30, 30, 5);
  Bitmap24 result;
  RenderPainting3(source, result, WithSliders({35, 2, 1, 140, 0}), host);
  ASSERT_FALSE(host.progress.empty());
  // The median is reported as pass 1 of 2, and the last report is 1 of 1 in pass 2 of 2.
  EXPECT_EQ(host.progress.front().Pass, 1);
  EXPECT_EQ(host.progress.front().Passes, 2);
  EXPECT_EQ(host.progress.back(), (ProgressCall{1, 1, 2, 2}));
  EXPECT_EQ(result.Width(), 30);
}

namespace {

// Builds the expected RenderPainting4 result from single filters. It applies saturation by twice
// slider 2 less 50 and brightness by slider 3 less 127. Each round then runs a median with window
// 3, or 5 in round six only, followed by two sharpen passes.
Bitmap24 FourRounds(const Bitmap24& source, const TEffectParameters& p, int rounds, RecordingHost& host) {
  Bitmap24 a = source;
  AdjustSaturation(a, 2 * (p.SliderValues[2] - 50), host);
  AdjustBrightness(a, p.SliderValues[3] - 127);
  for (int r = 1; r <= rounds; ++r) {
    a = MedianFilter(a, r == 6 ? 5 : 3, host);
    Sharpen3x3(a);
    Sharpen3x3(a);
  }
  return a;
}

}  // namespace

TEST(Painting4, RoundsUseWindow5OnlyInRoundSix) {
  const Bitmap24 source = NoisePicture(24, 20, 6);
  // 0 runs no round, 6 reaches the window-5 round, and 7 checks that the window returns to 3 after
  // it.
  for (int rounds : {0, 6, 7}) {
    SCOPED_TRACE(rounds);
    RecordingHost host;
    const TEffectParameters p = WithSliders({rounds, 0, 60, 140, 0});
    Bitmap24 result;
    RenderPainting4(source, result, p, host);
    EXPECT_TRUE(result.SamePixels(FourRounds(source, p, rounds, host)));
    int roundReports = 0;
    for (const ProgressCall& c : host.progress)
      if (c.Total == rounds) ++roundReports;
    EXPECT_EQ(roundReports, rounds);
  }
}

TEST(Painting4, AStopDuringRoundTwoKeepsRoundOneAndRunsNoLaterRound) {
  const Bitmap24 source = NoisePicture(24, 20, 7);
  const TEffectParameters p = WithSliders({5, 0, 60, 140, 0});
  RecordingHost host;
  host.onPump = [](RecordingHost& h) {
    // The abort comes once round 1 of 5 has been reported, so the result must equal one round and
    // no report of round 2 or later may appear.
    if (!h.progress.empty() && h.progress.back() == ProgressCall{1, 5, 1, 1}) h.abort = true;
  };
  Bitmap24 result;
  RenderPainting4(source, result, p, host);
  RecordingHost reference;
  EXPECT_TRUE(result.SamePixels(FourRounds(source, p, 1, reference)));
  for (const ProgressCall& c : host.progress) EXPECT_FALSE(c.Total == 5 && c.Cur >= 2);

  // The patch chain alike, with the histogram median and no reports.
  RecordingHost patchHost;
  // out starts as a copy of the source, so only its width and the absence of round reports are
  // checked.
  Bitmap24 patch = source, out = source;
  PatchPainting4(patch, out, WithSliders({2, 0, 60, 140, 0}), patchHost);
  for (const ProgressCall& c : patchHost.progress) EXPECT_NE(c.Total, 2);
  EXPECT_EQ(out.Width(), 24);
}
