/*
 * Tests the black-and-white and colour Sobel sketch effects and the edge-stroke drawer. It checks
 * them against a plainly written oracle and against small hand-built pictures. The hatching angle
 * draws from the shared random sequence, so each comparison resets RandSeed before the effect and
 * again before the oracle, and both must consume it in the same order. RecordingHost supplies the
 * render mode, abort flag and paper tile, and it records progress calls and pumps.
 */
#include "imaging/effects/edge_sketches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "imaging/core/angle_table.h"
#include "imaging/core/numeric.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// In the oracle, v[0] is the edge threshold on m and v[1] shifts stroke intensity. v[2] scales
// stroke length and intensity, v[3] lightens the hatching, and v[4] weights product against screen
// in the colour mix.
TEffectParameters SobelDefaults() { return WithSliders({7, 127, 30, 127, 0}); }

TEffectParameters ColourSobelDefaults() { return WithSliders({10, 200, 20, 50, 50}); }

// The sketches as plainly written: the arctangent per pixel, the cosine and
// sine per stroke step.
void OracleDarken(Bitmap24& dst, int x, int y, int amount) {
  // Only x in [0, width-2] and y in [0, height-2] are darkened, so the last row and column are
  // never touched. The test that keeps them white relies on this.
  if (x < 0 || x > dst.Width() - 2 || y < 0 || y > dst.Height() - 2) return;
  uint8_t* p = dst.Row(y) + 3 * x;
  for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::max(0, p[c] - amount));
}

// Each step k darkens both ends of the stroke by i0 - k and stops once that reaches zero or k
// passes n. Step 0 darkens the centre twice. For example, i0 = 3 and n = 5 give amounts 3, 2 and
// 1, then stop.
void OracleStroke(Bitmap24& dst, int x, int y, double angle, int n, int i0) {
  for (int k = 0; k <= n; ++k) {
    const int amount = i0 - k;
    if (amount <= 0) break;
    // floor, not rounding: sin(1.5707) lies just below 1, so sin times 1 floors to 0 and step 1
    // lands on the centre again.
    const int dx = static_cast<int>(std::floor(std::cos(angle) * k));
    const int dy = static_cast<int>(std::floor(std::sin(angle) * k));
    OracleDarken(dst, x - dx, y - dy, amount);
    OracleDarken(dst, x + dx, y + dy, amount);
  }
}

int Lum(const Bitmap24& b, int x, int y) {
  const Bgr p = PixelAt(b, x, y);
  // The weights sum to 100, so a grey pixel keeps its value; grey 200 gives 200.
  return (30 * p.R + 59 * p.G + 11 * p.B) / 100;
}

Bitmap24 OracleSketch(const Bitmap24& src, const TEffectParameters& params, bool colour, RenderHost& host) {
  const auto& v = params.SliderValues;
  Bitmap24 dst(src.Width(), src.Height());
  // Gradients exist only for interior pixels, so a picture under 3 pixels in either dimension gets
  // no strokes at all.
  for (int y = 1; y <= src.Height() - 2; ++y)
    for (int x = 1; x <= src.Width() - 2; ++x) {
      auto L = [&](int dx, int dy) { return Lum(src, x + dx, y + dy); };
      // g1 is the left column minus the right column, divided by 4. With a black left column and
      // white right column it is (0 - 255 - 510 - 255) / 4 = -255.
      const int g1 = std::clamp((L(-1, -1) + 2 * L(-1, 0) + L(-1, 1) - L(1, -1) - 2 * L(1, 0) - L(1, 1)) / 4, -255, 255);
      const int g2 = std::clamp((L(-1, -1) + 2 * L(0, -1) + L(1, -1) - L(-1, 1) - 2 * L(0, 1) - L(1, 1)) / 4, -255, 255);
      const int m = (std::abs(g1) + std::abs(g2)) >> 1;
      // A pixel counts as an edge only if m reaches the threshold and the two magnitudes differ by
      // at least 2. Exact diagonals, where they are equal, fall through to hatching.
      if (m >= v[0] && std::abs(std::abs(g1) - std::abs(g2)) >= 2) {
        // The stroke runs across the gradient: the arctangent plus about pi/2, or about pi when g1
        // is 0.
        const double angle = g1 != 0 ? std::atan(static_cast<double>(g2) / g1) + 1.5707 : 3.14159;
        // With SobelDefaults and m = 127: n = 31 * 30 / 50 = 18 and i0 = 30 * 127 / 100 - (150 -
        // 127) / 4 = 38 - 5 = 33.
        const int n = (m >> 2) * v[2] / 50;
        const int i0 = colour ? (m >> 1) * v[2] / 50 - (130 - v[1]) / 4 : v[2] * m / 100 - (150 - v[1]) / 4;
        OracleStroke(dst, x, y, angle, n, i0);
      } else {
        // Darkness falls as luminance rises. When v[3] is 0, white gives 382 - 510 < 0, clamped to
        // 0, so no stroke; black gives d = 382, a stroke of up to 11 steps starting at 31.
        const int d = std::max(0, 382 - v[3] - 2 * L(0, 0));
        // One random draw per hatched pixel, in row-major order; this is what makes the reseeded
        // effect and oracle agree.
        const double angle = Random(3) + L(0, 0) / 8;
        OracleStroke(dst, x, y, angle, d >> 5, d / 12);
      }
    }
  // For white, screen = 0 and product = 254, so with v[4] = 50 the mix gives (50 * 254 + 205 *
  // 255) / 256 = 253.
  if (colour) {
    for (int y = 1; y <= src.Height() - 2; ++y)
      for (int x = 1; x <= src.Width() - 2; ++x)
        for (int c = 0; c < 3; ++c) {
          const int s = src.Row(y)[3 * x + c];
          uint8_t& d = dst.Row(y)[3 * x + c];
          const int screen = ((255 - s) * (255 - d)) / 256;
          const int product = (d * s) >> 8;
          d = ClampByte((v[4] * product + (255 - v[4]) * (255 - screen)) / 256);
        }
    AdjustSaturation(dst, 25, host);
  }
  return dst;
}

// A picture with edges in every direction and flat areas of several tones.
Bitmap24 Shapes(int w, int h) {
  // The picture has a disc in the centre, a vertical ramp of 3 * y in the left quarter, a band
  // across the bottom quarter and grey 230 elsewhere.
  return MakePicture(w, h, [w, h](int x, int y) {
    const int dx = x - w / 2, dy = y - h / 2;
    if (dx * dx + dy * dy < (w * w) / 10) return Bgr{40, 90, 200};
    if (x < w / 4) return Grey(static_cast<uint8_t>(3 * y));
    if (y > 3 * h / 4) return Bgr{200, 180, 20};
    return Grey(230);
  });
}

class EdgeSketchTest : public ::testing::Test {
 protected:
  void SetUp() override { FillAngleTable(); }
  RecordingHost host;
};

// Covers every picture, mode and hatching length. Shapes(4, 4) has only a 2 by 2 interior, which
// exercises the border clipping.
TEST_F(EdgeSketchTest, SketchesMatchThePlainlyWrittenOracle) {
  for (const Bitmap24& src : {Shapes(61, 47), NoisePicture(33, 29, 7), Shapes(4, 4)}) {
    for (bool colour : {false, true})
    for (bool longHatching : {false, true}) {
      TEffectParameters params = colour ? ColourSobelDefaults() : SobelDefaults();
      if (longHatching) params.SliderValues[3] = 0;  // strokes of up to 12 steps
      RandSeed = 4242;
      Bitmap24 fast;
      if (colour)
        ApplyColourSobel(src, fast, params, host);
      else
        ApplySobelSketch(src, fast, params, host);
      RandSeed = 4242;
      const Bitmap24 oracle = OracleSketch(src, params, colour, host);
      EXPECT_TRUE(fast.SamePixels(oracle)) << "colour " << colour << " size " << src.Width();
    }
  }
}

TEST_F(EdgeSketchTest, SameSeedSameSketchAndTheHatchingFollowsTheRunningSequence) {
  const Bitmap24 src = Shapes(50, 40);
  Bitmap24 a, b, c;
  RandSeed = 99;
  ApplySobelSketch(src, a, SobelDefaults(), host);
  RandSeed = 99;
  ApplySobelSketch(src, b, SobelDefaults(), host);
  EXPECT_TRUE(a.SamePixels(b));
  // Without a reseed this run continues the sequence, so its hatching angles differ from the first
  // run.
  ApplySobelSketch(src, c, SobelDefaults(), host);  // the sequence has moved on
  EXPECT_FALSE(a.SamePixels(c));
}

// Uniform white has zero gradients, so there are no edges. With v[3] at 0, hatching darkness is 0,
// so nothing is drawn.
TEST_F(EdgeSketchTest, WhitePictureWithoutDarkeningStaysWhite) {
  const Bitmap24 white = MakePicture(20, 20, [](int, int) { return Grey(255); });
  TEffectParameters params = SobelDefaults();
  params.SliderValues[3] = 0;
  Bitmap24 dst;
  ApplySobelSketch(white, dst, params, host);
  EXPECT_TRUE(dst.SamePixels(white));
}

TEST_F(EdgeSketchTest, VerticalBoundaryDrawsAVerticalStrokeOffByOne) {
  // g1 = -255, g2 = 0 at the one interior pixel: angle 1.5707, m = 127,
  // n = 31, I0 = 63. k = 0 and k = 1 both land on the pixel itself (sin lies
  // just below 1), k = 2 one row up; the row below is the last row.
  const Bitmap24 src = MakePicture(3, 3, [](int x, int) { return Grey(x == 0 ? 0 : 255); });
  Bitmap24 dst;
  // With these arguments the intensity is 50 * 127 / 100 - (150 - 150) / 4 = 63, and the length is
  // 31 * 50 / 50 = 31.
  DrawEdgeStrokes(src, dst, 0, 150, 50, TEffectParameters{}, host);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      // The centre loses 63 twice at k = 0 and 62 twice at k = 1, leaving 5. The pixel above loses
      // 61 at k = 2, while its mirror lands on the skipped last row; later steps leave the
      // picture.
      const uint8_t expected = x == 1 && y == 1 ? 255 - 2 * 63 - 2 * 62 : (x == 1 && y == 0 ? 255 - 61 : 255);
      EXPECT_EQ(PixelAt(dst, x, y), Grey(expected)) << x << "," << y;
    }
}

TEST_F(EdgeSketchTest, LastRowAndColumnStayWhiteBeforeTheFinish) {
  const Bitmap24 src = NoisePicture(30, 20, 3);
  Bitmap24 dst;
  TEffectParameters params = SobelDefaults();
  // Maximum v[3] makes the hatching as light as it gets, and with no texture nothing else writes
  // the border.
  params.SliderValues[3] = 255;
  ApplySobelSketch(src, dst, params, host);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(PixelAt(dst, x, 19), Grey(255));
  for (int y = 0; y < 20; ++y) EXPECT_EQ(PixelAt(dst, 29, y), Grey(255));
}

TEST_F(EdgeSketchTest, TextureStrengthsOnAWhitePicture) {
  // A tile of 200 whose last column is 0: the period of 255 never reaches it.
  Bitmap24 tile = MakePicture(256, 256, [](int x, int) { return Grey(x == 255 ? 0 : 200); });
  host.paperTile = &tile;
  const Bitmap24 white = MakePicture(260, 4, [](int, int) { return Grey(255); });
  const struct {
    int strength;
    uint8_t bw;      // effect 1: 255 + w - 200 * k / 10
    uint8_t colour;  // effect 2 starts from 253 (the colour mix of white)
  } cases[] = {{0, 219, 217}, {1, 183, 181}, {2, 111, 109}};
  for (const auto& c : cases) {
    TEffectParameters bw = SobelDefaults(), colour = ColourSobelDefaults();
    bw.SliderValues[3] = colour.SliderValues[3] = 0;
    bw.UseTexture = colour.UseTexture = true;
    bw.TextureStrength = colour.TextureStrength = c.strength;
    Bitmap24 a, b;
    ApplySobelSketch(white, a, bw, host);
    ApplyColourSobel(white, b, colour, host);
    // The first column and first row stay white under the texture, while pixels at x = 255 and x =
    // 100 get the same value, so tile column 255 is never sampled.
    EXPECT_EQ(PixelAt(a, 0, 2), Grey(255));
    EXPECT_EQ(PixelAt(a, 2, 0), Grey(255));
    EXPECT_EQ(PixelAt(a, 255, 2), Grey(c.bw)) << c.strength;
    EXPECT_EQ(PixelAt(a, 100, 3), Grey(c.bw));
    EXPECT_EQ(PixelAt(b, 255, 2), Grey(c.colour)) << c.strength;
  }
}

TEST_F(EdgeSketchTest, ProgressPointsAndAbortEveryTwentyRows) {
  const Bitmap24 src = Shapes(30, 50);
  // A light texture over 255 takes white down to 192.
  Bitmap24 tile = MakePicture(256, 256, [](int, int) { return Grey(255); });
  host.paperTile = &tile;
  TEffectParameters params = SobelDefaults();
  params.UseTexture = true;
  params.SliderValues[3] = 255;

  Bitmap24 full;
  ApplySobelSketch(src, full, params, host);
  EXPECT_EQ(PixelAt(full, 29, 49), Grey(192));
  // Rows 1 to 48 of a 50-row picture each report once, with percent equal to row * 100 / 50: 2
  // first, 96 last.
  ASSERT_EQ(host.progress.size(), 48u);
  EXPECT_EQ(host.progress.front(), (ProgressCall{2, 99, 1, 1}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{48 * 100 / 50, 99, 1, 1}));
  EXPECT_EQ(host.pumps, 2);  // rows 20 and 40, final render

  // Abort seen at row 20: the rows below get no strokes of their own and the
  // texture never runs (the last row stays white).
  host.progress.clear();
  // With abort set, reporting stops after row 20.
  host.abort = true;
  Bitmap24 dst;
  ApplySobelSketch(src, dst, params, host);
  EXPECT_EQ(host.progress.size(), 20u);
  for (int x = 0; x < 30; ++x) ASSERT_EQ(PixelAt(dst, x, 49), Grey(255)) << x;
  EXPECT_FALSE(dst.SamePixels(full));

  // The colour sketch and the edge strokes report only in a final render and
  // never poll in the preview.
  host.progress.clear();
  // In preview only the black-and-white sketch reports, giving 48 calls, each with one pass.
  host.mode = TRenderMode::PreviewRender;
  ApplyColourSobel(src, dst, ColourSobelDefaults(), host);
  DrawEdgeStrokes(src, dst, 10, 100, 50, TEffectParameters{}, host);
  ApplySobelSketch(src, dst, SobelDefaults(), host);
  EXPECT_EQ(host.progress.size(), 48u);  // the black-and-white sketch's only
  for (const ProgressCall& c : host.progress) EXPECT_EQ(c.Passes, 1);

  host.mode = TRenderMode::FinalRender;
  host.abort = false;
  host.progress.clear();
  DrawEdgeStrokes(src, dst, 10, 100, 50, TEffectParameters{}, host);
  // In a final render the edge strokes report too, ending at 96 like the sketch's last row.
  EXPECT_EQ(host.progress.back(), (ProgressCall{96, 99, 1, 2}));
}

TEST_F(EdgeSketchTest, TinyPicturesComeOutWhiteInBothModes) {
  Bitmap24 tile = MakePicture(256, 256, [](int, int) { return Grey(128); });
  host.paperTile = &tile;
  TEffectParameters params = ColourSobelDefaults();
  params.SoftenEdges = true;
  params.UseTexture = true;
  // Sizes below 3 in either dimension have no interior and must stay white. 3 by 3 is only checked
  // for size.
  const int sizes[][2] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {2, 9}, {3, 3}};
  for (TRenderMode mode : {TRenderMode::FinalRender, TRenderMode::PreviewRender}) {
    host.mode = mode;
    for (const auto& s : sizes) {
      const Bitmap24 src = NoisePicture(s[0], s[1], 11);
      Bitmap24 a, b, c;
      ApplySobelSketch(src, a, params, host);
      ApplyColourSobel(src, b, params, host);
      DrawEdgeStrokes(src, c, 0, 255, 100, params, host);
      ASSERT_EQ(a.Width(), s[0]);
      ASSERT_EQ(a.Height(), s[1]);
      if (s[0] < 3 || s[1] < 3) {
        const Bitmap24 white = MakePicture(s[0], s[1], [](int, int) { return Grey(255); });
        EXPECT_TRUE(a.SamePixels(white));
        EXPECT_TRUE(c.SamePixels(white));
      }
    }
  }
}

TEST_F(EdgeSketchTest, SourceAndDestinationMayBeOnePicture) {
  const Bitmap24 src = Shapes(40, 30);
  Bitmap24 apart, same = src;
  RandSeed = 5;
  ApplySobelSketch(src, apart, SobelDefaults(), host);
  RandSeed = 5;
  // Running in place must match a separate destination, so the effect cannot read pixels it has
  // already written.
  ApplySobelSketch(same, same, SobelDefaults(), host);
  EXPECT_TRUE(apart.SamePixels(same));
}

}  // namespace
