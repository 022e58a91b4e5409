/*
 * Checks the imaging primitives against fixed expected pixels and against plain per-pixel
 * restatements of their arithmetic. It covers both bilinear resamplers, the vector row mixes
 * behind them, free and quarter turns, a window of a turn, crop, colour inversion and brush-tile
 * extraction. Pictures are built from rows of grey values or from seeded noise, and are compared
 * whole with SamePixels or pixel by pixel. Turns run against a RecordingHost, whose counts of
 * pumps, progress calls, preview repaints and messages are compared as well. Its abort flag, set
 * on entry or from an onPump callback, shows how much work survives a stop.
 */
#include "imaging/core/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "imaging/core/numeric.h"
#include "imaging/core/resample_rows.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

using Rows = std::vector<std::vector<int>>;

// Width comes from the first row, so rows must be non-empty and all the same length; each value
// becomes a grey pixel, and GreyValues reads it back from the blue channel.
Bitmap24 GreyPicture(const Rows& rows) {
  return MakePicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                     [&](int x, int y) { return Grey(static_cast<uint8_t>(rows[y][x])); });
}

// The blue channel of every pixel; the test pictures are grey.
Rows GreyValues(const Bitmap24& b) {
  Rows rows(b.Height(), std::vector<int>(b.Width()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) rows[y][x] = PixelAt(b, x, y).B;
  return rows;
}

// A w x h picture with every pixel set to c, used as a known state that a call must either leave
// alone or overwrite.
Bitmap24 Filled(int w, int h, TColor c) {
  Bitmap24 b(w, h);
  b.Fill(c);
  return b;
}

// Plain per-pixel statements of the resampling and turning arithmetic, to
// hold the fast row-wise code to.
Bitmap24 ReferenceStretch16(const Bitmap24& src, int wd, int hd) {
  // Source positions step by (w - 1) / wd in 16.16 fixed point, so the last output sample falls
  // short of the last source pixel: a 3-row column stretched to 3 rows samples near 0, 2/3 and 4/3
  // and gives 0, 66, 133 rather than 0, 100, 200.
  const int w = src.Width(), h = src.Height();
  const int stepX = MulDiv(w - 1, 65536, wd), stepY = MulDiv(h - 1, 65536, hd);
  Bitmap24 out(wd, hd);
  for (int j = 0; j < hd; ++j) {
    const int sy = j * stepY, y0 = sy >> 16, fy = sy & 65535;
    const int y1 = y0 < h - 1 ? y0 + 1 : y0;
    // The bottom weight is fy + 1, so the two row weights sum to 65537; for a flat 255 picture
    // that gives 255 * 65537 >> 16 = 255, which keeps the uniform cases at 255.
    const int wT = 65536 - fy, wB = fy + 1;
    for (int i = 0; i < wd; ++i) {
      const int sx = i * stepX, x0 = sx >> 16, fx = sx & 65535;
      const int x1 = std::min(x0 + 1, w - 1);
      // Each row weight is split between the left and right neighbours, with MulDiv giving the
      // right share and the left taking the rest, so each pair adds up exactly to its row weight.
      const int wTR = MulDiv(fx, wT, 65536), wTL = wT - wTR;
      const int wBR = MulDiv(fx, wB, 65536), wBL = wB - wBR;
      for (int ch = 0; ch < 3; ++ch) {
        auto at = [&](int x, int y) { return static_cast<int64_t>(src.Row(y)[3 * x + ch]); };
        out.Row(j)[3 * i + ch] = static_cast<uint8_t>(
            (at(x0, y0) * wTL + at(x1, y0) * wTR + at(x0, y1) * wBL + at(x1, y1) * wBR) >> 16);
      }
    }
  }
  return out;
}

Bitmap24 ReferenceStretch15(const Bitmap24& src, int wd, int hd) {
  const int w = src.Width(), h = src.Height();
  // The 15-bit step truncates: a 10-pixel ramp kept at 10 steps by 294912 / 10 = 29491, under one
  // pixel, so output 1 mixes 3277 parts of 0 with 29491 parts of 10 and gives 294910 >> 15 = 8,
  // not 10.
  const int stepX = ((w - 1) << 15) / wd, stepY = ((h - 1) << 15) / hd;
  Bitmap24 out(wd, hd);
  for (int j = 0; j < hd; ++j) {
    const int sy = j * stepY, y0 = sy >> 15, fy = sy & 32767;
    // Here the row weights are 32768 - fy and fy, which sum to exactly 32768, and the lower row is
    // clamped with std::min as in the column direction.
    const int y1 = std::min(y0 + 1, h - 1), wT = 32768 - fy;
    for (int i = 0; i < wd; ++i) {
      const int sx = i * stepX, x0 = sx >> 15, fx = sx & 32767;
      const int x1 = std::min(x0 + 1, w - 1);
      // fx * wT stays below 2^30, so plain int holds it, and because the four weights sum to 32768
      // the weighted sum of bytes stays below 2^23.
      const int wTR = (fx * wT) >> 15, wTL = wT - wTR, wBR = (fx * fy) >> 15, wBL = fy - wBR;
      for (int ch = 0; ch < 3; ++ch) {
        auto at = [&](int x, int y) { return static_cast<int>(src.Row(y)[3 * x + ch]); };
        out.Row(j)[3 * i + ch] = static_cast<uint8_t>(
            (at(x0, y0) * wTL + at(x1, y0) * wTR + at(x0, y1) * wBL + at(x1, y1) * wBR) >> 15);
      }
    }
  }
  return out;
}

// Gives the bounding box of a w x h picture turned by angle degrees, rounding each projected side
// half to even before taking its magnitude: 100 x 60 by 40 gives |round(-38.6)| + |round(76.6)| =
// 116 wide and |round(-64.3)| + |round(46.0)| = 110 high.
void TurnedSize(int w, int h, int angle, int& wd, int& hd) {
  const double t = -angle * std::numbers::pi / 180, s = std::sin(t), c = std::cos(t);
  wd = std::abs(RoundHalfEven(h * s)) + std::abs(RoundHalfEven(w * c));
  hd = std::abs(RoundHalfEven(w * s)) + std::abs(RoundHalfEven(h * c));
}

Bitmap24 ReferenceTurn(const Bitmap24& src, int angle, int wd, int hd) {
  const double t = -angle * std::numbers::pi / 180, s = std::sin(t), c = std::cos(t);
  const int w = src.Width(), h = src.Height();
  Bitmap24 out(wd, hd);
  for (int y = 0; y < hd; ++y) {
    // Output and source centres are aligned and coordinates doubled, so pixel centres become odd
    // integers and the rotation needs no half-pixel offsets; the turned point is then halved back
    // and shifted by the source centre.
    const int ry = 2 * (y - (hd - h) / 2 - h / 2) + 1;
    for (int x = 0; x < wd; ++x) {
      const int rx = 2 * (x - (wd - w) / 2 - w / 2) + 1;
      const int j = RoundHalfEven(rx * c - ry * s), k = RoundHalfEven(rx * s + ry * c);
      const int sx = (j - 1) / 2 + w / 2, sy = (k - 1) / 2 + h / 2;
      // Points that land outside the source come out white.
      SetPixelAt(out, x, y, sx >= 0 && sx < w && sy >= 0 && sy < h ? PixelAt(src, sx, sy) : Grey(255));
    }
  }
  return out;
}

enum class Resampler { Stretch16, Stretch15 };

// Picks one of the two library resamplers, so that a table-driven case can name either one.
void Resample(Resampler r, const Bitmap24& src, Bitmap24& dst) {
  if (r == Resampler::Stretch16)
    StretchBilinear(src, dst);
  else
    StretchBilinear15(src, dst);
}

}  // namespace

// ---------------------------------------------------------------- resamplers

TEST(Resamplers, KnownResults) {
  struct Case {
    const char* name;
    Resampler resampler;
    Rows src;
    int wd, hd;
    Rows expected;
  };
  // Used for the same-size 15-bit case, where equal input and output widths still shift the
  // samples.
  const Rows ramp = {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}};
  const std::vector<Case> cases = {
      {"checker 2x2 up to 4x4", Resampler::Stretch16, {{0, 255}, {255, 0}}, 4, 4,
       {{0, 63, 127, 191}, {63, 95, 127, 159}, {127, 127, 127, 127}, {191, 159, 127, 95}}},
      {"15-bit at the same size still resamples", Resampler::Stretch15, ramp, 10, 1,
       {{0, 8, 17, 26, 35, 44, 53, 62, 71, 80}}},
      {"one column wide, 16-bit", Resampler::Stretch16, {{0}, {100}, {200}}, 4, 3,
       {{0, 0, 0, 0}, {66, 66, 66, 66}, {133, 133, 133, 133}}},
      {"one column wide, 15-bit", Resampler::Stretch15, {{0}, {100}, {200}}, 4, 3,
       {{0, 0, 0, 0}, {66, 66, 66, 66}, {133, 133, 133, 133}}},
      {"one row high, 15-bit", Resampler::Stretch15, {{0, 100, 200}}, 3, 2, {{0, 66, 133}, {0, 66, 133}}},
      {"one pixel, 16-bit", Resampler::Stretch16, {{77}}, 3, 2, {{77, 77, 77}, {77, 77, 77}}},
      {"one pixel, 15-bit", Resampler::Stretch15, {{77}}, 2, 3, {{77, 77}, {77, 77}, {77, 77}}},
      {"uniform 255, 16-bit up", Resampler::Stretch16, Rows(3, std::vector<int>(4, 255)), 9, 7,
       Rows(7, std::vector<int>(9, 255))},
      {"uniform 255, 16-bit down", Resampler::Stretch16, Rows(7, std::vector<int>(9, 255)), 4, 3,
       Rows(3, std::vector<int>(4, 255))},
      {"uniform 255, 15-bit", Resampler::Stretch15, Rows(7, std::vector<int>(9, 255)), 13, 2,
       Rows(2, std::vector<int>(13, 255))},
  };
  // Every case starts from a freshly allocated destination of the target size, compares all its
  // grey values and names the case on failure.
  for (const Case& c : cases) {
    const Bitmap24 src = GreyPicture(c.src);
    Bitmap24 dst(c.wd, c.hd);
    Resample(c.resampler, src, dst);
    EXPECT_EQ(GreyValues(dst), c.expected) << c.name;
  }
}

// The references state the same fixed-point arithmetic one pixel at a time, so every output byte
// of the fast code must match exactly, not merely closely.
TEST(Resamplers, MatchThePerPixelArithmeticOnNoise) {
  using Sizes = std::vector<std::pair<int, int>>;
  // Small pictures, and rows long enough for the vector lanes and their tails.
  const std::vector<std::pair<Bitmap24, Sizes>> cases = {
      {NoisePicture(37, 23, 5), {{80, 51}, {12, 7}, {37, 9}, {5, 23}, {3, 1}, {1, 4}, {200, 200}, {1, 1}}},
      {NoisePicture(301, 45, 9), {{212, 31}, {640, 90}, {300, 44}, {151, 7}, {2, 2}, {302, 46}, {213, 32}}},
      // Shrinks and enlargements whose rows end at every offset from a
      // whole vector step, from one pixel and to one pixel.
      {NoisePicture(1, 1, 11), {{1, 1}, {6, 5}, {17, 3}}},
      {NoisePicture(1, 9, 12), {{11, 4}, {1, 20}}},
      {NoisePicture(9, 1, 13), {{1, 1}, {4, 7}, {33, 2}}},
      {NoisePicture(64, 17, 14), {{5, 3}, {6, 4}, {7, 5}, {10, 6}, {11, 16}, {21, 17}, {22, 18}, {63, 8}, {65, 34},
                                  {127, 9}, {129, 3}}},
  };
  for (const auto& [src, sizes] : cases)
    for (auto [wd, hd] : sizes) {
      Bitmap24 dst16(wd, hd), dst15(wd, hd);
      StretchBilinear(src, dst16);
      StretchBilinear15(src, dst15);
      EXPECT_TRUE(dst16.SamePixels(ReferenceStretch16(src, wd, hd))) << src.Width() << " to " << wd << "x" << hd;
      EXPECT_TRUE(dst15.SamePixels(ReferenceStretch15(src, wd, hd))) << src.Width() << " to " << wd << "x" << hd;
    }
}

// Every vector build of both row mixes that this processor runs gives the
// plain build's bytes: random planes and fractions (any 16-bit value, the
// extremes included), row fractions across each range, lengths through
// several vector steps and every tail.
TEST(Resamplers, VectorRowMixesEqualThePlainOnes) {
  using resample_rows::MixRowFn;
  // Each mix pairs the plain row function with the faster builds to check against it; fyLimit
  // keeps the row fraction inside the range of that mix's fixed point.
  struct Mix {
    const char* name;
    MixRowFn plain;
    std::vector<MixRowFn> builds;
    uint32_t fyLimit;  // row fractions run below this
  };
  // The widest build of each mix is checked on every platform; the SSE2 builds are added on
  // x86-64, and the AVX2 ones only when HasAvx2 reports that the processor runs them.
  std::vector<Mix> mixes = {{"16-bit", resample_rows::MixRow16Plain, {resample_rows::WidestMixRow16()}, 65536},
                            {"15-bit", resample_rows::MixRow15Plain, {resample_rows::WidestMixRow15()}, 32768}};
#if defined(__x86_64__)
  mixes[0].builds.push_back(resample_rows::MixRow16Sse2);
  mixes[1].builds.push_back(resample_rows::MixRow15Sse2);
  if (resample_rows::HasAvx2()) {
    mixes[0].builds.push_back(resample_rows::MixRow16Avx2);
    mixes[1].builds.push_back(resample_rows::MixRow15Avx2);
  }
#endif
  // A fixed seed and a linear congruential step make every run draw the same planes and fractions;
  // the shift drops the low bits, which repeat with short periods in such a generator.
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // 83 values cover several whole vector steps, and with n running from 0 to 83 every tail length
  // after them.
  constexpr size_t kMost = 83;
  std::vector<uint8_t> planes[4];
  for (auto& p : planes) {
    p.resize(kMost);
    for (uint8_t& v : p) v = static_cast<uint8_t>(next());
  }
  // The extremes of every byte next to each other, at the start.
  for (int k = 0; k < 4; ++k) planes[k][0] = planes[k][1] = static_cast<uint8_t>(k % 2 ? 255 : 0);
  // Pixel 2 puts 255 in the first and last planes while the middle two keep random bytes.
  planes[0][2] = planes[3][2] = 255;
  std::vector<uint16_t> fractions(kMost);
  for (uint16_t& f : fractions) f = static_cast<uint16_t>(next());
  // Fractions at pixels 0 to 4 pin both ends of the 16-bit range and both sides of 32768, the
  // limit of the 15-bit rows.
  fractions[0] = 0;
  fractions[1] = 65535;
  fractions[2] = 65534;
  fractions[3] = 32768;
  fractions[4] = 32767;
  for (const Mix& mix : mixes) {
    // Row fractions include zero, small values, the top of the 15-bit range and two random draws;
    // values at and above 32768 are added only for the 16-bit mix, whose limit is 65536.
    std::vector<uint32_t> rows = {0, 1, 2, 255, 16384, 32766, 32767, next() % mix.fyLimit, next() % mix.fyLimit};
    if (mix.fyLimit > 32768) rows.insert(rows.end(), {32768, 32769, 49152, 65534, 65535});
    for (uint32_t fy : rows)
      for (size_t n = 0; n <= kMost; ++n) {
        std::vector<uint8_t> expected(n), got(n);
        mix.plain(planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), fractions.data(), fy,
                  expected.data(), n);
        for (size_t b = 0; b < mix.builds.size(); ++b) {
          // Filling with 7 before each build makes a byte that the build leaves unwritten show up
          // as a mismatch, unless the plain result there is also 7.
          std::fill(got.begin(), got.end(), uint8_t{7});
          mix.builds[b](planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), fractions.data(), fy,
                        got.data(), n);
          EXPECT_EQ(got, expected) << mix.name << " build " << b << " fy " << fy << " n " << n;
        }
      }
  }
}

// Unlike the 15-bit ramp case in KnownResults, the 16-bit resampler gives back the source's bytes
// unchanged when the sizes are equal.
TEST(Resamplers, SameSizeCopyIsByteIdentical) {
  const Bitmap24 src = NoisePicture(13, 9, 3);
  Bitmap24 dst(13, 9);
  StretchBilinear(src, dst);
  EXPECT_TRUE(dst.SamePixels(src));
}

// A source that is empty on either axis leaves a filled destination exactly as it was; an empty
// destination must be accepted, keep its zero dimension and raise nothing.
TEST(Resamplers, EmptySourceOrDestinationLeavesDestinationAlone) {
  for (Resampler r : {Resampler::Stretch16, Resampler::Stretch15}) {
    for (auto [sw, sh] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {0, 0}}) {
      Bitmap24 src(sw, sh);
      Bitmap24 dst = Filled(4, 3, RGB(1, 2, 3));
      const Bitmap24 before = dst;
      Resample(r, src, dst);
      EXPECT_TRUE(dst.SamePixels(before)) << sw << "x" << sh;
    }
    const Bitmap24 src = NoisePicture(6, 5, 1);
    for (auto [dw, dh] : std::vector<std::pair<int, int>>{{0, 3}, {3, 0}}) {
      Bitmap24 dst(dw, dh);
      Resample(r, src, dst);
      EXPECT_EQ(dst.Width(), dw);
      EXPECT_EQ(dst.Height(), dh);
    }
  }
}

// ------------------------------------------------------------------ rotations

TEST(Rotations, ByZeroIsTheIdentity) {
  const Bitmap24 src = NoisePicture(7, 5, 11);
  RecordingHost host;
  Bitmap24 a, b;
  // Both turning functions must return the source unchanged at 0 degrees, and RotateBitmap also
  // reports success.
  RotateImage(src, a, 0, host);
  EXPECT_TRUE(RotateBitmap(src, b, 0, host));
  EXPECT_TRUE(a.SamePixels(src));
  EXPECT_TRUE(b.SamePixels(src));
}

// With even sizes, (wd - w) / 2 and the halved centres are exact, so a quarter turn lands every
// pixel on a whole source pixel and matches the copying rotation; +90 pairs with direction 1 and
// -90 with direction 0.
TEST(Rotations, QuarterTurnOfEvenSizesEqualsRotate90Copy) {
  const Bitmap24 src = NoisePicture(8, 6, 2);
  RecordingHost host;
  for (int angle : {90, -90}) {
    Bitmap24 turned, quarter;
    RotateImage(src, turned, angle, host);
    Rotate90Copy(angle > 0 ? 1 : 0, src, quarter);
    EXPECT_EQ(turned.Width(), 6);
    EXPECT_EQ(turned.Height(), 8);
    EXPECT_TRUE(turned.SamePixels(quarter)) << angle;
  }
}

TEST(Rotations, MatchThePerPixelArithmetic) {
  RecordingHost host;
  // The sizes include an odd width, an odd height and a single column; the angles include
  // negative, obtuse and nearly full turns.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{7, 5}, {9, 4}, {16, 11}, {1, 6}}) {
    const Bitmap24 src = NoisePicture(w, h, static_cast<uint32_t>(w * h));
    for (int angle : {1, 30, 40, -40, 45, 90, 135, -137, 200, 359}) {
      int wd = 0, hd = 0;
      TurnedSize(w, h, angle, wd, hd);
      Bitmap24 image, bitmap;
      RotateImage(src, image, angle, host);
      EXPECT_TRUE(image.SamePixels(ReferenceTurn(src, angle, wd, hd))) << w << "x" << h << " by " << angle;
      ASSERT_TRUE(RotateBitmap(src, bitmap, angle, host));
      // RotateBitmap keeps the source size at every angle here except 40, where it takes the
      // turned bounding box as RotateImage does.
      if (angle != 40) wd = w, hd = h;
      EXPECT_TRUE(bitmap.SamePixels(ReferenceTurn(src, angle, wd, hd))) << w << "x" << h << " by " << angle;
    }
  }
}

TEST(Rotations, RotateBitmapSizes) {
  const Bitmap24 src = Filled(100, 60, RGB(10, 20, 30));
  RecordingHost host;
  Bitmap24 by30, by40, back;
  // At 30 degrees the picture keeps its 100 x 60 size, so the corners fall outside the turned
  // source and come out white, while the centre keeps the fill colour, stored blue first.
  ASSERT_TRUE(RotateBitmap(src, by30, 30, host));
  EXPECT_EQ(by30.Width(), 100);
  EXPECT_EQ(by30.Height(), 60);
  EXPECT_EQ(PixelAt(by30, 0, 0), Grey(255));
  EXPECT_EQ(PixelAt(by30, 99, 59), Grey(255));
  EXPECT_EQ(PixelAt(by30, 50, 30), (Bgr{30, 20, 10}));

  ASSERT_TRUE(RotateBitmap(src, by40, 40, host));
  EXPECT_EQ(by40.Width(), 116);
  EXPECT_EQ(by40.Height(), 110);
  // Turning back by -40 keeps 116 x 110, so only the 40-degree turn grows the picture.
  ASSERT_TRUE(RotateBitmap(by40, back, -40, host));
  EXPECT_EQ(back.Width(), 116);
  EXPECT_EQ(back.Height(), 110);
  // Turned there and back, the centre is the source again.
  EXPECT_EQ(PixelAt(back, 58, 55), (Bgr{30, 20, 10}));
}

// With abort set before the call, both functions still resize dst (RotateImage to the turned box,
// RotateBitmap to it only at 40) but sample nothing; applying SetSize to a copy of the old fill
// gives the expected result.
TEST(Rotations, AbortSetOnEntrySizesButSamplesNothing) {
  const Bitmap24 src = NoisePicture(30, 20, 4);
  RecordingHost host;
  host.abort = true;
  for (int angle : {0, 40}) {
    Bitmap24 dst = Filled(5, 5, RGB(9, 8, 7));
    Bitmap24 expected = dst;
    int wd = 0, hd = 0;
    TurnedSize(30, 20, angle, wd, hd);
    expected.SetSize(wd, hd);
    RotateImage(src, dst, angle, host);
    EXPECT_TRUE(dst.SamePixels(expected)) << "RotateImage " << angle;

    dst = Filled(5, 5, RGB(9, 8, 7));
    expected = dst;
    expected.SetSize(angle == 40 ? wd : 30, angle == 40 ? hd : 20);
    EXPECT_TRUE(RotateBitmap(src, dst, angle, host));
    EXPECT_TRUE(dst.SamePixels(expected)) << "RotateBitmap " << angle;
  }
}

TEST(Rotations, AbortMidwayKeepsTheRowsDone) {
  const Bitmap24 src = Filled(100, 60, RGB(50, 60, 70));
  RecordingHost host;
  host.onPump = [](RecordingHost& h) { h.abort = true; };
  Bitmap24 dst;
  // Output rows are produced from the bottom up: the abort raised in the first pump, at row 50,
  // leaves rows 51 to 99 turned and row 50 still white, and no second pump follows.
  RotateImage(src, dst, 90, host);  // 60 x 100; the first pump is at row 50
  EXPECT_EQ(PixelAt(dst, 30, 51), (Bgr{70, 60, 50}));
  EXPECT_EQ(PixelAt(dst, 30, 50), Grey(255));
  EXPECT_EQ(host.pumps, 1);
}

TEST(Rotations, ProgressInAFinalRender) {
  const Bitmap24 src = NoisePicture(100, 60, 8);
  {
    RecordingHost host;
    Bitmap24 dst;
    RotateImage(src, dst, 90, host);  // 60 x 100
    // Progress is counted in rows of the 100-row result and reported as 49, then 99, of 99, one
    // pump each; a final render makes no preview repaints.
    EXPECT_EQ(host.progress, (std::vector<ProgressCall>{{49, 99, 1, 3}, {99, 99, 1, 3}}));
    EXPECT_EQ(host.pumps, 2);
    EXPECT_EQ(host.previewRepaints, 0);
  }
  {
    RecordingHost host;
    Bitmap24 dst;
    RotateImage(src, dst, -90, host);
    // The backward quarter turn reports pass 3 of 3 with row counts 46 and 94, which the test pins
    // exactly.
    EXPECT_EQ(host.progress, (std::vector<ProgressCall>{{46, 99, 3, 3}, {94, 99, 3, 3}}));
  }
  {
    RecordingHost host;
    Bitmap24 dst;
    ASSERT_TRUE(RotateBitmap(src, dst, 40, host));  // 116 x 110
    // The 40-degree RotateBitmap reports rows of its 110-row result with a pump at each report; at
    // 30 degrees it pumps twice but reports nothing.
    EXPECT_EQ(host.progress, (std::vector<ProgressCall>{{50, 110, 1, 3}, {80, 110, 1, 3}, {110, 110, 1, 3}}));
    EXPECT_EQ(host.pumps, 3);
    RecordingHost quiet;
    ASSERT_TRUE(RotateBitmap(src, dst, 30, quiet));
    EXPECT_TRUE(quiet.progress.empty());
    EXPECT_EQ(quiet.pumps, 2);
  }
}

TEST(Rotations, PreviewRenderDrawsTheProgressLineInstead) {
  const Bitmap24 src = NoisePicture(100, 60, 8);
  for (int angle : {90, -90}) {
    RecordingHost host;
    // Preview mode replaces progress calls with the progress line on host.preview; starting from
    // black shows exactly which pixels the line covers.
    host.mode = TRenderMode::PreviewRender;
    host.preview.Fill(clBlack);
    Bitmap24 dst;
    RotateImage(src, dst, angle, host);
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(host.pumps, 2);
    EXPECT_EQ(host.previewRepaints, 10);  // rows 90, 80, ..., 0 of 100
    // The forward turn fills the first half of the line, the backward turn all of it.
    const int end = angle > 0 ? 100 : 200;
    const Bgr line{0xFF, 0xBE, 0x80};
    EXPECT_EQ(PixelAt(host.preview, end - 1, 199), line);
    EXPECT_EQ(PixelAt(host.preview, 0, 198), line);
    if (end < 200) {
      EXPECT_EQ(PixelAt(host.preview, end, 198), Grey(0));
    }

    RecordingHost quiet;
    quiet.mode = TRenderMode::PreviewRender;
    // RotateBitmap at 40 in preview mode neither pumps nor repaints.
    ASSERT_TRUE(RotateBitmap(src, dst, 40, quiet));
    EXPECT_EQ(quiet.pumps, 0);
    EXPECT_EQ(quiet.previewRepaints, 0);
  }
}

TEST(Rotations, RotateBitmapReportsRunningOutOfMemory) {
  const Bitmap24 src = NoisePicture(40, 30, 6);
  RecordingHost host;
  Bitmap24 dst = Filled(3, 3, RGB(1, 1, 1));
  // A failure hook that always answers true makes every picture allocation fail; it is cleared
  // right after the call, so the checks and all later tests allocate normally.
  PictureMemory::SetFailureHook([](size_t) { return true; });
  const bool ran = RotateBitmap(src, dst, 40, host);
  PictureMemory::SetFailureHook({});
  EXPECT_FALSE(ran);
  EXPECT_EQ(host.messages, std::vector<std::string>{NotEnoughMemoryMessage});
  EXPECT_TRUE(host.abort);
  EXPECT_TRUE(host.stopBatch);
  // The only progress call has cur beyond total on its single pass, the form that ShowProgress
  // treats as an end call.
  EXPECT_EQ(host.progress, (std::vector<ProgressCall>{{101, 100, 1, 1}}));
  EXPECT_EQ(host.resultPaneShown, 1);
  EXPECT_TRUE(dst.SamePixels(Filled(3, 3, RGB(1, 1, 1))));
}

TEST(Rotations, QuarterTurnsRoundTrip) {
  const Bitmap24 src = NoisePicture(7, 5, 9);
  Bitmap24 b = src;
  // A 7 x 5 picture becomes 5 x 7; the in-place and copying quarter turns must agree, and each is
  // undone by the opposite turn.
  Rotate90InPlace(b, 90);
  Bitmap24 copy;
  Rotate90Copy(1, src, copy);
  EXPECT_TRUE(b.SamePixels(copy));
  EXPECT_EQ(PixelAt(b, 4, 0), PixelAt(src, 0, 0));  // clockwise: top-left goes top-right
  Rotate90InPlace(b, -90);
  EXPECT_TRUE(b.SamePixels(src));

  Bitmap24 back;
  Rotate90Copy(0, copy, back);
  EXPECT_TRUE(back.SamePixels(src));
  Rotate90Copy(0, src, copy);
  EXPECT_EQ(PixelAt(copy, 0, 6), PixelAt(src, 0, 0));  // anticlockwise: top-left goes bottom-left
}

TEST(Rotations, SameBitmapAsSourceAndDestination) {
  // Passing the same bitmap as source and destination must give what a separate destination gets,
  // for a free turn and for a quarter-turn copy.
  const Bitmap24 src = NoisePicture(9, 6, 12);
  RecordingHost host;
  Bitmap24 a = src, expected;
  RotateImage(src, expected, 30, host);
  RotateImage(a, a, 30, host);
  EXPECT_TRUE(a.SamePixels(expected));
  a = src;
  Rotate90Copy(1, src, expected);
  Rotate90Copy(1, a, a);
  EXPECT_TRUE(a.SamePixels(expected));
}

// ------------------------------------------------------- crop, invert, tiles

TEST(Primitives, InvertTwiceRestores) {
  const Bitmap24 src = NoisePicture(5, 4, 7);
  Bitmap24 b = src;
  InvertColours(b);
  EXPECT_EQ(PixelAt(b, 2, 1).R, 255 - PixelAt(src, 2, 1).R);
  InvertColours(b);
  EXPECT_TRUE(b.SamePixels(src));
}

TEST(Primitives, LimitsRaiseRangeErrorBeforeTouchingPixels) {
  // 15001 rows is the most InvertColours accepts; 15002 throws RangeError and leaves the pixels
  // untouched, and so do 32769 columns.
  Bitmap24 tall = Filled(1, 15002, RGB(4, 5, 6));
  EXPECT_THROW(InvertColours(tall), RangeError);
  EXPECT_TRUE(tall.SamePixels(Filled(1, 15002, RGB(4, 5, 6))));
  Bitmap24 rows15001 = Filled(1, 15001, RGB(4, 5, 6));
  EXPECT_NO_THROW(InvertColours(rows15001));

  Bitmap24 wide = Filled(32769, 1, RGB(4, 5, 6));
  EXPECT_THROW(InvertColours(wide), RangeError);
  EXPECT_TRUE(wide.SamePixels(Filled(32769, 1, RGB(4, 5, 6))));

  // The 15-bit resampler throws for a source 21846 wide yet accepts a destination 21845 wide; the
  // 16-bit one throws for the 32769-wide source.
  const Bitmap24 wide15 = Filled(21846, 1, clWhite);
  Bitmap24 small(4, 4);
  EXPECT_THROW(StretchBilinear15(wide15, small), RangeError);
  EXPECT_THROW(StretchBilinear(wide, small), RangeError);
  Bitmap24 ok15(21845, 1);
  EXPECT_NO_THROW(StretchBilinear15(small, ok15));
}

TEST(Primitives, CropCopiesTheBlock) {
  const Bitmap24 src = NoisePicture(10, 8, 3);
  Bitmap24 b = src;
  b.Canvas.Brush.Color = RGB(1, 2, 3);
  // The crop edges are left, top, right and bottom, with right and bottom excluded, so (2, 3, 6,
  // 8) keeps a 4 x 5 block; the canvas brush colour survives.
  CropBitmap(b, 2, 3, 6, 8);
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 5);
  EXPECT_EQ(PixelAt(b, 0, 0), PixelAt(src, 2, 3));
  EXPECT_EQ(PixelAt(b, 3, 4), PixelAt(src, 5, 7));
  EXPECT_EQ(b.Canvas.Brush.Color, RGB(1, 2, 3));

  Bitmap24 past = src;
  // Parts of the block outside the source come out white: (8, 6, 12, 9) keeps 4 x 3, of which only
  // columns 0-1 and rows 0-1 come from the source.
  CropBitmap(past, 8, 6, 12, 9);  // runs off the right and bottom edges
  EXPECT_EQ(PixelAt(past, 1, 1), PixelAt(src, 9, 7));
  EXPECT_EQ(PixelAt(past, 2, 1), Grey(255));

  Bitmap24 empty = src;
  // Equal left and right give zero width, while the height, 7 - 1 = 6, is kept.
  CropBitmap(empty, 4, 1, 4, 7);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 6);
}

TEST(Primitives, ExtractBrushTileCopiesOneTile) {
  const Bitmap24 sheet = NoisePicture(12, 20, 13);  // 3 x 4 tiles of 4 x 5
  Bitmap24 tile = Filled(4, 5, clBlack);
  // Tile (1, 2) of 4 x 5 tiles starts at pixel (1 * 4, 2 * 5) = (4, 10).
  ExtractBrushTile(sheet, tile, 4, 5, 1, 2);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(tile, x, y), PixelAt(sheet, 4 + x, 10 + y));

  Bitmap24 beyond = Filled(4, 5, clBlack);
  ExtractBrushTile(sheet, beyond, 4, 5, 3, 0);  // no fourth column: nothing to copy
  EXPECT_TRUE(beyond.SamePixels(Filled(4, 5, clBlack)));
}

namespace {
// The block at (left, top) of b, w x h.
Bitmap24 Block(const Bitmap24& b, int left, int top, int w, int h) {
  return MakePicture(w, h, [&](int x, int y) { return PixelAt(b, left + x, top + y); });
}
}  // namespace

TEST(Rotations, AWindowOfTheTurnIsTheSameBlockWithTheSameCalls) {
  // Tall enough for pumps at rows 100, 50 and 0 of the turn.
  const Bitmap24 src = NoisePicture(37, 120, 6);
  // RotateImageWindow, given the source, the earlier contents of dst and an offset, must give the
  // same pixels as a block cut from a whole RotateImage, and make the same host calls, in both
  // render modes and at each stop point.
  for (int angle : {-30, 30, 45, -90})
    for (TRenderMode mode : {TRenderMode::FinalRender, TRenderMode::PreviewRender})
      for (int stopAt = -1; stopAt <= 2; ++stopAt) {
        SCOPED_TRACE(testing::Message() << angle << " " << static_cast<int>(mode) << " " << stopAt);
        // What dst held before: smaller than the turn, with its own brush.
        Bitmap24 before = Filled(60, 60, RGB(9, 8, 7));
        before.Canvas.Brush.Color = RGB(1, 2, 3);
        // Each host gets its own pump counter, so each aborts at the same point of its own run.
        auto makeHost = [&](RecordingHost& h, int& pumps) {
          h.mode = mode;
          h.abort = stopAt == 0;
          h.onPump = [&pumps, stopAt](RecordingHost& r) {
            if (++pumps == stopAt) r.abort = true;
          };
        };
        int pumpsA = 0, pumpsB = 0;
        RecordingHost a, b;
        makeHost(a, pumpsA);
        makeHost(b, pumpsB);
        Bitmap24 whole = before;
        RotateImage(src, whole, angle, a);
        int wd = 0, hd = 0;
        TurnedImageSize(37, 120, angle, wd, hd);
        ASSERT_EQ(whole.Width(), wd);
        ASSERT_EQ(whole.Height(), hd);
        // The window starts a quarter across and a third down and runs to the bottom, so for tall
        // turns it spans row 100, where the first pump falls.
        const int left = wd / 4, top = hd / 3, w = wd / 2, h = hd - hd / 3;
        Bitmap24 window(w, h);
        RotateImageWindow(src, before, angle, b, left, top, window);
        EXPECT_TRUE(window.SamePixels(Block(whole, left, top, w, h)));
        // Stopping in the first pump, at row 100, leaves the window's top rows unsampled, so they
        // keep the pixel of before at that spot, stored blue first.
        if (stopAt == 1 && hd > 100) {
          EXPECT_EQ(PixelAt(window, 0, 0), (Bgr{7, 8, 9}));  // kept from before
        }
        EXPECT_EQ(a.pumps, b.pumps);
        EXPECT_EQ(a.progress, b.progress);
        EXPECT_EQ(a.previewRepaints, b.previewRepaints);
        EXPECT_TRUE(a.preview.SamePixels(b.preview));
      }
  RecordingHost host;
  Bitmap24 window(10, 10);
  // A window whose left edge, 1000, lies outside the turn raises RangeError.
  EXPECT_THROW(RotateImageWindow(src, Bitmap24(), 30, host, 1000, 0, window), RangeError);
}
