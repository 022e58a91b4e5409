/*
 * Exercises the watercolour and impasto region-growing paintings and the cartoon effect through
 * recording hosts that count pumps, progress reports, pane repaints and the busy and abort flags.
 * Each test starts with paint textures unloaded and the global RandSeed fixed, so a run's pixels
 * and the random state it leaves are repeatable. Several tests fold both into a PixelDigest and
 * compare it with pinned values. The cartoon's building blocks (posterize, block merge, sweeps,
 * in-place blur, outlines, brightness) are checked one by one with worked values. Large and
 * photo-like pictures are rerun at 1, 2, 3 and 8 threads, and every count must paint the bytes and
 * make the host calls of one thread.
 */
#include "imaging/effects/region_growing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/paint_textures.h"
#include "tests/support/paint_texture_pictures.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A host with a result pane; every repaint after the first (the blanking)
// is checked against the picture being painted.
class PaneHost : public RecordingHost {
 public:
  // Returns the field, so a test can make the routine see the brush as on or off.
  bool BrushMode() const override { return brushMode; }
  Bitmap24* ResultPicture() override { return &pane; }
  // The first repaint only records whether the pane was blanked to white. When watched is set,
  // each later repaint counts a mismatch between the pane and the picture in progress; with
  // watched null, nothing is checked after the blanking.
  void RepaintResultPane() override {
    ++paneRepaints;
    if (paneRepaints == 1) {
      blankedWhite = pane.SamePixels(Flat(pane.Width(), pane.Height(), 255));
    } else if (watched && !pane.SamePixels(*watched)) {
      ++repaintsUnlikeTheWork;
    }
  }
  bool brushMode = false;
  Bitmap24 pane;
  // Not owned: the test points it at its own destination bitmap, which must outlive the run.
  const Bitmap24* watched = nullptr;
  int paneRepaints = 0;
  bool blankedWhite = false;
  // Stays 0 only if each refresh after the blanking showed exactly the destination as it stood at
  // that moment.
  int repaintsUnlikeTheWork = 0;
};

// Hands five slider values, in order, to WithSliders; the defaults below and the inline cases all
// go through it.
TEffectParameters Sliders(int a, int b, int c, int d, int e) { return WithSliders({a, b, c, d, e}); }

// Each routine's slider defaults; the Routines table pairs them with their routine, and the digest
// tests pin output made with them.
const TEffectParameters WatercolourDefaults = Sliders(200, 10, 60, 160, 70);
const TEffectParameters ImpastoDefaults = Sliders(200, 10, 60, 140, 50);
const TEffectParameters CartoonDefaults = Sliders(225, 70, 55, 220, 127);

// Soft gradients with a few flat patches and a white block: regions,
// leftovers and unseedable pixels all occur.
Bitmap24 Scene(int w, int h) {
  // Pixels are chosen by priority. First comes the pure white block, for x past three quarters of
  // the width and y in the top quarter. Next, every cell where (x / 12 + y / 9) % 5 is 0 takes one
  // flat colour, and a gradient fills the rest. For w = 90, h = 70 at (45, 35): (3 + 3) % 5 = 1,
  // so the gradient gives B = 60 + 120 * 45 / 90 = 120, G = 90 + 1575 % 7 = 90 and R = 200 - 100 *
  // 35 / 70 = 150.
  return MakePicture(w, h, [w, h](int x, int y) {
    if (x > w * 3 / 4 && y < h / 4) return Grey(255);
    if ((x / 12 + y / 9) % 5 == 0) return Bgr{40, 150, 200};
    return Bgr{static_cast<uint8_t>(60 + 120 * x / w), static_cast<uint8_t>(90 + (x * y) % 7),
               static_cast<uint8_t>(200 - 100 * y / h)};
  });
}

// Checks the 3 * Width bytes of every row, so any padding past the last pixel is never looked at.
bool AllAtMost(const Bitmap24& b, int limit) {
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < 3 * b.Width(); ++i)
      if (b.Row(y)[i] > limit) return false;
  return true;
}

class RegionGrowing : public ::testing::Test {
 protected:
  // Each test begins with unloaded textures and the same generator state; the reset in TearDown
  // keeps textures one test loaded from reaching the next.
  void SetUp() override {
    ResetPaintTextures();
    RandSeed = 1969;
  }
  void TearDown() override { ResetPaintTextures(); }
};

// --- The paintings --------------------------------------------------------------

TEST_F(RegionGrowing, APictureWithNoSeedIsAllLeftoverAndTheGeneratorStepsAreExact) {
  // Every channel at 250 or more: the first search fails after 151 pairs of
  // draws; then one tone draw a pixel in either mode.
  const Bitmap24 src = Flat(20, 20, 252);
  // Impasto keeps the leftover's 252 while watercolour ends at 255, yet both modes must step the
  // generator by the same count.
  for (const auto& [mode, want] : {std::pair{TRegionGrowingMode::Impasto, 252}, {TRegionGrowingMode::Watercolor, 255}}) {
    RecordingHost host;
    host.busy = true;
    RandSeed = 77;
    Bitmap24 dst;
    ApplyRegionGrowing(src, dst, mode, Sliders(200, 10, 50, 127, 0), host);
    EXPECT_TRUE(dst.SamePixels(Flat(20, 20, static_cast<uint8_t>(want))));
    // The 302 draws are the 151 failed pairs of the seed search, and the 400 are one tone draw for
    // each of the 20 x 20 pixels, so any extra or missing draw moves the seed off.
    EXPECT_EQ(RandSeed, RandomSeedAfter(77, 302 + 400));
    // A completed run clears Busy.
    EXPECT_FALSE(host.busy);
    // The single pass reports from 0 up to its total of 85, as pass 1 of 1.
    EXPECT_EQ(host.progress.front(), (ProgressCall{0, 85, 1, 1}));
    EXPECT_EQ(host.progress.back(), (ProgressCall{85, 85, 1, 1}));
  }
}

TEST_F(RegionGrowing, ImpastoNeverReachesWhiteAndLeftoversKeepTheSourceLessTheEdgeDarkening) {
  RecordingHost host;
  host.busy = true;
  Bitmap24 dst;
  ApplyRegionGrowing(Scene(90, 70), dst, TRegionGrowingMode::Impasto, Sliders(200, 10, 50, 127, 60), host);
  // The Scene holds a pure white block, yet no impasto byte may reach 255.
  EXPECT_TRUE(AllAtMost(dst, 254));

  // A noisy picture with tolerance 1: no neighbour has the seed's exact
  // colour, no growth passes radius 1, every pixel is a leftover.
  const Bitmap24 noise = NoisePicture(40, 30, 9);
  host.busy = true;
  // The second slider at 0 gives the tolerance of 1 that the comment above speaks of.
  ApplyRegionGrowing(noise, dst, TRegionGrowingMode::Impasto, Sliders(200, 0, 50, 127, 0), host);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const Bgr s = PixelAt(noise, x, y);
      int t = 0;
      if (x < 39 && y < 29) {
        const Bgr r = PixelAt(noise, x + 1, y), b = PixelAt(noise, x, y + 1);
        // g is the sum of the absolute channel differences to the right and lower neighbours,
        // divided by 4; the last row and column have no such pair and keep t = 0.
        const int g = (std::abs(s.R - r.R) + std::abs(s.R - b.R) + std::abs(s.G - r.G) + std::abs(s.G - b.G) +
                       std::abs(s.B - r.B) + std::abs(s.B - b.B)) / 4;
        // Darker pixels darken more. For a grey of 100 whose two neighbours differ by 20 in every
        // channel, g = 120 / 4 = 30 and t = 30 * (356 - 100) / 256 = 30. t is capped at 65 and
        // dropped to 0 when below 5.
        t = std::min(g * (356 - (s.R + s.G + s.B) / 3) / 256, 65);
        if (t < 5) t = 0;
      }
      // Each channel is capped at 254 before the darkening and floored at 0 after it.
      auto want = [t](uint8_t c) { return static_cast<uint8_t>(std::max(std::min<int>(c, 254) - t, 0)); };
      // Bgr lists blue, green, red, so the expected pixel is built from s in that order.
      ASSERT_EQ(PixelAt(dst, x, y), (Bgr{want(s.B), want(s.G), want(s.R)})) << x << "," << y;
    }
}

TEST_F(RegionGrowing, AGreyStepDarkensOnlyTheColumnBeforeItAndNeverTheLastRow) {
  const Bitmap24 step = MakePicture(10, 8, [](int x, int) { return Grey(x < 5 ? 100 : 200); });
  RecordingHost host;
  host.busy = true;
  Bitmap24 dst;
  ApplyRegionGrowing(step, dst, TRegionGrowingMode::Impasto, Sliders(200, 10, 50, 127, 0), host);
  // Each half is one flat region of its own shade.
  const Bgr left = PixelAt(dst, 0, 0), right = PixelAt(dst, 9, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      Bgr want = x < 5 ? left : right;
      // The step at x = 5 gives column 4 a right neighbour 100 higher in each channel: g = 300 / 4
      // = 75 and t = 75 * (356 - 100) / 256 = 75, capped to 65. The row below matches, and row 7
      // has no row below, so no other pixel darkens.
      if (x == 4 && y < 7) want = {static_cast<uint8_t>(left.B - 65), static_cast<uint8_t>(left.G - 65),
                                   static_cast<uint8_t>(left.R - 65)};
      EXPECT_EQ(PixelAt(dst, x, y), want) << x << "," << y;
    }
}

TEST_F(RegionGrowing, TexturedBeforeAnyActivationAsAfterIt) {
  const Bitmap24 src = Scene(80, 60);
  RecordingHost host;
  GivePaintTexturePictures(host);
  host.busy = true;
  Bitmap24 first, second, untextured;
  // The first run with texture pictures loads the paint textures on the way.
  ApplyRegionGrowing(src, first, TRegionGrowingMode::Watercolor, WatercolourDefaults, host);  // loads
  ASSERT_TRUE(PaintTexturesLoaded());
  const int pumpsAfterLoad = host.pumps;
  RandSeed = 1969;
  host.busy = true;
  ApplyRegionGrowing(src, second, TRegionGrowingMode::Watercolor, WatercolourDefaults, host);
  EXPECT_TRUE(first.SamePixels(second));
  // The two runs' pump counts differ by exactly the loading's pumps: the second run must pump 2 *
  // 768 + 2 fewer than the first, so it loads nothing again.
  EXPECT_EQ(pumpsAfterLoad - (host.pumps - pumpsAfterLoad), 2 * 768 + 2);  // no second load

  ResetPaintTextures();
  RecordingHost bare;
  bare.busy = true;
  RandSeed = 1969;
  // With textures reset and a host given no texture pictures, the same seed must paint
  // differently, showing the textures reached the first painting.
  ApplyRegionGrowing(src, untextured, TRegionGrowingMode::Watercolor, WatercolourDefaults, bare);
  EXPECT_FALSE(first.SamePixels(untextured));
}

TEST_F(RegionGrowing, SameSeedSamePictureAndTheRunningSequenceOtherwise) {
  const Bitmap24 src = Scene(60, 50);
  for (const TRegionGrowingMode mode : {TRegionGrowingMode::Watercolor, TRegionGrowingMode::Impasto}) {
    RecordingHost host;
    GivePaintTexturePictures(host);
    Bitmap24 a, b, c;
    RandSeed = 5;
    ApplyRegionGrowing(src, a, mode, WatercolourDefaults, host);
    RandSeed = 5;
    ApplyRegionGrowing(src, b, mode, WatercolourDefaults, host);
    // The third run continues from the state the second left, so a different picture shows the
    // routine does not reseed on its own.
    ApplyRegionGrowing(src, c, mode, WatercolourDefaults, host);  // never reseeds
    EXPECT_TRUE(a.SamePixels(b));
    EXPECT_FALSE(a.SamePixels(c));
  }
}

// The tone pass walks rows but draws in column order: the same as drawing
// pixel by pixel down each column.
TEST_F(RegionGrowing, TheWatercolourToneDrawsDownTheColumns) {
  const Bitmap24 src = Flat(7, 5, 252);  // no seed: the leftover is 252 everywhere
  RecordingHost host;
  Bitmap24 dst;
  RandSeed = 1234;
  ApplyRegionGrowing(src, dst, TRegionGrowingMode::Watercolor, Sliders(200, 10, 50, 60, 0), host);
  RandSeed = 1234;
  // Skips the 302 draws of the failed seed search, leaving the generator where the tone pass
  // starts.
  RandomSkip(302);
  // Columns outer, rows inner: draw number n goes to pixel (n / 5, n % 5).
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 5; ++y) {
      const int a = 23 + Random(5);
      // A draw giving a = 25 yields the grey 252 + 25 - 67 = 210.
      EXPECT_EQ(PixelAt(dst, x, y), Grey(static_cast<uint8_t>(252 + a - 67))) << x << "," << y;
    }
}

TEST_F(RegionGrowing, AFinalRenderPaintsThePaneLiveUnlessTheBrushIsOn) {
  const Bitmap24 src = Scene(160, 120);
  {
    PaneHost host;
    host.busy = true;
    // The pane starts as noise, so the blanking to white can be told apart.
    host.pane = NoisePicture(160, 120, 3);
    Bitmap24 dst;
    // Lets every repaint be compared with the destination as painted so far.
    host.watched = &dst;
    ApplyRegionGrowing(src, dst, TRegionGrowingMode::Watercolor, WatercolourDefaults, host);
    EXPECT_TRUE(host.blankedWhite);
    // More repaints than the blanking plus one refresh: the pane is updated while painting.
    EXPECT_GT(host.paneRepaints, 2);
    EXPECT_EQ(host.repaintsUnlikeTheWork, 0);  // every refresh shows the painting as it stands
    EXPECT_TRUE(host.pane.SamePixels(dst));
  }
  // In brush mode and in a preview, the pane keeps its noise and is never repainted.
  for (const bool brush : {true, false}) {
    PaneHost host;
    host.busy = brush;  // brush: Busy and BrushMode; preview: neither
    host.brushMode = brush;
    if (!brush) host.mode = TRenderMode::PreviewRender;
    host.pane = NoisePicture(160, 120, 3);
    Bitmap24 dst;
    ApplyRegionGrowing(src, dst, TRegionGrowingMode::Impasto, ImpastoDefaults, host);
    EXPECT_TRUE(host.pane.SamePixels(NoisePicture(160, 120, 3))) << brush;
    EXPECT_EQ(host.paneRepaints, 0) << brush;
  }
}

TEST_F(RegionGrowing, APreviewPumpsNowhereButStillStopsOnAbort) {
  RecordingHost host;
  GivePaintTexturePictures(host);
  // Loading the textures first keeps the load's pumps out of the count, which is then cleared.
  EnsurePaintTextures(host);
  host.pumps = 0;
  host.mode = TRenderMode::PreviewRender;
  Bitmap24 dst;
  ApplyRegionGrowing(Scene(60, 60), dst, TRegionGrowingMode::Watercolor, WatercolourDefaults, host);
  // A preview never pumps the host.
  EXPECT_EQ(host.pumps, 0);
  host.abort = true;
  host.busy = true;  // an aborted run leaves Busy as it was
  ApplyRegionGrowing(Scene(60, 60), dst, TRegionGrowingMode::Watercolor, WatercolourDefaults, host);
  EXPECT_TRUE(host.busy);
}

// --- Both routines ------------------------------------------------------------------

struct Routine {
  // Names the routine in failure messages.
  const char* Name;
  // A plain function pointer; the captureless lambdas below convert to it.
  void (*Run)(const Bitmap24&, Bitmap24&, const TEffectParameters&, RenderHost&);
  TEffectParameters Defaults;
};

// The order matters: the digest test takes index 2 as the cartoon, and want's first index follows
// this order.
const Routine Routines[] = {
    {"watercolour",
     [](const Bitmap24& s, Bitmap24& d, const TEffectParameters& p, RenderHost& h) {
       ApplyRegionGrowing(s, d, TRegionGrowingMode::Watercolor, p, h);
     },
     WatercolourDefaults},
    {"impasto",
     [](const Bitmap24& s, Bitmap24& d, const TEffectParameters& p, RenderHost& h) {
       ApplyRegionGrowing(s, d, TRegionGrowingMode::Impasto, p, h);
     },
     ImpastoDefaults},
    {"cartoon", ApplyCartoonEffect, CartoonDefaults},
};

TEST_F(RegionGrowing, AnAbortAfterTheFirstSeedLeavesWhiteGapsAndNothingAfter) {
  for (const Routine& r : Routines) {
    PaneHost host;
    host.busy = true;
    // A black pane makes the white blanking visible.
    host.pane = Flat(120, 90, 0);
    // Aborts at the very first pump, which the test name places after the first seed.
    host.onPump = [](RecordingHost& h) { h.abort = true; };
    Bitmap24 dst;
    r.Run(Scene(120, 90), dst, r.Defaults, host);
    // Exactly one pump: nothing pumps once the abort is seen.
    EXPECT_EQ(host.pumps, 1) << r.Name;
    EXPECT_TRUE(host.busy) << r.Name;
    int white = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) {
        const Bgr p = PixelAt(dst, x, y);
        if (p == Grey(255)) {
          ++white;
        } else {
          // Non-white bytes stay at 254 or less, so the tone pass, which could lift them, did not
          // run.
          ASSERT_TRUE(p.R <= 254 && p.G <= 254 && p.B <= 254) << r.Name;  // no tone pass
        }
      }
    // Most of the picture stays white, unpainted.
    EXPECT_GT(white, 120 * 90 / 2) << r.Name;
    EXPECT_EQ(host.progress.size(), 1u) << r.Name;  // the start only
    EXPECT_TRUE(host.pane.SamePixels(Flat(120, 90, 255))) << r.Name;  // blanked, never refreshed
  }
}

TEST_F(RegionGrowing, TinyAndDegeneratePicturesRender) {
  for (const Routine& r : Routines)
    for (const auto& [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 200}, {13, 10}, {0, 0}})
      for (const TRenderMode mode : {TRenderMode::FinalRender, TRenderMode::PreviewRender}) {
        RecordingHost host;
        host.busy = true;
        host.mode = mode;
        Bitmap24 dst;
        r.Run(NoisePicture(w, h, 4), dst, r.Defaults, host);
        EXPECT_EQ(dst.Width(), w) << r.Name;
        EXPECT_EQ(dst.Height(), h) << r.Name;
        EXPECT_FALSE(host.busy) << r.Name;
      }
}

TEST_F(RegionGrowing, ASeedOfTheMarkerColourEnds) {
  // Columns 0 to 29 are Bgr{0, 127, 255}, the colour Speckles calls the marker colour; the rest is
  // near black.
  const Bitmap24 orange = MakePicture(40, 30, [](int x, int) { return x < 30 ? Bgr{0, 127, 255} : Bgr{9, 9, 9}; });
  for (const Routine& r : Routines) {
    RecordingHost host;
    host.busy = true;
    Bitmap24 dst;
    r.Run(orange, dst, r.Defaults, host);
    EXPECT_EQ(dst.Width(), 40) << r.Name;
    EXPECT_FALSE(host.busy) << r.Name;
  }
}

TEST_F(RegionGrowing, PicturesPastTheRowTableAreRefusedBeforeAnyWrite) {
  for (const Routine& r : Routines) {
    RecordingHost host;
    host.busy = true;
    Bitmap24 dst = Flat(3, 3, 7);
    // One column of 15002 rows: each routine throws RangeError before writing, so dst keeps its 3
    // x 3 grey of 7.
    EXPECT_THROW(r.Run(Bitmap24(1, 15002), dst, r.Defaults, host), RangeError) << r.Name;
    EXPECT_TRUE(dst.SamePixels(Flat(3, 3, 7))) << r.Name;
  }
}

// --- Cartoon 1 ----------------------------------------------------------------------

TEST_F(RegionGrowing, CartoonTurnsWhiteWhiteWheneverItDoesNotDarken) {
  // Only the third slider varies; a white picture stays white at each value.
  for (const int s2 : {50, 75, 100}) {
    RecordingHost host;
    host.busy = true;
    Bitmap24 dst;
    ApplyCartoonEffect(Flat(30, 20, 255), dst, Sliders(225, 70, s2, 220, 127), host);
    EXPECT_TRUE(dst.SamePixels(Flat(30, 20, 255))) << s2;
  }
}

TEST_F(RegionGrowing, CartoonPosterizeLevels) {
  // Pins the level at both edges of the steps: 10 and below give 0, 241 gives 252 and 242 gives
  // 255.
  const std::pair<int, int> levels[] = {{0, 0},     {10, 0},    {11, 12},   {22, 24},
                                        {230, 240}, {241, 252}, {242, 255}, {254, 255}};
  for (const auto& [c, want] : levels) EXPECT_EQ(CartoonPosterizeLevel(c), want) << c;
}

TEST_F(RegionGrowing, CartoonBlockMergeJoinsNearNeighboursAndRoundsPastTheHalf) {
  auto merge = [](Bgr a, Bgr b, Bgr c, Bgr d) {
    Bgr p[4] = {a, b, c, d};
    // Hands MergeCartoonBlock the blue byte of each pixel, in the order top-left, top-right,
    // bottom-left, bottom-right, the same order the sweep reference below uses.
    MergeCartoonBlock(&p[0].B, &p[1].B, &p[2].B, &p[3].B);
    return std::array<Bgr, 4>{p[0], p[1], p[2], p[3]};
  };
  const Bgr far{0, 0, 0};
  // Threshold 300 div 30 + 15 = 25; red counts double.
  auto joined = merge(Grey(100), Bgr{100, 100, 112}, far, far);
  // Red 12 apart counts 24, within 25, so both pixels take the mean red 212 / 2 = 106.
  EXPECT_EQ(joined[0], (Bgr{100, 100, 106}));
  EXPECT_EQ(joined[1], (Bgr{100, 100, 106}));
  EXPECT_EQ(joined[2], far);
  // Red 13 apart counts 26, past 25, so neither pixel changes.
  auto apart = merge(Grey(100), Bgr{100, 100, 113}, far, far);
  EXPECT_EQ(apart[0], Grey(100));
  EXPECT_EQ(apart[1], (Bgr{100, 100, 113}));
  // Two that joined: 201 div 2, never rounded up.
  EXPECT_EQ(merge(Grey(100), far, Grey(101), far)[0], Grey(100));
  // Three: red 302 div 3 = 100 rest 2 > 1, rounded up; green 24 away still joins.
  auto three = merge(Grey(100), Grey(101), Bgr{101, 124, 101}, far);
  EXPECT_EQ(three[0], (Bgr{101, 108, 101}));  // green 325 div 3 rest 1: not rounded
  EXPECT_EQ(three[2], (Bgr{101, 108, 101}));
  EXPECT_EQ(three[3], far);
}

TEST_F(RegionGrowing, CartoonSweepsLeaveTheLastRowAndColumn) {
  RecordingHost host;
  // Greys from 100 to 108 keep neighbours close enough to join.
  Bitmap24 p = MakePicture(9, 7, [](int x, int y) { return Grey(static_cast<uint8_t>(100 + (x * 3 + y * 5) % 9)); });
  const Bitmap24 before = p;
  // At 9 x 7 both sizes are odd, so the last column and the last row fall in no block.
  MergeCartoonBlocks(p, host, true);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(PixelAt(p, 8, y), PixelAt(before, 8, y)) << y;
  for (int x = 0; x < 9; ++x) EXPECT_EQ(PixelAt(p, x, 6), PixelAt(before, x, 6)) << x;
  EXPECT_FALSE(p.SamePixels(before));
  // 36 sweeps, each pumping (7 >> 1) - 1 = 2 times.
  EXPECT_EQ(host.pumps, 36 * 2);  // (7 shr 1) - 1 row pairs a sweep
  // One progress report for each sweep.
  EXPECT_EQ(host.progress.size(), 36u);
}

TEST_F(RegionGrowing, CartoonSweepsEqualTheBlockMergeAppliedBlockByBlock) {
  for (const auto& [w, h] : {std::pair{41, 36}, std::pair{40, 41}, std::pair{3, 12}, std::pair{12, 3}}) {
    // Gentle shading with a few levels of grain, so that every join count occurs.
    uint32_t seed = static_cast<uint32_t>(w * h);
    const Bitmap24 picture = MakePicture(w, h, [&seed](int x, int y) {
      // One linear congruential step; the top 5 bits give a grain from 0 to 31.
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 27);
      return Bgr{static_cast<uint8_t>(std::min(255, 5 * x + grain)), static_cast<uint8_t>(std::min(255, 3 * y + grain)),
                 static_cast<uint8_t>(std::min(255, 2 * (x + y) + 2 * grain))};
    });
    Bitmap24 reference = picture;
    // The reference does 36 sweeps. Even sweeps take blocks at even coordinates; odd sweeps take
    // them shifted one pixel on both axes. Each sweep goes row pair by row pair, left to right.
    for (int p = 0; p <= 35; ++p)
      for (int j = 0; j <= (h >> 1) - 2; ++j)
        for (int k = 0; k <= (w >> 1) - 2; ++k) {
          const int x = 2 * k + p % 2, y = 2 * j + p % 2;
          uint8_t* top = reference.Row(y) + 3 * x;
          uint8_t* bottom = reference.Row(y + 1) + 3 * x;
          MergeCartoonBlock(top, top + 3, bottom, bottom + 3);
        }
    RecordingHost host;
    Bitmap24 swept = picture;
    MergeCartoonBlocks(swept, host, false);
    EXPECT_TRUE(swept.SamePixels(reference)) << w << "x" << h;
    // For h = 41 that is 36 * 19 = 684 pumps; for h = 3, (3 >> 1) - 1 = 0, so there are none.
    EXPECT_EQ(host.pumps, 36 * std::max((h >> 1) - 1, 0));
    // Only the large pictures must change; small ones may have too few blocks.
    if (w > 20 && h > 20) {
      EXPECT_FALSE(swept.SamePixels(picture));
    }
  }
}

TEST_F(RegionGrowing, CartoonBlurInPlaceSeesItsBlurredNeighbours) {
  Bitmap24 p = Flat(11, 11, 255);
  SetPixelAt(p, 5, 5, Grey(0));
  // Works in place in raster order, so each pixel reads the neighbours above it and to its left
  // already blurred.
  BlurInPlace3x3(p);
  // (4, 4) is reached before anything near the black pixel changes: eight 255s and one 0 give 2040
  // / 9 = 226.
  EXPECT_EQ(PixelAt(p, 4, 4), Grey(226));
  // (6, 4) reads (5, 4), already blurred to 226, plus the 0 and seven 255s: 2011 / 9 = 223.
  EXPECT_EQ(PixelAt(p, 6, 4), Grey(223));
  EXPECT_EQ(PixelAt(p, 5, 5), Grey(212));
  EXPECT_EQ(PixelAt(p, 6, 6), Grey(246));
  EXPECT_EQ(PixelAt(p, 0, 0), Grey(255));
}

TEST_F(RegionGrowing, CartoonOutlinesDarkenByTwiceTheContrastLessOne) {
  // A vertical edge in the blurred picture: e = 3 x 60 div 3 = 60 beside it.
  const Bitmap24 blurred = MakePicture(8, 6, [](int x, int) { return Grey(x < 4 ? 100 : 160); });
  // Strength 195 leaves the edge alone and 196 darkens it. A darkened pixel loses 2 * 60 - 1 =
  // 119, so 200 becomes 81.
  for (const auto& [strength, darkened] : {std::pair{0, false}, {195, false}, {196, true}, {255, true}}) {
    RecordingHost host;
    Bitmap24 dst = Flat(8, 6, 200);
    DrawCartoonOutlines(blurred, dst, strength, host, true);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // Only columns 3 and 4, on either side of the step, count as edge, and not in the top or
        // bottom row.
        const bool edge = (x == 3 || x == 4) && y >= 1 && y <= 4;
        EXPECT_EQ(PixelAt(dst, x, y), Grey(edge && darkened ? 200 + 1 - 120 : 200)) << strength << ":" << x << "," << y;
      }
    EXPECT_EQ(host.progress.size(), 6u);  // one a column of the interior
  }
}

TEST_F(RegionGrowing, CartoonBrightness) {
  // A positive s moves a value toward 255 by s percent of the gap: s = 40 gives 100 + 155 * 40 /
  // 100 = 162. A negative s removes s percent: s = -40 gives 60.
  for (const auto& [s, want] : {std::pair{100, 255}, {-100, 0}, {0, 100}, {40, 162}, {-40, 60}}) {
    Bitmap24 p = Flat(2, 2, 100);
    ApplyCartoonBrightness(p, s);
    EXPECT_EQ(PixelAt(p, 1, 1), Grey(static_cast<uint8_t>(want))) << s;
  }
}

// Every channel value, as the plain formulas give it, whatever the lane
// width: 87 pixels of three values each, past any vector run.
TEST_F(RegionGrowing, CartoonLevelsAndBrightnessOfEveryValue) {
  // 87 pixels of three bytes cover 0 to 260, clipped to 255, so every byte value occurs.
  const auto value = [](int i) { return static_cast<uint8_t>(std::min(i, 255)); };
  const Bitmap24 all =
      MakePicture(87, 1, [&](int x, int) { return Bgr{value(3 * x), value(3 * x + 1), value(3 * x + 2)}; });
  auto each = [&all](const auto& f) {
    Bitmap24 want = all;
    for (int i = 0; i < 3 * 87; ++i) want.Row(0)[i] = static_cast<uint8_t>(f(all.Row(0)[i]));
    return want;
  };
  Bitmap24 levels = all;
  ApplyCartoonPosterize(levels);
  EXPECT_TRUE(levels.SamePixels(each([](int c) { return CartoonPosterizeLevel(c); })));
  // Past ±100 the formula leaves the byte range: s = 130 on 0 gives 331 and s = -130 on 200 gives
  // -60, which ClampByte must bring to 255 and 0.
  for (int s = -130; s <= 130; ++s) {
    Bitmap24 p = all;
    ApplyCartoonBrightness(p, s);
    const Bitmap24 want = each([s](int c) { return ClampByte(s > 0 ? c + (255 - c) * s / 100 : c + s * c / 100); });
    ASSERT_TRUE(p.SamePixels(want)) << s;
  }
}

TEST_F(RegionGrowing, CartoonPreviewKeepsItsModeWhenThePumpClosesTheWindow) {
  const Bitmap24 src = Scene(100, 80);
  Bitmap24 plain, closed;
  {
    PaneHost host;
    host.mode = TRenderMode::PreviewRender;
    host.busy = true;
    host.pane = Flat(100, 80, 9);
    RandSeed = 44;
    // A plain preview run, kept as the reference.
    ApplyCartoonEffect(src, plain, CartoonDefaults, host);
  }
  PaneHost host;
  host.mode = TRenderMode::PreviewRender;
  host.busy = true;
  host.pane = Flat(100, 80, 9);
  // Every pump switches the host to a final render.
  host.onPump = [](RecordingHost& h) { h.mode = TRenderMode::FinalRender; };
  RandSeed = 44;
  ApplyCartoonEffect(src, closed, CartoonDefaults, host);
  EXPECT_GT(host.pumps, 0);
  // The run gives the plain preview's picture, leaves the pane untouched and reports no progress,
  // so it stays a preview after the switch.
  EXPECT_TRUE(closed.SamePixels(plain));
  EXPECT_TRUE(host.pane.SamePixels(Flat(100, 80, 9)));
  EXPECT_TRUE(host.progress.empty());
}

TEST_F(RegionGrowing, CartoonFinalRenderReportsThreePassesAndShowsTheResult) {
  PaneHost host;
  host.busy = true;
  host.pane = Flat(64, 48, 9);
  Bitmap24 dst;
  host.watched = &dst;
  ApplyCartoonEffect(Scene(64, 48), dst, CartoonDefaults, host);
  EXPECT_TRUE(host.pane.SamePixels(dst));
  EXPECT_EQ(host.repaintsUnlikeTheWork, 0);
  // Three passes: pass 1 opens at 0 of 85, and the last report is 101 of 100 in pass 3.
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 85, 1, 3}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 3, 3}));
  // Pass 1 reaches 100 of 100, pass 2 runs from 0 to 35 of 35, and pass 3 reports both 0 and 62 of
  // 64.
  for (const ProgressCall& c : {ProgressCall{100, 100, 1, 3}, {0, 35, 2, 3}, {35, 35, 2, 3}, {0, 64, 3, 3}, {62, 64, 3, 3}})
    EXPECT_NE(std::find(host.progress.begin(), host.progress.end(), c), host.progress.end())
        << c.Cur << "/" << c.Total << " pass " << c.Pass;
  EXPECT_FALSE(host.busy);
}

// --- Chains ----------------------------------------------------------------------------

TEST_F(RegionGrowing, ChainsFinishTheirOutcome) {
  const Bitmap24 src = Scene(50, 40);
  TEffectParameters p = ImpastoDefaults;
  // With SoftenEdges set, the chained routines must end differently from a bare Apply.
  p.SoftenEdges = true;
  RecordingHost host;
  Bitmap24 direct, chained;
  RandSeed = 3;
  ApplyRegionGrowing(src, direct, TRegionGrowingMode::Impasto, p, host);
  RandSeed = 3;
  // Same seed as the direct run, yet the picture must differ, which shows the softening.
  RenderRegionGrowing(src, chained, TRegionGrowingMode::Impasto, p, host);
  EXPECT_FALSE(chained.SamePixels(direct));  // softened
  Bitmap24 patched, previewed, crop = src;
  RandSeed = 3;
  // Patch with the same seed must give exactly Render's picture.
  PatchRegionGrowing(src, patched, TRegionGrowingMode::Impasto, p, host);
  EXPECT_TRUE(patched.SamePixels(chained));
  host.mode = TRenderMode::PreviewRender;
  // A cartoon preview of a crop keeps its width and leaves Busy clear.
  PreviewCartoonEffect(crop, previewed, CartoonDefaults, host);
  EXPECT_EQ(previewed.Width(), 50);
  EXPECT_FALSE(host.busy);
}

}  // namespace

// --- Output pinned by digest -------------------------------------------------------
//
// The digests below were taken from the plain per-pixel implementation; the
// faster growth, hole filling and passes must reproduce them byte for byte,
// together with the random sequence each run leaves behind.

struct PinnedPicture {
  const char* Name;
  // Builds a fresh picture for each run.
  Bitmap24 (*Make)();
};

// This order fixes want's second index.
const PinnedPicture PinnedPictures[] = {
    {"portrait 237x181", [] { return Portrait(237, 181); }},
    {"sky 301x203", [] { return Sky(301, 203); }},
    {"dark 161x97", [] { return DarkScene(161, 97); }},
    {"scene 90x70", [] { return Scene(90, 70); }},
    {"noise 41x29", [] { return NoisePicture(41, 29, 11); }},
    {"flat 263x41", [] { return Flat(263, 41, 150); }},
    {"1x1", [] { return Flat(1, 1, 100); }},
    {"1x7", [] { return NoisePicture(1, 7, 5); }},
    {"7x1", [] { return NoisePicture(7, 1, 6); }},
};

// Every routine on every picture, in a final render (Busy set: the slow
// tolerance growth, pumps) and in a preview (Busy clear for the paintings).
TEST_F(RegionGrowing, OutputsKeepTheirDigests) {
  // Indexed by routine, then picture, then mode: 0 is the final render and 1 the preview.
  const uint64_t want[3][9][2] = {
      {  // watercolour
       {14155110931009634291ull, 12196550743909610832ull},
       {12902479497048505060ull, 17073939524379955071ull},
       {17676850658145657464ull, 3893600353187821805ull},
       {6745968280996368467ull, 7089797566994183408ull},
       {14317133399747474996ull, 7297038273690654987ull},
       {730984219142702543ull, 13453805202494949011ull},
       {12919546020524005584ull, 9189098782514263027ull},
       {5491008701547363567ull, 11196461585475253687ull},
       {12822344445578643580ull, 9999726941658552360ull},
      },
      {  // impasto
       {5844022831876641075ull, 15815938168234885804ull},
       {16397444467248019309ull, 3720812434212010771ull},
       {1597816716391890147ull, 12903120482732389485ull},
       {18235668878446636127ull, 3235070168736710546ull},
       {8195171481796993315ull, 3879541371170435241ull},
       {173891832928910269ull, 13178034465988007113ull},
       {7293279054623784394ull, 13362202812168578373ull},
       {7336396148645420717ull, 72730393007693093ull},
       {9663792031984378662ull, 15287639239462772432ull},
      },
      {  // cartoon
       {14841456226010484257ull, 8864243510772352377ull},
       {16743493629827682602ull, 12958244497862447573ull},
       {11971225516490847017ull, 17168712651946374768ull},
       {11663271898330401156ull, 6105634489185861314ull},
       {1526593035432192249ull, 14918078026330875604ull},
       {14737485984649654791ull, 11776465216739320747ull},
       {5487940738178703054ull, 10406968859125145819ull},
       {17962489663973557444ull, 11308541364567593526ull},
       {10209802064754027715ull, 8013211975545896508ull},
      },
  };
  // got rebuilds the table in the same layout as want, so a failure prints the current digests in
  // that form.
  std::string got;
  bool same = true;
  for (size_t r = 0; r < std::size(Routines); ++r) {
    got += "  {";
    for (size_t p = 0; p < std::size(PinnedPictures); ++p) {
      got += "{";
      for (int m = 0; m < 2; ++m) {
        RecordingHost host;
        GivePaintTexturePictures(host);
        const bool final = m == 0;
        host.mode = final ? TRenderMode::FinalRender : TRenderMode::PreviewRender;
        // Busy is set for final renders and always for the cartoon.
        host.busy = final || r == 2;
        // A distinct seed for each picture.
        RandSeed = 4242 + static_cast<uint32_t>(p);
        Bitmap24 dst;
        // Previews use sliders of their own, so the two modes pin different settings.
        const TEffectParameters params =
            r == 2 ? (final ? CartoonDefaults : Sliders(180, 40, 70, 200, 90))
                   : (final ? Routines[r].Defaults : Sliders(150, 30, 40, 100, 90));
        Routines[r].Run(PinnedPictures[p].Make(), dst, params, host);
        // Folding RandSeed in makes the number of draws part of the digest.
        const uint64_t d = PixelDigest(dst, RandSeed);
        // The digests keep being computed after a mismatch, so got always holds the full table.
        same = same && d == want[r][p][m];
        got += std::to_string(d) + "ull" + (m == 0 ? ", " : "");
      }
      got += p + 1 < std::size(PinnedPictures) ? "}, " : "}";
    }
    got += "},\n";
  }
  EXPECT_TRUE(same) << "digests now:\n" << got;
}

// Pictures large enough for rings past a hundred pixels, whose bands of
// rings are split among the threads, and for regions whose painting is:
// every thread count paints the bytes, draws the numbers and makes the host
// calls (pumps, reports, pane repaints) of one thread.
TEST_F(RegionGrowing, LargeRegionsGrowAndPaintAtEveryThreadCountAsOnOne) {
  struct Run {
    const char* Name;
    Bitmap24 (*Make)();
    int Routine;  // 0 watercolour, 1 impasto, 2 cartoon
    bool Final;
  };
  const Run runs[] = {
      {"portrait watercolour", [] { return Portrait(523, 611); }, 0, true},
      {"sky impasto preview", [] { return Sky(640, 301); }, 1, false},
      {"portrait cartoon", [] { return Portrait(611, 389); }, 2, true},
  };
  {
    // Loaded before, so that the first run's pumps are not the loading's.
    RecordingHost loader;
    GivePaintTexturePictures(loader);
    EnsurePaintTextures(loader);
  }
  for (const Run& run : runs) {
    const Bitmap24 src = run.Make();
    uint64_t first = 0;
    for (int threads : {1, 2, 3, 8}) {
      // Limits the picture work to that many threads for this round of the loop.
      ScopedPictureThreads scope(threads);
      PaneHost host;
      GivePaintTexturePictures(host);
      // A blank pane of the source's size for the routine to paint.
      host.pane = Bitmap24(src.Width(), src.Height());
      host.mode = run.Final ? TRenderMode::FinalRender : TRenderMode::PreviewRender;
      host.busy = true;
      RandSeed = 777;
      Bitmap24 dst;
      const TEffectParameters params = run.Routine == 2 ? CartoonDefaults : Sliders(200, 40, 60, 150, 70);
      if (run.Routine == 2)
        ApplyCartoonEffect(src, dst, params, host);
      else
        ApplyRegionGrowing(src, dst, run.Routine == 0 ? TRegionGrowingMode::Watercolor : TRegionGrowingMode::Impasto,
                           params, host);
      uint64_t d = PixelDigest(dst, RandSeed);
      // The counts are shifted into separate bit ranges before being folded in, so the pane,
      // pumps, repaints and report count all bind the digest.
      d = PixelDigest(host.pane, d ^ (static_cast<uint64_t>(host.pumps) << 20) ^
                                     (static_cast<uint64_t>(host.paneRepaints) << 40) ^ host.progress.size());
      // The single-thread run is the reference for the other counts.
      if (threads == 1) first = d;
      EXPECT_EQ(d, first) << run.Name << " at " << threads << " threads";
    }
  }
}

// Cartoon 1's pictures alone, whole renders and renders stopped in the seed
// phase, at every thread count: its progress figures may change, its
// pictures and the numbers it draws may not. Taken from the code before its
// seed phase reported by the coverage gap.
TEST_F(RegionGrowing, CartoonPicturesKeepTheirBytesAtEveryThreadCount) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {5, 3}, {29, 17}, {67, 41}};
  std::vector<Bitmap24> pictures;
  // Each noise picture is seeded from its size.
  for (auto [w, h] : sizes) pictures.push_back(NoisePicture(w, h, static_cast<uint32_t>(w * 1000 + h)));
  pictures.push_back(Portrait(131, 97));
  pictures.push_back(Sky(40, 203));
  pictures.push_back(Portrait(611, 389));
  struct Case {
    const char* Name;
    int AbortAtPump;  // 0: never
    uint64_t Want;
  };
  const Case cases[] = {{"whole", 0, 15180013348977496875ull}, {"stopped at pump 60", 60, 15050850752450632238ull}};
  std::string got;
  for (const Case& c : cases)
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      // d chains through every picture, so the bytes or the RandSeed left by any one of them
      // changes the total.
      uint64_t d = 0;
      for (const Bitmap24& src : pictures) {
        RecordingHost host;
        host.busy = true;
        if (c.AbortAtPump > 0)
          host.onPump = [&c](RecordingHost& h) {
            if (h.pumps == c.AbortAtPump) h.abort = true;
          };
        RandSeed = 1234567;
        Bitmap24 dst;
        RenderCartoonEffect(src, dst, CartoonDefaults, host);
        d = PixelDigest(dst, d ^ RandSeed);
      }
      EXPECT_EQ(d, c.Want) << c.Name << " at " << threads << " threads";
      if (threads == 1) got += std::to_string(d) + "ull ";
    }
  // Prints the single-thread digests only when something failed.
  if (HasFailure()) ADD_FAILURE() << "digests now: " << got;
}

// The seed phase's figure follows the gap to the coverage it stops at, so
// the many seeds of its tail still move the bar: the figures only grow, stay
// below the pass's end, and the second half of them still covers ground.
TEST_F(RegionGrowing, CartoonSeedProgressMovesThroughTheTail) {
  RecordingHost host;
  host.busy = true;
  RandSeed = 1234567;
  Bitmap24 dst;
  // A fine tolerance: many small regions.
  ApplyCartoonEffect(Portrait(400, 300), dst, Sliders(225, 5, 55, 220, 127), host);
  std::vector<int> seeds;
  for (const ProgressCall& p : host.progress)
    if (p.Pass == 1 && p.Total == 85) seeds.push_back(p.Cur);
  ASSERT_GE(seeds.size(), 8u);
  EXPECT_EQ(seeds.front(), 0);
  EXPECT_TRUE(std::is_sorted(seeds.begin(), seeds.end()));
  EXPECT_LE(seeds.back(), 84);
  const int middle = seeds[seeds.size() / 2];
  std::string all;
  for (int v : seeds) all += std::to_string(v) + " ";
  // The last figure must lie at least 15 past the middle one, and the middle one at least 15 from
  // 0.
  EXPECT_GE(seeds.back() - middle, 15) << all;
  EXPECT_GE(middle, 15) << all;
}

// --- Photo-like texture ------------------------------------------------------
//
// A real photograph's fine texture refuses most seeds before radius 4, so
// the seed search and the small rings run hundreds of thousands of times
// and the late seeds, their tolerance grown large, spread far. Pictures made
// to behave alike pin those bytes.

namespace {

// Foliage: strong grain on blotches of green and brown, dark trunks with
// hard edges, a lit path and a patch of blown-out sky nobody may seed.
Bitmap24 Foliage(int w, int h, uint32_t seed) {
  // Noise supplies the jitter, the flicker of the bright patch and the channel offsets.
  const Bitmap24 grain = NoisePicture(w, h, seed);
  return MakePicture(w, h, [&](int x, int y) {
    const Bgr n = PixelAt(grain, x, y);
    const int jitter = (n.G - 128) / 3;
    // The right half of the top eighth is grey from 250 to 255.
    if (y < h / 8 && x > w / 2) return Grey(static_cast<uint8_t>(250 + n.B % 6));
    // Two families of thin slanted stripes make the dark trunks with hard edges.
    if ((x * 5 + y) % 97 < 9 || (x * 3 - y / 2 + 400) % 131 < 6) {
      const int v = 35 + jitter / 2;
      return Bgr{PhotoByte(v * 0.6), PhotoByte(v * 0.8), PhotoByte(v)};
    }
    // path is 1 inside a band that widens downward from 0.4 of the height, else 0.
    const double path = std::abs(x - w * 0.5 - (y - h) * 0.3) < (y - h * 0.4) * 0.25 ? 1.0 : 0.0;
    const double blotch = std::sin(x * 0.07) * std::cos(y * 0.05) + 0.5 * std::sin((x + 2 * y) * 0.021);
    return Bgr{PhotoByte(50 + 20 * blotch + 90 * path + jitter + (n.B - 128) / 6),
               PhotoByte(110 + 35 * blotch + 60 * path + jitter),
               PhotoByte(70 + 25 * blotch + 110 * path + jitter + (n.R - 128) / 6)};
  });
}

// An evening sky: a smooth glow with faint grain, a dark hill line and a sun
// near white.
Bitmap24 EveningSky(int w, int h) {
  const Bitmap24 grain = NoisePicture(w, h, 99);
  return MakePicture(w, h, [&](int x, int y) {
    const Bgr n = PixelAt(grain, x, y);
    // fine runs from -4 to 4.
    const int fine = (n.G % 9) - 4;
    const double hill = h * (0.7 + 0.08 * std::sin(x * 0.03));
    // Below the wavy hill line the picture is dark with faint grain.
    if (y > hill) return Bgr{PhotoByte(30 + fine), PhotoByte(28 + fine + (n.B % 13)), PhotoByte(40 + fine)};
    // The sun falls off as a Gaussian around (0.65 w, 0.55 h).
    const double sx = x - w * 0.65, sy = y - h * 0.55, sun = std::exp(-(sx * sx + sy * sy) / (w * 3.0));
    const double t = static_cast<double>(y) / h;
    return Bgr{PhotoByte(120 - 80 * t + 130 * sun + fine), PhotoByte(90 + 60 * t + 160 * sun + fine),
               PhotoByte(150 + 90 * t + 110 * sun + fine)};
  });
}

// A host that also folds the pane into a digest at every repaint.
class PaneDigestHost : public RecordingHost {
 public:
  Bitmap24* ResultPicture() override { return &pane; }
  bool BrushMode() const override { return brushMode; }
  // Each repaint folds the pane and its repaint number into the running digest, so the count,
  // order and content of repaints all show in the final value.
  void RepaintResultPane() override { paneDigest = PixelDigest(pane, paneDigest ^ ++paneRepaints); }
  Bitmap24 pane;
  bool brushMode = false;
  uint64_t paneDigest = 0;
  uint64_t paneRepaints = 0;
};

}  // namespace

TEST_F(RegionGrowing, PhotoLikeTexturePaintsItsPinnedBytesAtEveryThreadCount) {
  struct Case {
    const char* Name;
    int Routine;  // 0 watercolour, 1 impasto, 2 cartoon
    TRenderMode Mode;
    bool BrushMode;
    std::array<int, 5> Sliders;
    // Expected digests for foliage and evening sky, in that order.
    uint64_t Want[2];  // foliage, evening sky
  };
  const Case cases[] = {
      {"watercolour final", 0, TRenderMode::FinalRender, false, {200, 10, 60, 160, 70},
       {10324306026368606311ull, 13054620730891260017ull}},
      {"impasto brush", 1, TRenderMode::FinalRender, true, {200, 10, 60, 140, 50},
       {5279906582625515168ull, 7970270904548349905ull}},
      {"watercolour preview", 0, TRenderMode::PreviewRender, false, {200, 10, 60, 160, 70},
       {6689018613121647478ull, 5742840595107225916ull}},
      {"impasto strong", 1, TRenderMode::FinalRender, false, {255, 40, 60, 140, 50},
       {1059222039298683937ull, 14259208297780425994ull}},
      {"cartoon final", 2, TRenderMode::FinalRender, false, {225, 70, 55, 220, 127},
       {15542832409130286496ull, 12525296172364981055ull}},
      {"cartoon fine", 2, TRenderMode::FinalRender, false, {255, 5, 55, 220, 127},
       {7028032527880019868ull, 15043716073850283474ull}},
      {"cartoon preview", 2, TRenderMode::PreviewRender, false, {225, 70, 55, 220, 127},
       {15934672559715005691ull, 8429872401285529846ull}},
  };
  const Bitmap24 pictures[2] = {Foliage(307, 229, 5), EveningSky(263, 181)};
  {
    RecordingHost loader;
    GivePaintTexturePictures(loader);
    EnsurePaintTextures(loader);
  }
  std::string got;
  bool same = true;
  for (const Case& c : cases) {
    got += std::string("  ") + c.Name + ":";
    for (int p = 0; p < 2; ++p) {
      const Bitmap24& src = pictures[p];
      uint64_t first = 0;
      for (int threads : {1, 2, 3, 8}) {
        ScopedPictureThreads scope(threads);
        PaneDigestHost host;
        GivePaintTexturePictures(host);
        host.pane = Bitmap24(src.Width(), src.Height());
        host.mode = c.Mode;
        host.brushMode = c.BrushMode;
        // Busy is set for final renders and always for the cartoon.
        host.busy = c.Mode == TRenderMode::FinalRender || c.Routine == 2;
        RandSeed = 2024 + static_cast<uint32_t>(p);
        Bitmap24 dst;
        const TEffectParameters params = WithSliders(c.Sliders);
        if (c.Routine == 2)
          ApplyCartoonEffect(src, dst, params, host);
        else
          ApplyRegionGrowing(src, dst, c.Routine == 0 ? TRegionGrowingMode::Watercolor : TRegionGrowingMode::Impasto,
                             params, host);
        // The digest binds the picture, the generator state, the pane digest (times 3), the pumps
        // and the report count.
        const uint64_t d = PixelDigest(dst, RandSeed ^ (host.paneDigest * 3) ^ (uint64_t(host.pumps) << 32) ^
                                                (uint64_t(host.progress.size()) << 48));
        if (threads == 1) {
          first = d;
          got += " " + std::to_string(d) + "ull";
          // Only the single-thread digest is checked against Want; every other count must match
          // that one.
          same = same && d == c.Want[p];
        }
        EXPECT_EQ(d, first) << c.Name << " on picture " << p << " at " << threads << " threads";
      }
    }
    got += "\n";
  }
  EXPECT_TRUE(same) << "digests now:\n" << got;
}

// Speckles of three exact colours in grain: refused seeds of one colour
// leave their marks about, and a later region of that colour floods
// through them out of its box, leaving markers that later boxes find.
Bitmap24 Speckles(int w, int h, uint32_t seed) {
  const Bitmap24 grain = NoisePicture(w, h, seed);
  return MakePicture(w, h, [&](int x, int y) {
    const Bgr n = PixelAt(grain, x, y);
    // n.R % 10 picks the kind: 0 or 1 one exact colour, 2 the marker, 3 another exact colour, and
    // 4 to 9 grain.
    switch (n.R % 10) {
      case 0:
      case 1:
        return Bgr{40, 90, 160};
      case 2:
        return Bgr{0, 127, 255};  // the marker colour itself
      case 3:
        return Bgr{200, 127, 30};
      default:
        return Bgr{static_cast<uint8_t>(60 + n.B / 4), static_cast<uint8_t>(80 + n.G / 5),
                   static_cast<uint8_t>(100 + (x + y) % 50)};
    }
  });
}

// The growth that writes only the rings a refused seed reaches paints what
// the growth writing every ring painted, with the same draws, pumps and pane.
TEST_F(RegionGrowing, UnwrittenGrowthPaintsAsTheGrowthWrittenRingByRing) {
  struct Case {
    const char* Name;
    Bitmap24 (*Make)();
    int Routine;
    bool Final;
    std::array<int, 5> Sliders;
  };
  const Case cases[] = {
      {"foliage watercolour", [] { return Foliage(211, 157, 8); }, 0, true, {200, 10, 60, 160, 70}},
      {"foliage impasto preview", [] { return Foliage(190, 120, 9); }, 1, false, {255, 20, 60, 140, 50}},
      {"sky cartoon", [] { return EveningSky(240, 150); }, 2, true, {225, 70, 55, 220, 127}},
      {"speckles watercolour", [] { return Speckles(150, 110, 3); }, 0, true, {255, 0, 60, 160, 70}},
      {"speckles cartoon", [] { return Speckles(170, 90, 4); }, 2, true, {255, 3, 55, 220, 127}},
      {"speckles impasto preview", [] { return Speckles(120, 120, 5); }, 1, false, {255, 1, 60, 140, 50}},
      {"portrait impasto", [] { return Portrait(230, 170); }, 1, true, {200, 40, 60, 140, 50}},
  };
  {
    RecordingHost loader;
    GivePaintTexturePictures(loader);
    EnsurePaintTextures(loader);
  }
  for (const Case& c : cases) {
    const Bitmap24 src = c.Make();
    uint64_t digests[2] = {};
    for (int written = 0; written < 2; ++written) {
      // The second round writes every ring; both rounds must agree.
      RegionGrowthWritesEveryRing = written == 1;
      PaneDigestHost host;
      GivePaintTexturePictures(host);
      host.pane = Bitmap24(src.Width(), src.Height());
      host.mode = c.Final ? TRenderMode::FinalRender : TRenderMode::PreviewRender;
      host.busy = c.Final || c.Routine == 2;
      RandSeed = 31;
      Bitmap24 dst;
      if (c.Routine == 2)
        ApplyCartoonEffect(src, dst, WithSliders(c.Sliders), host);
      else
        ApplyRegionGrowing(src, dst, c.Routine == 0 ? TRegionGrowingMode::Watercolor : TRegionGrowingMode::Impasto,
                           WithSliders(c.Sliders), host);
      // The pumps are shifted into the high half so they cannot cancel against the low bits.
      digests[written] = PixelDigest(dst, RandSeed ^ host.paneDigest ^ (uint64_t(host.pumps) << 32));
    }
    // Restored so that later tests run with the default growth.
    RegionGrowthWritesEveryRing = false;
    EXPECT_EQ(digests[0], digests[1]) << c.Name;
  }
}
