#include "imaging/effects/pencil_sketch5.h"

#include <gtest/gtest.h>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

TEffectParameters Sketch5(int t, int i, int b, int d, int c) {
  TEffectParameters p;
  p.SliderValues = {t, i, b, d, c};
  return p;
}

const TEffectParameters Defaults = Sketch5(50, 150, 25, 128, 200);

// Ten diagonal shading tiles of rising lightness, as the sheet holds them.
Bitmap24 PencilSheet() {
  return MakePicture(1280, 410, [](int x, int y) {
    const int k = (x / 256) + 5 * (y / 205);
    const bool line = ((x + y) % 6) < 2;
    return Grey(static_cast<uint8_t>(line ? 20 + 23 * k : 255));
  });
}

Bitmap24 Scene(int w, int h) {
  return MakePicture(w, h, [w](int x, int y) {
    if (x > w / 3 && x < (2 * w) / 3 && y > 5) return Bgr{60, 90, 170};
    return Grey(static_cast<uint8_t>(120 + (120 * x) / w));
  });
}

Bitmap24 Draw5(const Bitmap24& src, const TEffectParameters& p, RenderHost& host) {
  Bitmap24 dst(src.Width(), src.Height());
  RandSeed = 1969;
  ApplyPencilSketch5(src, dst, p, host);
  return dst;
}

TEST(PencilSketch5, AWhiteSourceWithoutBlendingAndColourStaysWhite) {
  RecordingHost host;
  host.pictures["RepositoryPencilImageList"] = PencilSheet();
  const Bitmap24 white = MakePicture(30, 25, [](int, int) { return Grey(255); });
  EXPECT_TRUE(Draw5(white, Sketch5(50, 150, 0, 128, 0), host).SamePixels(white));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 3, 3}));
  // Blending lays the tiles in.
  EXPECT_FALSE(Draw5(white, Sketch5(50, 150, 100, 0, 0), host).SamePixels(white));
}

TEST(PencilSketch5, SaturationAndEqualisationOnlyAboveFifty) {
  RecordingHost host;
  const Bitmap24 sketch = Scene(30, 20);
  for (int c : {0, 50, 51, 200}) {
    Bitmap24 got = sketch, want = sketch;
    FinishPencilSketch5(got, Sketch5(50, 150, 25, 128, c), host);
    if (c > 50) AdjustSaturation(want, c / 2, host);
    AdaptiveSharpen(want, want, 15);
    if (c > 50) EqualizeHistogram(want, 0.2f);
    EXPECT_TRUE(got.SamePixels(want)) << c;
  }
  // Texture at strength 200 over a uniform tile of 128 lightens by 8, from row and column 1.
  Bitmap24 tile = MakePicture(256, 256, [](int, int) { return Grey(128); });
  host.paperTile = &tile;
  TEffectParameters p = Sketch5(50, 150, 25, 128, 0);
  p.UseTexture = true;
  p.TextureStrength = 1;
  Bitmap24 grey = MakePicture(8, 8, [](int, int) { return Grey(100); });
  FinishPencilSketch5(grey, p, host);
  EXPECT_EQ(PixelAt(grey, 4, 4), Grey(108));
  EXPECT_EQ(PixelAt(grey, 0, 4), Grey(100));
}

TEST(PencilSketch5, RepeatedRunsAreEqualAndTheSeedIsLeftAt1969) {
  RecordingHost host;
  host.pictures["RepositoryPencilImageList"] = PencilSheet();
  const Bitmap24 src = Scene(60, 45);
  const Bitmap24 first = Draw5(src, Defaults, host);
  EXPECT_EQ(RandSeed, 1969u);
  Bitmap24 again(60, 45);
  ApplyPencilSketch5(src, again, Defaults, host);  // continues from the seed the first left
  EXPECT_TRUE(first.SamePixels(again));
  EXPECT_TRUE(src.SamePixels(Scene(60, 45)));
  // Another seed gives other pencil lines.
  RandSeed = 7;
  Bitmap24 other(60, 45);
  ApplyPencilSketch5(src, other, Defaults, host);
  EXPECT_FALSE(first.SamePixels(other));
}

TEST(PencilSketch5, AStopEndsAtTheEndOfARow) {
  RecordingHost host;
  host.onPump = [](RecordingHost& h) { h.abort = true; };
  const Bitmap24 src = Scene(40, 30);
  const Bitmap24 out = Draw5(src, Defaults, host);
  EXPECT_EQ(host.pumps, 1);
  EXPECT_EQ(host.progress.back(), (ProgressCall{0, 29, 1, 3}));
  // Only row 0 was drawn.
  for (int y = 2; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(out, x, y), Grey(255)) << x << "," << y;
}

TEST(PencilSketch5, TinyPicturesAndTheFinalChain) {
  RecordingHost host;
  for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {1, 7}, {7, 1}, {3, 3}}) {
    const Bitmap24 out = Draw5(Scene(w, h), Defaults, host);
    EXPECT_EQ(out.Width(), w);
    EXPECT_EQ(out.Height(), h);
  }
  const Bitmap24 src = Scene(30, 20);
  Bitmap24 result;
  RandSeed = 1969;
  RenderPencilSketch5(src, result, Defaults, host);
  EXPECT_TRUE(result.SamePixels(Draw5(src, Defaults, host)));
}

}  // namespace
