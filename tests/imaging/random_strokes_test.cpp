/*
 * Tests the random-stroke painters: effect 15 (PaintRandomStrokes), the frame bands
 * (PaintFrameStrokes), the oil pastel (ApplyPencilStrokes) and the Painting7 preview and patch.
 * Each test builds a StrokeHost, which serves the two tip pictures by name and records slider
 * writes, and then checks what the painter leaves in the host, in a TRandomStrokeProbe and in the
 * output picture. Digest tests pin the output bytes at several thread counts and look-ahead
 * schedules. The last two tests compare SumStrokeBlock with a plain per-pixel reference, once
 * inside guarded memory pages so that any read outside the stroke's block faults.
 */
#include "imaging/effects/random_strokes.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <set>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A tip sheet of soft dark blots, and a grainy pastel stroke.
Bitmap24 TipSheet() {
  // The picture is a 5 by 8 grid of 250-pixel cells, each holding one ellipse. Its vertical
  // divisor grows with the cell column x / 250, from 0.05 to 0.09, so the ellipses get taller from
  // left to right. Inside an ellipse the grey is 40 + 180 d, which is 40 at the centre and near
  // 220 at the rim. Outside it (d >= 1) the grey is 255. For example, at x = 125, y = 125, u = v =
  // 0, so d = 0 and the grey is 40.
  return MakePicture(1250, 2000, [](int x, int y) {
    const double u = (x % 250 - 125) / 125.0, v = (y % 250 - 125) / 125.0;
    const double d = u * u / 0.7 + v * v / (0.05 + 0.01 * (x / 250));
    return Grey(static_cast<uint8_t>(d >= 1 ? 255 : 40 + 180 * d));
  });
}

// One wide flat ellipse (u² + 6v² < 0.8) painted grey 60. A pixel inside it stays white where (7x
// + 13y) is a multiple of 5, which gives the grain. At the centre (250, 250) that sum is 5000, so
// the centre pixel is white.
Bitmap24 PastelStroke() {
  return MakePicture(500, 500, [](int x, int y) {
    const double u = (x - 250) / 250.0, v = (y - 250) / 250.0;
    const bool grain = ((x * 7 + y * 13) % 5) == 0;
    return Grey(static_cast<uint8_t>(u * u + 6 * v * v < 0.8 && !grain ? 60 : 255));
  });
}

// The two tips are put into pictures under the names the painters look them up by.
struct StrokeHost : RecordingHost {
  StrokeHost() {
    pictures["Form1ImageList2"] = TipSheet();
    pictures["PencilImage"] = PastelStroke();
  }
  // Slider writes are stored rather than applied, so a test can check which slot a painter moved
  // and to what value.
  void SetSliderValue(int slot, int value) override { sliderWrites.push_back({slot, value}); }
  std::vector<std::pair<int, int>> sliderWrites;
};

// A disc of one colour with a radius of a third of the height sits on a gradient. The gradient's
// first channel falls from 200 to 80 down the rows and its second from 150 to 100 across, using
// integer division.
Bitmap24 Scene(int w, int h) {
  return MakePicture(w, h, [&](int x, int y) {
    if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < h * h / 9) return Bgr{40, 60, 200};
    return Bgr{static_cast<uint8_t>(200 - 120 * y / h), static_cast<uint8_t>(150 - 50 * x / w), 90};
  });
}

// Gives the side sequence: each entry is the previous one times 90 / 100, truncated, and the
// starting value is not included. For example, starting from 196 the entries are 176, 158, 142,
// 127 and so on, with the 18th entry being 25.
std::vector<int> Sides(int from, int count) {
  std::vector<int> s;
  int side = from;
  for (int i = 0; i < count; ++i) s.push_back(side = side * 90 / 100);
  return s;
}

TEST(RandomStrokes, AFrameBandPaintsOneStrokeAStage) {
  struct Case {
    int minimum, maximum, count, first;
  };
  // Each case starts from maximum + 6. For 190 that is 196, whose first cut is 176 and whose 18th
  // is 25; the next cut, 22, would fall below the minimum of 23. For 230 the start is 236 and its
  // first cut is 212.
  for (const Case& c : {Case{23, 190, 18, 176}, Case{21, 230, 20, 212}}) {
    StrokeHost host;
    Bitmap24 band = Scene(300, 40), dst;
    TRandomStrokeProbe probe;
    // A frame band lays no opening strokes, and its output keeps the band's 300 by 40 size.
    PaintFrameStrokes(band, dst, c.minimum, c.maximum, 0, 40, 150, 0x80C0FF, TEffectParameters{}, host, &probe);
    ASSERT_EQ(probe.StrokeSides.size(), static_cast<size_t>(c.count));
    EXPECT_EQ(probe.StrokeSides.front(), c.first);
    EXPECT_EQ(probe.StrokeSides.back(), 25);
    EXPECT_EQ(probe.StrokeSides, Sides(c.maximum + 6, c.count));
    EXPECT_EQ(probe.OpeningStrokes, 0);
    EXPECT_EQ(dst.Width(), 300);
    EXPECT_EQ(dst.Height(), 40);
  }
}

TEST(RandomStrokes, AMinimumAboveTheMaximumIsTheMaximum) {
  StrokeHost host;
  const auto run = [&](int minimum, int maximum) {
    Bitmap24 src = Scene(90, 70), dst;
    PaintRandomStrokes(src, dst, minimum, maximum, 20, 30, 190, TEffectParameters{}, host);
    return dst;
  };
  // A minimum of 50 with a maximum of 40 must paint exactly what 40 with 40 paints. This
  // comparison relies on effect 15 giving the same bytes on repeated runs of one source.
  EXPECT_TRUE(run(50, 40).SamePixels(run(40, 40)));
}

TEST(RandomStrokes, DoubleSizeStartSide) {
  StrokeHost host;
  TEffectParameters p;
  p.DoubleBrushSize = true;
  // With DoubleBrushSize set, the start side for each maximum is pinned. Both values, 393 and 499,
  // stay within the 501-row tip tables.
  for (auto [maximum, start] : {std::pair{200, 393}, std::pair{255, 499}}) {
    Bitmap24 src = Scene(40, 30), dst;
    TRandomStrokeProbe probe;
    PaintRandomStrokes(src, dst, 10, maximum, 0, 30, 190, p, host, &probe);
    EXPECT_EQ(probe.StartSide, start);
  }
  // The tip tables hold 501 rows.
  p.DoubleBrushSize = false;
  Bitmap24 src = Scene(40, 30), dst;
  // Without doubling, the start side is maximum + 6 (compare 27 for 21 below). 496 + 6 = 502 is
  // past the last row of the tables, so the painter must throw.
  EXPECT_THROW(PaintRandomStrokes(src, dst, 10, 496, 0, 30, 190, p, host), RangeError);
}

TEST(RandomStrokes, APictureNoPixelOfWhichCanQualifyEnds) {
  StrokeHost host;
  // White on the near-white canvas; red 255 everywhere; a band of the fill colour.
  {
    Bitmap24 src = Flat(50, 40, 255), dst;
    TRandomStrokeProbe probe;
    // A flat white picture gives no stroke position. The search still has to end, and busy must be
    // false afterwards.
    PaintRandomStrokes(src, dst, 10, 200, 50, 30, 190, TEffectParameters{}, host, &probe);
    EXPECT_TRUE(probe.NoPosition);
    EXPECT_FALSE(host.busy);
  }
  {
    // The third channel is 255 in every pixel, while the other two vary with x and y, so no pixel
    // qualifies.
    Bitmap24 src = MakePicture(50, 40, [](int x, int y) { return Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255}; });
    Bitmap24 dst;
    TRandomStrokeProbe probe;
    PaintRandomStrokes(src, dst, 10, 200, 50, 30, 190, TEffectParameters{}, host, &probe);
    EXPECT_TRUE(probe.NoPosition);
  }
  {
    // The band's colour 0xE0F0FF is also passed as the fill, so every pixel already matches the
    // canvas.
    Bitmap24 src = MakePicture(60, 20, [](int, int) { return Bgr{0xE0, 0xF0, 0xFF}; }), dst;
    TRandomStrokeProbe probe;
    PaintFrameStrokes(src, dst, 23, 190, 0, 40, 150, 0xE0F0FF, TEffectParameters{}, host, &probe);
    EXPECT_TRUE(probe.NoPosition);
  }
  // One pixel that qualifies is still found, after the scan.
  Bitmap24 src = Flat(50, 40, 255);
  // A single black pixel at (33, 21) on white must still be found as a position, and strokes of
  // sides 60 to 70 must be laid from it.
  SetPixelAt(src, 33, 21, Grey(0));
  Bitmap24 dst;
  TRandomStrokeProbe probe;
  PaintFrameStrokes(src, dst, 60, 70, 0, 40, 150, clWhite, TEffectParameters{}, host, &probe);
  EXPECT_FALSE(probe.NoPosition);
  EXPECT_FALSE(probe.StrokeSides.empty());
}

TEST(RandomStrokes, NothingWhileAPreviewRunsWithFinishingBusy) {
  StrokeHost host;
  host.mode = TRenderMode::PreviewRender;
  host.finishingBusy = true;
  // The output is pre-filled with grey 7. A preview that finds finishingBusy set must leave both
  // the output and the source untouched.
  Bitmap24 src = Scene(40, 30), dst = Flat(40, 30, 7);
  PaintFrameStrokes(src, dst, 23, 190, 0, 40, 150, clWhite, TEffectParameters{}, host);
  EXPECT_TRUE(dst.SamePixels(Flat(40, 30, 7)));
  EXPECT_TRUE(src.SamePixels(Scene(40, 30)));
}

TEST(RandomStrokes, TheFrameHasTheFillCanvasAndNoOpening) {
  StrokeHost host;
  host.currentEffect = 15;  // a frame after an effect-15 render
  Bitmap24 src = Scene(80, 60), dst;
  TRandomStrokeProbe frame, effect;
  // The fill 0x3060C0 must show up as Bgr{0x30, 0x60, 0xC0} somewhere in the frame, which ties the
  // byte order of the packed colour to the pixel.
  PaintFrameStrokes(src, dst, 60, 70, 0, 0, 150, 0x3060C0, TEffectParameters{}, host, &frame);
  EXPECT_EQ(frame.OpeningStrokes, 0);
  int fill = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) fill += PixelAt(dst, x, y) == Bgr{0x30, 0x60, 0xC0};
  EXPECT_GT(fill, 0);
  // Strokes keep their colour from the source; a corner no stroke reaches keeps the fill.
  Bitmap24 src2 = Scene(80, 60), dst2;
  // The same host run as effect 15 lays opening strokes and accepts some strokes, while the frame
  // laid none.
  PaintRandomStrokes(src2, dst2, 10, 40, 10, 0, 190, TEffectParameters{}, host, &effect);
  EXPECT_GT(effect.OpeningStrokes, 0);
  EXPECT_GT(effect.Accepted, 0);
}

TEST(RandomStrokes, SameSourceSamePictureAndStrokesAreKeptOnlyWhenCloser) {
  StrokeHost host;
  Bitmap24 a = Scene(100, 80), b = Scene(100, 80), da, db;
  // Effect 15 must not draw on RandSeed: seeds 1 and 2 give identical pixels.
  RandSeed = 1;
  PaintRandomStrokes(a, da, 10, 60, 30, 30, 190, TEffectParameters{}, host);
  RandSeed = 2;
  PaintRandomStrokes(b, db, 10, 60, 30, 30, 190, TEffectParameters{}, host);
  EXPECT_TRUE(da.SamePixels(db));
  // Without darkening, the painting is closer to the source than the canvas.
  Bitmap24 src = Scene(100, 80), dst;
  // The 255 argument is the no-darkening case. The loop skips the outer ring of pixels, which
  // strokes never ink (inks lie strictly inside the picture).
  PaintRandomStrokes(src, dst, 10, 60, 30, 0, 255, TEffectParameters{}, host);
  int64_t before = 0, after = 0;
  for (int y = 1; y < 79; ++y)
    for (int x = 1; x < 99; ++x) {
      const Bgr s = PixelAt(src, x, y), d = PixelAt(dst, x, y);
      // The canvas is taken as (255, 255, 251), so "before" measures how far the source lies from
      // a blank canvas.
      before += std::abs(s.R - 255) + std::abs(s.G - 255) + std::abs(s.B - 251);
      after += std::abs(s.R - d.R) + std::abs(s.G - d.G) + std::abs(s.B - d.B);
    }
  EXPECT_LT(after, before / 3);
}

TEST(RandomStrokes, OddSidesPaintToo) {
  StrokeHost host;
  // Sides 27, 24, 21: odd and even stages both paint inside the picture and at its edges.
  Bitmap24 src = Scene(60, 50), dst;
  TRandomStrokeProbe probe;
  // The start side of 27 is 21 + 6. An odd start exercises the odd-side patch reads that
  // PlainBlockSums models.
  PaintRandomStrokes(src, dst, 16, 21, 60, 0, 230, TEffectParameters{}, host, &probe);
  EXPECT_EQ(probe.StartSide, 27);
  EXPECT_GT(probe.Accepted, 0);
}

TEST(RandomStrokes, AbortStopsAndKeepsBusy) {
  StrokeHost host;
  host.busy = true;
  int pumps = 0;
  // The third pump sets abort. The painter must then stop, leave busy set and end with the
  // progress call {101, 100, 1, 1}.
  host.onPump = [&](RecordingHost& h) {
    if (++pumps == 3) h.abort = true;
  };
  Bitmap24 src = Scene(200, 150), dst;
  PaintRandomStrokes(src, dst, 5, 100, 100, 30, 190, TEffectParameters{}, host);
  EXPECT_TRUE(host.busy);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
}

// The bar of the final render follows the work through the stages, where
// the side alone left it near the end for most of the time.
TEST(RandomStrokes, TheBarMovesThroughEveryStage) {
  // Both effects are run on the same portrait; the pastel takes its five slider values from
  // WithSliders.
  for (const bool pastel : {false, true}) {
    StrokeHost host;
    host.busy = true;
    Bitmap24 src = Portrait(240, 180), dst;
    if (pastel)
      ApplyPencilStrokes(src, dst, WithSliders({0, 200, 20, 100, 200}), host);
    else
      PaintRandomStrokes(src, dst, 10, 200, 50, 30, 190, TEffectParameters{}, host);
    std::vector<int> shown;
    for (const ProgressCall& p : host.progress)
      if (p.Pass == 2 && p.Cur < p.Total) shown.push_back(((p.Pass - 1) * 100 + p.Cur * 101 / p.Total) / p.Passes);
    ASSERT_GT(shown.size(), 40u) << pastel;
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << pastel;
    EXPECT_LE(shown.front(), 51) << pastel;
    EXPECT_GE(shown.back(), 98) << pastel;
    // The smallest sides make most of the updates; they no longer all show 99 %.
    EXPECT_LT(std::count(shown.begin(), shown.end(), 99), static_cast<std::ptrdiff_t>(shown.size() / 4)) << pastel;
    EXPECT_GT(std::set<int>(shown.begin(), shown.end()).size(), 30u) << pastel;
    // Both effects finish with the same final progress call {206, 206, 2, 2}.
    EXPECT_EQ(host.progress.back(), (ProgressCall{206, 206, 2, 2})) << pastel;
  }
}

// --- Effect 16 ------------------------------------------------------------------

TEST(OilPastel, UniformPicturesEndAndBusyIsCleared) {
  StrokeHost host;
  // The same host is reused with busy set again before each run. Flat white and flat mid-grey
  // pictures must both end the run, clear busy and reach the final progress call.
  for (uint8_t v : {uint8_t{255}, uint8_t{128}}) {
    host.busy = true;
    Bitmap24 src = Flat(60, 40, v), dst;
    ApplyPencilStrokes(src, dst, WithSliders({0, 200, 20, 100, 200}), host);
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.progress.back(), (ProgressCall{206, 206, 2, 2}));
  }
  // Unlike effect 15, the pastel clears busy when abort is already set. It reports {101, 100, 1,
  // 1} as its last progress call.
  host.busy = true;
  host.abort = true;
  Bitmap24 src = Scene(60, 40), dst;
  ApplyPencilStrokes(src, dst, WithSliders({0, 200, 20, 100, 200}), host);
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
}

TEST(OilPastel, AnInvertedRangeMovesRowOneSilently) {
  StrokeHost host;
  Bitmap24 src = Scene(80, 60), dst;
  // Slider row one (slot 0) holds 60, above row two's 40. The painter must write 40 into slot 0
  // exactly once, without aborting, and still paint something other than a blank canvas.
  ApplyPencilStrokes(src, dst, WithSliders({60, 40, 20, 100, 200}), host);
  ASSERT_EQ(host.sliderWrites.size(), 1u);
  EXPECT_EQ(host.sliderWrites[0], (std::pair{0, 40}));
  EXPECT_FALSE(host.abort);
  EXPECT_FALSE(dst.SamePixels(MakePicture(80, 60, [](int, int) { return Bgr{0xF0, 0xFF, 0xFF}; })));
}

TEST(OilPastel, DrawsFromTheRunningSequence) {
  StrokeHost host;
  const auto run = [&](uint32_t seed) {
    Bitmap24 src = Scene(80, 60), dst;
    // The pastel draws from RandSeed: seed 4 repeats its bytes and seed 5 changes them.
    RandSeed = seed;
    ApplyPencilStrokes(src, dst, WithSliders({0, 60, 20, 100, 200}), host);
    return dst;
  };
  EXPECT_TRUE(run(4).SamePixels(run(4)));
  EXPECT_FALSE(run(4).SamePixels(run(5)));
}

TEST(Painting7Chains, RowOneIsMovedDownSilentlyButNotByThePatch) {
  StrokeHost host;
  const Bitmap24 src = Scene(60, 40);
  Bitmap24 crop;
  // The preview moves slot 0 down from 120 to the second slider's 80. The patch, run afterwards
  // with the same values, must add no second write.
  PreviewPainting7(src, crop, WithSliders({120, 80, 10, 30, 190}), host);
  ASSERT_EQ(host.sliderWrites.size(), 1u);
  EXPECT_EQ(host.sliderWrites[0], (std::pair{0, 80}));
  Bitmap24 q(src);
  PatchPainting7(src, q, WithSliders({120, 80, 10, 30, 190}), host);
  EXPECT_EQ(host.sliderWrites.size(), 1u);
  EXPECT_FALSE(host.abort);
}

// A stroke hanging over the top or left edge paints only what its patch took
// from the canvas: a soft warm gradient with a green band at the bottom and a
// blue band at the right gets neither colour in row 0 or column 0.
TEST(StrokeEdges, NoFarEdgeColourInTheFirstRowOrColumn) {
  const int w = 120, h = 90;
  // The bottom 12 rows are green and the right 12 columns blue (Bgr puts blue first). The rest is
  // a gentle gradient in which neither colour test can pass.
  const Bitmap24 picture = MakePicture(w, h, [&](int x, int y) {
    if (y >= h - 12) return Bgr{40, 200, 30};
    if (x >= w - 12) return Bgr{220, 60, 40};
    return Bgr{static_cast<uint8_t>(120 + 30 * y / h), static_cast<uint8_t>(150 + 20 * x / w),
               static_cast<uint8_t>(210 - 20 * y / h)};
  });
  const auto green = [](Bgr c) { return c.G > c.R + 40 && c.G > c.B + 40; };
  const auto blue = [](Bgr c) { return c.B > c.R + 40 && c.B > c.G + 40; };
  for (const bool pastel : {false, true})
    for (const std::array<int, 5>& v : {std::array<int, 5>{10, 200, 50, 30, 190}, {0, 200, 20, 100, 200},
                                        {5, 41, 60, 30, 230}}) {
      StrokeHost host;
      Bitmap24 src(picture), dst;
      RandSeed = 5;
      if (pastel)
        ApplyPencilStrokes(src, dst, WithSliders(v), host);
      else
        PaintRandomStrokes(src, dst, v[0], v[1], v[2], v[3], v[4], TEffectParameters{}, host);
      int greenTop = 0, blueLeft = 0;
      // Row 0 is counted only left of the blue band, and column 0 only above the green band, so
      // any hit can only come from a stroke carrying a far-edge colour over the top or left edge.
      for (int x = 0; x < w - 12; ++x) greenTop += green(PixelAt(dst, x, 0));
      for (int y = 0; y < h - 12; ++y) blueLeft += blue(PixelAt(dst, 0, y));
      EXPECT_EQ(greenTop, 0) << "pastel " << pastel << " sliders " << v[0] << "," << v[1];
      EXPECT_EQ(blueLeft, 0) << "pastel " << pastel << " sliders " << v[0] << "," << v[1];
    }
}

// Both stroke effects' outputs byte for byte: small and odd sizes, one pixel,
// a noisy picture, preview and final renders, sides odd and even at the start.
TEST(StrokeDigests, OutputsArePinned) {
  const std::vector<Bitmap24> pictures = {Scene(1, 1), Scene(1, 9), Scene(37, 23), Scene(121, 87),
                                          NoisePicture(64, 48, 11)};
  // The darkening splits its rows among threads: the same bytes, strokes
  // kept and calls on the host at every count.
  std::vector<int64_t> keptAtOne;
  // One host serves the four runs of each picture, so its pump, repaint and progress counts
  // accumulate over them. The kept vector then holds 4 accepted counts plus 3 host counts per
  // picture and mode. It must match the one-thread run exactly.
  for (int threads : {1, 2, 3, 8}) {
    ScopedPictureThreads scope(threads);
    std::vector<uint64_t> got;
    std::vector<int64_t> kept;
    for (TRenderMode mode : {TRenderMode::FinalRender, TRenderMode::PreviewRender})
      for (const Bitmap24& picture : pictures) {
        StrokeHost host;
        host.mode = mode;
        // The two effect-15 settings start at 66 and at 27, an even and an odd side.
        for (const std::array<int, 5>& v : {std::array<int, 5>{10, 60, 30, 30, 190}, {16, 21, 60, 0, 230}}) {
          Bitmap24 src(picture), dst;
          TRandomStrokeProbe probe;
          PaintRandomStrokes(src, dst, v[0], v[1], v[2], v[3], v[4], TEffectParameters{}, host, &probe);
          got.push_back(PixelDigest(dst));
          kept.push_back(probe.Accepted);
        }
        for (const std::array<int, 5>& v : {std::array<int, 5>{0, 60, 20, 100, 200}, {10, 45, 30, 50, 120}}) {
          Bitmap24 src(picture), dst;
          // RandSeed is reset before every pastel run so that its bytes depend only on the picture
          // and sliders.
          RandSeed = 77;
          TRandomStrokeProbe probe;
          ApplyPencilStrokes(src, dst, WithSliders(v), host, &probe);
          got.push_back(PixelDigest(dst));
          kept.push_back(probe.Accepted);
        }
        kept.push_back(host.pumps);
        kept.push_back(host.previewRepaints);
        kept.push_back(static_cast<int64_t>(host.progress.size()));
      }
    if (threads == 1) keptAtOne = kept;
    EXPECT_EQ(kept, keptAtOne) << threads;
    // There are 40 digests: 5 pictures, 2 modes and 4 runs each, in loop order. The second 20
    // repeat the first 20, so preview and final renders give the same bytes. On the 1-by-1 and
    // 1-by-9 pictures, both effect-15 settings give the same digest.
    const std::vector<uint64_t> expected = {
        0xcdc144a27e735ea0ull, 0xcdc144a27e735ea0ull, 0x206810a21c3baf44ull,
        0x206810a21c3baf44ull, 0xd5cb03a7c3441f00ull, 0xd5cb03a7c3441f00ull,
        0x59a7485aed52f244ull, 0x59a7485aed52f244ull, 0x1e8dd900ea2c3493ull,
        0x0987eb63f6c24e62ull, 0x27fc559523a1fad7ull, 0x06b39482f333cbd7ull,
        0x7550128b348cd5b8ull, 0xc35c35380bf21fbaull, 0x6a2c6a33db89b229ull,
        0x524faebf05bccac0ull, 0x5d82c177cca54fb7ull, 0x787975ee434891c5ull,
        0x380cf2ea930d1f31ull, 0xb1d803a4a01b0727ull, 0xcdc144a27e735ea0ull,
        0xcdc144a27e735ea0ull, 0x206810a21c3baf44ull, 0x206810a21c3baf44ull,
        0xd5cb03a7c3441f00ull, 0xd5cb03a7c3441f00ull, 0x59a7485aed52f244ull,
        0x59a7485aed52f244ull, 0x1e8dd900ea2c3493ull, 0x0987eb63f6c24e62ull,
        0x27fc559523a1fad7ull, 0x06b39482f333cbd7ull, 0x7550128b348cd5b8ull,
        0xc35c35380bf21fbaull, 0x6a2c6a33db89b229ull, 0x524faebf05bccac0ull,
        0x5d82c177cca54fb7ull, 0x787975ee434891c5ull, 0x380cf2ea930d1f31ull,
        0xb1d803a4a01b0727ull,
    };
    EXPECT_EQ(got, expected) << DigestLiterals(got) << " threads " << threads;
  }
}


// Photo-like pictures of a moderate size, on which strokes of every size
// overlap: effects 15 and 16 in the final render and the preview, one
// stopped part way, and frame bands. Each digest folds the picture, the
// strokes kept, the pumps and the live display.
struct PhotoCase {
  const char* name;
  std::function<void(StrokeHost&, TRandomStrokeProbe&, Bitmap24&)> run;
};

std::vector<PhotoCase> PhotoCases() {
  // Builds an effect-15 scenario on a 240 by 180 portrait. A positive abortAtPump installs a pump
  // hook that sets abort once the host's pump count equals it; 0 installs no hook.
  const auto effect15 = [](TRenderMode mode, int abortAtPump) {
    return [mode, abortAtPump](StrokeHost& host, TRandomStrokeProbe& probe, Bitmap24& dst) {
      host.mode = mode;
      if (abortAtPump > 0)
        host.onPump = [abortAtPump](RecordingHost& h) {
          if (h.pumps == abortAtPump) h.abort = true;
        };
      Bitmap24 src = Portrait(240, 180);
      PaintRandomStrokes(src, dst, 10, 200, 50, 30, 190, TEffectParameters{}, host, &probe);
    };
  };
  const auto effect16 = [](TRenderMode mode) {
    return [mode](StrokeHost& host, TRandomStrokeProbe& probe, Bitmap24& dst) {
      host.mode = mode;
      Bitmap24 src = Sky(200, 150);
      // A fixed seed keeps the pastel runs repeatable across schedules and thread counts.
      RandSeed = 1969;
      ApplyPencilStrokes(src, dst, WithSliders({0, 200, 20, 100, 200}), host, &probe);
    };
  };
  return {
      {"effect 15", effect15(TRenderMode::FinalRender, 0)},
      {"effect 15 preview", effect15(TRenderMode::PreviewRender, 0)},
      {"effect 15 stopped at pump 40", effect15(TRenderMode::FinalRender, 40)},
      {"effect 16", effect16(TRenderMode::FinalRender)},
      {"effect 16 preview", effect16(TRenderMode::PreviewRender)},
      {"frame bands", [](StrokeHost& host, TRandomStrokeProbe& probe, Bitmap24& dst) {
         // Paints a 400 by 60 top band and a 60 by 300 side band with the same probe and host. The
         // side band is then copied into the left 60 columns under the top band of a 400 by 360
         // picture.
         host.finishingBusy = true;
         Bitmap24 top = DarkScene(400, 60), side = DarkScene(60, 300), d2;
         PaintFrameStrokes(top, dst, 40, 190, 0, 40, 150, 0x80C0FF, TEffectParameters{}, host, &probe);
         PaintFrameStrokes(side, d2, 38, 230, 0, 55, 150, 0x80C0FF, TEffectParameters{}, host, &probe);
         dst.SetSize(400, 360);
         CopyRect(dst, {0, 60, 60, 360}, d2, {0, 0, 60, 300});
       }},
  };
}

// Uses a fresh host and probe for each call, so no counts carry over between cases. The probe's
// schedule is set before the run, and the probe is copied out afterwards if requested.
uint64_t PhotoDigest(const PhotoCase& c, TStrokeLookahead lookahead, TRandomStrokeProbe* counts = nullptr) {
  StrokeHost host;
  TRandomStrokeProbe probe;
  probe.Lookahead = lookahead;
  Bitmap24 dst;
  c.run(host, probe, dst);
  if (counts) *counts = probe;
  // The digest is seeded with Accepted times 1000003, plus pumps times 101, plus preview repaints,
  // and then XORed with the digest of the live preview. A change in strokes kept, pumps or display
  // therefore changes the value even when the pixels match.
  return PixelDigest(dst, static_cast<uint64_t>(probe.Accepted) * 1000003 + static_cast<uint64_t>(host.pumps) * 101 +
                              static_cast<uint64_t>(host.previewRepaints)) ^
         PixelDigest(host.preview);
}

// One digest per PhotoCases entry, in the same order.
const std::vector<uint64_t> PhotoDigests = {
    0xb2c0d677c909e199ull, 0xcdc9c5ab19b6f901ull, 0xab0b63a88fd9dfe8ull,
    0x00632c9926245cb9ull, 0x0a42c30f7b274e79ull, 0x565f3ded311cd536ull,
};

TEST(StrokeDigests, PhotoLikePicturesArePinnedAtEveryThreadCount) {
  const std::vector<PhotoCase> cases = PhotoCases();
  for (int threads : {1, 2, 3, 8}) {
    // The scope sets the painters' thread count for this loop pass only.
    ScopedPictureThreads scope(threads);
    std::vector<uint64_t> got;
    for (const PhotoCase& c : cases) got.push_back(PhotoDigest(c, TStrokeLookahead::Normal));
    EXPECT_EQ(got, PhotoDigests) << DigestLiterals(got) << " threads " << threads;
  }
}


// The strokes laid ahead give the one-thread loop's bytes however often
// they have to be worked out again: never (one at a time), only where an
// earlier kept stroke overlapped, or always.
TEST(StrokeLookahead, EveryScheduleGivesTheOneThreadBytes) {
  const std::vector<PhotoCase> cases = PhotoCases();
  // Three and eight threads are the counts at which workers can lay strokes ahead.
  for (int threads : {3, 8}) {
    ScopedPictureThreads scope(threads);
    for (size_t k = 0; k < cases.size(); ++k) {
      TRandomStrokeProbe normal, single, every;
      EXPECT_EQ(PhotoDigest(cases[k], TStrokeLookahead::Normal, &normal), PhotoDigests[k]) << cases[k].name;
      EXPECT_EQ(PhotoDigest(cases[k], TStrokeLookahead::OneAtATime, &single), PhotoDigests[k]) << cases[k].name;
      EXPECT_EQ(PhotoDigest(cases[k], TStrokeLookahead::RedoEvery, &every), PhotoDigests[k]) << cases[k].name;
      // One at a time means no worker ever lays a stroke ahead, redoes one or makes the painter
      // wait.
      EXPECT_EQ(single.Ahead, 0) << cases[k].name;
      EXPECT_EQ(single.Redone, 0) << cases[k].name;
      EXPECT_EQ(single.Waits, 0) << cases[k].name;
      // Every schedule must consider the same number of strokes as the one-at-a-time loop.
      EXPECT_EQ(normal.Strokes, single.Strokes) << cases[k].name;
      EXPECT_EQ(every.Strokes, single.Strokes) << cases[k].name;
      // Every stroke a worker worked out is worked out again, and so is
      // every one withdrawn from the workers.
      EXPECT_GE(every.Redone, every.Ahead) << cases[k].name;
    }
  }
}

// A small picture is painted one stroke at a time unless asked; laid ahead
// all the same, it keeps the bytes, and the workers do work strokes out.
TEST(StrokeLookahead, ASmallPictureLaidAheadKeepsTheBytes) {
  const std::vector<PhotoCase> cases = PhotoCases();
  for (int threads : {2, 8}) {
    ScopedPictureThreads scope(threads);
    int64_t ahead = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
      TRandomStrokeProbe normal, laid;
      EXPECT_EQ(PhotoDigest(cases[k], TStrokeLookahead::Normal, &normal), PhotoDigests[k]) << cases[k].name;
      EXPECT_EQ(PhotoDigest(cases[k], TStrokeLookahead::Ahead, &laid), PhotoDigests[k]) << cases[k].name;
      // Under Normal these pictures count as small: no stroke is laid ahead, redone or waited on.
      EXPECT_EQ(normal.Ahead + normal.Redone + normal.Waits, 0) << cases[k].name;
      EXPECT_EQ(laid.Strokes, normal.Strokes) << cases[k].name;
      ahead += laid.Ahead + laid.Redone;
    }
    // Summed over all cases, forcing Ahead must make the workers lay ahead or redo at least one
    // stroke.
    EXPECT_GT(ahead, 0) << threads;
  }
}

// Two pictures of which only a block's pixels can be read: every row's
// block lies in a page of its own, against a page that cannot be read just
// before its first byte (or just after its last), and the rows outside the
// block cannot be read at all. A read outside the block stops the test.
class GuardedPictures {
 public:
  // Maps a region of (2 height + 2) pages with no access, once for the source and once for the
  // output. Only page 2y + 1 of each row y in [y0, y1) is made readable and writable. Because the
  // row stride is two pages, the pages on either side of a block stay unreadable, and rows outside
  // [y0, y1) are unreadable throughout.
  GuardedPictures(int height, int x0, int x1, int y0, int y1, bool guardAfter)
      : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))), bytes_((2 * static_cast<size_t>(height) + 2) * page_) {
    for (uint8_t*& map : maps_) {
      map = static_cast<uint8_t*>(mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
      EXPECT_NE(map, MAP_FAILED);
      for (int y = y0; y < y1; ++y) EXPECT_EQ(mprotect(map + (2 * y + 1) * page_, page_, PROT_READ | PROT_WRITE), 0);
    }
    // Row y's block starts at the start of page 2 y + 1, or ends at its end.
    offset_ = guardAfter ? 2 * page_ - 3 * static_cast<size_t>(x1) : page_ - 3 * static_cast<size_t>(x0);
  }
  // Both mappings are released in full.
  ~GuardedPictures() {
    for (uint8_t* map : maps_) munmap(map, bytes_);
  }
  // Rows are two pages apart, so each row's block has a page of its own, with an unreadable page
  // between it and the next.
  ptrdiff_t Stride() const { return static_cast<ptrdiff_t>(2 * page_); }
  uint8_t* Src() const { return maps_[0] + offset_; }
  uint8_t* Dst() const { return maps_[1] + offset_; }

 private:
  size_t page_, bytes_, offset_ = 0;
  uint8_t* maps_[2] = {nullptr, nullptr};
};

// Mixes an index into a repeatable byte, so the block tests get varied pixels and tips without
// touching RandSeed. The multiplications wrap modulo 2^32.
uint8_t Hashed(uint32_t x) {
  x = (x ^ 61) ^ (x >> 16);
  x *= 9;
  x ^= x >> 4;
  x *= 0x27d4eb2d;
  return static_cast<uint8_t>(x ^ (x >> 15));
}

// The decision's sums, a pixel at a time: the inks strictly inside the
// picture, an odd side's patch reading its block pixel one up and one left.
TStrokeBlockSums PlainBlockSums(const Bitmap24& tip, const uint8_t* src, const uint8_t* dst, ptrdiff_t stride, int w,
                                int h, int left, int top) {
  // An ink is a tip pixel whose third byte is below 250 and whose picture position lies strictly
  // inside the picture. The first pass sums the source colour over the inks and, in OldError, the
  // channel distance between source and output.
  const int s = tip.Width();
  const bool odd = s % 2 != 0;
  const auto at = [stride](const uint8_t* base, int x, int y) { return base + y * stride + 3 * x; };
  TStrokeBlockSums plain;
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) {
      const int x = left + i, y = top + j;
      if (tip.Row(j)[3 * i + 2] >= 250 || x < 1 || x > w - 2 || y < 1 || y > h - 2) continue;
      ++plain.Inks;
      for (int c = 0; c < 3; ++c) {
        plain.Sum[c] += at(src, x, y)[c];
        plain.OldError += std::abs(at(src, x, y)[c] - at(dst, x, y)[c]);
      }
    }
  // The second pass runs only when there is at least one ink, so the mean below never divides by
  // zero.
  for (int j = 0; j < s && plain.Inks > 0; ++j)
    for (int i = 0; i < s; ++i) {
      const int x = left + i, y = top + j;
      const int red = tip.Row(j)[3 * i + 2];
      if (red >= 250 || x < 1 || x > w - 2 || y < 1 || y > h - 2) continue;
      // For an odd side, the output pixel read is the one up and to the left of the ink, clamped
      // to the tip's first row and column. An ink at x ≥ 1 therefore reads at x − 1 ≥ 0, still
      // inside the block that GuardedPictures opens.
      const uint8_t* q = odd ? at(dst, left + std::max(i - 1, 0), top + std::max(j - 1, 0)) : at(dst, x, y);
      const bool interior = i > 0 && i < s - 1 && j > 0 && j < s - 1;
      for (int c = 0; c < 3; ++c) {
        const int mean = static_cast<int>(plain.Sum[c] / plain.Inks);
        // Only pixels off the tip's outer ring blend the read pixel with the ink mean; ring pixels
        // keep the read pixel. For example, with red 200, a read value of 50 and a mean of 100:
        // (50 · 200 + 55 · 100) >> 8 = 15500 >> 8 = 60.
        const int out = interior ? (q[c] * red + (255 - red) * mean) >> 8 : q[c];
        plain.NewError += std::abs(at(src, x, y)[c] - out);
      }
    }
  return plain;
}

// Strokes inside the picture and over each of its edges, odd and even
// sides, on solid, grainy and blotted tips: f(tip, left, top, name).
constexpr int BlockWidth = 150, BlockHeight = 120;

void ForEachStrokeBlock(const std::function<void(const Bitmap24&, int, int, const std::string&)>& f) {
  const int w = BlockWidth, h = BlockHeight;
  // Three tips are used: solid ink, a hashed grain with roughly seven pixels in ten inked, and a
  // centred ellipse.
  const std::vector<std::function<bool(int, int, int)>> tips = {
      [](int, int, int) { return true; },
      [](int i, int j, int) { return Hashed(static_cast<uint32_t>(i * 977 + j * 131)) % 10 < 7; },
      [](int i, int j, int s) { return (2 * i - s) * (2 * i - s) + 3 * (2 * j - s) * (2 * j - s) < s * s; },
  };
  // That is 14 sides, 8 positions and 3 tips, for 336 calls in all. The positions are: inside at
  // (1, 1); flush to the last inner pixel; touching the right edge; 3 columns past the right edge;
  // touching the bottom; half past the bottom-right corner; over the top-left corner; and past the
  // left edge and the bottom.
  for (const int s : {5, 8, 10, 11, 12, 13, 16, 21, 31, 32, 33, 47, 64, 101})
    for (const auto& [left, top] : std::vector<std::pair<int, int>>{{1, 1},
                                                                   {w - 1 - s, h - 1 - s},
                                                                   {w - s, 20},
                                                                   {w - s + 3, 7},
                                                                   {17, h - s},
                                                                   {w - s / 2, h - s / 2},
                                                                   {-s / 3, -2},
                                                                   {-1, h - s + 1}})
      for (size_t t = 0; t < tips.size(); ++t) {
        Bitmap24 tip(s, s);
        for (int j = 0; j < s; ++j)
          for (int i = 0; i < s; ++i) {
            // Inked pixels take a hashed red in 0..249, always below the ink limit of 250, and the
            // other pixels take 255. All three channels get the same value.
            const uint8_t red = tips[t](i, j, s) ? static_cast<uint8_t>(Hashed(static_cast<uint32_t>(i + 1000 * j)) % 250) : 255;
            tip.Row(j)[3 * i] = tip.Row(j)[3 * i + 1] = tip.Row(j)[3 * i + 2] = red;
          }
        f(tip, left, top,
          "side " + std::to_string(s) + " at " + std::to_string(left) + "," + std::to_string(top) + " tip " + std::to_string(t));
      }
}

void ExpectSums(const TStrokeBlockSums& got, const TStrokeBlockSums& plain, const std::string& where) {
  EXPECT_EQ(got.Inks, plain.Inks) << where;
  // Sum has three channels and is compared as a whole, so a failure prints all three.
  EXPECT_EQ(std::vector<int64_t>(got.Sum, got.Sum + 3), std::vector<int64_t>(plain.Sum, plain.Sum + 3)) << where;
  EXPECT_EQ(got.OldError, plain.OldError) << where;
  EXPECT_EQ(got.NewError, plain.NewError) << where;
}

// The chunked sums the look-ahead's workers make read only the stroke's
// block, and equal the plain sums.
TEST(StrokeBlockSums, TheWorkersReadOnlyTheBlockAndEqualThePlainSums) {
  const int w = BlockWidth, h = BlockHeight;
  ForEachStrokeBlock([&](const Bitmap24& tip, int left, int top, const std::string& where) {
    const int s = tip.Width();
    // The block is the stroke's square clipped to the picture. It includes the outer ring, which
    // the odd-side reads can reach even though inks cannot lie there.
    const int x0 = std::max(left, 0), x1 = std::min(left + s, w), y0 = std::max(top, 0), y1 = std::min(top + s, h);
    for (const bool guardAfter : {false, true}) {
      GuardedPictures pictures(h, x0, x1, y0, y1, guardAfter);
      const ptrdiff_t stride = pictures.Stride();
      // Only block bytes are written, because every other byte of the mapping faults on access.
      for (int y = y0; y < y1; ++y)
        for (int x = 3 * x0; x < 3 * x1; ++x) {
          pictures.Src()[y * stride + x] = Hashed(static_cast<uint32_t>(y * 4096 + x));
          pictures.Dst()[y * stride + x] = Hashed(static_cast<uint32_t>(y * 4096 + x + 77777));
        }
      const TStrokeBlockSums plain = PlainBlockSums(tip, pictures.Src(), pictures.Dst(), stride, w, h, left, top);
      for (const bool wide : {false, true})
        ExpectSums(SumStrokeBlock(tip, pictures.Src(), pictures.Dst(), stride, w, h, left, top, wide, true), plain,
                   where + (wide ? " wide" : ""));
    }
  });
}

// The one-thread painter's, which may read past the block, equal them too.
TEST(StrokeBlockSums, TheOneThreadPaintersEqualThePlainSums) {
  const int w = BlockWidth, h = BlockHeight;
  // Whole pictures are filled with the same hashed bytes as in the guarded test, so reads outside
  // the block find ordinary memory.
  Bitmap24 src(w, h), dst(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) {
      src.Row(y)[x] = Hashed(static_cast<uint32_t>(y * 4096 + x));
      dst.Row(y)[x] = Hashed(static_cast<uint32_t>(y * 4096 + x + 77777));
    }
  ForEachStrokeBlock([&](const Bitmap24& tip, int left, int top, const std::string& where) {
    const TStrokeBlockSums plain = PlainBlockSums(tip, src.Row(0), dst.Row(0), src.Stride(), w, h, left, top);
    for (const bool wide : {false, true})
      ExpectSums(SumStrokeBlock(tip, src.Row(0), dst.Row(0), src.Stride(), w, h, left, top, wide, false), plain,
                 where + (wide ? " wide" : ""));
  });
}

}  // namespace
