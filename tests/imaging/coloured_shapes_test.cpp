#include "imaging/effects/coloured_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "imaging/core/random.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

std::set<int> Values(const Bitmap24& b) {
  std::set<int> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < 3 * b.Width(); ++i) v.insert(b.Row(y)[i]);
  return v;
}

const TEffectParameters Defaults = WithSliders({65, 100, 55, 15, 180});

}  // namespace

TEST(ColouredShapes, SizesAndCountsPerSize) {
  const TShapeSizes defaults = ColouredShapeSizes(15, 180);
  EXPECT_EQ(defaults.Min, 5);
  EXPECT_EQ(defaults.Max, 39);
  const TShapeSizes equal = ColouredShapeSizes(100, 100);
  EXPECT_EQ(equal.Max - equal.Min, 1);  // two sizes
  // Row 2 at 0: one shape (two tries), three in the preview.
  EXPECT_EQ(ColouredShapeCount(400, 300, 20, defaults, 0, true), 1);
  EXPECT_EQ(ColouredShapeCount(400, 300, 20, defaults, 0, false), 3);
  // (400 x 300 div 400) div 35 = 8; 8 x 100 div 255 = 3; x 300 + 1.
  EXPECT_EQ(ColouredShapeCount(400, 300, 20, defaults, 100, true), 901);
  EXPECT_EQ(ColouredShapeCount(400, 300, 20, defaults, 100, false), 2703);
  // Capped at 100000; the product passes 2^31 above 57 megapixels.
  EXPECT_EQ(ColouredShapeCount(4000, 3000, 5, defaults, 255, true), 100000);
  EXPECT_EQ(ColouredShapeCount(8000, 8000, 2, ColouredShapeSizes(0, 0), 255, true), 100000);
}

TEST(ColouredShapes, UniformGreyGivesOnlyWhiteTheGreyAndTheDarkerOutline) {
  const Bitmap24 grey = Flat(80, 60, 128);
  for (TShapeKind kind : {TShapeKind::FilledSquare, TShapeKind::OutlinedDisc}) {
    RecordingHost host;
    host.busy = true;
    RandSeed = 1;
    Bitmap24 dst;
    ApplyColouredShapes(grey, dst, kind, WithSliders({65, 100, 50, 15, 180}), host);
    const std::set<int> v = Values(dst);
    const std::set<int> allowed = kind == TShapeKind::FilledSquare ? std::set<int>{255, 128}
                                                                    : std::set<int>{255, 128, 118};
    EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), v.begin(), v.end()));
    EXPECT_TRUE(v.count(128));
    if (kind == TShapeKind::OutlinedDisc) {
      EXPECT_TRUE(v.count(118));
    }
    EXPECT_FALSE(host.busy);  // cleared at the end
  }
}

TEST(ColouredShapes, SeededRunsRepeatAndShapesFollowTheSource) {
  const Bitmap24 src = MakePicture(120, 90, [](int x, int) { return x < 60 ? Bgr{200, 40, 30} : Bgr{20, 60, 220}; });
  auto run = [&](TShapeKind kind) {
    RecordingHost host;
    host.busy = true;
    RandSeed = 4242;
    Bitmap24 dst;
    ApplyColouredShapes(src, dst, kind, Defaults, host);
    return dst;
  };
  for (TShapeKind kind : {TShapeKind::FilledSquare, TShapeKind::OutlinedDisc}) {
    const Bitmap24 a = run(kind);
    EXPECT_TRUE(a.SamePixels(run(kind)));
    // Far from the split the canvas took the source's side colour.
    const Bgr left = PixelAt(a, 20, 45), right = PixelAt(a, 100, 45);
    EXPECT_GT(left.B, left.R);
    EXPECT_GT(right.R, right.B);
  }
}

TEST(ColouredShapes, InvertedRangeMovesRowFourSilentlyAndStillPaints) {
  RecordingHost host;
  host.busy = true;
  RandSeed = 9;
  Bitmap24 dst;
  ApplyColouredSquares(NoisePicture(60, 40, 1), dst, WithSliders({65, 100, 55, 200, 20}), host);
  EXPECT_EQ(host.sliderWrites, (std::vector<RecordingHost::SliderWrite>{{3, 20}}));
  EXPECT_FALSE(host.abort);
  EXPECT_NE(Values(dst), (std::set<int>{255}));
  // Sizes 6 and 7 only: the report of the last size is (1, 1, 1, 1).
  EXPECT_NE(std::find(host.progress.begin(), host.progress.end(), ProgressCall{1, 1, 1, 1}), host.progress.end());
}

TEST(ColouredShapes, AbortBeforeTheFirstTryLeavesWhiteAndBusy) {
  RecordingHost host;
  host.busy = true;
  host.abort = true;
  Bitmap24 dst;
  ApplyColouredCircles(NoisePicture(50, 50, 2), dst, WithSliders({65, 100, 100, 15, 180}), host);
  EXPECT_EQ(Values(dst), (std::set<int>{255}));
  EXPECT_TRUE(host.busy);
  EXPECT_EQ(host.progress.back(), (ProgressCall{0, 34, 1, 1}));
}

TEST(ColouredShapes, PreviewDrawsItsProgressLineEverySize) {
  RecordingHost host;
  host.mode = TRenderMode::PreviewRender;
  RandSeed = 3;
  Bitmap24 dst;
  host.preview.Fill(clBlack);
  ApplyColouredSquares(NoisePicture(100, 100, 3), dst, WithSliders({65, 10, 55, 100, 120}), host);
  // Sizes 22..27: the last line reaches x = 5 x 200 div 5 = 200.
  EXPECT_EQ(PixelAt(host.preview, 199, 199), (Bgr{0xFF, 0xBE, 0x80}));
  EXPECT_GE(host.previewRepaints, 6);
}

TEST(ColouredShapes, BlockedFitMeasureAgreesWithThePlainSums) {
  using namespace coloured_shapes_detail;
  const Bitmap24 src = NoisePicture(130, 70, 3), dst = NoisePicture(130, 70, 4);
  RandSeed = 5;
  // Every width from 1 to 60 (all remainders of a 16-pixel block) and random spots.
  for (int t = 0; t < 400; ++t) {
    const int w = t < 60 ? t + 1 : Random(129) + 1, h = Random(69) + 1;
    const int x0 = Random(130 - w + 1), y0 = Random(70 - h + 1);
    const TFit a = MeasureFit(src, dst, x0, x0 + w - 1, y0, y0 + h - 1);
    const TFit b = MeasureFitPlain(src, dst, x0, x0 + w - 1, y0, y0 + h - 1);
    ASSERT_EQ(a.Count, b.Count);
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(a.Mean[c], b.Mean[c]) << w << "x" << h;
      ASSERT_EQ(a.Canvas[c], b.Canvas[c]) << w << "x" << h;
    }
    ASSERT_EQ(a.E1, b.E1) << w << "x" << h;
    ASSERT_EQ(a.E2, b.E2) << w << "x" << h;
  }
  EXPECT_EQ(MeasureFit(src, dst, 5, 4, 0, 3).Count, 0);
}

TEST(ColouredShapes, QuickDecisionAgreesWithThePlainMeasure) {
  using namespace coloured_shapes_detail;
  const Bitmap24 src = NoisePicture(130, 70, 7);
  // Canvases that take every way through the decision: still white, nearly
  // white (blank in some windows only), the source itself, the source
  // nudged by a little and by a lot, and plain noise.
  const Bitmap24 noise = NoisePicture(130, 70, 8);
  auto mixed = [&](auto f) {
    Bitmap24 b(130, 70);
    for (int y = 0; y < 70; ++y)
      for (int i = 0; i < 3 * 130; ++i) b.Row(y)[i] = static_cast<uint8_t>(f(src.Row(y)[i], noise.Row(y)[i]));
    return b;
  };
  const Bitmap24 canvases[] = {
      mixed([](int, int) { return 255; }),
      mixed([](int, int n) { return 246 + n % 10; }),
      src,
      mixed([](int s, int n) { return std::clamp(s + n % 41 - 20, 0, 255); }),
      mixed([](int s, int n) { return (s + n) / 2; }),
      noise,
  };
  RandSeed = 11;
  int kept = 0, turnedDown = 0;
  for (const Bitmap24& dst : canvases) {
    const TCanvasSums sums(src, dst);
    for (int spread : {0, 65, 255})
      for (int t = 0; t < 150; ++t) {
        const int w = t < 60 ? t + 1 : Random(129) + 1, h = Random(69) + 1;
        const int x0 = Random(130 - w + 1), y0 = Random(70 - h + 1);
        const int x1 = x0 + w - 1, y1 = y0 + h - 1;
        const TFit plain = MeasureFitPlain(src, dst, x0, x1, y0, y1);
        const bool blank = plain.Canvas[0] > 250 && plain.Canvas[1] > 250 && plain.Canvas[2] > 250;
        const bool expected = blank || spread + plain.E1 < plain.E2;
        TFit fit;
        ASSERT_EQ(ShapeKept(src, dst, sums, x0, x1, y0, y1, spread, fit), expected) << w << "x" << h << " at " << x0;
        if (!expected) {
          ++turnedDown;
          continue;
        }
        ++kept;
        for (int c = 0; c < 3; ++c) ASSERT_EQ(fit.Mean[c], plain.Mean[c]);
      }
  }
  EXPECT_GT(kept, 100);
  EXPECT_GT(turnedDown, 100);
  TFit fit;
  EXPECT_FALSE(ShapeKept(src, canvases[0], TCanvasSums(src, canvases[0]), 5, 4, 0, 3, 0, fit));
}

// The running sums, kept up to date over each changed box, give a window's
// totals exactly as summing its pixels: windows inside one block of rows,
// across a block's end or several, at the picture's edges; pictures lower
// than a block, of a partial last block, and of one pixel.
TEST(ColouredShapes, RunningSumsFollowTheCanvasExactly) {
  using namespace coloured_shapes_detail;
  auto plain = [](const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1) {
    int64_t canvas = 0, distance = 0;
    for (int y = y0; y <= y1; ++y)
      for (int i = 3 * x0; i < 3 * (x1 + 1); ++i) {
        canvas += dst.Row(y)[i];
        distance += std::abs(src.Row(y)[i] - dst.Row(y)[i]);
      }
    return std::pair{canvas, distance};
  };
  RandSeed = 17;
  for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{9, 64}, std::pair{60, 200}, std::pair{40, 129}}) {
    const Bitmap24 src = NoisePicture(w, h, 21);
    Bitmap24 dst = NoisePicture(w, h, 22);
    TCanvasSums sums(src, dst);
    for (int round = 0; round < 60; ++round) {
      // A box of the canvas changes, partly outside the picture at times.
      const int bx = Random(w + 20) - 10, by = Random(h + 20) - 10, bw = Random(30), bh = Random(90);
      // White or just bright enough at times, so that tiles turn bright and back.
      const Bitmap24 paint = round % 4 < 2 ? Flat(w, h, round % 4 == 0 ? 255 : 251) : NoisePicture(w, h, 100 + round);
      for (int y = std::max(by, 0); y < std::min(by + bh, h); ++y)
        for (int x = std::max(bx, 0); x < std::min(bx + bw, w); ++x) SetPixelAt(dst, x, y, PixelAt(paint, x, y));
      sums.Update(src, dst, bx, bx + bw - 1, by, by + bh - 1);
      for (int t = 0; t < 40; ++t) {
        const int ww = Random(w) + 1, wh = Random(std::min(h, 140)) + 1;
        const int x0 = Random(w - ww + 1), y0 = t == 0 ? h - wh : Random(h - wh + 1);
        int64_t canvas = -1, distance = -1;
        sums.Window(x0, x0 + ww - 1, y0, y0 + wh - 1, canvas, distance);
        const auto [c, d] = plain(src, dst, x0, x0 + ww - 1, y0, y0 + wh - 1);
        ASSERT_EQ(canvas, c) << w << "x" << h << " window " << x0 << "+" << ww << " " << y0 << "+" << wh;
        ASSERT_EQ(distance, d) << w << "x" << h << " window " << x0 << "+" << ww << " " << y0 << "+" << wh;
        // The tiles the window touches: their pixels' largest distance,
        // or bright when one pixel's bytes reach 3 x 251.
        constexpr int T = TCanvasSums::Tile;
        int largest = 0;
        for (int y = y0 / T * T; y < std::min((y0 + wh - 1) / T * T + T, h); ++y)
          for (int x = x0 / T * T; x < std::min((x0 + ww - 1) / T * T + T, w); ++x) {
            const Bgr p = PixelAt(dst, x, y), q = PixelAt(src, x, y);
            const bool bright = p.B + p.G + p.R >= 3 * 251;
            largest = std::max(largest, bright ? TCanvasSums::Bright
                                               : std::abs(p.B - q.B) + std::abs(p.G - q.G) + std::abs(p.R - q.R));
          }
        ASSERT_EQ(sums.LargestTileDistance(x0, x0 + ww - 1, y0, y0 + wh - 1), largest) << w << "x" << h;
      }
    }
  }
}

namespace {

// FNV-1a over the picture's size and every byte.
uint64_t Digest(const Bitmap24& b) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](uint8_t v) { h = (h ^ v) * 1099511628211ull; };
  for (int v : {b.Width(), b.Height()})
    for (int k = 0; k < 4; ++k) add(static_cast<uint8_t>(v >> (8 * k)));
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < 3 * b.Width(); ++i) add(b.Row(y)[i]);
  return h;
}

// Smooth gradients, a hard edge and a little grain, as in a photograph.
Bitmap24 PhotoLike(int w, int h) {
  uint32_t seed = static_cast<uint32_t>(w * 31 + h);
  return MakePicture(w, h, [&](int x, int y) {
    seed = seed * 1664525u + 1013904223u;
    const int grain = static_cast<int>(seed >> 28);
    const bool edge = x * 3 > w * 2 && y * 2 < h;
    return Bgr{static_cast<uint8_t>(edge ? 30 + grain : x * 200 / w + grain),
               static_cast<uint8_t>(edge ? 200 - grain : y * 220 / h + grain),
               static_cast<uint8_t>((x + y) * 120 / (w + h) + 90 + grain)};
  });
}

}  // namespace

// The whole output pinned on fixed inputs, so a faster way of measuring the
// tries keeps every decision: both shapes, final and preview runs, odd and
// one-pixel sizes, and settings from few large shapes to many small ones.
TEST(ColouredShapes, OutputsStayAsPinned) {
  struct Case {
    TShapeKind Kind;
    bool Preview;
    std::array<int, 5> Rows;
    uint64_t Expected;
  };
  const Case cases[] = {
      {TShapeKind::FilledSquare, false, {65, 100, 55, 15, 180}, 0x35ec06107eccbeeull},
      {TShapeKind::FilledSquare, false, {0, 255, 80, 0, 255}, 0xf58b23d963132403ull},
      {TShapeKind::FilledSquare, false, {150, 30, 20, 100, 100}, 0x648ed0397666fe9eull},
      {TShapeKind::FilledSquare, false, {65, 100, 55, 200, 20}, 0xbea2e647d5ae3cull},
      {TShapeKind::FilledSquare, true, {65, 100, 55, 15, 180}, 0xf345bb267957c6ddull},
      {TShapeKind::FilledSquare, true, {0, 255, 80, 0, 255}, 0x4e43d2b93c68224cull},
      {TShapeKind::FilledSquare, true, {150, 30, 20, 100, 100}, 0xaf4945edf3612084ull},
      {TShapeKind::FilledSquare, true, {65, 100, 55, 200, 20}, 0xdb6b882060474b56ull},
      {TShapeKind::OutlinedDisc, false, {65, 100, 55, 15, 180}, 0xdc63476209c2ec14ull},
      {TShapeKind::OutlinedDisc, false, {0, 255, 80, 0, 255}, 0x3cdd25b69fe03837ull},
      {TShapeKind::OutlinedDisc, false, {150, 30, 20, 100, 100}, 0x37fbe7a28be90df5ull},
      {TShapeKind::OutlinedDisc, false, {65, 100, 55, 200, 20}, 0xaae8bf916b087f57ull},
      {TShapeKind::OutlinedDisc, true, {65, 100, 55, 15, 180}, 0xd58aa97afd7a7eeull},
      {TShapeKind::OutlinedDisc, true, {0, 255, 80, 0, 255}, 0xb150871cc8000fc3ull},
      {TShapeKind::OutlinedDisc, true, {150, 30, 20, 100, 100}, 0x802705a807fd94f5ull},
      {TShapeKind::OutlinedDisc, true, {65, 100, 55, 200, 20}, 0xaae8bf916b087f57ull},
  };
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {37, 23}, {131, 97}, {300, 200}};
  for (const Case& c : cases) {
    uint64_t all = 0;
    for (auto [w, h] : sizes) {
      RecordingHost host;
      host.busy = !c.Preview;
      host.mode = c.Preview ? TRenderMode::PreviewRender : TRenderMode::FinalRender;
      RandSeed = static_cast<uint32_t>(w * 1000 + h);
      Bitmap24 dst;
      ApplyColouredShapes(PhotoLike(w, h), dst, c.Kind, WithSliders(c.Rows), host);
      all = all * 31 + Digest(dst);
    }
    EXPECT_EQ(all, c.Expected) << (c.Kind == TShapeKind::FilledSquare ? "squares" : "discs")
                               << (c.Preview ? " preview " : " final ") << c.Rows[0] << "," << c.Rows[1] << ","
                               << c.Rows[2] << "," << c.Rows[3] << "," << c.Rows[4] << std::hex << " 0x" << all;
  }
}
