#include "imaging/effects/painting9.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/paint_textures.h"
#include "tests/support/paint_texture_pictures.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A portrait-like picture: a warm oval face on a cool, graded background.
Bitmap24 Portrait(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) {
    const int dx = x - w / 2, dy = y - h / 2;
    if (dx * dx * 4 + dy * dy * 2 < w * w / 3) return Bgr{110, 150, 210};
    if (y > (3 * h) / 4) return Bgr{60, 40, 30};
    return Bgr{static_cast<uint8_t>(200 - y % 200 / 2), 160, 90};
  });
}

Bitmap24 Paint(const Bitmap24& src, const std::array<int, 5>& s, RecordingHost& host) {
  Bitmap24 dst(src.Width(), src.Height());
  ApplyPainting9(src, dst, s[0], s[1], s[2], s[3], s[4], TEffectParameters{}, host);
  return dst;
}

class Painting9Test : public ::testing::Test {
 protected:
  void SetUp() override { ResetPaintTextures(); }
  void TearDown() override { ResetPaintTextures(); }
};

TEST_F(Painting9Test, SlidersTurnIntoCostsAttemptsAndBudgets) {
  EXPECT_EQ(Painting9RayCost(0), 13);
  EXPECT_EQ(Painting9RayCost(170), 5);
  EXPECT_EQ(Painting9RayCost(236), 1);
  EXPECT_EQ(Painting9RayCost(255), 1);
  EXPECT_EQ(Painting9Attempts(1, 1), 1);
  EXPECT_EQ(Painting9Attempts(200, 200), 1);
  EXPECT_EQ(Painting9Attempts(800, 800), 16);
  EXPECT_EQ(Painting9Attempts(4000, 3000), 100);
  EXPECT_EQ(Painting9Attempts(32767, 15000), 100);
}

TEST_F(Painting9Test, SamePaintingWhateverThePriorSeedAndTexturesLoadedOnFirstUse) {
  const Bitmap24 src = Portrait(120, 90);
  RecordingHost host;
  GivePaintTexturePictures(host);
  RandSeed = 3;
  const Bitmap24 first = Paint(src, {2, 170, 90, 127, 10}, host);
  EXPECT_TRUE(PaintTexturesLoaded());
  RandSeed = 777777;
  const Bitmap24 second = Paint(src, {2, 170, 90, 127, 10}, host);
  EXPECT_TRUE(first.SamePixels(second));
  EXPECT_FALSE(first.SamePixels(Flat(120, 90, 255)));
  // Without the texture pictures the daubs are flat: another picture.
  ResetPaintTextures();
  RecordingHost bare;
  EXPECT_FALSE(Paint(src, {2, 170, 90, 127, 10}, bare).SamePixels(first));
}

TEST_F(Painting9Test, WhiteStaysWhiteForAnySliders) {
  const std::array<int, 5> cases[] = {
      {7, 170, 90, 127, 10}, {0, 0, 0, 0, 0}, {3, 255, 100, 255, 255}, {1, 40, 20, 60, 128}};
  for (const auto& s : cases) {
    RecordingHost host;
    EXPECT_TRUE(Paint(Flat(60, 50, 255), s, host).SamePixels(Flat(60, 50, 255))) << s[0] << " " << s[3];
  }
}

TEST_F(Painting9Test, ProgressFramesAndTheStepsRowsOneAndFourSwitch) {
  RecordingHost host;
  Paint(Portrait(80, 60), {0, 170, 90, 0, 10}, host);
  // Row 1 at 0: one iteration, reported (0, 0, 2, 2); row 4 at 0: no edge
  // strokes, so nothing reports as pass 1 but the opening call.
  ASSERT_GE(host.progress.size(), 3u);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 100, 1, 2}));
  EXPECT_EQ(host.progress[1], (ProgressCall{0, 0, 2, 2}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 2, 2}));
  for (size_t i = 1; i < host.progress.size(); ++i) EXPECT_EQ(host.progress[i].Pass, 2);

  RecordingHost withEdges;
  Paint(Portrait(80, 60), {0, 170, 90, 200, 10}, withEdges);
  EXPECT_GT(std::count_if(withEdges.progress.begin(), withEdges.progress.end(),
                          [](const ProgressCall& c) { return c.Pass == 1 && c.Passes == 2; }),
            1);
}

TEST_F(Painting9Test, AbortKeepsTheDaubsWithoutTheToneStep) {
  RecordingHost host;
  host.onPump = [](RecordingHost& h) {
    if (h.pumps == 4) h.abort = true;
  };
  const Bitmap24 src = Portrait(100, 80);
  // No edge layer: the first pump is the one after it, then one per attempt.
  const Bitmap24 dst = Paint(src, {7, 170, 90, 0, 10}, host);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 2, 2}));
  EXPECT_EQ(host.pumps, 4);
  // The daubs painted before the stop stay.
  EXPECT_FALSE(dst.SamePixels(Flat(100, 80, 255)));
}

TEST_F(Painting9Test, TinyPicturesPaintWithoutFault) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 200}}) {
    RecordingHost host;
    const Bitmap24 dst = Paint(Portrait(w, h), {2, 170, 90, 127, 10}, host);
    EXPECT_EQ(dst.Width(), w);
    EXPECT_EQ(dst.Height(), h);
  }
}

// The painting's bytes on a few fixed pictures, sliders and both render
// modes, captured from the plainly written painting so that a faster one
// must give the same: odd sizes, a 1-pixel picture, the edge layer off and on.
TEST_F(Painting9Test, PaintsTheSameBytesAsBefore) {
  struct Case {
    int W, H;
    std::array<int, 5> S;
    bool Preview;
    uint64_t Hash;
  };
  const Case cases[] = {{121, 93, {2, 170, 90, 127, 10}, false, 17623243346363325774u},
                        {97, 131, {1, 20, 200, 0, 250}, true, 3386782735553257929u},
                        {203, 77, {1, 255, 5, 60, 0}, false, 12689681440237391384u},
                        {1, 1, {2, 170, 90, 127, 10}, false, 1345635800319830665u},
                        {5, 3, {1, 170, 90, 127, 10}, true, 12084569463687640184u}};
  for (const Case& c : cases)
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      RecordingHost host;
      GivePaintTexturePictures(host);
      if (c.Preview) host.mode = TRenderMode::PreviewRender;
      const Bitmap24 dst = Paint(Portrait(c.W, c.H), c.S, host);
      EXPECT_EQ(PixelDigest(dst), c.Hash) << c.W << "x" << c.H << " threads " << threads;
    }
}

// A sky with a strong grain, whose short rays make daubs of the size a
// photograph gives.
Bitmap24 GrainedSky(int side) {
  const Bitmap24 sky = Sky(side, side), noise = NoisePicture(side, side, 3);
  return MakePicture(side, side, [&](int x, int y) {
    const Bgr a = PixelAt(sky, x, y), n = PixelAt(noise, x, y);
    auto grained = [](uint8_t v, uint8_t g) { return static_cast<uint8_t>(std::clamp(v + g * 48 / 255 - 24, 0, 255)); };
    return Bgr{grained(a.B, n.B), grained(a.G, n.G), grained(a.R, n.R)};
  });
}

// The live preview's chain at full zoom and at 25 % (the 200 x 200 and
// 800 x 800 crops) with the catalogue's settings, softened and textured as
// the preview finishes it, at several thread counts.
TEST_F(Painting9Test, PreviewCropsKeepTheirBytes) {
  struct Case {
    int Side;
    std::vector<int> Threads;
    uint64_t Hash;
  };
  const Case cases[] = {{200, {1, 2, 3, 8}, 8432877967988827451u}, {800, {1, 8}, 12601464029294849010u}};
  const Bitmap24 tile = NoisePicture(256, 256, 9);
  for (const Case& c : cases)
    for (int threads : c.Threads) {
      ScopedPictureThreads scope(threads);
      RecordingHost host;
      GivePaintTexturePictures(host);
      host.mode = TRenderMode::PreviewRender;
      host.paperTile = &tile;
      TEffectParameters p = WithSliders({7, 170, 90, 127, 10});
      p.SoftenEdges = true;
      p.UseTexture = true;
      p.TextureStrength = 1;
      Bitmap24 crop(c.Side, c.Side);
      PreviewPainting9(GrainedSky(c.Side), crop, p, host);
      EXPECT_EQ(PixelDigest(crop), c.Hash) << c.Side << " threads " << threads;
    }
}

// Keeps a digest of the preview at each repaint; Whole: the host cannot tell
// whether a pump ran events, so every showing draws the whole picture.
// Scribbling: every third pump runs events and every sixth draws on the
// preview, as another window's handler might.
struct FrameHost : RecordingHost {
  FrameHost(bool whole, bool scribbling) : whole_(whole), scribbling_(scribbling) {
    mode = TRenderMode::PreviewRender;
    preview.Fill(clBlack);
  }
  int64_t EventPasses() const override { return whole_ ? -1 : eventPasses; }
  void RepaintPreview() override {
    ++previewRepaints;
    frames.push_back(PixelDigest(preview));
  }
  void ProcessMessages() override {
    ++pumps;
    if (!scribbling_ || pumps % 3 != 0) return;
    ++eventPasses;
    if (pumps % 6 != 0) return;
    ++scribbles;
    for (int y = 20; y < 120; ++y)
      for (int x = 30; x < 170; ++x) SetPixelAt(preview, x, y, Bgr{255, 0, static_cast<uint8_t>(pumps)});
  }
  std::vector<uint64_t> frames;
  int scribbles = 0;

 private:
  bool whole_, scribbling_;
};

// Between two showings only the daubs laid since are drawn again, unless a
// pump may have drawn on the preview: every repaint shows what a whole
// redraw would, at any thread count, for pictures larger and smaller than
// the preview.
TEST_F(Painting9Test, ThePreviewShowsEachStepAsAWholeRedrawWould) {
  for (const Bitmap24& src : {Portrait(420, 330), Portrait(150, 120)})
    for (bool scribbling : {false, true})
      for (int threads : {1, 8}) {
        ScopedPictureThreads scope(threads);
        FrameHost whole(true, scribbling), changed(false, scribbling);
        const Bitmap24 a = Paint(src, {8, 170, 90, 127, 10}, whole);
        const Bitmap24 b = Paint(src, {8, 170, 90, 127, 10}, changed);
        EXPECT_TRUE(a.SamePixels(b));
        ASSERT_GT(whole.frames.size(), 20u);
        if (scribbling) {
          EXPECT_GT(changed.scribbles, 3);
        }
        EXPECT_EQ(whole.frames, changed.frames) << src.Width() << " scribbling " << scribbling << " threads " << threads;
      }
}

TEST_F(Painting9Test, PreviewShowsItsProgressFrameAndChainsFinish) {
  RecordingHost host;
  host.mode = TRenderMode::PreviewRender;
  const Bitmap24 src = Portrait(200, 200);
  Bitmap24 crop(200, 200);
  PreviewPainting9(src, crop, WithSliders({1, 170, 90, 127, 10}), host);
  EXPECT_GT(host.previewRepaints, 0);
  EXPECT_EQ(PixelAt(host.preview, 0, 0), Grey(0));
  EXPECT_EQ(PixelAt(host.preview, 1, 198), Grey(0));
  RecordingHost finalHost;
  Bitmap24 result(src);
  RenderPainting9(src, result, WithSliders({1, 170, 90, 127, 10}), finalHost);
  EXPECT_TRUE(result.SamePixels(crop));
  EXPECT_EQ(finalHost.progress.front(), (ProgressCall{0, 100, 1, 1}));
  EXPECT_EQ(finalHost.progress.back(), (ProgressCall{101, 100, 1, 1}));
}

}  // namespace
