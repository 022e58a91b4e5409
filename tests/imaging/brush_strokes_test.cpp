/*
 * Tests the brush-stroke engine (PaintBrushStrokes) and the two paintings built on it,
 * ApplyPainting and ApplyExpressivePainting. Most tests paint with a TBrushStrokeProbe that counts
 * stamps and cells or forces the plain loops or the ink-list fit, and they check that these
 * variants and every ScopedPictureThreads count give identical pixels. Recording hosts log
 * progress calls, pumps and preview repaints; subclasses hash preview frames or draw on the
 * preview during pumps. Several tests change global state (RandSeed, the PictureMemory failure
 * hook, the paint textures) and restore it before the checks that follow.
 */
#include "imaging/effects/brush_strokes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/paint_texture_pictures.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Five columns by eight rows of 250 x 250 tips: a dark slanted blot whose
// slant and length change with the tile.
Bitmap24 TipSheet() {
  return MakePicture(1250, 2000, [](int x, int y) {
    const int c = x / 250, r = y / 250;
    // u and v place each pixel on -1 up to just under 1 around its tile's centre: x % 250 of 0
    // gives -1, of 125 gives 0.
    const double u = (x % 250 - 125) / 125.0, v = (y % 250 - 125) / 125.0;
    // The slant grows 0.15 rad per column and 0.2 rad per row: tile (0,0) is at 0.3 rad and tile
    // (4,7) at 0.3 + 0.6 + 1.4 = 2.3 rad.
    const double a = 0.3 + 0.15 * c + 0.2 * r;
    // Rotates (u, v) into the blot's own axes, so p runs along the slant and q across it.
    const double p = u * std::cos(a) + v * std::sin(a), q = -u * std::sin(a) + v * std::cos(a);
    // Elliptic distance: the half-length is sqrt(0.5 + 0.05r), about 0.71 in row 0 and 0.92 in row
    // 7, and the half-width is sqrt(0.04) = 0.2.
    const double d = p * p / (0.5 + 0.05 * r) + q * q / 0.04;
    if (d >= 1) return Grey(255);
    // Ink is darkest at the centre (30 at d = 0) and lightens to just under 230 at the rim.
    return Grey(static_cast<uint8_t>(30 + 200 * d));
  });
}

// A small scene with soft shading, a hard-edged block and grain.
Bitmap24 Scene(int w, int h, uint32_t seed = 7) {
  // seed is captured by reference, so the LCG advances once per pixel across the whole picture and
  // the grain depends on the order in which MakePicture visits pixels.
  return MakePicture(w, h, [&](int x, int y) {
    seed = seed * 1664525u + 1013904223u;
    // The top four bits minus 8 give grain n from -8 to 7, so no channel below leaves 0..255.
    const int n = static_cast<int>(seed >> 28) - 8;
    // The block covers the middle third of the width and the middle half of the height; for w =
    // 120 that is x from 41 to 79.
    if (x > w / 3 && x < 2 * w / 3 && y > h / 4 && y < 3 * h / 4)
      return Bgr{static_cast<uint8_t>(60 + n), 90, static_cast<uint8_t>(170 + n)};
    // The first channel rises by up to 99 down the rows and the second by up to 79 across the
    // columns, giving the soft shading.
    return Bgr{static_cast<uint8_t>(100 + 100 * y / h + n), static_cast<uint8_t>(120 + 80 * x / w),
               static_cast<uint8_t>(140 + n)};
  });
}

// Every brush test uses this host, so the tip sheet is among its pictures under this key.
struct HostWithTips : RecordingHost {
  HostWithTips() { pictures["Form1ImageList2"] = TipSheet(); }
};

// These sliders give a large size of 27, a small size of 14, a budget of 199 and ranges 104 and 96
// (see TipSizesBudgetAndRanges).
const TEffectParameters Expressive = WithSliders({50, 25, 70, 85, 215});

// Painting starts from a copy of src, so pixels no stroke reaches keep their source values; the
// SamePixels(src) checks rely on this.
Bitmap24 Engine(const Bitmap24& src, int size, int budget, int range, int pass, const TEffectParameters& p,
                RenderHost& host, TBrushStrokeProbe* probe = nullptr) {
  Bitmap24 dst(src);
  PaintBrushStrokes(src, dst, size, budget, range, pass, TBrushProgress::Expressive, p, host, probe);
  return dst;
}

TEST(BrushStrokeEngine, SeedsItselfAndPaintsTheSameFromAnyPriorSeed) {
  HostWithTips host;
  const Bitmap24 src = Scene(120, 90);
  // Two different prior seeds must give the same picture and the same seed afterwards, so the
  // engine seeds the generator itself.
  RandSeed = 5;
  TBrushStrokeProbe probe;
  // Range 104 is Expressive's large range.
  const Bitmap24 a = Engine(src, 20, 40, 104, 1, Expressive, host, &probe);
  const uint32_t after = RandSeed;
  RandSeed = 123456789;
  const Bitmap24 b = Engine(src, 20, 40, 104, 1, Expressive, host);
  EXPECT_TRUE(a.SamePixels(b));
  EXPECT_EQ(RandSeed, after);
  EXPECT_GT(probe.Stamps, 0);
  EXPECT_GT(probe.CellStrokes, 0);
  EXPECT_FALSE(a.SamePixels(src));
  // An odd size paints as the next even one.
  EXPECT_TRUE(Engine(src, 9, 40, 104, 1, Expressive, host).SamePixels(Engine(src, 10, 40, 104, 1, Expressive, host)));
}

TEST(BrushStrokeEngine, FastPathsPaintAsThePlainLoops) {
  HostWithTips host;
  for (const Bitmap24& src : {Scene(150, 110), NoisePicture(90, 70, 3), Flat(64, 64, 120)}) {
    // Tips of one and of two 32-pixel spans a row, by the fit over the dense
    // block and by the one over the ink lists.
    for (int size : {8, 28, 40}) {
      // The plain-loop run is the reference for each size; every fast variant below must match its
      // pixels and its counts.
      TBrushStrokeProbe plain;
      plain.PlainCode = true;
      const Bitmap24 a = Engine(src, size, 60, 110, 1, Expressive, host, &plain);
      for (bool inkList : {false, true})
        for (int threads : {1, 8}) {
          // The thread count holds only while scope lives, so each fast run gets exactly 1 or 8
          // threads.
          ScopedPictureThreads scope(threads);
          TBrushStrokeProbe fast;
          fast.InkListFit = inkList;
          const Bitmap24 b = Engine(src, size, 60, 110, 1, Expressive, host, &fast);
          EXPECT_TRUE(a.SamePixels(b)) << size << " threads " << threads << " ink list " << inkList;
          EXPECT_EQ(plain.Stamps, fast.Stamps);
          EXPECT_EQ(plain.CellStrokes, fast.CellStrokes);
        }
    }
  }
}

// Keeps a digest of the preview at each repaint.
struct FrameHost : HostWithTips {
  FrameHost() {
    // In preview mode, every RepaintPreview call records a frame.
    mode = TRenderMode::PreviewRender;
    preview = Bitmap24(200, 200);
    preview.Fill(clBlack);
  }
  void RepaintPreview() override {
    // FNV-1a over every byte of the preview (offset basis and prime of the 64-bit variant), three
    // bytes a pixel.
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < preview.Height(); ++y)
      for (int i = 0; i < 3 * preview.Width(); ++i) h = (h ^ preview.Row(y)[i]) * 1099511628211ull;
    frames.push_back(h);
  }
  std::vector<uint64_t> frames;
};

// Equal frame lists mean the fast code's preview matches the plain code's at every repaint, not
// only at the end.
TEST(BrushStrokeEngine, ThePreviewShowsEachCellAsAWholeRedrawWould) {
  // Larger and smaller than the preview, and one as large as its inside.
  for (const Bitmap24& src : {Scene(260, 230), Scene(150, 110, 9), Scene(198, 198, 4)}) {
    for (int pass : {1, 2}) {
      FrameHost whole, changed;
      TBrushStrokeProbe plain, fast;
      plain.PlainCode = true;
      const Bitmap24 a = Engine(src, 12, 60, 110, pass, Expressive, whole, &plain);
      const Bitmap24 b = Engine(src, 12, 60, 110, pass, Expressive, changed, &fast);
      EXPECT_TRUE(a.SamePixels(b));
      EXPECT_GT(fast.CellStrokes, 0);
      // More than 50 frames makes sure the comparison covers many repaints.
      ASSERT_GT(whole.frames.size(), 50u);
      EXPECT_EQ(whole.frames, changed.frames) << src.Width() << " pass " << pass;
    }
  }
}

// Some pumps run events (every third), and some of those draw on the
// preview (every sixth pump) as another window's handler might.
struct ScribblingHost : FrameHost {
  // Pumps 3, 6, 9, ... run events; pumps 6, 12, ... also paint a 140 x 100 block on the preview at
  // x 30..169, y 20..119, its third channel set to the pump count.
  void ProcessMessages() override {
    ++pumps;
    if (pumps % 3 != 0) return;
    ++eventPasses;
    if (pumps % 6 != 0) return;
    ++scribbles;
    for (int y = 20; y < 120; ++y)
      for (int x = 30; x < 170; ++x) SetPixelAt(preview, x, y, Bgr{255, 0, static_cast<uint8_t>(pumps)});
  }
  int scribbles = 0;
};

TEST(BrushStrokeEngine, ThePreviewIsRedrawnWholeAfterAPumpThatRanEventsOnly) {
  for (const Bitmap24& src : {Scene(260, 230), Scene(150, 110, 9)}) {
    for (int pass : {1, 2}) {
      // Both hosts scribble at the same pumps, so their frames match only if each repaint
      // overwrites the scribble in the same way.
      ScribblingHost whole, changed;
      TBrushStrokeProbe plain, fast;
      plain.PlainCode = true;
      const Bitmap24 a = Engine(src, 12, 60, 110, pass, Expressive, whole, &plain);
      const Bitmap24 b = Engine(src, 12, 60, 110, pass, Expressive, changed, &fast);
      EXPECT_TRUE(a.SamePixels(b));
      // More than three scribbles means at least 24 pumps ran.
      EXPECT_GT(changed.scribbles, 3);
      ASSERT_GT(whole.frames.size(), 50u);
      EXPECT_EQ(whole.frames, changed.frames) << src.Width() << " pass " << pass;
    }
  }
}

// The first phase draws ahead of its progress points; a pump whose events
// draw from the program's generator must still be seen by the draws after
// it, as in the one-thread loop.
TEST(BrushStrokeEngine, DrawsAfterAPumpThatDrewFollowIt) {
  const Bitmap24 src = Scene(150, 110);
  for (int threads : {1, 3, 8}) {
    ScopedPictureThreads scope(threads);
    const auto run = [&](bool plainCode) {
      HostWithTips host;
      // Every even pump takes one draw from the shared generator, shifting the draws that follow
      // it.
      host.onPump = [](RecordingHost& h) {
        if (h.pumps % 2 == 0) Random(1000);
      };
      TBrushStrokeProbe probe;
      probe.PlainCode = plainCode;
      const Bitmap24 out = Engine(src, 12, 60, 110, 1, Expressive, host, &probe);
      // RandSeed is folded into the digest, so the generator's end state must match as well as the
      // pixels.
      return std::make_pair(PixelDigest(out, RandSeed), probe.Stamps);
    };
    // The fast result must equal the plain loop's at 1, 3 and 8 threads.
    EXPECT_EQ(run(false), run(true)) << threads;
  }
}

TEST(BrushStrokeEngine, SortedCollectTakesTheScansOrder) {
  using namespace brush_detail;
  const int w = 40, h = 30;
  for (int fixture = 0; fixture < 2; ++fixture) {
    // Every record starts with NoScore and zeros, meaning never fitted.
    std::vector<TStrokeRecord> records(w * h, TStrokeRecord{NoScore, 0, 0, 0, 0});
    uint32_t seed = 11;
    for (int i = 0; i < w * h; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // Records whose top three bits are zero (about one in eight) stay unfitted.
      if ((seed >> 29) == 0) continue;  // some records never fitted
      // Fixture 0 gives scores from 0 to 4095; fixture 1 ties every score at 500, so tie order is
      // tested.
      records[i].Score = fixture == 0 ? static_cast<int32_t>(seed >> 20) : 500;  // noise, or all tied
    }
    for (int budget : {0, 5, 300, 2500})
      for (int64_t threshold : {int64_t{200}, int64_t{3000}, int64_t{NoScore}}) {
        // The window spans x 4..23 and y 3..22, 400 places: a budget of 300 is below that and 2500
        // is above it.
        const TRect window{4, 3, 24, 23};
        // The scan gets a fresh copy every round, while the sort and place versions read the
        // untouched records.
        std::vector<TStrokeRecord> scanned = records;
        const std::vector<TPoint> a = CollectCellByScan(scanned, w, window, budget, threshold);
        const std::vector<TPoint> b = CollectCellBySort(records, w, window, budget, threshold);
        ASSERT_EQ(a.size(), b.size()) << fixture << " " << budget << " " << threshold;
        for (size_t i = 0; i < a.size(); ++i) {
          EXPECT_EQ(a[i].X, b[i].X);
          EXPECT_EQ(a[i].Y, b[i].Y);
        }
        // From the window's fitted places, given in row order, last row first.
        std::vector<TFittedPlace> places;
        // Places are listed last row first, so CollectCellFromPlaces must reorder them into the
        // scan's order.
        for (int y = window.Bottom - 1; y >= window.Top; --y)
          for (int x = window.Left; x < window.Right; ++x)
            if (records[y * w + x].Score < NoScore) places.push_back({x, y, records[y * w + x]});
        // Reorders the places in place and returns how many are taken; the first n must be the
        // scan's points with their records.
        const size_t n = CollectCellFromPlaces(places.data(), places.data() + places.size(), budget, threshold);
        ASSERT_EQ(n, a.size()) << fixture << " " << budget << " " << threshold;
        for (size_t i = 0; i < n; ++i) {
          EXPECT_EQ(places[i].X, a[i].X);
          EXPECT_EQ(places[i].Y, a[i].Y);
          EXPECT_EQ(places[i].Record.Score, records[a[i].Y * w + a[i].X].Score);
        }
      }
  }
}

TEST(BrushStrokeEngine, AbortOnEntryTouchesNothing) {
  HostWithTips host;
  // The abort flag is set before the call.
  host.abort = true;
  const Bitmap24 src = Scene(60, 50);
  Bitmap24 dst = Flat(60, 50, 255);
  RandSeed = 77;
  PaintBrushStrokes(src, dst, 10, 10, 100, 1, TBrushProgress::Expressive, Expressive, host);
  // An abort on entry leaves dst unpainted, the generator undrawn and no progress reported.
  EXPECT_TRUE(dst.SamePixels(Flat(60, 50, 255)));
  EXPECT_EQ(RandSeed, 77u);
  EXPECT_TRUE(host.progress.empty());
}

TEST(BrushStrokeEngine, RecordsBeyondThePictureBudgetFailBeforeAnyPaint) {
  HostWithTips host;
  const Bitmap24 src = Scene(60, 50);
  Bitmap24 dst = Flat(60, 50, 255);
  // Nine bytes a pixel for the records and the edge map, asked for first.
  PictureMemory::SetFailureHook([](size_t bytes) { return bytes == 60 * 50 * 9; });
  EXPECT_THROW(PaintBrushStrokes(src, dst, 10, 10, 100, 1, TBrushProgress::Expressive, Expressive, host),
               std::bad_alloc);
  // The hook is cleared before the checks, so the later run allocates normally.
  PictureMemory::SetFailureHook({});
  EXPECT_TRUE(dst.SamePixels(Flat(60, 50, 255)));
  const size_t inUse = PictureMemory::InUse();
  Engine(src, 10, 10, 100, 1, Expressive, host);
  // A complete run leaves the picture memory in use where it started.
  EXPECT_EQ(PictureMemory::InUse(), inUse);  // the charge ends with the run
}

// On a flat picture every fit is excellent, so after each stroke the next
// 33 - (row 1 shr 3) pixels are passed over; the generator's draws per pixel
// (threshold, acceptance, two jitters after a stroke) give the exact count.
TEST(BrushStrokeEngine, CoolDownAfterAnExcellentFitFollowsRowOne) {
  HostWithTips host;
  const Bitmap24 src = Flat(60, 40, 128);
  for (int row1 : {0, 7, 8, 100, 255}) {
    SCOPED_TRACE(row1);
    TBrushStrokeProbe probe;
    // The engine runs first; the loop below then replays the draws it must have made.
    Engine(src, 10, 10, 100, 1, WithSliders({50, row1, 70, 85, 215}), host, &probe);
    // The replay starts from seed 1969, the seed the engine must use for the counts to match.
    RandSeed = 1969;
    int c = 0;
    int64_t stamps = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        Random(1);
        if (c > 0) --c;
        // The acceptance draw happens even during the cool-down, because Random(100) is evaluated
        // before c != 0.
        if (Random(100) < 97 || c != 0) continue;
        ++stamps;
        // row1 0 and 7 give a cool-down of 33, 8 gives 32, 100 gives 21 and 255 gives 2.
        c = 33 - (row1 >> 3);
        Random(14), Random(14);
      }
    EXPECT_GT(stamps, 0);
    EXPECT_EQ(probe.Stamps, stamps);
  }
}

TEST(BrushStrokeEngine, LastRowAndColumnNeverColourAStroke) {
  HostWithTips host;
  const int w = 70, h = 60;
  const Bitmap24 src = MakePicture(w, h, [&](int x, int y) {
    // The interior has only its first channel set and the last column and row only their third, so
    // on white dst the R == G check fails exactly where an edge pixel colours a stroke.
    return (x == w - 1 || y == h - 1) ? Bgr{0, 0, 255} : Bgr{static_cast<uint8_t>(120 + (x * y) % 130), 0, 0};
  });
  Bitmap24 dst = Flat(w, h, 255);
  // With TBrushProgress::None, no progress is reported.
  PaintBrushStrokes(src, dst, 12, 50, 130, 1, TBrushProgress::None, Expressive, host);
  bool painted = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Bgr p = PixelAt(dst, x, y);
      ASSERT_EQ(p.R, p.G) << x << "," << y;
      // At least one pixel must differ from white, so the check above is not passed by an
      // unpainted picture.
      painted = painted || p.B != 255 || p.R != 255;
    }
  EXPECT_TRUE(painted);
}

TEST(BrushStrokeEngine, PicturesSmallerThanTwoCellsHaveNoCell) {
  HostWithTips host;
  TBrushStrokeProbe probe;
  // A width of 39 is one short of two 20-pixel cells, so no cell forms, yet stamps are still made.
  Engine(Scene(39, 120), 20, 40, 110, 1, Expressive, host, &probe);
  EXPECT_EQ(probe.Cells, 0);
  EXPECT_GT(probe.Stamps, 0);
  TBrushStrokeProbe two;
  // At 40 x 40, the picture has exactly one cell.
  Engine(Scene(40, 40), 20, 40, 110, 1, Expressive, host, &two);
  EXPECT_EQ(two.Cells, 1);
}

TEST(BrushStrokeEngine, ACustomBrushIsTheTipOfBothPasses) {
  HostWithTips host;
  host.pictures["CustomBrush"] = MakePicture(31, 17, [](int x, int y) {
    // A diamond of ink 40, 29 pixels wide and 9 rows tall, on white.
    return Grey(static_cast<uint8_t>(std::abs(x - 15) + 3 * std::abs(y - 8) < 14 ? 40 : 255));
  });
  const Bitmap24 src = Scene(100, 80);
  TEffectParameters custom = Expressive;
  custom.UseCustomBrush = true;
  // With the custom brush both passes paint alike; with the tip sheet they differ.
  EXPECT_TRUE(Engine(src, 16, 30, 110, 1, custom, host).SamePixels(Engine(src, 16, 30, 110, 2, custom, host)));
  EXPECT_FALSE(
      Engine(src, 16, 30, 110, 1, Expressive, host).SamePixels(Engine(src, 16, 30, 110, 2, Expressive, host)));
  // A brush without ink paints nothing; a one-pixel brush still works.
  host.pictures["CustomBrush"] = Flat(20, 20, 255);
  // An all-white brush has no ink, so the output equals the source.
  EXPECT_TRUE(Engine(src, 16, 30, 110, 1, custom, host).SamePixels(src));
  host.pictures["CustomBrush"] = Flat(1, 1, 0);
  EXPECT_FALSE(Engine(src, 16, 30, 110, 1, custom, host).SamePixels(src));
}

TEST(BrushStrokeEngine, LimitsRaiseRangeErrors) {
  HostWithTips host;
  const Bitmap24 src = Scene(30, 30);
  Bitmap24 dst(src);
  // Size 257 and budget 2501 each raise RangeError.
  EXPECT_THROW(PaintBrushStrokes(src, dst, 257, 10, 100, 1, TBrushProgress::None, Expressive, host), RangeError);
  EXPECT_THROW(PaintBrushStrokes(src, dst, 10, 2501, 100, 1, TBrushProgress::None, Expressive, host), RangeError);
  // 256 and 2500 are accepted, so both limits are inclusive.
  EXPECT_NO_THROW(PaintBrushStrokes(src, dst, 256, 2500, 100, 1, TBrushProgress::None, Expressive, host));
}

TEST(BrushStrokeEngine, ReportsByProfile) {
  HostWithTips host;
  const Bitmap24 src = Scene(60, 45);
  Bitmap24 dst(src);
  PaintBrushStrokes(src, dst, 10, 10, 110, 2, TBrushProgress::Expressive, Expressive, host);
  // Two passes at size 10 on 45 rows: reporting starts at row 0 of step 3 of 4 and ends at 45 - 10
  // in step 4.
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 45, 3, 4}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{45 - 10, 45, 4, 4}));
  host.progress.clear();
  PaintBrushStrokes(src, dst, 10, 10, 110, 1, TBrushProgress::Watercolour, Expressive, host);
  // The watercolour profile's first report is 30 rows before the end.
  EXPECT_EQ(host.progress.front(), (ProgressCall{45 - 30, 45, 3, 4}));
  host.progress.clear();
  PaintBrushStrokes(src, dst, 10, 10, 110, 1, TBrushProgress::None, Expressive, host);
  EXPECT_TRUE(host.progress.empty());
}

// --- Effect 4 ---------------------------------------------------------------------

TEST(Painting1, ToneStepsOnAFlatPicture) {
  RecordingHost host;
  struct Case {
    Bgr in;
    int brightness;
    Bgr want;
  };
  // No walk finds a neighbour on a flat picture, no stroke layer, no texture;
  // with the source mean at the outcome the local contrast keeps it.
  for (const Case& c : {Case{{95, 100, 105}, 127, {95, 100, 105}}, Case{{0, 100, 200}, 127, {0, 100, 212}}}) {
    // Every pixel has the same colour, so no walk finds a differing neighbour.
    const Bitmap24 src = MakePicture(20, 20, [&](int, int) { return c.in; });
    Bitmap24 dst(20, 20);
    // The host's mean is set to the expected outcome, so the local contrast leaves it as it is.
    host.meanColour = {c.want.R, c.want.G, c.want.B};
    ApplyPainting(src, dst, WithSliders({90, 0, 0, c.brightness, 0}), host);
    EXPECT_EQ(PixelAt(dst, 7, 9), c.want);
  }
  // Row 4 at 0 darkens by (0 - 127) div 3 = -42.
  const Bitmap24 grey = Flat(20, 20, 100);
  // want is the grey picture darkened with AdjustBrightness, and the host mean is set to its
  // pixel.
  Bitmap24 dst(20, 20), want = grey;
  AdjustBrightness(want, -42);
  const Bgr w = PixelAt(want, 5, 5);
  host.meanColour = {w.R, w.G, w.B};
  ApplyPainting(grey, dst, WithSliders({90, 0, 0, 0, 0}), host);
  EXPECT_EQ(PixelAt(dst, 5, 5), w);
}

TEST(Painting1, TheWatercolourTermTruncatesTowardZero) {
  ResetPaintTextures();
  RecordingHost host;
  GivePaintTexturePictures(host);  // red (x + 2y) mod 256, mean 127
  host.meanColour = {100, 100, 100};
  const Bitmap24 grey = Flat(140, 30, 100);
  Bitmap24 dst(140, 30);
  // Sets row 4 to 127 (no brightness change) and row 5 to 50, the watercolour strength.
  ApplyPainting(grey, dst, WithSliders({90, 0, 0, 127, 50}), host);
  struct Case {
    int x;
    uint8_t want;
  };
  // (127 - t) * 50 div 255: -1 gives 0, -6 gives -1, +7 gives +1.
  for (const Case& c : {Case{128, 100}, Case{133, 99}, Case{120, 101}, Case{127, 100}})
    EXPECT_EQ(PixelAt(dst, c.x - 20, 10), Grey(c.want)) << c.x;
  // The textures are reset again so that the host's pictures stay out of later tests.
  ResetPaintTextures();
}

TEST(Painting1, TheStrokeLayerSeedsTheWalks) {
  HostWithTips host;
  const Bitmap24 src = Scene(70, 50);
  const auto run = [&](int edge, uint32_t seed) {
    Bitmap24 dst(70, 50);
    RandSeed = seed;
    ApplyPainting(src, dst, WithSliders({90, edge, 2, 140, 50}), host);
    return dst;
  };
  // With row 2 at 110 the result does not depend on RandSeed before the call; at 10 it does.
  EXPECT_TRUE(run(110, 1).SamePixels(run(110, 99)));
  EXPECT_FALSE(run(10, 1).SamePixels(run(10, 99)));
  EXPECT_FALSE(host.busy);
}

// The painting's bytes (strokes, then the colour walks) on fixed pictures,
// captured from the plainly written walks so that a faster one must give
// the same: both render modes, odd sizes and one too small to walk.
TEST(Painting1, PaintsTheSameBytesAsBefore) {
  struct Case {
    int W, H;
    std::array<int, 5> S;
    bool Preview;
    uint64_t Hash;
  };
  // The 3 x 3 and 1 x 1 cases check the smallest pictures; the same hash is expected at every
  // thread count.
  const Case cases[] = {{71, 53, {90, 110, 3, 140, 50}, false, 1322601064644527381u},
                        {97, 41, {30, 20, 2, 200, 0}, true, 8028746045683133364u},
                        {3, 3, {90, 110, 3, 140, 50}, false, 311197344581780882u},
                        {1, 1, {90, 110, 3, 140, 50}, true, 5724667370065305456u}};
  for (const Case& c : cases)
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      HostWithTips host;
      if (c.Preview) host.mode = TRenderMode::PreviewRender;
      Bitmap24 dst(c.W, c.H);
      ApplyPainting(Scene(c.W, c.H), dst, WithSliders(c.S), host);
      EXPECT_EQ(PixelDigest(dst), c.Hash) << c.W << "x" << c.H << " threads " << threads;
    }
}

// The expressive painting, its calls on the host included, is the same at
// every thread count: odd sizes, one-pixel sizes, both render modes.
TEST(Painting8, TheSameRunAtEveryThreadCount) {
  // The sizes include one-pixel widths and heights.
  const std::pair<int, int> sizes[] = {{1, 6}, {6, 1}, {5, 3}, {67, 41}, {131, 97}, {40, 203}};
  for (bool preview : {false, true})
    for (auto [w, h] : sizes) {
      uint64_t reference = 0;
      for (int threads : {1, 2, 3, 8}) {
        ScopedPictureThreads scope(threads);
        HostWithTips host;
        if (preview) host.mode = TRenderMode::PreviewRender;
        Bitmap24 src = Scene(w, h, 11), dst = Scene(w, h, 11);
        ApplyExpressivePainting(src, dst, WithSliders({20, 60, 90, 85, 215}), host);
        // Pump count, repaint count and every progress call are folded into the digest's seed, so
        // any difference in host calls changes it.
        uint64_t extra = static_cast<uint64_t>(host.pumps) * 1000003u + static_cast<uint64_t>(host.previewRepaints);
        for (const ProgressCall& p : host.progress)
          extra = extra * 31 + static_cast<uint64_t>(p.Cur * 7 + p.Total * 5 + p.Pass * 3 + p.Passes);
        const uint64_t digest = PixelDigest(dst, extra) ^ PixelDigest(host.preview);
        // The one-thread run comes first and sets the reference for the other counts.
        if (threads == 1)
          reference = digest;
        else
          EXPECT_EQ(digest, reference) << w << "x" << h << " preview " << preview << " threads " << threads;
      }
    }
}

TEST(Painting1, NarrowPicturesRunAndBusyIsClearedAtTheEnd) {
  HostWithTips host;
  for (int w : {1, 2, 3}) {
    const Bitmap24 src = Scene(w, 40);
    Bitmap24 dst(w, 40);
    // busy is set beforehand, so the check below shows ApplyPainting clears it.
    host.busy = true;
    ApplyPainting(src, dst, WithSliders({90, 110, 3, 140, 50}), host);
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(dst.Width(), w);
  }
  // An abort keeps Busy and leaves the source in dst.
  host.busy = true;
  host.abort = true;
  const Bitmap24 src = Scene(30, 30);
  Bitmap24 dst(30, 30);
  ApplyPainting(src, dst, WithSliders({90, 110, 3, 140, 50}), host);
  EXPECT_TRUE(host.busy);
  // The walks' first step still daubs before it sees the stop.
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) changed += !(PixelAt(dst, x, y) == PixelAt(src, x, y));
  // At most two pixels may differ from the source after the abort.
  EXPECT_LE(changed, 2);
  // Even after an abort, the last progress call is 101 of 100 in step 4 of 4.
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 4, 4}));
}

TEST(Painting1, AFailureEndsTheProgressAndTravels) {
  HostWithTips host;
  const Bitmap24 src = Scene(40, 40);
  Bitmap24 dst(40, 40);
  // Every allocation fails, so the painting throws at its first request.
  PictureMemory::SetFailureHook([](size_t) { return true; });
  EXPECT_ANY_THROW(ApplyPainting(src, dst, WithSliders({90, 110, 3, 140, 50}), host));
  PictureMemory::SetFailureHook(nullptr);
  // The exception still leaves the final 101-of-100 progress call and shows no message.
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 4, 4}));
  EXPECT_TRUE(host.messages.empty());
}

// --- Effect 20 ------------------------------------------------------------------

// The expressive painting's bytes and host calls on photo-sized pictures,
// captured from the one-thread engine before its work was split: a final
// render, a preview, a render stopped in the first phase and one stopped in
// the second; and the engine as effect 4 runs it.
TEST(Painting8, PaintsTheSameBytesAsBefore) {
  struct Case {
    const char* Name;
    int Picture;  // 0 portrait, 1 sky, 2 dark street
    bool Preview;
    int AbortAtPump;  // 0: never
    bool Watercolour;
    uint64_t Hash;
  };
  const Case cases[] = {{"final", 0, false, 0, false, 16525454177975374888u},
                        {"preview", 1, true, 0, false, 14232321408319264814u},
                        {"stopped in the first phase", 2, false, 40, false, 16820917201075416941u},
                        {"stopped in the second phase", 0, false, 65, false, 8485794247224243562u},
                        {"stopped in the second pass's cells", 1, false, 125, false, 10934702323198017467u},
                        {"effect 4's engine", 2, false, 0, true, 13476012727442335440u}};
  for (const Case& c : cases)
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      HostWithTips host;
      if (c.Preview) host.mode = TRenderMode::PreviewRender;
      if (c.AbortAtPump > 0)
        host.onPump = [&](RecordingHost& h) {
          if (h.pumps == c.AbortAtPump) h.abort = true;
        };
      const Bitmap24 picture =
          c.Picture == 0 ? Portrait(600, 450) : c.Picture == 1 ? Sky(600, 450) : DarkScene(600, 450);
      Bitmap24 src = picture, dst = picture;
      if (c.Watercolour)
        PaintBrushStrokes(src, dst, 10, 100, 100, 2, TBrushProgress::Watercolour, WithSliders({90, 110, 25, 140, 50}),
                          host);
      else
        ApplyExpressivePainting(src, dst, WithSliders({50, 25, 70, 85, 215}), host);
      uint64_t extra = static_cast<uint64_t>(host.pumps) * 1000003u + static_cast<uint64_t>(host.previewRepaints);
      // The generator's end state is part of the digest.
      extra = extra * 31 + RandSeed;
      for (const ProgressCall& p : host.progress)
        extra = extra * 31 + static_cast<uint64_t>(p.Cur * 7 + p.Total * 5 + p.Pass * 3 + p.Passes);
      EXPECT_EQ(PixelDigest(dst, extra) ^ PixelDigest(host.preview), c.Hash) << c.Name << " threads " << threads;
    }
}

TEST(Painting8, TipSizesBudgetAndRanges) {
  struct Case {
    std::array<int, 5> rows;
    TExpressiveSizes want;
  };
  // 70 * 225 / 256 is 61 in integer arithmetic; raising row 0 from 0 to 50 moves the sizes 15/8 to
  // 27/14 and the budget 61 to 199, while the ranges stay 104 and 96.
  for (const Case& c : {Case{{0, 25, 70, 85, 215}, {15, 8, 70 * 225 / 256, 104, 96}},
                        Case{{50, 25, 70, 85, 215}, {27, 14, 199, 104, 96}},
                        Case{{255, 255, 100, 255, 255}, {78, 42, 2376, 161, 110}}}) {
    const TExpressiveSizes s = ExpressiveSizes(WithSliders(c.rows));
    EXPECT_EQ(s.LargeSize, c.want.LargeSize);
    EXPECT_EQ(s.SmallSize, c.want.SmallSize);
    EXPECT_EQ(s.Budget, c.want.Budget);
    EXPECT_EQ(s.LargeRange, c.want.LargeRange);
    EXPECT_EQ(s.SmallRange, c.want.SmallRange);
  }
}

TEST(Painting8, PaintsAndSetsBusyInAFinalRender) {
  HostWithTips host;
  Bitmap24 src = Scene(120, 90);
  Bitmap24 dst(src);
  ApplyExpressivePainting(src, dst, WithSliders({255, 255, 100, 255, 255}), host);
  // Unlike ApplyPainting, a final expressive render leaves busy set.
  EXPECT_TRUE(host.busy);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 4, 4}));
  EXPECT_FALSE(dst.SamePixels(Scene(120, 90)));
}

}  // namespace
