/*
 * Checks the brightness, contrast, saturation, mean-colour, neighbourhood, tile, histogram,
 * sharpening, blending and colour-boost filters against slow per-pixel references written in this
 * file, on fixed small pictures. Most of the 9 x 9 references read a padded picture made of four
 * overlapping copies of the source; Padded9 resolves one padded position and Neighbours80 averages
 * the 80 around a pixel. NaiveLocalContrastTiles replays the two tile passes with their running
 * threshold, and ReferenceAdaptiveSharpen works pixel by pixel in scan order. A RecordingHost
 * stands in for the host: it supplies the mean colour, counts pumps, records progress and can
 * raise the abort flag from inside a pump.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Pixels are three bytes wide, so byte 3x+k of row y holds channel k; MeanOf shows the order is 0
// blue, 1 green, 2 red.
int Channel(const Bitmap24& b, int x, int y, int k) { return b.Row(y)[3 * x + k]; }
int MeanOf(const TMeanColour& m, int k) { return k == 0 ? m.Blue : k == 1 ? m.Green : m.Red; }

// The 9 x 9 padded copy pixel by pixel: drawn at (0,0), (9,0), (0,9), (9,9),
// later draws on top.
int Padded9(const Bitmap24& src, int X, int Y, int k) {
  // Copies are tried in reverse drawing order, so the first hit is the copy drawn last. Where
  // copies overlap, that copy wins: in a 23 x 31 source, padded (12,12) falls in the (9,9) copy
  // and reads source (3,3), not (12,12).
  const TPoint draws[] = {{9, 9}, {0, 9}, {9, 0}, {0, 0}};  // top draw first
  for (const TPoint& d : draws)
    if (X >= d.X && X < d.X + src.Width() && Y >= d.Y && Y < d.Y + src.Height()) return Channel(src, X - d.X, Y - d.Y, k);
  // Positions no copy covers read as white. These are the gap between copies when a side is under
  // 9, and everything past 9 plus that side.
  return 255;
}

// The window runs from x+5 to x+13, centred on padded (x+9, y+9). That centre always lies in the
// top (9,9) copy and equals source (x,y), so it is subtracted before dividing by the 80 others.
// The sum is never negative, so the division floors.
int Neighbours80(const Bitmap24& src, int x, int y, int k) {
  int sum = 0;
  for (int Y = y + 5; Y <= y + 13; ++Y)
    for (int X = x + 5; X <= x + 13; ++X) sum += Padded9(src, X, Y, k);
  return (sum - Padded9(src, x + 9, y + 9, k)) / 80;
}

// Each channel is pushed away from a reference by s percent of its distance. The reference is a
// third of the way from the neighbour mean toward the global mean. Example: mean 90 and neighbours
// 120 give ref (90+240)/3 = 110; with c 100 and s 35, the result is 100 + 35*(-10)/100 = 100 - 3 =
// 97.
Bitmap24 NaiveEnhanceLocalContrast(const Bitmap24& src, int s, TMeanColour mean) {
  Bitmap24 out = src;
  // The loops stop at Width-2 and Height-2, so the last column and row keep their source values. A
  // picture one pixel wide or high comes back unchanged.
  for (int y = 0; y <= src.Height() - 2; ++y)
    for (int x = 0; x <= src.Width() - 2; ++x)
      for (int k = 0; k < 3; ++k) {
        const int c = Channel(src, x, y, k);
        // Because ref is 64-bit, c - ref and its product with s are also 64-bit. This matches the
        // filter's wide path for strengths such as 3000000.
        const int64_t ref = (int64_t{MeanOf(mean, k)} + 2 * Neighbours80(src, x, y, k)) / 3;
        out.Row(y)[3 * x + k] = ClampByte(static_cast<int>(c + s * (c - ref) / 100));
      }
  return out;
}

// A pixel counts as smooth only when every channel lies within half that channel's mean colour of
// its neighbour mean. Smooth pixels move toward the neighbours and the rest move away. Example: a
// mean of 100 gives a threshold of 50; d = 30, -20, 40 is smooth, and at s 100 each channel lands
// exactly on its neighbour mean.
Bitmap24 NaiveSmoothOrSharpen(const Bitmap24& src, int s, TMeanColour mean) {
  Bitmap24 out = src;
  // Unlike the contrast reference, every pixel is processed, including the last row and column.
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      int d[3];
      bool smooth = true;
      for (int k = 0; k < 3; ++k) {
        d[k] = Channel(src, x, y, k) - Neighbours80(src, x, y, k);
        // A single channel over its threshold turns the whole pixel to sharpening.
        if (std::abs(d[k]) > MeanOf(mean, k) / 2) smooth = false;
      }
      for (int k = 0; k < 3; ++k) {
        const int c = Channel(src, x, y, k);
        // s*d/100 truncates toward zero, so negative differences round up in value, not down.
        out.Row(y)[3 * x + k] = ClampByte(smooth ? c - s * d[k] / 100 : c + s * d[k] / 100);
      }
    }
  return out;
}

// Tiles through an 11 x 11 buffer as described: the clipped block on fresh
// white, the contrast filter over the whole buffer, the block copied back.
// pass2Tiles < 0 runs the second pass whole, otherwise only that many tiles of it.
Bitmap24 NaiveLocalContrastTiles(const Bitmap24& src, int s, int pass2Tiles = -1) {
  // Tiles read pic as it stands, so pass 2 works on pass-1 output. Pass-1 tiles never overlap,
  // while pass-2 tiles straddle their corners.
  Bitmap24 pic = src;
  const int w = pic.Width(), h = pic.Height();
  // t is the running threshold, carried from tile to tile along one tile row.
  auto tile = [&](int left, int top, int& t) {
    // Only the 10 x 10 block is filled and copied back; the eleventh row and column stay white and
    // are contrasted but never summed.
    Bitmap24 buffer(11, 11);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (left + x < w && top + y < h) SetPixelAt(buffer, x, y, PixelAt(pic, left + x, top + y));
    // sum/300 is the mean byte of the block over all three channels, counting white wherever the
    // block is clipped by the picture edge.
    int sum = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        for (int k = 0; k < 3; ++k) sum += Channel(buffer, x, y, k);
    // t moves halfway toward the block mean, truncating toward zero. From 127, a mean of 200 gives
    // 127+36 = 163, and a mean of 100 gives 127-13 = 114.
    t = t + (sum / 300 - t) / 2;
    // The tiles apply half the requested strength.
    AdjustContrast(buffer, t, s / 2);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (left + x < w && top + y < h) SetPixelAt(pic, left + x, top + y, PixelAt(buffer, x, y));
  };
  // (h-10)/10 truncates toward zero, so any height under 20 still gets one tile row; h 1 gives 0.
  // With w 23 the tiles start at 0 and 10, so columns 20 to 22 get no pass-1 tile.
  for (int i = 0; i <= (h - 10) / 10; ++i) {
    // Each tile row restarts the threshold at 127.
    int t = 127;
    for (int j = 0; j <= (w - 10) / 10; ++j) tile(10 * j, 10 * i, t);
  }
  // The second pass is offset by 5. It runs only when both sides are at least 6: h 6 gives
  // (6-15)/10 = 0 and one row, while h 5 gives -1 and none.
  for (int i = 0; i <= (h - 15) / 10; ++i) {
    int t = 127;
    for (int j = 0; j <= (w - 15) / 10; ++j) {
      // A count of n lets exactly n tiles run. A negative count keeps falling and never reaches 0,
      // so the pass runs whole.
      if (pass2Tiles-- == 0) return pic;
      tile(10 * j + 5, 10 * i + 5, t);
    }
  }
  return pic;
}

// The sizes include 1-wide and 1-high pictures and sides just below and above 9, 10 and 15, where
// the padding and tile limits change. Each size gets its own seed, from 11 upward.
std::vector<Bitmap24> Fixtures() {
  std::vector<Bitmap24> pictures;
  const int sizes[][2] = {{1, 1}, {1, 12}, {12, 1}, {2, 2}, {7, 7}, {9, 10}, {14, 16}, {23, 31}, {40, 9}, {5, 44}};
  uint32_t seed = 11;
  for (const auto& s : sizes) pictures.push_back(NoisePicture(s[0], s[1], seed++));
  // Smooth gradients, so that both branches of the smooth-or-sharpen test occur.
  pictures.push_back(MakePicture(30, 21, [](int x, int y) {
    // No channel wraps: blue reaches at most 4*29+20 = 136, green stays within 100..106, and red
    // falls from 200 to 140.
    return Bgr{static_cast<uint8_t>(4 * x + y), static_cast<uint8_t>(100 + (x * y) % 7), static_cast<uint8_t>(200 - 3 * y)};
  }));
  return pictures;
}

std::string SizeOf(const Bitmap24& b) { return std::to_string(b.Width()) + "x" + std::to_string(b.Height()); }

}  // namespace

// Each case filters a fresh copy of the 4 x 3 picture. Every channel is then compared with a
// formula of the original channel and the pixel's grey.
TEST(PerPixelFilters, Table) {
  const Bitmap24 base = MakePicture(4, 3, [](int x, int y) {
    return Bgr{static_cast<uint8_t>(20 * x + 3), static_cast<uint8_t>(200 - 30 * y), static_cast<uint8_t>(60 * x + 15 * y)};
  });
  struct Case {
    const char* name;
    std::function<void(Bitmap24&)> filter;
    std::function<int(int c, int grey)> expected;  // per channel
  };
  RecordingHost host;
  // The end points fall out of the formulas: brightness +100 gives c + (255-c) = 255, -100 gives c
  // - c = 0, and saturation -100 gives c - (c - grey) = grey.
  const Case cases[] = {
      {"brightness +100", [](Bitmap24& b) { AdjustBrightness(b, 100); }, [](int, int) { return 255; }},
      {"brightness -100", [](Bitmap24& b) { AdjustBrightness(b, -100); }, [](int, int) { return 0; }},
      {"brightness 0", [](Bitmap24& b) { AdjustBrightness(b, 0); }, [](int c, int) { return c; }},
      {"brightness +40", [](Bitmap24& b) { AdjustBrightness(b, 40); }, [](int c, int) { return c + 40 * (255 - c) / 100; }},
      {"brightness -30", [](Bitmap24& b) { AdjustBrightness(b, -30); }, [](int c, int) { return c - 30 * c / 100; }},
      {"contrast 0", [](Bitmap24& b) { AdjustContrast(b, 90, 0); }, [](int c, int) { return c; }},
      {"contrast 50 about 100", [](Bitmap24& b) { AdjustContrast(b, 100, 50); },
       [](int c, int) { return ClampByte(c + 50 * (c - 100) / 100); }},
      {"contrast -200", [](Bitmap24& b) { AdjustContrast(b, 128, -200); },
       [](int c, int) { return ClampByte(c - 200 * (c - 128) / 100); }},
      {"saturation -100", [&](Bitmap24& b) { AdjustSaturation(b, -100, host); }, [](int, int grey) { return grey; }},
      {"saturation 60", [&](Bitmap24& b) { AdjustSaturation(b, 60, host); },
       [](int c, int grey) { return ClampByte(c + 60 * (c - grey) / 100); }},
  };
  for (const Case& c : cases) {
    Bitmap24 b = base;
    c.filter(b);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        // grey is the truncated mean of the pixel's three original channels, the centre that
        // saturation scales around.
        const int grey = (Channel(base, x, y, 0) + Channel(base, x, y, 1) + Channel(base, x, y, 2)) / 3;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Channel(b, x, y, k), c.expected(Channel(base, x, y, k), grey)) << c.name;
      }
  }
}

// Brightness and contrast map bytes by direct arithmetic for the usual
// strengths and through a table beyond them; either way every byte value
// comes out as the formula says, in the vector lanes and in their tails.
TEST(PerPixelFilters, EveryByteValueMapsAsTheFormulaSays) {
  // Rows of 301 pixels hold every byte value, forwards and backwards.
  const Bitmap24 all = MakePicture(301, 2, [](int x, int y) {
    // Channel k of pixel x in row 0 holds (3x+k) mod 256, so a row's 903 bytes run through 0..255
    // three and a half times; row 1 holds the same values inverted.
    auto v = [&](int k) { return static_cast<uint8_t>(y == 0 ? (3 * x + k) % 256 : 255 - (3 * x + k) % 256); };
    return Bgr{v(0), v(1), v(2)};
  });
  // Mismatches are counted rather than asserted one by one, so a wrong case gives a single failure
  // line.
  auto expectEach = [&](const Bitmap24& b, auto formula, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < 2; ++y)
      for (int i = 0; i < 3 * 301; ++i) wrong += b.Row(y)[i] != formula(all.Row(y)[i]);
    EXPECT_EQ(wrong, 0) << what;
  };
  // Every strength from -300 to 300 is tried, covering both the arithmetic and the table
  // strengths.
  for (int s = -300; s <= 300; ++s) {
    Bitmap24 b = all;
    AdjustBrightness(b, s);
    // Negative strengths scale c toward 0, and positive ones move it toward 255. Example: s 40 and
    // c 100 give 100 + 40*155/100 = 162.
    expectEach(b, [s](int c) { return ClampByte(s <= 0 ? c + s * c / 100 : c + s * (255 - c) / 100); },
               "brightness " + std::to_string(s));
    for (int pivot : {0, 1, 77, 128, 254, 255}) {
      Bitmap24 k = all;
      AdjustContrast(k, pivot, s);
      expectEach(k, [s, pivot](int c) { return ClampByte(c + s * (c - pivot) / 100); },
                 "contrast " + std::to_string(s) + " about " + std::to_string(pivot));
    }
  }
  // Pivots outside the byte range combined with large strengths push many results past both ends
  // of the clamp.
  for (int pivot : {-40, 300})
    for (int s : {-300, -100, 50, 120, 257, 258}) {
      Bitmap24 k = all;
      AdjustContrast(k, pivot, s);
      expectEach(k, [s, pivot](int c) { return ClampByte(c + s * (c - pivot) / 100); },
                 "contrast " + std::to_string(s) + " about " + std::to_string(pivot));
    }
}

// Every third strength is tried, on a 97-pixel-wide picture whose odd width leaves a tail after
// any vector block.
TEST(AdjustSaturation, EqualsThePerPixelFormula) {
  const Bitmap24 src = NoisePicture(97, 4, 21);
  RecordingHost host;
  for (int s = -300; s <= 300; s += 3) {
    Bitmap24 b = src;
    AdjustSaturation(b, s, host);
    int wrong = 0;
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) {
        const int grey = (Channel(src, x, y, 0) + Channel(src, x, y, 1) + Channel(src, x, y, 2)) / 3;
        for (int k = 0; k < 3; ++k) wrong += Channel(b, x, y, k) != ClampByte(Channel(src, x, y, k) + s * (Channel(src, x, y, k) - grey) / 100);
      }
    EXPECT_EQ(wrong, 0) << "saturation " << s;
  }
}

// Both filters must leave the pixel alone when their difference term is zero: a grey pixel has c
// == grey, and a pixel at the pivot has c - pivot == 0.
TEST(PerPixelFilters, NeutralCases) {
  RecordingHost host;
  const Bitmap24 grey = MakePicture(5, 4, [](int x, int y) { return Grey(static_cast<uint8_t>(40 * x + y)); });
  Bitmap24 b = grey;
  AdjustSaturation(b, 80, host);
  EXPECT_TRUE(b.SamePixels(grey));
  const Bitmap24 atPivot = MakePicture(5, 4, [](int, int) { return Grey(77); });
  b = atPivot;
  AdjustContrast(b, 77, 300);
  EXPECT_TRUE(b.SamePixels(atPivot));
}

// Pumps come after each row: the second pump, after row 1, raises abort. Rows 0 and 1 are then
// filtered, and rows 2 to 4 keep the source.
TEST(AdjustSaturation, AbortKeepsRowsNotReached) {
  const Bitmap24 src = NoisePicture(6, 5, 3);
  RecordingHost host;
  host.onPump = [](RecordingHost& h) {
    if (h.pumps == 2) h.abort = true;
  };
  Bitmap24 b = src;
  AdjustSaturation(b, -100, host);
  Bitmap24 full = src;
  RecordingHost plain;
  AdjustSaturation(full, -100, plain);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(b, x, y), PixelAt(y < 2 ? full : src, x, y)) << y;
  // A final render pumps once per row, so 5 rows give 5 pumps.
  EXPECT_EQ(plain.pumps, 5);
  RecordingHost preview;
  // A preview render never pumps.
  preview.mode = TRenderMode::PreviewRender;
  AdjustSaturation(full, 10, preview);
  EXPECT_EQ(preview.pumps, 0);
}

// The means truncate: red (0+100+200)/3 = 100 and blue (0+1+2)/3 = 1. A 0 x 0 bitmap and a 0 x 5
// bitmap both leave the previous values in place.
TEST(ComputeMeanColour, TruncatedMeansAndEmptyKeepsThePrevious) {
  const Bitmap24 b = MakePicture(3, 1, [](int x, int) { return Bgr{static_cast<uint8_t>(x), 10, static_cast<uint8_t>(100 * x)}; });
  TMeanColour m{116, 149, 69};
  ComputeMeanColour(b, m);
  EXPECT_EQ(m.Red, 100);
  EXPECT_EQ(m.Green, 10);
  EXPECT_EQ(m.Blue, 1);
  ComputeMeanColour(Bitmap24(), m);
  EXPECT_EQ(m.Red, 100);
  ComputeMeanColour(Bitmap24(0, 5), m);
  EXPECT_EQ(m.Blue, 1);
}

TEST(NineByNineFilters, EqualTheirReferences) {
  for (const Bitmap24& picture : Fixtures())
    // 3000000 takes the wide path past the 32-bit lanes.
    for (int s : {-60, 35, 100, 3000000}) {
      RecordingHost host;
      // Both 9 x 9 filters take their mean colour from the host, and the references receive the
      // same value.
      host.meanColour = {116, 149, 69};
      Bitmap24 a = picture, b = picture;
      EnhanceLocalContrast(a, s, host);
      SmoothOrSharpen9x9(b, s, host);
      EXPECT_TRUE(a.SamePixels(NaiveEnhanceLocalContrast(picture, s, host.meanColour))) << SizeOf(picture) << " " << s;
      EXPECT_TRUE(b.SamePixels(NaiveSmoothOrSharpen(picture, s, host.meanColour))) << SizeOf(picture) << " " << s;
    }
}

// The contrast filter pumps only while the host reports busy.
TEST(EnhanceLocalContrast, LastRowAndColumnStayAndMessagesOnlyWhileBusy) {
  const Bitmap24 src = NoisePicture(12, 60, 21);
  RecordingHost host;
  host.meanColour = {100, 100, 100};
  Bitmap24 b = src;
  EnhanceLocalContrast(b, 80, host);
  for (int y = 0; y < 60; ++y) EXPECT_EQ(PixelAt(b, 11, y), PixelAt(src, 11, y));
  for (int x = 0; x < 12; ++x) EXPECT_EQ(PixelAt(b, x, 59), PixelAt(src, x, 59));
  EXPECT_FALSE(b.SamePixels(src));
  EXPECT_EQ(host.pumps, 0);
  host.busy = true;
  EnhanceLocalContrast(b, 80, host);
  EXPECT_EQ(host.pumps, 2);  // y + 5 = 25 and 50
}

// Each fixture and strength must match the tile reference exactly, including pictures too small
// for a second pass.
TEST(LocalContrastTiles, EqualsReferenceAndStaysInsideSmallPictures) {
  for (const Bitmap24& picture : Fixtures())
    for (int s : {50, -40, 200}) {
      RecordingHost host;
      Bitmap24 b = picture;
      LocalContrastTiles(b, s, host);
      EXPECT_TRUE(b.SamePixels(NaiveLocalContrastTiles(picture, s))) << SizeOf(picture) << " " << s;
    }
}

// With abort already raised and no pumps, pass 1 runs whole and pass 2 stops after its first tile,
// which is what the reference gives with a count of 1.
TEST(LocalContrastTiles, AbortAfterATileInPassTwo) {
  const Bitmap24 src = NoisePicture(40, 40, 31);
  RecordingHost host;
  host.mode = TRenderMode::PreviewRender;  // no pumps; pass 2 alone tests the flag, after each tile
  host.abort = true;
  Bitmap24 b = src;
  LocalContrastTiles(b, 50, host);
  EXPECT_TRUE(b.SamePixels(NaiveLocalContrastTiles(src, 50, 1)));
  EXPECT_EQ(host.pumps, 0);

  // In a final render, abort raised at the first pump ends the filter before the second tile row,
  // so rows 0 to 9 change and row 10 does not.
  RecordingHost final;
  final.onPump = [](RecordingHost& h) { h.abort = true; };
  Bitmap24 c = src;
  LocalContrastTiles(c, 50, final);  // stops after the first tile row of pass 1
  EXPECT_EQ(final.pumps, 1);
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(PixelAt(c, x, 10), PixelAt(src, x, 10));
  }
  EXPECT_FALSE(c.SamePixels(src));
}

// All six pixels share red 200 and green 7, while blue values 0, 1 and 2 appear twice each. The
// running sum adds weights up to each index, so index 2 holds 1.5 and index 255 holds 1.5 + 2.0.
TEST(Histograms, CountsAndRunningSums) {
  const Bitmap24 b = MakePicture(3, 2, [](int x, int) { return Bgr{static_cast<uint8_t>(x), 7, 200}; });
  THistogram r, g, bl;
  ComputeHistograms(b, r, g, bl);
  EXPECT_EQ(r[200], 6);
  EXPECT_EQ(g[7], 6);
  EXPECT_EQ(bl[0], 2);
  EXPECT_EQ(bl[2], 2);
  THistogramWeights w{}, out{};
  w[0] = 1.5f;
  w[3] = 2.0f;
  AccumulateHistogram(w, out);
  EXPECT_EQ(out[2], 1.5f);
  EXPECT_EQ(out[255], 3.5f);
}

TEST(EqualizeHistogram, PlainAndSoftened) {
  // Levels 10 (one pixel), 20 (three), 30 (four) in every channel.
  const Bitmap24 src = MakePicture(4, 2, [](int x, int y) { return Grey(static_cast<uint8_t>(y == 1 ? 30 : x == 0 ? 10 : 20)); });
  Bitmap24 plain = src;
  EqualizeHistogram(plain, 1.0f);
  EXPECT_EQ(PixelAt(plain, 0, 0), Grey(31));   // 255 * 1 / 8
  EXPECT_EQ(PixelAt(plain, 1, 0), Grey(127));  // 255 * 4 / 8
  EXPECT_EQ(PixelAt(plain, 0, 1), Grey(255));
  Bitmap24 soft = src;
  EqualizeHistogram(soft, 0.2f);
  // The softened weights are the level counts raised to the exponent, so 1, 3 and 4 pixels weigh
  // 1, 3^0.2 and 4^0.2.
  const float w1 = 1.0f, w3 = std::pow(3.0f, 0.2f), w4 = std::pow(4.0f, 0.2f);
  const float total = w1 + w3 + w4;
  EXPECT_EQ(PixelAt(soft, 0, 0), Grey(static_cast<uint8_t>((255.0f / total) * w1)));
  EXPECT_EQ(PixelAt(soft, 1, 0), Grey(static_cast<uint8_t>((255.0f / total) * (w1 + w3))));
  EXPECT_EQ(PixelAt(soft, 0, 1), Grey(255));
}

// The scale 255 / total is taken first, in single precision: one black pixel
// among fifteen white ones at 0.2 puts the top level at 254, not 255.
TEST(EqualizeHistogram, TheTopLevelCanFallShortOf255) {
  Bitmap24 b = Flat(4, 4, 255);
  SetPixelAt(b, 2, 1, Grey(0));
  EqualizeHistogram(b, 0.2f);
  EXPECT_EQ(PixelAt(b, 0, 0), Grey(254));
  EXPECT_EQ(PixelAt(b, 3, 3), Grey(254));
  EXPECT_EQ(PixelAt(b, 2, 1), Grey(93));  // 255 / (1 + 15^0.2)
}

// The sharpening as described, pixel after pixel with its 5 x 5 block read
// when reached, so that in place the pixels already done count as new.
void ReferenceAdaptiveSharpen(const Bitmap24& src, Bitmap24& dst, int a) {
  // A separate destination of another size becomes a copy of the source, so its borders hold
  // source pixels. One of the same size keeps its own borders.
  if (&src != &dst && (dst.Width() != src.Width() || dst.Height() != src.Height())) dst = src;
  // divisor 256 - a may be negative or huge; zero leaves the picture unchanged.
  const int divisor = 256 - a;
  if (src.Width() < 5 || src.Height() < 5 || divisor == 0) return;
  // Only pixels at least 2 away from every edge are sharpened.
  for (int y = 2; y <= src.Height() - 3; ++y)
    for (int x = 2; x <= src.Width() - 3; ++x) {
      int g[3];
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) sum += src.Row(y + dy)[3 * (x + dx) + k];
        const int c = src.Row(y)[3 * x + k];
        // g is the channel minus the truncated mean of its 24 neighbours: the centre is summed and
        // then taken back out.
        g[k] = c - (sum - c) / 24;
      }
      // One strength t, the absolute mean of the three channel gradients, scales all three
      // channels. Example: g = 12, 6, -3 gives t = 15/3 = 5. At a 25 (divisor 231) a channel moves
      // by 5*12/231 = 0; at a 255 (divisor 1) it moves by 60.
      const int t = std::abs(g[0] + g[1] + g[2]) / 3;
      int out[3];
      for (int k = 0; k < 3; ++k) out[k] = ClampByte(src.Row(y)[3 * x + k] + t * g[k] / divisor);
      for (int k = 0; k < 3; ++k) dst.Row(y)[3 * x + k] = static_cast<uint8_t>(out[k]);
    }
}

TEST(AdaptiveSharpen, EqualsTheReferenceInPlaceAndApartForEveryDivisor) {
  // 256 - a: 241, 1, -1, -44, a huge one and none at all.
  for (int a : {15, 255, 257, 300, -20000000, 256})
    for (const auto& [w, h] : {std::pair{31, 23}, std::pair{5, 5}, std::pair{6, 9}, std::pair{4, 12}, std::pair{7, 6},
                               std::pair{8, 10}, std::pair{9, 7}, std::pair{64, 41}}) {
      // The seed depends on the size and on a, so each combination gets different noise.
      const Bitmap24 picture = NoisePicture(w, h, static_cast<uint32_t>(w + h + a));
      Bitmap24 fast = picture, reference = picture;
      AdaptiveSharpen(fast, fast, a);
      ReferenceAdaptiveSharpen(reference, reference, a);
      EXPECT_TRUE(fast.SamePixels(reference)) << "in place, a " << a << " " << w << "x" << h;
      // The destination starts as unrelated noise of the same size, so its border pixels must
      // survive untouched in both runs.
      Bitmap24 apart = NoisePicture(w, h, 99), apartReference = apart;
      AdaptiveSharpen(picture, apart, a);
      ReferenceAdaptiveSharpen(picture, apartReference, a);
      EXPECT_TRUE(apart.SamePixels(apartReference)) << "apart, a " << a << " " << w << "x" << h;
    }
}

// In a uniform picture, 24c/24 = c, so every g is 0 and t is 0.
TEST(AdaptiveSharpen, UniformAndSmallPicturesStay) {
  const Bitmap24 uniform = MakePicture(9, 8, [](int, int) { return Bgr{40, 90, 200}; });
  Bitmap24 b = uniform;
  AdaptiveSharpen(b, b, 20);
  EXPECT_TRUE(b.SamePixels(uniform));
  // A side under 5 leaves no interior pixel to change.
  for (auto [w, h] : {std::pair{4, 9}, {9, 4}, {1, 1}}) {
    Bitmap24 small = NoisePicture(w, h, 5);
    const Bitmap24 before = small;
    AdaptiveSharpen(small, small, 20);
    EXPECT_TRUE(small.SamePixels(before));
  }
}

TEST(AdaptiveSharpen, InPlaceReadsChangedNeighbours) {
  const Bitmap24 src = NoisePicture(12, 10, 41);
  Bitmap24 inPlace = src;
  AdaptiveSharpen(inPlace, inPlace, 25);
  Bitmap24 separate = src;
  AdaptiveSharpen(src, separate, 25);
  // The first interior pixel reads only unchanged values, later ones do not.
  EXPECT_EQ(PixelAt(inPlace, 2, 2), PixelAt(separate, 2, 2));
  EXPECT_FALSE(inPlace.SamePixels(separate));
  // With a height of 10, the interior rows are 2 to 7, so rows 1 and 8 are borders.
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(PixelAt(inPlace, x, 1), PixelAt(src, x, 1));
    EXPECT_EQ(PixelAt(inPlace, x, 8), PixelAt(src, x, 8));
  }
  // The reference for the separate bitmap: straight from the definition.
  for (int y = 2; y <= 7; ++y)
    for (int x = 2; x <= 9; ++x) {
      int g[3];
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            if (dx || dy) sum += Channel(src, x + dx, y + dy, k);
        // Excluding the centre from the sum gives the same g as the reference's subtracting it.
        g[k] = Channel(src, x, y, k) - sum / 24;
      }
      const int t = std::abs(g[0] + g[1] + g[2]) / 3;
      // 231 is 256 - 25.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Channel(separate, x, y, k), ClampByte(Channel(src, x, y, k) + t * g[k] / 231));
    }
}

// Slider value 0 gives the first picture and 255 keeps the second. A successful blend reports
// progress 0 and 100 and clears busy. Pictures of different sizes are refused: nothing is written,
// nothing is reported and busy stays set.
TEST(AlphaBlendImages, EndPointsAndRefusal) {
  const Bitmap24 a = NoisePicture(7, 5, 51);
  const Bitmap24 b0 = NoisePicture(7, 5, 52);
  TEffectParameters p;
  RecordingHost host;
  host.busy = true;

  Bitmap24 b = b0;
  p.SliderValues = {0, 0, 50, 0, 0};
  AlphaBlendImages(a, b, p, host);
  EXPECT_TRUE(b.SamePixels(a));
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(host.progress, (std::vector<ProgressCall>{{0, 100, 1, 1}, {100, 100, 1, 1}}));

  b = b0;
  p.SliderValues = {255, 0, 50, 0, 0};
  AlphaBlendImages(a, b, p, host);
  EXPECT_TRUE(b.SamePixels(b0));

  b = b0;
  p.SliderValues = {127, 255, 100, 0, 0};  // the product alone: min(255, a * b div 55)
  AlphaBlendImages(a, b, p, host);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(Channel(b, 3, 2, k), std::min(255, Channel(a, 3, 2, k) * Channel(b0, 3, 2, k) / 55));

  RecordingHost refused;
  refused.busy = true;
  Bitmap24 other = NoisePicture(7, 6, 53);
  const Bitmap24 before = other;
  AlphaBlendImages(a, other, p, refused);
  EXPECT_TRUE(other.SamePixels(before));
  EXPECT_TRUE(refused.progress.empty());
  EXPECT_TRUE(refused.busy);
}

TEST(BoostColours, RaisesSaturationAndLightnessKeepsGreysGrey) {
  const Bitmap24 src = NoisePicture(9, 6, 61);
  Bitmap24 dst;
  BoostColours(src, dst);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      const Bgr p = PixelAt(src, x, y);
      int h, l, s;
      ColorRGBToHLS(RGB(p.R, p.G, p.B), h, l, s);
      // Saturation and lightness above 10 are raised by a factor that shrinks as they grow, and
      // capped at 240.
      const int s2 = s > 10 ? std::min(240, s * ((255 - s) / 7 + 100) / 100) : s;
      const int l2 = l > 10 ? std::min(240, l * ((255 - l) / 28 + 100) / 100) : l;
      const TColor c = ColorHLSToRGB(h, l2, s2);
      EXPECT_EQ(PixelAt(dst, x, y), (Bgr{GetBValue(c), GetGValue(c), GetRValue(c)}));
    }
  // The worked values: S 100 -> 122, L 120 -> 124, 10 and less stay.
  EXPECT_EQ(100 * ((255 - 100) / 7 + 100) / 100, 122);
  EXPECT_EQ(120 * ((255 - 120) / 28 + 100) / 100, 124);

  Bitmap24 grey = MakePicture(5, 3, [](int x, int y) { return Grey(static_cast<uint8_t>(50 * x + y)); });
  // Passing the same bitmap as source and destination must work too. Grey pixels have no
  // saturation, so only their lightness changes and they stay grey.
  BoostColours(grey, grey);  // in place
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const Bgr p = PixelAt(grey, x, y);
      EXPECT_TRUE(p.B == p.G && p.G == p.R) << x << "," << y;
    }
}
