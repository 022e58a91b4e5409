#include "imaging/effects/brush3d.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A bristle brush like the built-in one: black, its relief in the alpha
// channel, denser towards the middle.
Bitmap32 Bristles(int w = Brush3DWidth, int h = Brush3DHeight) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Pixel(x, y);
      const int dx = x - w / 2, dy = y - h / 2;
      const int r2 = dx * dx + dy * dy;
      p[3] = static_cast<uint8_t>(r2 < 45 * 45 ? std::max(0, 200 - r2 / 12 - (x * 7 % 5) * 15) : 0);
    }
  return b;
}

class BrushHost : public RecordingHost {
 public:
  const Bitmap32* PaintBrush3D() const override { return brush.Empty() ? nullptr : &brush; }
  Bitmap32 brush = Bristles();
};

// Hills and a sun: forms with edges for the strokes to follow.
Bitmap24 Landscape(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) {
    const int dx = x - w / 3, dy = y - h / 4;
    if (dx * dx + dy * dy < h * h / 40) return Bgr{60, 200, 250};
    if (y > h / 2 + ((x * 13) % 40) - 20) return Bgr{40, 120, 60};
    return Bgr{230, static_cast<uint8_t>(150 + y % 60), 120};
  });
}

Bitmap24 Paint(bool final, Bitmap24 src, const std::array<int, 5>& s, RenderHost& host, bool doubleSize = false,
               const TBrush3DStats* stats = nullptr) {
  Bitmap24 dst;
  if (final)
    ApplyPainting10(src, dst, s[0], s[1], s[2], s[3], s[4], doubleSize, host, stats);
  else
    ApplyBrush3DPainting(src, dst, s[0], s[1], s[2], s[3], s[4], doubleSize, host, stats);
  return dst;
}

const std::array<int, 5> Defaults = {50, 50, 50, 130, 130};

TEST(Brush3D, SweepsStrengthAndBrushPreparation) {
  EXPECT_EQ(Brush3DSweeps(200, 200), 1);
  EXPECT_EQ(Brush3DSweeps(19, 5000), 1);
  EXPECT_EQ(Brush3DSweeps(4000, 3000), 300);
  EXPECT_EQ(Brush3DStrength(130), 193);

  // Another size is placed unscaled at the top left; alpha scaled and capped.
  Bitmap32 wide(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      uint8_t* p = wide.Pixel(x, y);
      p[0] = 10, p[1] = 20, p[2] = static_cast<uint8_t>(x), p[3] = 200;
    }
  const Bitmap32 b = PrepareBrush3D(&wide, 193);
  ASSERT_EQ(b.Width(), Brush3DWidth);
  ASSERT_EQ(b.Height(), Brush3DHeight);
  EXPECT_EQ(b.Pixel(93, 94)[2], 93);
  EXPECT_EQ(b.Pixel(93, 94)[3], 200 * 193 / 255);
  EXPECT_EQ(PrepareBrush3D(&wide, 400).Pixel(5, 5)[3], 255);
  Bitmap32 dot(1, 1);
  dot.Pixel(0, 0)[3] = 255;
  const Bitmap32 small = PrepareBrush3D(&dot, 255);
  EXPECT_EQ(small.Pixel(0, 0)[3], 255);
  EXPECT_EQ(small.Pixel(1, 0)[3], 0);
  EXPECT_EQ(small.Pixel(93, 94)[3], 0);
  EXPECT_EQ(PrepareBrush3D(nullptr, 193).Pixel(47, 47)[3], 0);
}

TEST(Brush3D, SamePaintingWhateverThePriorSeed) {
  const Bitmap24 src = Landscape(120, 100);
  BrushHost host;
  RandSeed = 1;
  const Bitmap24 a = Paint(true, src, Defaults, host);
  RandSeed = 0xDEADBEEF;
  const Bitmap24 b = Paint(true, src, Defaults, host);
  EXPECT_TRUE(a.SamePixels(b));
  EXPECT_FALSE(a.SamePixels(Flat(120, 100, 255)));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
}

TEST(Brush3D, AnAbortBeforehandReturnsAtTheFirstEvenLevel) {
  BrushHost host;
  host.abort = true;
  Bitmap24 src = Landscape(60, 50);
  Bitmap24 dst(7, 3);
  ApplyPainting10(src, dst, 50, 50, 50, 130, 200, false, host);
  EXPECT_TRUE(dst.SamePixels(Flat(60, 50, 255)));
  Bitmap24 expected(Landscape(60, 50));
  AdjustSaturation(expected, (200 - 128) * 100 / 128, host);
  EXPECT_TRUE(src.SamePixels(expected));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
}

TEST(Brush3D, AUniformPictureGetsNoFineDabs) {
  for (int abstraction : {1, 50, 255}) {
    BrushHost host;
    int coarse = 0, fine = 0;
    TBrush3DStats stats;
    stats.OnDab = [&](int level) { ++(level < 1700 ? fine : coarse); };
    Paint(false, Flat(80, 80, 128), {50, 50, abstraction, 130, 130}, host, false, &stats);
    EXPECT_EQ(fine, 0) << abstraction;
    EXPECT_GT(coarse, 0) << abstraction;
  }
}

TEST(Brush3D, PreviewAndFinalDifferWithTheDoubledBrush) {
  const Bitmap24 src = Landscape(150, 120);
  BrushHost host;
  const Bitmap24 preview = Paint(false, src, Defaults, host, true);
  const Bitmap24 final = Paint(true, src, Defaults, host, true);
  const Bitmap24 single = Paint(true, src, Defaults, host, false);
  EXPECT_FALSE(preview.SamePixels(final));
  EXPECT_FALSE(final.SamePixels(single));
}

TEST(Brush3D, OddPicturesAndBrushesPaintWithoutFault) {
  struct Case {
    int W, H;
    int BrushW, BrushH;
  };
  const Case cases[] = {{1, 40, 94, 95}, {2, 40, 94, 95}, {40, 1, 94, 95}, {2, 2, 94, 95},
                        {3, 3, 94, 95},  {60, 50, 1, 1},  {60, 50, 300, 200}, {60, 50, 0, 0}};
  for (const Case& c : cases) {
    BrushHost host;
    host.brush = c.BrushW ? Bristles(c.BrushW, c.BrushH) : Bitmap32();
    for (bool final : {false, true}) {
      const Bitmap24 dst = Paint(final, Landscape(c.W, c.H), Defaults, host, true);
      EXPECT_EQ(dst.Width(), c.W);
      EXPECT_EQ(dst.Height(), c.H);
    }
  }
  // A transparent brush paints nothing: the sharpened white stays white.
  BrushHost clear;
  clear.brush = Bitmap32(94, 95);
  EXPECT_TRUE(Paint(true, Landscape(70, 60), Defaults, clear).SamePixels(Flat(70, 60, 255)));
}

TEST(Brush3D, ChainsFinishAndFrameTheProgress) {
  const Bitmap24 src = Landscape(90, 70);
  BrushHost host;
  Bitmap24 result(src);
  RenderPainting10(src, result, WithSliders(Defaults), host);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 100, 1, 1}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
  EXPECT_TRUE(result.SamePixels(Paint(true, src, Defaults, host)));
  Bitmap24 out;
  PatchBrush3DPainting(src, out, WithSliders(Defaults), host);
  EXPECT_TRUE(out.SamePixels(Paint(false, src, Defaults, host)));
}

}  // namespace
