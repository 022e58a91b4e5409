/*
 * Checks the blur, sharpen and median filters against reference versions written straight from
 * their definitions, on random and few-valued pictures of many sizes, and checks their progress,
 * pump and abort behaviour through a RecordingHost. The references read pixels through Channel and
 * return fresh pictures that the tests compare with SamePixels. HistogramMedianFilter's reference
 * builds a white-fringed padded copy and takes each window from its top-left corner.
 * MedianFilter's reference clips each window to the picture and averages the two middle values of
 * an even count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Byte k of pixel (x, y), each row holding three bytes per pixel.
int Channel(const Bitmap24& b, int x, int y, int k) { return b.Row(y)[3 * x + k]; }

// --- Reference versions, written straight from the definitions -----------

Bitmap24 NaiveSoften(const Bitmap24& in) {
  // Starts as a copy, so corner pixels keep their values: they match neither the edge branches nor
  // the interior one.
  Bitmap24 out(in);
  const int w = in.Width(), h = in.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        const int c = Channel(in, x, y, k);
        int v = c;
        // In a picture one pixel wide or high, every pixel is an edge column or an edge row, and a
        // 1x1 picture is only a corner, so it is kept.
        const bool edgeRow = y == 0 || y == h - 1, edgeColumn = x == 0 || x == w - 1;
        if (!edgeRow && !edgeColumn) {
          int sum = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += Channel(in, x + dx, y + dy, k);
          // Interior pixels weigh the centre once against twice the truncated 3x3 mean. A centre
          // of 40 with mean 40 gives (40 + 80) / 3 = 40, so flat areas stay flat.
          v = (c + 2 * (sum / 9)) / 3;
        } else if (edgeRow && !edgeColumn) {
          // Top and bottom rows, corners excluded, average only along the row.
          v = (Channel(in, x - 1, y, k) + c + Channel(in, x + 1, y, k)) / 3;
        } else if (edgeColumn && !edgeRow) {
          // Left and right columns, corners excluded, average only along the column.
          v = (Channel(in, x, y - 1, k) + c + Channel(in, x, y + 1, k)) / 3;
        }
        out.Row(y)[3 * x + k] = static_cast<uint8_t>(v);
      }
  return out;
}

// Applies f(3x3 sum, centre) to every pixel at least one step from each border. Border pixels stay
// as copied from in, and a picture narrower or lower than 3 is returned unchanged.
template <typename F>
Bitmap24 NaiveInterior3x3(const Bitmap24& in, F f) {
  Bitmap24 out(in);
  for (int y = 1; y + 1 < in.Height(); ++y)
    for (int x = 1; x + 1 < in.Width(); ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) sum += Channel(in, x + dx, y + dy, k);
        out.Row(y)[3 * x + k] = static_cast<uint8_t>(f(sum, Channel(in, x, y, k)));
      }
  return out;
}

Bitmap24 NaiveBoxBlur(const Bitmap24& in) {
  // Truncated mean of the nine values.
  return NaiveInterior3x3(in, [](int sum, int) { return sum / 9; });
}

Bitmap24 NaiveSharpen(const Bitmap24& in) {
  // The max with 0 is taken before the shift by 2, and the cap of 255 after it. For a uniform c:
  // sum - c = 8c, 8c >> 3 = c, 5c - c = 4c and 4c >> 2 = c, so flat areas are unchanged.
  return NaiveInterior3x3(in, [](int sum, int c) { return std::min(255, std::max(0, 5 * c - ((sum - c) >> 3)) >> 2); });
}

// The padded copy pixel by pixel: src drawn at (0,0), (0,n), (n,0), (n,n),
// the later draws on top.
Bgr PaddedPixel(const Bitmap24& src, int n, int X, int Y) {
  const int w = src.Width(), h = src.Height();
  // Checked from the last draw back, so the first rectangle holding (X, Y) is the one drawn on
  // top.
  const std::array<TPoint, 4> draws{{{n, n}, {n, 0}, {0, n}, {0, 0}}};  // top draw first
  for (const TPoint& d : draws)
    if (X >= d.X && X < d.X + w && Y >= d.Y && Y < d.Y + h) return PixelAt(src, X - d.X, Y - d.Y);
  // Only points with X >= w + n or Y >= h + n lie outside all four draws, so the right and bottom
  // fringes of the padded copy are white.
  return Grey(255);
}

Bitmap24 NaiveHistogramMedian(const Bitmap24& src, int n) {
  // Window sizes below 2 act as 2, and sizes above 11 act as 11.
  n = std::clamp(n, 2, 11);
  const int w = src.Width(), h = src.Height();
  Bitmap24 padded(w + 2 * n, h + 2 * n);
  for (int Y = 0; Y < h + 2 * n; ++Y)
    for (int X = 0; X < w + 2 * n; ++X) SetPixelAt(padded, X, Y, PaddedPixel(src, n, X, Y));
  Bitmap24 d(w + 2 * n, h + 2 * n);
  // Holds one n-by-n window of one channel and is reused for every position.
  std::vector<uint16_t> values(static_cast<size_t>(n * n));
  // Window corners (u, v) run up to w + n - 1 and h + n - 1, so u + dx reaches at most w + 2n - 2
  // and every window stays inside the padded copy.
  for (int v = 0; v <= h + n - 1; ++v)
    for (int u = 0; u <= w + n - 1; ++u)
      for (int k = 0; k < 3; ++k) {
        // minimum starts at the largest byte and falls to the window's smallest value, which is
        // passed on as the histogram's start bin.
        int minimum = 255, i = 0;
        for (int dy = 0; dy < n; ++dy)
          for (int dx = 0; dx < n; ++dx) {
            const int value = Channel(padded, u + dx, v + dy, k);
            values[static_cast<size_t>(i++)] = static_cast<uint16_t>(value);
            minimum = std::min(minimum, value);
          }
        // A window's result belongs to the pixel n / 2 right of and below its corner, and
        // positions past d's edge are dropped.
        const int X = n / 2 + u, Y = n / 2 + v;
        if (X < d.Width() && Y < d.Height())
          d.Row(Y)[3 * X + k] = static_cast<uint8_t>(HistogramMedian(values.data(), n * n - 1, minimum));
      }
  // Crops d at offset n back to the source size. Every cropped pixel was written, since its window
  // corner x + n - n / 2 never passes w + n - 1.
  Bitmap24 out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixelAt(out, x, y, PixelAt(d, x + n, y + n));
  return out;
}

Bitmap24 NaiveMedian(const Bitmap24& src, int size) {
  // The radius is size / 2. Sizes 0 and 1 give single-pixel windows, which copy the picture, and
  // sizes 2 and 3 (likewise 4 and 5) give the same window.
  const int r = size / 2, w = src.Width(), h = src.Height();
  Bitmap24 out(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      for (int k = 0; k < 3; ++k) {
        std::vector<uint8_t> values;
        // Cells outside the picture are left out rather than padded, so border windows hold fewer
        // values.
        for (int dx = -r; dx <= r; ++dx)
          for (int dy = -r; dy <= r; ++dy)
            if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) values.push_back(static_cast<uint8_t>(Channel(src, x + dx, y + dy, k)));
        std::sort(values.begin(), values.end());
        const size_t c = values.size();
        // An odd count takes the middle value. An even count, which arises only in clipped windows
        // (for example 4 values at a corner with radius 1), averages the two middle values,
        // rounding down.
        const int m = c % 2 ? values[c / 2] : (values[c / 2 - 1] + values[c / 2]) / 2;
        out.Row(y)[3 * x + k] = static_cast<uint8_t>(m);
      }
  return out;
}

// Random pictures, some with few distinct values so that medians tie.
std::vector<Bitmap24> Fixtures() {
  std::vector<Bitmap24> pictures;
  // Includes 1-pixel-wide and 1-pixel-high pictures, sizes below 3 in either direction, and long
  // thin ones, so every edge branch is met.
  const std::array<std::array<int, 2>, 12> sizes{
      {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 3}, {7, 7}, {2, 13}, {13, 2}, {17, 11}, {24, 19}, {5, 30}, {40, 6}}};
  // The seed advances per picture, so the noise and coarse pictures of each size come from
  // different seeds.
  uint32_t seed = 7;
  for (const auto& s : sizes) {
    pictures.push_back(NoisePicture(s[0], s[1], seed++));
    Bitmap24 coarse = NoisePicture(s[0], s[1], seed++);
    // Masking with 0xC0 keeps only the top two bits of each byte, which leaves four values per
    // byte and fills windows with ties.
    for (int y = 0; y < coarse.Height(); ++y)
      for (int i = 0; i < 3 * coarse.Width(); ++i) coarse.Row(y)[i] = static_cast<uint8_t>(coarse.Row(y)[i] & 0xC0);
    pictures.push_back(coarse);
  }
  return pictures;
}

// Label appended to failure messages, as width x height.
std::string SizeOf(const Bitmap24& b) { return std::to_string(b.Width()) + "x" + std::to_string(b.Height()); }

}  // namespace

TEST(Soften3x3, ThreeByThreeFixture) {
  // Channel values 0, 10, ..., 80 row by row.
  Bitmap24 b = MakePicture(3, 3, [](int x, int y) { return Grey(static_cast<uint8_t>(10 * (3 * y + x))); });
  Soften3x3(b);
  const int expected[3][3] = {
      {0, 10, 20},     // row 0: corners kept, (0 + 10 + 20) div 3 = 10
      {30, 40, 50},    // column ends: (0 + 30 + 60) div 3 = 30; centre (40 + 2 * 40) div 3 = 40
      {60, 70, 80},
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(b, x, y), Grey(static_cast<uint8_t>(expected[y][x]))) << x << "," << y;

  // Only the centre is non-zero, so its 3x3 sum is 90.
  Bitmap24 spike = MakePicture(3, 3, [](int x, int y) { return Grey(x == 1 && y == 1 ? 90 : 0); });
  Soften3x3(spike);
  EXPECT_EQ(PixelAt(spike, 1, 1), Grey(36));  // (90 + 2 * (90 div 9)) div 3
  // (1, 0) is a top-row pixel and averages only its row, 0, 0 and 0.
  EXPECT_EQ(PixelAt(spike, 1, 0), Grey(0));
}

TEST(Soften3x3, CornersNeverChangeAndOnePixelStays) {
  // A 1x1 picture is only a corner, so nothing may change.
  Bitmap24 one = NoisePicture(1, 1, 3);
  const Bitmap24 before = one;
  Soften3x3(one);
  EXPECT_TRUE(one.SamePixels(before));

  Bitmap24 b = NoisePicture(6, 5, 4);
  const Bitmap24 entry = b;
  Soften3x3(b);
  for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 4}, {5, 4}}) EXPECT_EQ(PixelAt(b, x, y), PixelAt(entry, x, y));
}

TEST(ThreeByThreeFilters, EqualTheirReferencesOnRandomPictures) {
  for (const Bitmap24& picture : Fixtures()) {
    // Each filter works in place, so each gets its own copy.
    Bitmap24 soft = picture, box = picture, sharp = picture;
    Soften3x3(soft);
    BoxBlur3x3(box);
    Sharpen3x3(sharp);
    EXPECT_TRUE(soft.SamePixels(NaiveSoften(picture))) << SizeOf(picture);
    EXPECT_TRUE(box.SamePixels(NaiveBoxBlur(picture))) << SizeOf(picture);
    EXPECT_TRUE(sharp.SamePixels(NaiveSharpen(picture))) << SizeOf(picture);
  }
}

TEST(ThreeByThreeFilters, UniformPictureUnchanged) {
  for (uint8_t v : {0, 77, 255}) {
    // Each channel is flat at its own value. Soften gives (c + 2c) / 3, BoxBlur gives 9c / 9 and
    // Sharpen gives 4c >> 2, all equal to c.
    const Bitmap24 uniform = MakePicture(8, 6, [v](int, int) { return Bgr{v, static_cast<uint8_t>(v / 2), 3}; });
    Bitmap24 a = uniform, b = uniform, c = uniform;
    Soften3x3(a);
    BoxBlur3x3(b);
    Sharpen3x3(c);
    EXPECT_TRUE(a.SamePixels(uniform));
    EXPECT_TRUE(b.SamePixels(uniform));
    EXPECT_TRUE(c.SamePixels(uniform));
    RecordingHost host;
    // Every window of a uniform picture holds one value, however it is clipped or padded within
    // the picture.
    Bitmap24 m = MedianFilter(uniform, 5, host);
    EXPECT_TRUE(m.SamePixels(uniform));
  }
}

TEST(Sharpen3x3, IsolatedPixelsKeepTheirExtremes) {
  Bitmap24 bright = MakePicture(3, 3, [](int x, int y) { return Grey(x == 1 && y == 1 ? 255 : 0); });
  // A lone 255 on black: its neighbour sum is 0, and 5 * 255 >> 2 = 318 is capped to 255.
  Sharpen3x3(bright);
  EXPECT_EQ(PixelAt(bright, 1, 1), Grey(255));
  Bitmap24 dark = MakePicture(3, 3, [](int x, int y) { return Grey(x == 1 && y == 1 ? 0 : 255); });
  // A dark centre on 255: (sum - c) >> 3 = 2040 >> 3 = 255, and 0 - 255 clamps to 0.
  Sharpen3x3(dark);
  EXPECT_EQ(PixelAt(dark, 1, 1), Grey(0));
}

TEST(HistogramMedianFilter, EqualsReferenceForEveryWindowSize) {
  // n from 1 to 12 includes 1 and 12, which the clamp moves to 2 and 11.
  for (const Bitmap24& picture : Fixtures())
    for (int n = 1; n <= 12; ++n) {
      RecordingHost host;
      Bitmap24 dst;
      // The last two arguments are the pass and the pass count that the progress calls carry. dst
      // starts empty and is sized by the filter.
      HistogramMedianFilter(picture, dst, n, 1, 1, host);
      EXPECT_TRUE(dst.SamePixels(NaiveHistogramMedian(picture, n))) << SizeOf(picture) << " n=" << n;
    }
}

TEST(HistogramMedianFilter, SortingWindowsEqualTheReferenceAcrossSegments) {
  // Rows longer than the sorting networks' segment of 2048 bytes, and a
  // coarse picture full of ties.
  Bitmap24 coarse = NoisePicture(701, 9, 31);
  // Masking with 0xE0 leaves eight values per byte, so the sorting windows meet many ties.
  for (int y = 0; y < coarse.Height(); ++y)
    for (int i = 0; i < 3 * coarse.Width(); ++i) coarse.Row(y)[i] = static_cast<uint8_t>(coarse.Row(y)[i] & 0xE0);
  // Widths of 690 and 701 give rows of 2070 and 2103 bytes, past one 2048-byte segment.
  for (const Bitmap24& picture : {NoisePicture(690, 8, 30), coarse})
    for (int n : {2, 3, 5, 6}) {
      RecordingHost host;
      Bitmap24 dst;
      HistogramMedianFilter(picture, dst, n, 1, 1, host);
      EXPECT_TRUE(dst.SamePixels(NaiveHistogramMedian(picture, n))) << SizeOf(picture) << " n=" << n;
    }
}

TEST(HistogramMedianFilter, ClampsWindowAndWhitensTheFarFringe) {
  const Bitmap24 dark = MakePicture(30, 25, [](int, int) { return Grey(20); });
  RecordingHost host;
  Bitmap24 at1, at2, at20, at11;
  HistogramMedianFilter(dark, at1, 1, 1, 1, host);
  HistogramMedianFilter(dark, at2, 2, 1, 1, host);
  HistogramMedianFilter(dark, at20, 20, 1, 1, host);
  HistogramMedianFilter(dark, at11, 11, 1, 1, host);
  // Window 1 is clamped to 2 and window 20 to 11, so each pair must match.
  EXPECT_TRUE(at1.SamePixels(at2));
  EXPECT_TRUE(at20.SamePixels(at11));
  // (29, 24) reads d at (40, 35), whose window starts at padded (35, 30) and covers X 35..45 and Y
  // 30..40. Cells with X >= 41 or Y >= 36 are white, so 85 of the 121 values are white and the
  // median is white.
  EXPECT_EQ(PixelAt(at11, 29, 24), Grey(255));
  // The windows for the top-left and centre pixels lie wholly within the grey draws.
  EXPECT_EQ(PixelAt(at11, 0, 0), Grey(20));
  EXPECT_EQ(PixelAt(at11, 15, 12), Grey(20));
}

TEST(HistogramMedianFilter, DestinationTakesTheSourceSize) {
  const Bitmap24 src = NoisePicture(12, 9, 5);
  RecordingHost host;
  Bitmap24 small(3, 2), large(40, 30);
  // Both destinations are resized to 12x9, whatever size they had.
  HistogramMedianFilter(src, small, 3, 1, 1, host);
  HistogramMedianFilter(src, large, 3, 1, 1, host);
  EXPECT_EQ(small.Width(), 12);
  EXPECT_EQ(small.Height(), 9);
  EXPECT_TRUE(small.SamePixels(large));
}

TEST(HistogramMedianFilter, ReportsEveryWindowRowAgainstItsShortTotal) {
  const Bitmap24 src = NoisePicture(10, 8, 6);
  RecordingHost host;
  Bitmap24 dst;
  // Pass 2 of 3, with window 3 on an 8-row picture.
  HistogramMedianFilter(src, dst, 3, 2, 3, host);
  ASSERT_EQ(host.progress.size(), 11u);  // v = 0 .. H + n - 1
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 4, 2, 3}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{10, 4, 2, 3}));
  // The final-mode host pumps once per window row, and the preview-mode host below never pumps.
  EXPECT_EQ(host.pumps, 11);

  RecordingHost preview;
  preview.mode = TRenderMode::PreviewRender;
  HistogramMedianFilter(src, dst, 3, 1, 1, preview);
  EXPECT_EQ(preview.pumps, 0);
}

TEST(HistogramMedianFilter, AbortLeavesDestinationUntouched) {
  const Bitmap24 src = NoisePicture(20, 20, 8);
  RecordingHost host;
  // Stops at the 10th pump, after ten window rows have reported progress; the destination must
  // keep its earlier 5x4 content.
  host.onPump = [](RecordingHost& h) {
    if (h.pumps == 10) h.abort = true;
  };
  Bitmap24 dst = NoisePicture(5, 4, 9);
  const Bitmap24 before = dst;
  HistogramMedianFilter(src, dst, 5, 1, 1, host);
  EXPECT_TRUE(dst.SamePixels(before));
  EXPECT_EQ(host.progress.size(), 10u);
}

TEST(MedianFilter, EqualsReferenceForEveryWindowSize) {
  // Sizes 0 and 1 both copy, and each even size shares the next odd size's window.
  for (const Bitmap24& picture : Fixtures())
    for (int size = 0; size <= 12; ++size) {
      RecordingHost host;
      const Bitmap24 out = MedianFilter(picture, size, host);
      EXPECT_TRUE(out.SamePixels(NaiveMedian(picture, size))) << SizeOf(picture) << " size=" << size;
    }
}

TEST(Medians, WidePicturesEqualTheirReferences) {
  // Wide enough that rows span several work segments and several blocks of
  // columns, with random and few-valued content.
  Bitmap24 coarse = NoisePicture(1100, 6, 31);
  for (int y = 0; y < coarse.Height(); ++y)
    for (int i = 0; i < 3 * coarse.Width(); ++i) coarse.Row(y)[i] = static_cast<uint8_t>(coarse.Row(y)[i] & 0xE0);
  for (const Bitmap24& picture : {NoisePicture(1100, 7, 30), coarse}) {
    for (int n : {2, 3, 4, 5, 7}) {
      RecordingHost host;
      Bitmap24 dst;
      HistogramMedianFilter(picture, dst, n, 1, 1, host);
      EXPECT_TRUE(dst.SamePixels(NaiveHistogramMedian(picture, n))) << SizeOf(picture) << " n=" << n;
    }
    for (int size : {0, 3, 5, 7, 11}) {
      RecordingHost host;
      EXPECT_TRUE(MedianFilter(picture, size, host).SamePixels(NaiveMedian(picture, size))) << SizeOf(picture) << " size=" << size;
      // MedianFilter pumps once per column, whatever the window size.
      EXPECT_EQ(host.pumps, picture.Width());
    }
  }
}

TEST(MedianFilter, AbortBeforeAnyColumnKeepsExactlyTheColumnsDone) {
  const Bitmap24 src = NoisePicture(300, 9, 32);
  // stopAt 1 leaves every column white, and stopAt 300, the width, leaves only the last column
  // undone.
  for (int size : {0, 3, 5, 7})
    for (int stopAt : {1, 2, 129, 200, 300}) {
      RecordingHost host;
      host.onPump = [stopAt](RecordingHost& h) {
        if (h.pumps == stopAt) h.abort = true;
      };
      const Bitmap24 out = MedianFilter(src, size, host);
      const Bitmap24 full = NaiveMedian(src, size);
      EXPECT_EQ(host.pumps, stopAt);
      // Each column is preceded by a pump, so stopping at pump k keeps columns 0 to k - 2.
      const int done = stopAt - 1;
      bool same = true;
      for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) same &= PixelAt(out, x, y) == (x < done ? PixelAt(full, x, y) : Grey(255));
      EXPECT_TRUE(same) << "size=" << size << " stop at pump " << stopAt;
    }
}

TEST(MedianFilter, SmallSizesCopyAndPairsShareAWindow) {
  const Bitmap24 src = NoisePicture(9, 7, 10);
  RecordingHost host;
  EXPECT_TRUE(MedianFilter(src, 0, host).SamePixels(src));
  EXPECT_TRUE(MedianFilter(src, 1, host).SamePixels(src));
  // Sizes 2 and 3 both use radius 1, and sizes 4 and 5 both use radius 2.
  EXPECT_TRUE(MedianFilter(src, 2, host).SamePixels(MedianFilter(src, 3, host)));
  EXPECT_TRUE(MedianFilter(src, 4, host).SamePixels(MedianFilter(src, 5, host)));
}

TEST(Medians, SingleBrightPixelDisappears) {
  // The positions are the centre, the four corners and one top-edge pixel.
  for (auto [px, py] : {std::pair{4, 3}, {0, 0}, {8, 0}, {0, 6}, {8, 6}, {4, 0}}) {
    Bitmap24 src = MakePicture(9, 7, [](int, int) { return Grey(10); });
    SetPixelAt(src, px, py, Grey(250));
    RecordingHost host;
    // A corner window holds four values and an edge window six. The lone 250 sorts last in each,
    // so the two middle values are both 10; the interior window has 8 of its 9 values at 10.
    EXPECT_EQ(PixelAt(MedianFilter(src, 3, host), px, py), Grey(10)) << px << "," << py;
    // Only interior positions are checked here, since the padded copy's white fringe reaches the
    // windows of right and bottom edge pixels.
    if (px > 0 && px < 8 && py > 0 && py < 6) {
      Bitmap24 dst;
      HistogramMedianFilter(src, dst, 3, 1, 1, host);
      EXPECT_EQ(PixelAt(dst, px, py), Grey(10));
    }
  }
}

TEST(MedianFilter, AbortKeepsTheColumnsDoneAndLeavesTheRestWhite) {
  const Bitmap24 src = MakePicture(6, 4, [](int, int) { return Grey(30); });
  RecordingHost host;
  host.onPump = [](RecordingHost& h) {
    if (h.pumps == 3) h.abort = true;  // before the third column
  };
  const Bitmap24 out = MedianFilter(src, 3, host);
  for (int y = 0; y < 4; ++y) {
    // Columns 0 and 1 were done; from column 2 on, the result is white.
    EXPECT_EQ(PixelAt(out, 1, y), Grey(30));
    EXPECT_EQ(PixelAt(out, 2, y), Grey(255));
  }
  EXPECT_EQ(host.pumps, 3);
}

TEST(SortBytes, SortsBothWays) {
  std::vector<uint8_t> v{5, 200, 0, 5, 255, 17};
  // A third argument of 1 sorts upwards and 0 sorts downwards, keeping duplicates.
  SortBytes(v.data(), v.size(), 1);
  EXPECT_EQ(v, (std::vector<uint8_t>{0, 5, 5, 17, 200, 255}));
  SortBytes(v.data(), v.size(), 0);
  EXPECT_EQ(v, (std::vector<uint8_t>{255, 200, 17, 5, 5, 0}));
}

TEST(HistogramMedian, PicksTheMiddleFromTheStartBin) {
  const uint16_t values[] = {9, 3, 3, 7, 1};
  // Five values passed with 4, as the filter passes n * n - 1, and start bin 1, the smallest
  // value: the middle of 1, 3, 3, 7, 9 is 3.
  EXPECT_EQ(HistogramMedian(values, 4, 1), 3);
  EXPECT_EQ(HistogramMedian(values, 4, 8), 0);  // nothing from 8 up reaches the rank
}

// The medians make their results without the white fill: with the unfilled
// pictures starting black, then white, the results still equal the
// references, so no pixel is left as the block held it (aborts included).
TEST(Medians, WriteEveryPixelOfTheirUnfilledResults) {
  const std::vector<Bitmap24> pictures = Fixtures();
  for (int pattern : {0, 255}) {
    // Sets the bytes that new picture memory starts with; it is reset with -1 after both patterns.
    PictureMemory::SetUnfilledPattern(pattern);
    for (const Bitmap24& picture : pictures) {
      for (int n : {2, 3, 4, 5, 11}) {
        RecordingHost host;
        Bitmap24 dst;
        HistogramMedianFilter(picture, dst, n, 1, 1, host);
        EXPECT_TRUE(dst.SamePixels(NaiveHistogramMedian(picture, n))) << SizeOf(picture) << " n=" << n;
      }
      for (int size : {0, 3, 5, 7}) {
        RecordingHost host;
        EXPECT_TRUE(MedianFilter(picture, size, host).SamePixels(NaiveMedian(picture, size)))
            << SizeOf(picture) << " size=" << size;
      }
    }
    // Aborted runs too: the columns not done must come out white, not in the unfilled pattern.
    const Bitmap24 src = NoisePicture(300, 9, 33);
    for (int stopAt : {1, 150}) {
      RecordingHost host;
      host.onPump = [stopAt](RecordingHost& h) {
        if (h.pumps == stopAt) h.abort = true;
      };
      const Bitmap24 out = MedianFilter(src, 3, host);
      const Bitmap24 full = NaiveMedian(src, 3);
      bool same = true;
      for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) same &= PixelAt(out, x, y) == (x < stopAt - 1 ? PixelAt(full, x, y) : Grey(255));
      EXPECT_TRUE(same) << "pattern " << pattern << " stop at " << stopAt;
    }
  }
  PictureMemory::SetUnfilledPattern(-1);
}

TEST(ThreeByThreeFilters, DivisionsByMultiplyAndShiftAreExact) {
  // Every sum of nine bytes (0 to 2295) and of three bytes (0 to 765) is checked against integer
  // division, and ASSERT stops at the first mismatch.
  for (int sum = 0; sum <= 9 * 255; ++sum) ASSERT_EQ(DivideBy9(static_cast<uint16_t>(sum)), sum / 9) << sum;
  for (int v = 0; v <= 3 * 255; ++v) ASSERT_EQ(DivideBy3(static_cast<uint16_t>(v)), v / 3) << v;
}
