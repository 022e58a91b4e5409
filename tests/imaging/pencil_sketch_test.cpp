#include "imaging/effects/pencil_sketch.h"

#include <gtest/gtest.h>

#include <set>

#include "imaging/core/random.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

TEffectParameters PencilDefaults() { return WithSliders({25, 100, 80, 160, 25}); }

// A grey texture with some grain, so that rows differ.
Bitmap24 GrainTexture() {
  return MakePicture(512, 166, [](int x, int y) { return Grey(static_cast<uint8_t>(60 + (x * 7 + y * 13) % 150)); });
}

Bitmap24 Portrait(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) {
    const int dx = x - w / 2, dy = y - h / 2;
    if (dx * dx + 2 * dy * dy < w * w / 8) return Bgr{90, 140, 210};
    return Bgr{static_cast<uint8_t>(x * 255 / w), 120, static_cast<uint8_t>(y * 255 / h)};
  });
}

class PencilSketchTest : public ::testing::Test {
 protected:
  void SetUp() override { host.pictures[PencilTexturePictureName] = Flat(512, 166, 128); }
  RecordingHost host;
};

TEST_F(PencilSketchTest, FlatPictureGivesTheFlatFillAndWhiteLastRowsAndColumns) {
  const Bitmap24 src = Flat(40, 30, 128);
  for (int threshold : {25, 0}) {
    TEffectParameters params = PencilDefaults();
    params.SliderValues[0] = threshold;
    Bitmap24 dst;
    ApplyPencilSketch(src, dst, params, host);
    std::set<int> inside;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const Bgr p = PixelAt(dst, x, y);
        ASSERT_TRUE(p.B == p.G && p.G == p.R);
        if (x >= 38 || y >= 28)
          ASSERT_EQ(p.R, 255) << x << "," << y;
        else
          inside.insert(p.R);
      }
    if (threshold == 0)
      EXPECT_EQ(inside, (std::set<int>{183}));  // every pixel an edge pixel
    else
      EXPECT_EQ(inside, (std::set<int>{211, 255}));  // 255 where the flip lightens
  }
}

TEST_F(PencilSketchTest, ThreeByThreeDrawsItsOnePixel) {
  TEffectParameters params = PencilDefaults();
  params.SliderValues[0] = 0;
  Bitmap24 dst;
  ApplyPencilSketch(Flat(3, 3, 128), dst, params, host);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(dst, x, y), Grey(x == 0 && y == 0 ? 183 : 255));
}

TEST_F(PencilSketchTest, SameDrawingWhateverTheSeedWas) {
  host.pictures[PencilTexturePictureName] = GrainTexture();
  const Bitmap24 src = Portrait(70, 50);
  Bitmap24 a, b;
  RandSeed = 1;
  ApplyPencilSketch(src, a, PencilDefaults(), host);
  RandSeed = 777777;
  ApplyPencilSketch(src, b, PencilDefaults(), host);
  EXPECT_TRUE(a.SamePixels(b));
  // Source and destination may be one picture.
  Bitmap24 same = src;
  ApplyPencilSketch(same, same, PencilDefaults(), host);
  EXPECT_TRUE(a.SamePixels(same));
}

TEST_F(PencilSketchTest, SelectiveSoftenReadsWhatItAlreadySoftened) {
  // Without the flip every fill pixel is 211; the white row under the
  // drawing blends in reading order: (2*255 + 3*211 + 255 + 255 + 3*255) div
  // 10 = 241, then its right neighbour sees 241 on its left: 240.
  TEffectParameters params = PencilDefaults();
  params.SoftenEdges = true;
  Bitmap24 dst;
  ApplyPencilSketch(Flat(8, 8, 128), dst, params, host);
  EXPECT_EQ(PixelAt(dst, 3, 3), Grey(211));
  EXPECT_EQ(PixelAt(dst, 1, 6), Grey(241));
  EXPECT_EQ(PixelAt(dst, 2, 6), Grey(240));
  EXPECT_EQ(PixelAt(dst, 0, 6), Grey(255));  // column 0 is not softened
}

TEST_F(PencilSketchTest, TextureRepeatsEvery256Pixels) {
  // Tile 128 in column 0, 255 elsewhere; strong: 255 + 256 - 510 = 1. The
  // last row is white before the texture.
  Bitmap24 tile = MakePicture(256, 256, [](int x, int) { return Grey(x == 0 ? 128 : 255); });
  host.paperTile = &tile;
  TEffectParameters params = PencilDefaults();
  params.UseTexture = true;
  params.TextureStrength = 2;
  Bitmap24 dst;
  ApplyPencilSketch(Flat(300, 5, 128), dst, params, host);
  EXPECT_EQ(PixelAt(dst, 1, 4), Grey(1));
  EXPECT_EQ(PixelAt(dst, 255, 4), Grey(1));
  EXPECT_EQ(PixelAt(dst, 256, 4), Grey(255));
  EXPECT_EQ(PixelAt(dst, 0, 4), Grey(255));  // column 0 is not textured
}

TEST_F(PencilSketchTest, ProgressWhileBusyAndAbortAtTheFirstRow) {
  Bitmap24 tile = Flat(256, 256, 0);
  host.paperTile = &tile;
  TEffectParameters params = PencilDefaults();
  params.UseTexture = true;
  params.SoftenEdges = true;
  const Bitmap24 src = Portrait(20, 12);
  Bitmap24 dst;

  ApplyPencilSketch(src, dst, params, host);  // Busy clear: no reports, no pumps
  EXPECT_TRUE(host.progress.empty());
  EXPECT_EQ(host.pumps, 0);

  host.busy = true;
  ApplyPencilSketch(src, dst, params, host);
  ASSERT_EQ(host.progress.size(), 10u);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 9, 2, 3}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{9, 9, 2, 3}));
  EXPECT_EQ(host.pumps, 10);

  host.onPump = [](RecordingHost& h) { h.abort = true; };
  ApplyPencilSketch(src, dst, params, host);
  EXPECT_TRUE(dst.SamePixels(Flat(20, 12, 255)));  // nothing drawn, no soften, no texture
}

TEST_F(PencilSketchTest, TinyPicturesAndAMissingTexture) {
  host.pictures.clear();
  Bitmap24 tile = Flat(256, 256, 30);
  host.paperTile = &tile;
  TEffectParameters params = PencilDefaults();
  params.SoftenEdges = true;
  params.UseTexture = true;
  host.busy = true;
  const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (const auto& s : sizes) {
    Bitmap24 dst;
    ApplyPencilSketch(NoisePicture(s[0], s[1], 5), dst, params, host);
    EXPECT_EQ(dst.Width(), s[0]);
    EXPECT_EQ(dst.Height(), s[1]);
  }
}

TEST_F(PencilSketchTest, FinalChainTurnsSketchesTurnsBackAndCrops) {
  host.busy = true;
  const Bitmap24 src = Portrait(64, 48);
  Bitmap24 result = src;
  ASSERT_TRUE(RenderPencilSketch1Final(src, result, PencilDefaults(), host));
  EXPECT_EQ(result.Width(), 64);
  EXPECT_EQ(result.Height(), 48);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 100, 1, 3}));
  EXPECT_EQ(host.progress[host.progress.size() - 2], (ProgressCall{95, 100, 3, 3}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{100, 100, 3, 3}));
  EXPECT_EQ(host.resultPaneShown, 1);
  EXPECT_TRUE(host.messages.empty());

  // The same again gives the same picture.
  Bitmap24 again = src;
  ASSERT_TRUE(RenderPencilSketch1Final(src, again, PencilDefaults(), host));
  EXPECT_TRUE(again.SamePixels(result));
}

TEST_F(PencilSketchTest, FinalChainReportsAMemoryFailureOnce) {
  host.busy = true;
  const Bitmap24 src = Portrait(64, 48);
  Bitmap24 result = src;
  // The turned picture is larger than any picture of the source's size.
  const size_t sourceBytes = Bitmap24::StrideFor(64) * 48;
  PictureMemory::SetFailureHook([sourceBytes](size_t bytes) { return bytes > sourceBytes; });
  const bool ran = RenderPencilSketch1Final(src, result, PencilDefaults(), host);
  PictureMemory::SetFailureHook({});
  EXPECT_FALSE(ran);
  EXPECT_EQ(host.messages, (std::vector<std::string>{NotEnoughMemoryMessage}));
  EXPECT_FALSE(host.busy);
  EXPECT_TRUE(host.abort);
  EXPECT_TRUE(host.stopBatch);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 3, 3}));
  EXPECT_GE(host.resultPaneShown, 1);

  host = RecordingHost();
  host.busy = true;
  PictureMemory::SetFailureHook([](size_t) { return true; });
  const bool ranAtAll = RenderPencilSketch1Final(src, result, PencilDefaults(), host);
  PictureMemory::SetFailureHook({});
  EXPECT_FALSE(ranAtAll);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(host.busy);
}

TEST_F(PencilSketchTest, PreviewChainKeepsTheCropSize) {
  host.mode = TRenderMode::PreviewRender;
  const Bitmap24 crop = Portrait(200, 200);
  Bitmap24 out;
  RenderPencilSketch1Preview(crop, out, PencilDefaults(), host);
  EXPECT_EQ(out.Width(), 200);
  EXPECT_EQ(out.Height(), 200);
  EXPECT_FALSE(out.SamePixels(Flat(200, 200, 255)));
}

}  // namespace
