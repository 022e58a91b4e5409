/*
 * Tests the vivify, sepia and vignette effects and the RenderVivify and PreviewSepia chains that
 * finish or preview them. PaneHost adds a result pane to RecordingHost, so a final vivify's
 * blanking and repaints can be observed. ReferenceSepiaPreview restates the sepia preview's
 * arithmetic pixel by pixel, and DrawnVignetteMask draws the vignette's rings on a canvas. The
 * effects are compared with both on noise and on white pictures. Worked pixel values check edge
 * darkening, slider thresholds, blur pass counts and paper staining.
 */
#include "imaging/effects/photo_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A host with a result pane.
class PaneHost : public RecordingHost {
 public:
  // brushMode and pane let a test choose brush mode and inspect what the effect paints into the
  // result picture; paneRepaints counts the repaint requests.
  bool BrushMode() const override { return brushMode; }
  Bitmap24* ResultPicture() override { return &pane; }
  void RepaintResultPane() override { ++paneRepaints; }
  bool brushMode = false;
  Bitmap24 pane;
  int paneRepaints = 0;
};

TEffectParameters Sliders(int a, int b, int c, int d, int e) { return WithSliders({a, b, c, d, e}); }

const TEffectParameters VivifyStep = Sliders(35, 100, 50, 128, 0);

// Columns left of at are grey 100 and the rest grey 200, giving one vertical edge.
Bitmap24 Step(int w, int h, int at) {
  return MakePicture(w, h, [at](int x, int) { return Grey(x < at ? 100 : 200); });
}

TEST(Vivify, StepDarkensTheDarkSideOfTheEdgeAndLightensTheRest) {
  RecordingHost host;
  Bitmap24 src = Step(10, 6, 5), dst;
  ApplyVivify(src, dst, VivifyStep, host);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      // Column 4, the dark side of the edge, drops to 70 on every row but the last; every other
      // pixel rises by one, 100 to 101 and 200 to 201.
      const uint8_t want = x == 4 && y < 5 ? 70 : (x < 5 ? 101 : 201);
      EXPECT_EQ(PixelAt(dst, x, y), Grey(want)) << x << "," << y;
    }
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 10, 1, 1}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{100, 100, 1, 1}));
}

TEST(Vivify, AFlatPictureWithThresholdZeroKeepsItsColours) {
  RecordingHost host;
  Bitmap24 src = MakePicture(6, 5, [](int, int) { return Bgr{10, 120, 200}; }), dst;
  // On a flat picture with threshold 0, interior pixels keep {10, 120, 200}, while the last row
  // and column gain 13 in each channel.
  ApplyVivify(src, dst, Sliders(0, 100, 50, 140, 0), host);
  EXPECT_EQ(PixelAt(dst, 2, 2), (Bgr{10, 120, 200}));
  EXPECT_EQ(PixelAt(dst, 5, 4), (Bgr{23, 133, 213}));  // the last row and column only shift
}

// With brush off, the 12 x 8 pane, larger than the result, is repainted twice, holds the result's
// 70 at (4, 0) and is white beyond the result. With brush on, it is neither repainted nor changed.
TEST(Vivify, AFinalRenderBlanksThePaneAndShowsTheResultUnlessTheBrushIsOn) {
  for (bool brush : {false, true}) {
    PaneHost host;
    host.busy = true;
    host.brushMode = brush;
    host.pane = MakePicture(12, 8, [](int, int) { return Grey(7); });
    Bitmap24 src = Step(10, 6, 5), dst;
    ApplyVivify(src, dst, VivifyStep, host);
    EXPECT_FALSE(host.busy);
    if (brush) {
      EXPECT_EQ(host.paneRepaints, 0);
      EXPECT_EQ(PixelAt(host.pane, 0, 0), Grey(7));
    } else {
      EXPECT_EQ(host.paneRepaints, 2);
      EXPECT_EQ(PixelAt(host.pane, 4, 0), Grey(70));
      EXPECT_EQ(PixelAt(host.pane, 11, 7), Grey(255));  // blanked with the pane's white brush
    }
  }
}

TEST(Sepia, PreviewOfUniformGreyGivesTheSepiaTone) {
  RecordingHost host;
  host.mode = TRenderMode::PreviewRender;
  Bitmap24 src = MakePicture(7, 5, [](int, int) { return Grey(100); }), dst;
  // Traced through the reference: no stain, and the tone of grey 100 is 93, 120, 137 in B, G, R.
  // Times 220 / 255 this gives 80, 103, 118. The shift 140 - 127 = 13 plus the grey share (35 ·
  // 100) / 255 = 13 adds 26, giving {106, 129, 144}.
  ApplySepia(src, dst, Sliders(255, 0, 0, 220, 140), host);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(PixelAt(dst, x, y), (Bgr{106, 129, 144}));
  EXPECT_FALSE(host.busy);
  EXPECT_TRUE(host.progress.empty());
  EXPECT_EQ(host.pumps, 1 + 7);  // one blur pass, one pump per column
}

TEST(Sepia, BlurPassCountFollowsTheBlurSlider) {
  // The pass count is blur / 10 + 1: 0 and 9 give 1, 10 gives 2, 127 gives 13 and 255 gives 26.
  const std::pair<int, int> cases[] = {{0, 1}, {9, 1}, {10, 2}, {127, 13}, {255, 26}};
  for (auto [slider, passes] : cases) {
    RecordingHost host;
    Bitmap24 src = NoisePicture(6, 6, 3), dst;
    ApplySepia(src, dst, Sliders(255, slider, 50, 220, 140), host);
    int blurReports = 0;
    // Counts the blur step's reports, which carry pass 1 of 2.
    for (const auto& p : host.progress)
      if (p.Pass == 1 && p.Passes == 2) ++blurReports;
    EXPECT_EQ(blurReports, passes + 1) << slider;  // the start report and one per pass
    EXPECT_EQ(host.progress.back(), (ProgressCall{100, 100, 2, 2}));
  }
}

TEST(Sepia, TheBlurLeavesUniformPicturesAloneAndSmoothsOthers) {
  // Strength 0, sepia share 255, no stain and no shift: the blurred picture itself.
  const TEffectParameters keep = Sliders(0, 255, 0, 255, 127);
  for (auto [w, h] : {std::pair{9, 7}, {1, 6}, {6, 1}, {2, 2}, {1, 1}}) {
    RecordingHost host;
    host.mode = TRenderMode::PreviewRender;
    Bitmap24 src = MakePicture(w, h, [](int, int) { return Bgr{30, 140, 220}; }), dst;
    ApplySepia(src, dst, keep, host);
    EXPECT_TRUE(dst.SamePixels(MakePicture(w, h, [](int, int) { return Bgr{30, 140, 220}; }))) << w << "x" << h;
  }
  RecordingHost host;
  host.mode = TRenderMode::PreviewRender;
  // A 5 x 5 white block on black: the blur pulls its centre down and lifts the black next to it.
  Bitmap24 src = MakePicture(20, 20, [](int x, int y) { return Grey(std::abs(x - 10) <= 2 && std::abs(y - 10) <= 2 ? 255 : 0); }), dst;
  ApplySepia(src, dst, keep, host);
  EXPECT_LT(PixelAt(dst, 10, 10).R, 200);
  EXPECT_GT(PixelAt(dst, 7, 10).R, 0);
  EXPECT_EQ(PixelAt(dst, 0, 0), Grey(0));  // corners are never blurred
}

TEST(Sepia, ThinPicturesRunTheWholeFinalRender) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}}) {
    RecordingHost host;
    Bitmap24 src = NoisePicture(w, h, 5), dst;
    ApplySepia(src, dst, Sliders(255, 127, 50, 220, 140), host);
    EXPECT_EQ(dst.Width(), w);
    EXPECT_EQ(dst.Height(), h);
    EXPECT_FALSE(host.busy);
  }
}

TEST(Sepia, DeterministicAndStainedByThePaper) {
  RecordingHost host;
  // The 40 x 30 paper is read modulo 39 and 29, so picture column 5 reads red 90 and column 25
  // reads 250, giving stains of (190 - 90) · 50 / 50 = +100 and (190 - 250) · 50 / 50 = -60.
  host.pictures["Image1"] = MakePicture(40, 30, [](int x, int) { return Grey(x < 20 ? 90 : 250); });
  Bitmap24 a = NoisePicture(30, 20, 9), b = a, outA, outB;
  ApplySepia(a, outA, Sliders(255, 127, 50, 220, 140), host);
  ApplySepia(b, outB, Sliders(255, 127, 50, 220, 140), host);
  EXPECT_TRUE(outA.SamePixels(outB));
  // Dark paper darkens, light paper lightens: compare a uniform picture.
  Bitmap24 grey = MakePicture(30, 5, [](int, int) { return Grey(120); }), out;
  host.mode = TRenderMode::PreviewRender;
  ApplySepia(grey, out, Sliders(255, 0, 50, 220, 127), host);
  // Paper darker than 190 lightens, lighter paper darkens.
  EXPECT_GT(PixelAt(out, 5, 2).G, PixelAt(out, 25, 2).G);
}

// The preview's sepia as described, byte by byte: the in-place blur passes
// (interior in reading order, then the borders), then each pixel stained by
// the paper's red, toned, mixed and greyed.
Bitmap24 ReferenceSepiaPreview(Bitmap24 p, const Bitmap24* paper, const TEffectParameters& params) {
  // a is the centre weight, 255 minus the blur slider, and passes is blur / 10 + 1, both from the
  // slider clamped to 0..255.
  const auto& v = params.SliderValues;
  const int w = p.Width(), h = p.Height();
  const int a = 255 - std::clamp(v[1], 0, 255), passes = std::clamp(v[1], 0, 255) / 10 + 1;
  auto at = [&](int x, int y, int k) -> uint8_t& { return p.Row(y)[3 * x + k]; };
  // Each pass blurs in place. Interior pixels, taken in reading order, weigh the centre by a and
  // add all eight neighbours over a + 8, so the neighbours above and to the left already hold this
  // pass's values. Then the top and bottom rows and the side columns take five neighbours over a +
  // 5, and the four corners are never written.
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 1; y + 1 < h; ++y)
      for (int x = 1; x + 1 < w; ++x)
        for (int k = 0; k < 3; ++k) {
          int n = a * at(x, y, k);
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (dx != 0 || dy != 0) n += at(x + dx, y + dy, k);
          at(x, y, k) = static_cast<uint8_t>(n / (a + 8));
        }
    for (int y : {0, h - 1}) {
      // A single row has no neighbour row, and would otherwise be visited twice, as both top and
      // bottom.
      if (h < 2) break;
      const int yn = y == 0 ? 1 : h - 2;
      for (int x = 1; x + 1 < w; ++x)
        for (int k = 0; k < 3; ++k)
          at(x, y, k) = static_cast<uint8_t>((at(x - 1, y, k) + at(x + 1, y, k) + at(x - 1, yn, k) + at(x, yn, k) +
                                              at(x + 1, yn, k) + a * at(x, y, k)) / (a + 5));
    }
    for (int x : {0, w - 1}) {
      if (w < 2) break;
      const int xn = x == 0 ? 1 : w - 2;
      for (int y = 1; y + 1 < h; ++y)
        for (int k = 0; k < 3; ++k)
          at(x, y, k) = static_cast<uint8_t>((at(x, y - 1, k) + at(x, y + 1, k) + at(xn, y - 1, k) + at(xn, y, k) +
                                              at(xn, y + 1, k) + a * at(x, y, k)) / (a + 5));
    }
  }
  Bitmap24 out(w, h);
  // The paper is indexed modulo its width and height less one, at least 1, so its last column and
  // row are never read, and a one-pixel paper always gives its only pixel.
  const int px = paper ? std::max(paper->Width() - 1, 1) : 1, py = paper ? std::max(paper->Height() - 1, 1) : 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Only the paper's red byte, index 2 in BGR order, sets the stain, which is added equally to
      // all three channels.
      const int stain = paper ? ((190 - paper->Row(y % py)[3 * (x % px) + 2]) * v[2]) / 50 : 0;
      const uint8_t* s = p.Row(y) + 3 * x;
      const int b = ClampByte(s[0] + stain), g = ClampByte(s[1] + stain), r = ClampByte(s[2] + stain);
      // tone is indexed like the pixel bytes, so tone[0] is the blue output.
      const int tone[3] = {ClampByte((272 * r + 534 * g + 131 * b) / 1000), ClampByte((349 * r + 686 * g + 168 * b) / 1000),
                           ClampByte((420 * r + 769 * g + 189 * b) / 1000)};
      const int grey = ((255 - v[3]) * ((r + g + b) / 3)) / 255;
      for (int k = 0; k < 3; ++k) {
        // The mix weighs the blurred, unstained byte s[k] against the stained tone, so the stain
        // reaches the output only through tone and grey.
        const int mixed = (s[k] * (255 - v[0])) / 255 + (v[0] * tone[k]) / 255;
        out.Row(y)[3 * x + k] = ClampByte((mixed * v[3]) / 255 + v[4] - 127 + grey);
      }
    }
  return out;
}

TEST(Sepia, PreviewEqualsTheReferenceOnNoiseWithAndWithoutPaper) {
  const Bitmap24 paper = NoisePicture(37, 23, 4);
  // Covers sizes from 1 x 5 to 45 x 33, with and without paper, and slider sets from blur 5 to
  // blur 255.
  for (const auto& [w, h] : {std::pair{45, 33}, std::pair{3, 9}, std::pair{2, 2}, std::pair{70, 4}, std::pair{1, 5}})
    for (const bool withPaper : {true, false})
      for (const auto& params : {Sliders(255, 127, 50, 220, 140), Sliders(100, 5, 80, 90, 60), Sliders(0, 255, 0, 255, 127)}) {
        RecordingHost host;
        host.mode = TRenderMode::PreviewRender;
        if (withPaper) host.pictures["Image1"] = paper;
        Bitmap24 src = NoisePicture(w, h, static_cast<uint32_t>(w + 7 * h)), out;
        const Bitmap24 want = ReferenceSepiaPreview(src, withPaper ? &paper : nullptr, params);
        ApplySepia(src, out, params, host);
        EXPECT_TRUE(out.SamePixels(want)) << w << "x" << h << " paper " << withPaper << " blur " << params.SliderValues[1];
      }
}

// The vignette as rings drawn one by one with the drawing services.
Bitmap24 DrawnVignetteMask(int w, int h) {
  // Each ring i is drawn two pixels wide on the ellipse grown by i on every side, in grey (half -
  // 1.6i) · 255 / half, or black once that falls below 0.
  Bitmap24 m(w, h);
  m.Fill(clWhite);
  m.Canvas.Brush.Style = TBrushStyle::bsClear;
  m.Canvas.Pen.Width = 2;
  const int half = std::max(w, h) / 2;
  for (int i = 0; i <= half; ++i) {
    const int v = ((half - (16 * i) / 10) * 255) / half;
    m.Canvas.Pen.Color = v < 0 ? clBlack : RGB(v, v, v);
    Ellipse(m, -i, -i, w + i, h + i);
  }
  return m;
}

TEST(Vignette, MaskGivesTheShadesOfTheDrawnRings) {
  for (auto [w, h] : {std::pair{200, 120}, {90, 90}, {41, 160}}) {
    Bitmap24 white(w, h);
    white.Fill(clWhite);
    ApplyVignette(white);
    const Bitmap24 rings = DrawnVignetteMask(w, h);
    // ringStep is the shade difference between neighbouring rings, plus one. For 200 x 120, half
    // is 100, so 4080 / 1000 + 1 = 5 and the allowed difference is 11.
    const int ringStep = (16 * 255) / (10 * (std::max(w, h) / 2)) + 1;
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The effect on white is expected near 255 · ring shade >> 8.
        const int want = (255 * PixelAt(rings, x, y).R) >> 8;
        worst = std::max(worst, std::abs(PixelAt(white, x, y).R - want));
      }
    EXPECT_LE(worst, 2 * ringStep + 1) << w << "x" << h;
  }
}

TEST(Vignette, CornersOfASquareDarkenToAThirdAndTheMiddleStays) {
  Bitmap24 white(100, 100);
  white.Fill(clWhite);
  // For 100 x 100, half is 50, so ring 21 has shade (50 - 16 · 21 / 10) · 255 / 50 = 17 · 255 / 50
  // = 86, and 255 · 86 >> 8 = 85.
  ApplyVignette(white);
  EXPECT_EQ(PixelAt(white, 0, 0), Grey(85));    // ring 21, shade 86
  EXPECT_EQ(PixelAt(white, 99, 99), Grey(85));
  EXPECT_EQ(PixelAt(white, 50, 50), Grey(254));  // 255 * 255 >> 8
  Bitmap24 one = MakePicture(1, 1, [](int, int) { return Grey(200); });
  ApplyVignette(one);
  // A one-pixel picture keeps its value.
  EXPECT_EQ(PixelAt(one, 0, 0), Grey(200));
}

TEST(PhotoChains, FinalChainsFinishIntoTheResult) {
  RecordingHost host;
  Bitmap24 tile = MakePicture(256, 256, [](int, int) { return Grey(0); });
  host.paperTile = &tile;
  TEffectParameters p = VivifyStep;
  p.UseTexture = true;  // light texture on a black tile: +64
  const Bitmap24 src = Step(10, 6, 5);
  Bitmap24 result;
  // result starts empty and the chain sizes it; src must stay untouched. (2, 2) goes from vivify's
  // 101 to 165.
  RenderVivify(src, result, p, host);
  EXPECT_EQ(PixelAt(result, 2, 2), Grey(165));
  EXPECT_EQ(PixelAt(result, 0, 0), Grey(101));  // row 0 is not textured
  EXPECT_TRUE(src.SamePixels(Step(10, 6, 5)));
  Bitmap24 crop = Step(10, 6, 5), out;
  host.mode = TRenderMode::PreviewRender;
  // The preview must clear busy and keep the crop's width.
  PreviewSepia(crop, out, Sliders(255, 0, 0, 220, 140), host);
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(out.Width(), 10);
}

}  // namespace
