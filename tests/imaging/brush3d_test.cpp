/*
 * Tests the 3D brush painting, whose fast versions (ApplyPainting10 for the final render and
 * ApplyBrush3DPainting for the preview) must match PlainPainting, a direct per-pixel reference, at
 * every thread count. Pictures come from Landscape, noise and photo-like helpers. BrushHost
 * supplies a bristle brush made by Bristles, and FrameHost records each preview frame. Other tests
 * cover brush preparation, sweep counts, sameness whatever the prior random seed, progress
 * framing, pumping by work budget, stops ending within one sweep, and pinned digests on larger
 * pictures.
 */
#include "imaging/effects/brush3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A bristle brush like the built-in one: black, its relief in the alpha
// channel, denser towards the middle.
Bitmap32 Bristles(int w = Brush3DWidth, int h = Brush3DHeight) {
  // Only alpha is drawn; the colour bytes stay as constructed.
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Pixel(x, y);
      const int dx = x - w / 2, dy = y - h / 2;
      const int r2 = dx * dx + dy * dy;
      // Alpha is set only within radius 45 of the centre. It falls by r2 / 12 towards the rim and
      // by up to 60 in column stripes from x * 7 % 5, so a centre pixel with x * 7 % 5 = 0 gets
      // 200.
      p[3] = static_cast<uint8_t>(r2 < 45 * 45 ? std::max(0, 200 - r2 / 12 - (x * 7 % 5) * 15) : 0);
    }
  return b;
}

class BrushHost : public RecordingHost {
 public:
  // An empty brush is passed on as no brush, which PrepareBrush3D turns into a fully transparent
  // one.
  const Bitmap32* PaintBrush3D() const override { return brush.Empty() ? nullptr : &brush; }
  Bitmap32 brush = Bristles();
};

// Hills and a sun: forms with edges for the strokes to follow.
Bitmap24 Landscape(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) {
    const int dx = x - w / 3, dy = y - h / 4;
    // Sun: a disc at (w / 3, h / 4) with squared radius h * h / 40.
    if (dx * dx + dy * dy < h * h / 40) return Bgr{60, 200, 250};
    // Ground lies below a jagged line that shifts up to 20 rows either way with x.
    if (y > h / 2 + ((x * 13) % 40) - 20) return Bgr{40, 120, 60};
    // Sky, its middle byte varying in bands 60 rows tall.
    return Bgr{230, static_cast<uint8_t>(150 + y % 60), 120};
  });
}

// Takes src by value, because ApplyPainting10 adjusts the saturation of the picture it is given in
// place (see the abort test) and would otherwise change the caller's picture.
Bitmap24 Paint(bool final, Bitmap24 src, const std::array<int, 5>& s, RenderHost& host, bool doubleSize = false,
               const TBrush3DStats* stats = nullptr) {
  Bitmap24 dst;
  // The sliders are passed in the order they sit in s; stats, when given, receives the dab and
  // work callbacks.
  if (final)
    ApplyPainting10(src, dst, s[0], s[1], s[2], s[3], s[4], doubleSize, host, stats);
  else
    ApplyBrush3DPainting(src, dst, s[0], s[1], s[2], s[3], s[4], doubleSize, host, stats);
  return dst;
}

const std::array<int, 5> Defaults = {50, 50, 50, 130, 130};

// The painting written plainly: every dab tests each pixel of its square
// against the disc and the brush, and mixes its paint afresh.
Bitmap24 PlainPainting(bool final, Bitmap24 src, const std::array<int, 5>& s, const Bitmap32* picture,
                       bool doubleSize) {
  using i64 = int64_t;
  // A fixed seed, so the dabs drawn do not depend on earlier use of Random.
  RandSeed = 69006;
  Bitmap24 dst(src.Width(), src.Height());
  RecordingHost quiet;
  // Saturation offset from slider 4: 130 gives 2 * 100 / 128 = 1, 200 gives 56 and 0 gives -100.
  AdjustSaturation(src, (s[4] - 128) * 100 / 128, quiet);
  // Slider 3 passes through Brush3DStrength (130 gives 193). B scales the brush's alpha, the
  // small-delta threshold and the small-stroke test.
  const int B = Brush3DStrength(s[3]);
  const Bitmap32 brush = PrepareBrush3D(picture, B);
  const int w = src.Width(), h = src.Height(), hw = Brush3DWidth / 2, hh = Brush3DHeight / 2;
  // Q = 4 * slider 0 is the last level painted. The doubled brush scales strokes by 3 in the final
  // render and by 2 in the preview.
  const int Q = 4 * s[0], S1 = s[1], S2 = s[2], factor = doubleSize ? (final ? 3 : 2) : 1;
  // The previous stroke's size carries between dabs and feeds the next stroke's divisor t.
  int prevWid = 0, prevLen = 0;
  auto at = [](const Bitmap24& b, i64 x, i64 y) { return b.Row(static_cast<int>(y)) + 3 * x; };
  // Lays one dab at the given level. It returns true, which ends the current sweep's dab loop,
  // only when a stroke meets more conflicts than its limit.
  auto dab = [&](int level) {
    int x = Random(w - 2) + 1, y = Random(h - 2) + 1;
    // Levels from 1500 up retry, up to 249 more times, for a spot where the painting is still pure
    // white (channel sum 765).
    if (level >= 1500)
      for (int tries = 1; tries < 250; ++tries) {
        const uint8_t* d = at(dst, x, y);
        if (d[0] + d[1] + d[2] == 765) break;
        x = Random(w - 2) + 1;
        y = Random(h - 2) + 1;
      }
    int gv = 0, gh = 0;
    for (int c = 0; c < 3; ++c) {
      auto p = [&](int dx, int dy) { return at(src, x + dx, y + dy)[c]; };
      // For each channel, vertical and horizontal gradients with weights 3, 10, 3 are computed,
      // and the largest signed value over the channels is kept for each direction.
      const int v = 3 * p(-1, -1) + 10 * p(0, -1) + 3 * p(1, -1) - 3 * p(-1, 1) - 10 * p(0, 1) - 3 * p(1, 1);
      const int hz = 3 * p(-1, -1) + 10 * p(-1, 0) + 3 * p(-1, 1) - 3 * p(1, -1) - 10 * p(1, 0) - 3 * p(1, 1);
      gv = c == 0 ? v : std::max(gv, v);
      gh = c == 0 ? hz : std::max(gh, hz);
    }
    int strength = std::abs(gh) + std::abs(gv);
    const int r = Random(S2);
    // Edge gate: below level 1700, a dab is skipped when 10 * S2 less a random amount exceeds the
    // gradient strength, so a higher slider 2 keeps fine strokes to stronger edges. Levels from
    // 1700 up skip the gate.
    if (level < 1700 && 10 * S2 - r > strength) return false;
    // Rescaled, so a strength of 1000 becomes (1000 >> 7) + 1 = 8.
    strength = (strength >> 7) + 1;
    // t is capped at 5 and drawn from a range set by the previous stroke's size less a quarter of
    // the strength; the fine-level weight is divided by it.
    const int t = std::min(Random(std::max((prevWid + prevLen) / 6 - strength / 4, 0)) + 1, 5);
    const uint8_t* sp = at(src, x, y);
    int sc[3], pc[3];
    for (int c = 0; c < 3; ++c) {
      sc[c] = sp[c];
      // The paint starts as the source colour doubled and capped; the brush alpha mixes it back
      // towards the source below.
      pc[c] = std::min(2 * sc[c], 255);
    }
    // With an edge, the stroke runs a quarter turn from the gradient, along the edge; otherwise
    // its angle is random, in hundredths of a radian.
    const double angle =
        strength > 1 ? std::atan2(static_cast<double>(static_cast<float>(gv)), static_cast<double>(static_cast<float>(gh))) + 1.5707
                     : Random(628) / 100.0;
    int len = Random(level / 80 + strength / 2) + 2;
    int wid = Random(level / 65) + 1;
    // Levels from 1700 up stretch strokes by 1.8 in length and 2.2 in width, and keep each between
    // 20 and the brush's size.
    if (level >= 1700) {
      len = std::max(std::min(Brush3DWidth, len * 180 / 100), 20);
      wid = std::max(std::min(Brush3DHeight, wid * 220 / 100), 20);
    }
    len *= factor;
    wid *= factor;
    // The stroke runs from (x - ox, y - oy) to (x + ox, y + oy), so len is its half-length.
    const int ox = static_cast<int>(std::floor(std::cos(angle) * len));
    const int oy = static_cast<int>(std::floor(std::sin(angle) * len));
    i64 x1 = x - ox, y1 = y - oy;
    const i64 x2 = x + ox, y2 = y + oy;
    // Only the final render clamps the start into the picture. The preview's start may lie outside
    // it, and the end is never clamped.
    if (final) {
      x1 = std::clamp<i64>(x1, 0, w - 1);
      y1 = std::clamp<i64>(y1, 0, h - 1);
    }
    if (wid >= Brush3DHeight) wid = Brush3DHeight - 1;
    // Half-sizes of the square searched around each stroke point, about 1.43 times the width. They
    // are capped at the brush's half-sizes, so brush lookups stay inside it.
    const int rX = std::min(hw, wid * 143 / 100), rY = std::min(hh, wid * 143 / 100);
    // Conflict limit: width times length, tripled above level 1700.
    const i64 limit = level <= 1700 ? i64{wid} * len : 3 * i64{wid} * len;
    prevWid = wid;
    prevLen = len;
    // These flags pick the gentler fade divisors, 22 for small and 18 for tiny strokes.
    const bool small = level <= B / 3 + Q + 50 && wid <= 25 && len <= 25 && strength >= 10;
    const bool tiny = wid < 5 && len < 5 && strength > 16;
    i64 z = 0;
    // Points are taken at k = 1 .. steps, so the start point is skipped and a zero-length stroke
    // paints nothing. For example, x1 = 10, x2 = 20 and steps 10 give px = 11 .. 20.
    const i64 steps = static_cast<i64>(std::floor(std::sqrt(static_cast<double>((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)))));
    for (i64 k = 1; k <= steps; ++k) {
      const i64 px = (x2 * k + (steps - k) * x1) / steps, py = (y2 * k + (steps - k) * y1) / steps;
      // Rows run from py - rY to py + rY - 1, clipped to the picture; the columns work alike.
      for (i64 j = std::max<i64>(py - rY, 0); j <= std::min<i64>(h - 1, py + rY - 1); ++j) {
        for (i64 i = std::max<i64>(px - rX, 0); i <= std::min<i64>(w - 1, px + rX - 1); ++i) {
          const i64 di = i - px, dj = j - py;
          // Only pixels within distance wid of the stroke point are painted.
          if (di * di + dj * dj > i64{wid} * wid) continue;
          const uint8_t* bp = brush.Row(static_cast<int>(hh + dj)) + 4 * (hw + di);
          const int a = bp[3];
          // Near-transparent brush pixels, with alpha of 14 or less, lay nothing.
          if (a <= 14) continue;
          int mix[3];
          // Alpha 0 gives the doubled colour, and higher alpha moves the paint towards the source
          // colour.
          for (int c = 0; c < 3; ++c) mix[c] = ((256 - a) * pc[c] + a * sc[c]) >> 8;
          const int weight = level <= 1700 ? a / t : a * 10 / 15;
          const uint8_t* ps = at(src, i, j);
          // Summed channel distance plus 1, so 1 .. 766; a value of 500 or more counts as a
          // conflict.
          const int delta = std::abs(ps[0] - mix[0]) + std::abs(ps[1] - mix[1]) + std::abs(ps[2] - mix[2]) + 1;
          if (delta >= 500) {
            ++z;
            // Below level 1700, a stroke ends at the first conflict past its limit; coarser levels
            // check only after each row.
            if (level < 1700 && z > limit) return true;
          }
          const int divisor = small ? 22 : (delta < B / 3 + 1 || tiny) ? 18 : 12;
          // Fade amount: weight 100 and delta 91 with divisor 12 give 100 - 910 / 12 = 25. Below
          // 5, nothing is laid.
          const int e = std::clamp(weight - delta * 10 / divisor, 0, 255);
          if (e < 5) continue;
          uint8_t* pd = dst.Row(static_cast<int>(j)) + 3 * i;
          // Blends e / 256 of the paint over the painting. The paint is darkened by the brush's
          // byte 2, and a zero byte 2 leaves it at 255 / 256.
          for (int c = 0; c < 3; ++c)
            pd[c] = static_cast<uint8_t>(((256 - e) * pd[c] + (((255 - bp[2]) * e * mix[c]) >> 8)) >> 8);
        }
        if (z > limit) return true;
      }
    }
    return false;
  };
  // Pictures under 3 pixels in either direction get no dabs, only the sharpening.
  if (w >= 3 && h >= 3) {
    int m = 0;
    // Levels run down from 1800 plus at most 50 to Q.
    for (int level = 1800 + std::min(S1 / 2, 50); level >= Q; --level) {
      // m stays 0 above level 1570. It is also updated on odd levels, before they are skipped. For
      // example, level 1560 with Q = 200 gives 40 / 40 * 1 = 1, and m is tripled once the level is
      // at most Q + 500.
      if (level <= 1570) m = (1600 - level) / 40 * (Q + 500 >= level ? 3 : 1);
      if (level % 2 != 0) continue;
      // Each sweep makes S1 * m / 40 + 1 dab attempts, at least one.
      for (int sweep = 0; sweep < Brush3DSweeps(w, h); ++sweep)
        for (int d = 0; d <= std::max(S1 * m / 40, 0); ++d)
          if (dab(level)) break;
    }
  }
  // Three sharpening passes finish the painting.
  for (int i = 0; i < 3; ++i) Sharpen3x3(dst);
  return dst;
}

TEST(Brush3D, SweepsStrengthAndBrushPreparation) {
  // Brush3DSweeps grows from 1 for small pictures to 300 at 4000x3000.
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
  // Byte 2 keeps its column (93), so the brush is placed without scaling, while alpha 200 is
  // scaled by 193 / 255.
  const Bitmap32 b = PrepareBrush3D(&wide, 193);
  ASSERT_EQ(b.Width(), Brush3DWidth);
  ASSERT_EQ(b.Height(), Brush3DHeight);
  EXPECT_EQ(b.Pixel(93, 94)[2], 93);
  EXPECT_EQ(b.Pixel(93, 94)[3], 200 * 193 / 255);
  // Scaled alpha past 255 is capped.
  EXPECT_EQ(PrepareBrush3D(&wide, 400).Pixel(5, 5)[3], 255);
  Bitmap32 dot(1, 1);
  dot.Pixel(0, 0)[3] = 255;
  // A 1x1 brush fills only the top-left pixel, and the rest is transparent.
  const Bitmap32 small = PrepareBrush3D(&dot, 255);
  EXPECT_EQ(small.Pixel(0, 0)[3], 255);
  EXPECT_EQ(small.Pixel(1, 0)[3], 0);
  EXPECT_EQ(small.Pixel(93, 94)[3], 0);
  // No brush gives a transparent one.
  EXPECT_EQ(PrepareBrush3D(nullptr, 193).Pixel(47, 47)[3], 0);
}

TEST(Brush3D, SamePaintingWhateverThePriorSeed) {
  const Bitmap24 src = Landscape(120, 100);
  BrushHost host;
  // Different seeds beforehand must give the same painting, because the painting reseeds.
  RandSeed = 1;
  const Bitmap24 a = Paint(true, src, Defaults, host);
  RandSeed = 0xDEADBEEF;
  const Bitmap24 b = Paint(true, src, Defaults, host);
  EXPECT_TRUE(a.SamePixels(b));
  EXPECT_FALSE(a.SamePixels(Flat(120, 100, 255)));
  // Progress ends at 101 of 100.
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
}

TEST(Brush3D, AnAbortBeforehandReturnsAtTheFirstEvenLevel) {
  BrushHost host;
  // With the abort already asked for, the destination comes back sized to the picture and white,
  // whatever it held, while src still has its saturation adjusted in place.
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
    // Levels below 1700 count as fine.
    stats.OnDab = [&](int level) { ++(level < 1700 ? fine : coarse); };
    // A uniform picture has zero gradient, and the edge gate must then stop every fine dab.
    Paint(false, Flat(80, 80, 128), {50, 50, abstraction, 130, 130}, host, false, &stats);
    EXPECT_EQ(fine, 0) << abstraction;
    EXPECT_GT(coarse, 0) << abstraction;
  }
}

TEST(Brush3D, PreviewAndFinalDifferWithTheDoubledBrush) {
  const Bitmap24 src = Landscape(150, 120);
  BrushHost host;
  // The doubled brush scales strokes by 2 in the preview and by 3 in the final render, and only
  // the final render clamps stroke starts.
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
  // Pictures under 3 pixels wide or high, with brushes of 1x1, of 300x200, and none (0 gives an
  // empty brush).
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
  // A brush with zero alpha everywhere fails the alpha > 14 test at every pixel.
  clear.brush = Bitmap32(94, 95);
  EXPECT_TRUE(Paint(true, Landscape(70, 60), Defaults, clear).SamePixels(Flat(70, 60, 255)));
}

TEST(Brush3D, EqualsThePlainlyWrittenPainting) {
  BrushHost host;
  struct Case {
    Bitmap24 Src;
    std::array<int, 5> S;
    bool Final, DoubleSize;
  };
  // Both variants, the doubled brush, strokes ended on the conflict limit
  // (noise) and the finest levels (row 1 at 0), with few dabs per level;
  // and the edge gate at its ends (row 2 at 0, 1 and 100).
  const Case cases[] = {{Landscape(60, 50), {50, 20, 50, 130, 130}, false, true},
                        {NoisePicture(48, 40, 7), {0, 15, 70, 0, 0}, true, false},
                        {Landscape(120, 24), {5, 25, 20, 250, 200}, true, false},
                        {NoisePicture(40, 36, 2), {0, 10, 0, 130, 130}, true, false},
                        {Landscape(50, 40), {0, 10, 1, 130, 130}, false, false},
                        {NoisePicture(44, 30, 4), {0, 10, 100, 130, 130}, true, false}};
  for (const Case& c : cases) {
    const Bitmap24 plain = PlainPainting(c.Final, c.Src, c.S, &host.brush, c.DoubleSize);
    // One thread and eight threads must both give the reference's bytes.
    for (int threads : {1, 8}) {
      ScopedPictureThreads scope(threads);
      const Bitmap24 fast = Paint(c.Final, c.Src, c.S, host, c.DoubleSize);
      EXPECT_TRUE(fast.SamePixels(plain)) << c.Src.Width() << "x" << c.Src.Height() << " final " << c.Final
                                          << " s0 " << c.S[0] << " threads " << threads;
    }
  }
}

// The dabs are laid in batches by several threads: the painting, the
// dabs past the gate, the progress, the pumps and the preview's repaints
// are the same at every thread count, also when a pump stops the run.
TEST(Brush3D, TheSameRunAtEveryThreadCount) {
  struct Case {
    Bitmap24 Src;
    std::array<int, 5> S;
    bool Final, DoubleSize;
    int AbortAtPump;
  };
  const Case cases[] = {{Landscape(67, 41), {50, 20, 50, 130, 130}, false, true, 0},
                        {NoisePicture(48, 40, 7), {0, 15, 70, 0, 0}, true, false, 0},
                        {NoisePicture(53, 37, 3), {5, 30, 20, 250, 200}, false, false, 0},
                        {Portrait(131, 97), {20, 50, 50, 130, 130}, true, false, 0},
                        {Portrait(131, 97), {20, 50, 50, 130, 130}, false, false, 0},
                        {Landscape(1, 40), Defaults, true, false, 0},
                        {Landscape(40, 1), Defaults, false, false, 0},
                        {Landscape(3, 3), Defaults, true, true, 0},
                        {Landscape(5, 203), {10, 50, 30, 130, 130}, true, false, 0},
                        {Portrait(131, 97), {20, 50, 50, 130, 130}, true, false, 7},
                        {NoisePicture(48, 40, 7), {0, 15, 70, 0, 0}, false, false, 3}};
  for (const Case& c : cases) {
    // Digest of the one-thread run, which the other thread counts must equal.
    uint64_t reference = 0;
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      BrushHost host;
      host.mode = c.Final ? TRenderMode::FinalRender : TRenderMode::PreviewRender;
      if (c.AbortAtPump > 0)
        host.onPump = [&c](RecordingHost& h) {
          if (h.pumps == c.AbortAtPump) h.abort = true;
        };
      std::vector<int> dabs;
      TBrush3DStats stats;
      stats.OnDab = [&](int level) { dabs.push_back(level); };
      const Bitmap24 dst = Paint(c.Final, c.Src, c.S, host, c.DoubleSize, &stats);
      // Folds the pump and repaint counts, every progress call and every dab's level into one
      // number, then mixes it with the painting's and the preview's digests, so a difference in
      // any of them shows.
      uint64_t extra = static_cast<uint64_t>(host.pumps) * 1000003u + static_cast<uint64_t>(host.previewRepaints);
      for (const ProgressCall& p : host.progress)
        extra = extra * 31 + static_cast<uint64_t>(p.Cur * 7 + p.Total * 5 + p.Pass * 3 + p.Passes);
      for (int level : dabs) extra = extra * 131 + static_cast<uint64_t>(level);
      const uint64_t digest = PixelDigest(dst, extra) ^ PixelDigest(host.preview);
      if (threads == 1)
        reference = digest;
      else
        EXPECT_EQ(digest, reference) << c.Src.Width() << "x" << c.Src.Height() << " threads " << threads;
    }
  }
}

// The walk pumps whenever its work since the last pump reaches the budget
// (counted as it reports each decision's work), so no two pumps are more
// than a budget and one decision's work apart, also where a coarse level's
// position search meets dabs not yet laid; and a stop asked for at any
// pump ends the run within the sweep it falls in (at most 132 decisions at
// these settings), keeping what was painted.
TEST(Brush3D, PumpsAfterEveryBatchOfWorkAndStopsWithinASweep) {
  struct Case {
    Bitmap24 Src;
    bool Final;
    int64_t PumpWork;
  };
  const Case cases[] = {{Portrait(300, 220), true, 300000},
                        {Landscape(260, 200), false, 60000},
                        {NoisePicture(160, 120, 5), true, 2000000}};
  for (const Case& c : cases)
    for (int threads : {1, 3}) {
      ScopedPictureThreads scope(threads);
      BrushHost host;
      host.mode = c.Final ? TRenderMode::FinalRender : TRenderMode::PreviewRender;
      int64_t total = 0, largest = 0, decisions = 0;
      // Work total at each pump, starting from 0 so that the first gap counts.
      std::vector<int64_t> atPump = {0};
      std::vector<int64_t> decisionsAtPump = {0};
      TBrush3DStats stats;
      stats.PumpWork = c.PumpWork;
      stats.OnWork = [&](int64_t work) {
        total += work;
        largest = std::max(largest, work);
        ++decisions;
      };
      host.onPump = [&](RecordingHost&) {
        atPump.push_back(total);
        decisionsAtPump.push_back(decisions);
      };
      Paint(c.Final, c.Src, Defaults, host, false, &stats);
      // The end of the run closes the last gap.
      atPump.push_back(total);
      int64_t gap = 0;
      for (size_t i = 1; i < atPump.size(); ++i) gap = std::max(gap, atPump[i] - atPump[i - 1]);
      EXPECT_GT(total, 20 * c.PumpWork) << c.Src.Width();
      // No stretch between pumps may exceed the budget plus the largest single decision's work.
      EXPECT_LE(gap, c.PumpWork + largest) << c.Src.Width() << " threads " << threads;

      // Stops at a few pumps through the run.
      const int64_t allDecisions = decisions;
      // Stops at pumps about a seventh and halfway through the run, and at the last but one.
      for (size_t stopAt : {decisionsAtPump.size() / 7, decisionsAtPump.size() / 2, decisionsAtPump.size() - 2}) {
        BrushHost stopping;
        stopping.mode = host.mode;
        int64_t done = 0, doneAtStop = -1;
        TBrush3DStats counting;
        counting.PumpWork = c.PumpWork;
        counting.OnWork = [&](int64_t) { ++done; };
        stopping.onPump = [&](RecordingHost& h) {
          if (static_cast<size_t>(h.pumps) == stopAt) {
            h.abort = true;
            // Decisions done when the stop is asked for, to bound those done after it.
            doneAtStop = done;
          }
        };
        Paint(c.Final, c.Src, Defaults, stopping, false, &counting);
        ASSERT_GE(doneAtStop, 0) << stopAt;
        // At most 132 decisions, one sweep at these settings, may follow the stop.
        EXPECT_LE(done - doneAtStop, 132) << c.Src.Width() << " stop at pump " << stopAt;
        // Only an early stop must leave decisions undone.
        if (stopAt < decisionsAtPump.size() / 2) {
          EXPECT_LT(done, allDecisions);
        }
        // A stopped run still ends its progress at 101 of 100.
        EXPECT_EQ(stopping.progress.back(), (ProgressCall{101, 100, 1, 1}));
      }
    }
}

// A host whose pump runs events only now and then: the pumps it would not
// run are left out, and with them the result pane's repaints at the display
// steps, while the painting, its progress and its dabs stay the same.
TEST(Brush3D, PumpsAndRepaintsLeftOutWhenNoneIsDuePaintTheSame) {
  struct SeldomHost : BrushHost {
    explicit SeldomHost(int every) : every(every) {}
    // True on every every-th call, so every = 1 makes each call true. asked is mutable because
    // PumpDue is const.
    bool PumpDue() const override { return asked++ % every == every - 1; }
    void RepaintResultPane() override { ++repaints; }
    int every;
    mutable long long asked = 0;
    int repaints = 0;
  };
  for (const Bitmap24& src : {Portrait(300, 220), NoisePicture(160, 120, 5)})
    for (int threads : {1, 3}) {
      ScopedPictureThreads scope(threads);
      SeldomHost always(1), seldom(5);
      std::vector<int> dabsAlways, dabsSeldom;
      TBrush3DStats statsAlways, statsSeldom;
      statsAlways.OnDab = [&](int level) { dabsAlways.push_back(level); };
      statsSeldom.OnDab = [&](int level) { dabsSeldom.push_back(level); };
      statsAlways.PumpWork = statsSeldom.PumpWork = 300000;
      const Bitmap24 a = Paint(true, src, Defaults, always, false, &statsAlways);
      const Bitmap24 b = Paint(true, src, Defaults, seldom, false, &statsSeldom);
      EXPECT_TRUE(a.SamePixels(b)) << src.Width() << " threads " << threads;
      EXPECT_EQ(dabsAlways, dabsSeldom);
      EXPECT_EQ(always.progress, seldom.progress);
      // The repaints fall with the skipped pumps but do not vanish.
      EXPECT_GT(always.repaints, 20);
      EXPECT_GT(seldom.repaints, 0);
      EXPECT_LT(seldom.repaints, always.repaints / 2);
      EXPECT_LT(seldom.pumps, always.pumps);
    }
}

// The painting on photo-like pictures of a moderate size, where many dabs
// are laid ahead at once, pinned from the one-thread loop.
TEST(Brush3D, PaintsThePinnedBytesOnPhotoLikePictures) {
  struct Case {
    Bitmap24 Src;
    bool Final;
    uint64_t Digest;
  };
  // Digests pinned from the one-thread run; eight threads must match them.
  const Case cases[] = {{Portrait(400, 300), true, 0xc57c8a028bda3f19ull}, {Sky(360, 270), false, 0x38be39ac340beaf2ull}};
  std::vector<uint64_t> got;
  for (const Case& c : cases)
    for (int threads : {1, 8}) {
      ScopedPictureThreads scope(threads);
      BrushHost host;
      host.mode = c.Final ? TRenderMode::FinalRender : TRenderMode::PreviewRender;
      const uint64_t digest = PixelDigest(Paint(c.Final, c.Src, Defaults, host));
      if (threads == 1) got.push_back(digest);
      EXPECT_EQ(digest, c.Digest) << c.Src.Width() << "x" << c.Src.Height() << " threads " << threads;
    }
  // On any failure, prints the one-thread digests as literals.
  EXPECT_FALSE(::testing::Test::HasFailure()) << DigestLiterals(got);
}

// A preview host recording every frame it shows; some pumps run events
// (every 4th) and some of those draw on the preview as another window's
// handler might. Whole reports that it cannot tell, so every frame is drawn
// whole.
struct FrameHost : BrushHost {
  // Starts in preview mode with a black 200x200 preview.
  explicit FrameHost(bool whole) : whole(whole) {
    mode = TRenderMode::PreviewRender;
    preview = Bitmap24(200, 200);
    preview.Fill(clBlack);
  }
  // -1 reports that event passes cannot be counted; otherwise it gives the number of pumps that
  // ran events.
  int64_t EventPasses() const override { return whole ? -1 : eventPasses; }
  void ProcessMessages() override {
    // Every 4th pump runs events, and every 8th also paints a rectangle over the preview, its
    // colour changing with the pump count.
    if (++pumps % 4 != 0) return;
    ++eventPasses;
    if (pumps % 8 != 0) return;
    ++scribbles;
    for (int y = 20; y < 120; ++y)
      for (int x = 30; x < 170; ++x) SetPixelAt(preview, x, y, Bgr{255, 0, static_cast<uint8_t>(pumps)});
  }
  void RepaintPreview() override {
    // Hashes every byte of the preview into one value per frame shown.
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < preview.Height(); ++y)
      for (int i = 0; i < 3 * preview.Width(); ++i) h = (h ^ preview.Row(y)[i]) * 1099511628211ull;
    frames.push_back(h);
  }
  bool whole;
  int scribbles = 0;
  std::vector<uint64_t> frames;
};

// The preview redraws only what the dabs changed since it last showed the
// painting, unless a pump ran events: every frame is the whole redraw's.
TEST(Brush3D, ThePreviewShowsEachStepAsAWholeRedrawWould) {
  // Larger and smaller than the preview, and one as large as its inside.
  for (const Bitmap24& src : {Landscape(260, 230), Landscape(150, 110), Landscape(198, 198)}) {
    // whole redraws every frame, while changed redraws only what the dabs changed unless events
    // ran; both must show the same frames despite the scribbles.
    FrameHost whole(true), changed(false);
    const Bitmap24 a = Paint(false, src, Defaults, whole);
    const Bitmap24 b = Paint(false, src, Defaults, changed);
    EXPECT_TRUE(a.SamePixels(b));
    // Enough scribbles that redrawing after events is exercised.
    EXPECT_GT(changed.scribbles, 3);
    ASSERT_GT(whole.frames.size(), 50u);
    EXPECT_EQ(whole.frames, changed.frames) << src.Width();
  }
}

TEST(Brush3D, ChainsFinishAndFrameTheProgress) {
  const Bitmap24 src = Landscape(90, 70);
  BrushHost host;
  Bitmap24 result(src);
  // The full chain frames progress from 0 to 101 of 100, and its result must equal the final
  // painting.
  RenderPainting10(src, result, WithSliders(Defaults), host);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 100, 1, 1}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
  EXPECT_TRUE(result.SamePixels(Paint(true, src, Defaults, host)));
  Bitmap24 out;
  // The preview chain must equal the preview painting.
  PatchBrush3DPainting(src, out, WithSliders(Defaults), host);
  EXPECT_TRUE(out.SamePixels(Paint(false, src, Defaults, host)));
}

}  // namespace
