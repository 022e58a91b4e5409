/*
 * Tests the half-tone line effect and the abstract effect through their entry points, each run
 * against a RecordingHost that records progress calls and result-pane showings and lets a test set
 * a stop flag, a pump callback or the source pane width. The half-tone tests pin exact band greys
 * for a black source, the pitch at three slider values, the sizes too small for a cell, and that
 * the full render equals padding, banding, cropping, one soften and two sharpens done by hand. The
 * abstract tests check repeatability, dependence on pane width, progress totals, stopping mid-pass
 * and that the sum tables are charged to the picture memory budget.
 */
#include "imaging/effects/halftone_abstract.h"

#include <gtest/gtest.h>

#include <set>

#include "imaging/core/drawing.h"
#include "imaging/core/primitives.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// p = 10, q = 100.
const TEffectParameters Pitch10 = WithSliders({12, 0, 100, 0, 0});

// Runs ApplyHalfToneLines into a fresh destination of the source's size with a throwaway host, so
// a test sees only the output pixels.
Bitmap24 Halftone(const Bitmap24& src, const TEffectParameters& p) {
  RecordingHost host;
  Bitmap24 dst(src.Width(), src.Height());
  ApplyHalfToneLines(src, dst, p, host);
  return dst;
}

}  // namespace

TEST(ApplyHalfToneLines, BlackSourceBandsClimbToTheTargetThickness) {
  const Bitmap24 dst = Halftone(Flat(40, 26, 0), Pitch10);
  // Columns 0 to 3 show the band at rows 14 and 15 darkening from 170 to 78 as it climbs from the
  // left edge; from column 30 on nothing is drawn.
  auto expected = [](int x, int y) -> int {
    if (x >= 30) return 255;
    if (x == 0) return y == 14 || y == 15 ? 170 : 255;
    if (x == 1) return y == 14 || y == 15 ? 161 : 255;
    if (x == 2) return y == 14 || y == 15 ? 130 : 255;
    if (x == 3) return y == 14 || y == 15 ? 78 : 255;
    return -1;  // not pinned down
  };
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 40; ++x) {
      const int e = expected(x, y);
      if (e >= 0) {
        EXPECT_EQ(PixelAt(dst, x, y), Grey(static_cast<uint8_t>(e))) << x << "," << y;
      }
    }
  struct Column {
    int x;
    uint8_t edge;
  };
  // Both columns are black over the ten rows 10 to 19, one pitch, and differ only in the grey of
  // the edge rows 9 and 20, 83 against 158.
  for (const Column c : {Column{14, 83}, Column{29, 158}}) {
    SCOPED_TRACE(c.x);
    for (int y = 10; y <= 19; ++y) EXPECT_EQ(PixelAt(dst, c.x, y), Grey(0));
    EXPECT_EQ(PixelAt(dst, c.x, 9), Grey(c.edge));
    EXPECT_EQ(PixelAt(dst, c.x, 20), Grey(c.edge));
    for (int y : {0, 8, 21, 25}) EXPECT_EQ(PixelAt(dst, c.x, y), Grey(255));
  }
  // Every pixel off the band rows is white.
  for (int y : {0, 5, 8, 21, 25})
    for (int x = 0; x < 40; ++x) EXPECT_EQ(PixelAt(dst, x, y), Grey(255));
}

TEST(ApplyHalfToneLines, PitchWhiteAndPicturesTooSmallForACell) {
  // The three points fit 4 plus the slider value div 2: 0 gives 4, 12 gives 10, 255 gives 4 + 127
  // = 131.
  EXPECT_EQ(HalfTonePitch(0), 4);
  EXPECT_EQ(HalfTonePitch(12), 10);
  EXPECT_EQ(HalfTonePitch(255), 131);

  const Bitmap24 white = Flat(60, 60, 255);
  EXPECT_TRUE(Halftone(white, Pitch10).SamePixels(white));
  // 16 rows high or 14 columns wide at p = 10: no cell, dst as given.
  for (const Bitmap24& small : {Flat(40, 16, 0), Flat(14, 40, 0)}) {
    RecordingHost host;
    // The destination is prefilled with grey 77 so that any write by the effect would show.
    Bitmap24 dst = Flat(small.Width(), small.Height(), 77);
    ApplyHalfToneLines(small, dst, Pitch10, host);
    EXPECT_TRUE(dst.SamePixels(Flat(small.Width(), small.Height(), 77)));
  }
  // q = 0: every band is grey, whatever the source's colours.
  const Bitmap24 grey = Halftone(NoisePicture(60, 40, 5), WithSliders({12, 0, 0, 0, 0}));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const Bgr c = PixelAt(grey, x, y);
      EXPECT_TRUE(c.B == c.G && c.G == c.R) << x << "," << y;
    }
}

TEST(HalfToneChains, AtAngleZeroPaddedCroppedSoftenedAndSharpened) {
  const Bitmap24 source = NoisePicture(50, 40, 8);
  const TEffectParameters p = WithSliders({12, 0, 100, 0, 0});
  // By hand: pad, halftone, cut, soften, sharpen twice.
  Bitmap24 padded = HalfTonePadded(source);
  EXPECT_EQ(PixelAt(padded, 0, 0), PixelAt(source, 0, 0));
  EXPECT_EQ(PixelAt(padded, 80, 70), PixelAt(source, 30, 20));  // right, then bottom
  EXPECT_EQ(PixelAt(padded, 30, 2), PixelAt(source, 5, 2));
  Bitmap24 banded(padded.Width(), padded.Height());
  RecordingHost scratch;
  ApplyHalfToneLines(padded, banded, p, scratch);
  CropBitmap(banded, 25, 25, 75, 65);
  Soften3x3(banded);
  Sharpen3x3(banded);
  // The copy taken after one sharpen is what PatchHalfToneLines must give, while
  // RenderHalfToneLines applies the second sharpen as well.
  Bitmap24 patchExpected = banded;
  Sharpen3x3(banded);

  RecordingHost host;
  Bitmap24 result = source;
  RenderHalfToneLines(source, result, p, host);
  EXPECT_TRUE(result.SamePixels(banded));
  // The render ends with the progress call {100, 100, 3, 3} and shows the result pane exactly
  // once.
  EXPECT_EQ(host.progress.back(), (ProgressCall{100, 100, 3, 3}));
  EXPECT_EQ(host.resultPaneShown, 1);

  Bitmap24 patch = source;
  PatchHalfToneLines(source, patch, p, host);
  EXPECT_TRUE(patch.SamePixels(patchExpected));

  // Turned, the bands stay inside the picture's size.
  RecordingHost turned;
  Bitmap24 slanted;
  // At 45 degrees the preview output keeps the source's 50 x 40 size.
  PreviewHalfToneLines(source, slanted, WithSliders({12, 45, 100, 0, 0}), turned);
  EXPECT_EQ(slanted.Width(), 50);
  EXPECT_EQ(slanted.Height(), 40);
}

// --- Abstract ----------------------------------------------------------------------------

TEST(ApplyAbstract, SmallPictureDrawsOneFilledSquarePerPass) {
  RecordingHost host;
  host.sourcePaneWidth = 314;
  // Blue and green rise by 8 per pixel and red is fixed at 90, so the source has 900 distinct
  // colours and a surviving pair can only come from a drawn square.
  const Bitmap24 src = MakePicture(30, 30, [](int x, int y) { return Bgr{uint8_t(8 * x), uint8_t(8 * y), 90}; });
  Bitmap24 dst;
  // One pass, base (9 + 1) x 314 div 314 = 10; plain average.
  ApplyAbstract(src, dst, 9, 0, WithSliders({9, 0, 50, 127, 0}), host);
  ASSERT_EQ(dst.Width(), 30);
  std::set<uint32_t> colours;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const Bgr c = PixelAt(dst, x, y);
      // Packs the three channels into one 24-bit key so the set counts distinct colours.
      colours.insert(c.B | c.G << 8 | c.R << 16);
    }
  EXPECT_LE(colours.size(), 2u);  // white and the square's colour
}

TEST(ApplyAbstract, TheSameRadiusPassesAndPaneWidthGiveTheSamePicture) {
  RecordingHost host;
  host.sourcePaneWidth = 200;
  const Bitmap24 src = NoisePicture(90, 80, 11);
  const TEffectParameters plain = WithSliders({40, 3, 50, 127, 0});
  Bitmap24 a, b;
  ApplyAbstract(src, a, 40, 3, plain, host);
  ApplyAbstract(src, b, 40, 3, plain, host);
  EXPECT_TRUE(a.SamePixels(b));
  host.sourcePaneWidth = 400;  // another zoom: other sizes
  Bitmap24 c;
  ApplyAbstract(src, c, 40, 3, plain, host);
  EXPECT_FALSE(a.SamePixels(c));

  // 257 passes (b held at 256) of white fill the 16-bit sums exactly.
  RecordingHost many;
  many.sourcePaneWidth = 300;
  const Bitmap24 white = Flat(40, 40, 255);
  Bitmap24 d;
  // Radius 255 with b = 300 and a pane width of 300; the comment above gives the pass count this
  // produces.
  ApplyAbstract(white, d, 255, 300, WithSliders({255, 255, 50, 127, 0}), many);
  EXPECT_TRUE(d.SamePixels(white));
  int passReports = 0;
  for (const ProgressCall& p : many.progress)
    if (p.Pass == 1 && p.Total == 256) ++passReports;
  EXPECT_EQ(passReports, 257);
}

TEST(ApplyAbstract, ZeroProgressTotalsAndAStopStillFinish) {
  // A picture one pixel wide and a b of 0 are the two inputs that give zero progress totals; both
  // must still finish with the full width and the final progress call.
  for (const auto& [w, b] : {std::pair{1, 3}, std::pair{30, 0}}) {
    SCOPED_TRACE(w);
    RecordingHost host;
    host.sourcePaneWidth = 100;
    Bitmap24 dst;
    ApplyAbstract(Flat(w, 30, 100), dst, 10, b, WithSliders({10, b, 50, 127, 0}), host);
    EXPECT_EQ(dst.Width(), w);
    EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 3, 3}));
  }
  // A stop during the second pass: that pass ends, two are averaged, the
  // last steps run.
  RecordingHost host;
  host.sourcePaneWidth = 100;
  // The callback runs on every pump and raises the stop as soon as a Pass 1, Total 5, Cur 0 report
  // has been recorded.
  host.onPump = [](RecordingHost& h) {
    for (const ProgressCall& c : h.progress)
      if (c.Pass == 1 && c.Total == 5 && c.Cur == 0) h.abort = true;
  };
  Bitmap24 dst;
  ApplyAbstract(NoisePicture(60, 60, 2), dst, 20, 5, WithSliders({20, 5, 50, 127, 0}), host);
  int passes = 0;
  for (const ProgressCall& c : host.progress)
    if (c.Pass == 1 && c.Total == 5) ++passes;
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 3, 3}));
}

TEST(ApplyAbstract, SumTablesAreChargedToThePictureBudget) {
  RecordingHost host;
  host.sourcePaneWidth = 100;
  // Six bytes for each of the 100 x 100 pixels; the hook fails only an allocation of exactly this
  // size, so the throw shows that the sums are requested from PictureMemory as one block.
  const size_t sums = 6u * 100 * 100;
  PictureMemory::SetFailureHook([=](size_t bytes) { return bytes == sums; });
  Bitmap24 dst;
  EXPECT_THROW(ApplyAbstract(Flat(100, 100, 9), dst, 10, 2, WithSliders({10, 2, 50, 127, 0}), host),
               std::bad_alloc);
  // Clears the hook so later tests allocate normally.
  PictureMemory::SetFailureHook({});
}
