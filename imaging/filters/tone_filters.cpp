#include "imaging/filters/tone_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/progress.h"
#include "imaging/core/vector_targets.h"

namespace {

size_t RowBytes(const Bitmap24& b) { return static_cast<size_t>(std::max(b.Width(), 0)) * 3; }

// The two 9 x 9 filters see the picture through a copy 18 pixels larger,
// drawn four times so the block of pixel (x, y) is columns x + 5 .. x + 13,
// rows y + 5 .. y + 13 of the copy.
Bitmap24 NineByNineCopy(const Bitmap24& bitmap) {
  return PaddedCopy(bitmap, 9, {{0, 0}, {9, 0}, {0, 9}, {9, 9}});
}

// out[i] = the sum of the nine column totals at[i], at[i + 3], ..., at[i + 24]:
// each byte's block across nine pixels of its own channel.
VELLUMINE_CLONES void NineColumnSums(const int32_t* at, int32_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i)
    out[i] = at[i] + at[i + 3] + at[i + 6] + at[i + 9] + at[i + 12] + at[i + 15] + at[i + 18] + at[i + 21] +
             at[i + 24];
}

// Sliding 9 x 9 block sums over the padded copy, row by row: Sums(y) gives,
// per byte of picture row y, the sum of that channel over the block.
class BlockSums9 {
 public:
  // Ready for picture row `first` and the rows after it.
  BlockSums9(const Bitmap24& padded, int width, int first = 0)
      : padded_(padded), width_(width), columns_(static_cast<size_t>(padded.Width()) * 3), row_(first),
        column_(columns_, 0), block_(static_cast<size_t>(width) * 3) {
    for (int r = first + 5; r <= first + 13; ++r) AddRow(r, 1);
  }

  const int32_t* Sums(int y) {
    if (y > row_) {
      // Rows move on one at a time.
      AddRow(y + 13, 1);
      AddRow(y + 4, -1);
      row_ = y;
    }
    if (width_ > 0) NineColumnSums(column_.data() + 15, block_.data(), 3 * static_cast<size_t>(width_));
    return block_.data();
  }

 private:
  void AddRow(int r, int sign) {
    const uint8_t* p = padded_.Row(r);
    for (size_t i = 0; i < columns_; ++i) column_[i] += sign * p[i];
  }

  const Bitmap24& padded_;
  int width_;
  size_t columns_;
  int row_ = 0;
  std::vector<int32_t> column_;
  std::vector<int32_t> block_;
};

// Channel order of the means: blue, green, red as in the pixel bytes.
std::array<int64_t, 3> MeansByByte(const TMeanColour& m) { return {m.Blue, m.Green, m.Red}; }

}  // namespace

namespace {

// The per-byte tone maps computed directly, in 16-bit lanes: each is
// c + s * d / 100 with d the distance to a pivot, its division truncating
// toward zero as sign(s d) * (|s| |d| / 100). |s| |d| fits 16 bits while
// |s| <= kMaxDirectStrength; stronger settings go through a table.
constexpr int kMaxDirectStrength = 257;

// s > 0: c + s (255 - c) / 100, at most 255.
VELLUMINE_CLONES void BrightenBytes(uint8_t* p, size_t n, uint16_t s) {
  for (size_t k = 0; k < n; ++k) {
    const uint16_t c = p[k];
    const uint16_t q = static_cast<uint16_t>(static_cast<uint16_t>(s * (255 - c)) / 100);
    p[k] = static_cast<uint8_t>(std::min<uint16_t>(static_cast<uint16_t>(c + q), 255));
  }
}

// s = -a < 0: c - a c / 100, at least 0.
VELLUMINE_CLONES void DarkenBytes(uint8_t* p, size_t n, uint16_t a) {
  for (size_t k = 0; k < n; ++k) {
    const uint16_t c = p[k];
    const uint16_t q = static_cast<uint16_t>(static_cast<uint16_t>(a * c) / 100);
    p[k] = static_cast<uint8_t>(q > c ? 0 : c - q);
  }
}

// c + s (c - pivot[k]) / 100 clamped to 0..255, with |s| and every
// |c - pivot| small enough for 16 bits. pivotStep 0 reads pivot[0] for
// every byte.
inline VELLUMINE_INLINE void ContrastBytesAt(uint8_t* p, const uint8_t* pivot, size_t pivotStep, size_t n, int16_t s) {
  const bool negative = s < 0;
  const uint16_t magnitude = static_cast<uint16_t>(negative ? -s : s);
  for (size_t k = 0; k < n; ++k) {
    const int16_t c = p[k];
    const int16_t d = static_cast<int16_t>(c - pivot[k * pivotStep]);
    const uint16_t ad = static_cast<uint16_t>(d < 0 ? -d : d);
    const uint16_t q = static_cast<uint16_t>(static_cast<uint16_t>(magnitude * ad) / 100);
    const int16_t v = static_cast<int16_t>(c + ((d < 0) != negative ? -static_cast<int16_t>(q) : static_cast<int16_t>(q)));
    p[k] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

VELLUMINE_CLONES void ContrastBytes(uint8_t* p, size_t n, uint8_t pivot, int16_t s) {
  ContrastBytesAt(p, &pivot, 0, n, s);
}

// Saturation: the pivot of each channel is its pixel's grey, (B + G + R) / 3.
VELLUMINE_CLONES void SaturateRow(uint8_t* p, size_t pixels, uint8_t* grey, int16_t s) {
  for (size_t x = 0; x < pixels; ++x) {
    const uint16_t g = static_cast<uint16_t>((p[3 * x] + p[3 * x + 1] + p[3 * x + 2]) / 3);
    grey[3 * x] = grey[3 * x + 1] = grey[3 * x + 2] = static_cast<uint8_t>(g);
  }
  ContrastBytesAt(p, grey, 1, 3 * pixels, s);
}

// c + s (c - ref) / 100 with ref = (mean + 2 ((sum - c) / 80)) / 3, clamped:
// with mean in 0..255 and sum a 9 x 9 block of bytes, |c - ref| <= 257, so
// the product stays in 32 bits for |s| up to kMaxNarrowLocalStrength.
constexpr int kMaxNarrowLocalStrength = 1 << 20;

VELLUMINE_CLONES void LocalContrastBytes(uint8_t* row, const int32_t* sum, const int32_t* mean, size_t n, int32_t s) {
  for (size_t i = 0; i < n; ++i) {
    const int32_t c = row[i];
    const int32_t neighbours = (sum[i] - c) / 80;
    const int32_t ref = (mean[i] + 2 * neighbours) / 3;
    const int32_t v = c + s * (c - ref) / 100;
    row[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

void MapRows(Bitmap24& bitmap, const std::array<uint8_t, 256>& map) {
  const size_t bytes = RowBytes(bitmap);
  ParallelFor(0, bitmap.Height(), GrainRows(bitmap.Width()), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* row = bitmap.Row(y);
      for (size_t i = 0; i < bytes; ++i) row[i] = map[row[i]];
    }
  });
}

}  // namespace

void AdjustBrightness(Bitmap24& bitmap, int s) {
  CheckColumns(bitmap.Width());
  const size_t bytes = RowBytes(bitmap);
  if (s == 0 || bytes == 0) return;
  if (std::abs(s) <= kMaxDirectStrength) {
    ParallelFor(0, bitmap.Height(), GrainRows(bitmap.Width()), [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        if (s > 0)
          BrightenBytes(bitmap.Row(y), bytes, static_cast<uint16_t>(s));
        else
          DarkenBytes(bitmap.Row(y), bytes, static_cast<uint16_t>(-s));
      }
    });
    return;
  }
  std::array<uint8_t, 256> map{};
  for (int c = 0; c < 256; ++c) map[static_cast<size_t>(c)] = ClampByte(s <= 0 ? c + s * c / 100 : c + s * (255 - c) / 100);
  MapRows(bitmap, map);
}

void AdjustContrast(Bitmap24& bitmap, int pivot, int s) {
  CheckColumns(bitmap.Width());
  const size_t bytes = RowBytes(bitmap);
  if (s == 0 || bytes == 0) return;
  if (pivot >= 0 && pivot <= 255 && std::abs(s) <= kMaxDirectStrength) {
    ParallelFor(0, bitmap.Height(), GrainRows(bitmap.Width()), [&](int first, int last) {
      for (int y = first; y < last; ++y)
        ContrastBytes(bitmap.Row(y), bytes, static_cast<uint8_t>(pivot), static_cast<int16_t>(s));
    });
    return;
  }
  std::array<uint8_t, 256> map{};
  for (int c = 0; c < 256; ++c) map[static_cast<size_t>(c)] = ClampByte(c + s * (c - pivot) / 100);
  MapRows(bitmap, map);
}

void AdjustSaturation(Bitmap24& bitmap, int s, RenderHost& host) {
  CheckColumns(bitmap.Width());
  const bool direct = std::abs(s) <= kMaxDirectStrength;
  const int w = bitmap.Width(), h = bitmap.Height();
  auto rows = [&](int first, int last) {
    std::vector<uint8_t> grey(direct ? RowBytes(bitmap) : 0);
    for (int y = first; y < last; ++y) {
      uint8_t* p = bitmap.Row(y);
      if (direct) {
        SaturateRow(p, static_cast<size_t>(w), grey.data(), static_cast<int16_t>(s));
        continue;
      }
      for (int x = 0; x < w; ++x, p += 3) {
        const int g = (p[0] + p[1] + p[2]) / 3;
        for (int k = 0; k < 3; ++k) p[k] = ClampByte(p[k] + s * (p[k] - g) / 100);
      }
    }
  };
  // After each row: the pump in a final render, then the abort test; polled
  // here before the next row, and once more after the last.
  const bool final = !IsPreviewRender(host);
  auto afterRow = [&] {
    if (final) host.ProcessMessages();
    return !host.AbortRendering();
  };
  // About 10 ns a pixel on one thread, with the grey row and its contrast.
  if (ParallelPolledRows(0, h, RowsPerBatch(w, 10.0), GrainRows(w), [&](int y) { return y == 0 || afterRow(); }, rows) &&
      h > 0)
    afterRow();
}

void BoostColours(const Bitmap24& src, Bitmap24& dst) {
  CheckRowTable(src.Height());
  CheckColumns(src.Width());
  if (&src != &dst && (dst.Width() != src.Width() || dst.Height() != src.Height())) dst = src;
  ParallelFor(0, src.Height(), GrainRows(src.Width(), 1024), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* p = src.Row(y);
      uint8_t* q = dst.Row(y);
      for (int x = 0; x < src.Width(); ++x, p += 3, q += 3) {
        int hue = 0, light = 0, sat = 0;
        ColorRGBToHLS(RGB(p[2], p[1], p[0]), hue, light, sat);
        if (sat > 10) sat = std::min(240, sat * ((255 - sat) / 7 + 100) / 100);
        if (light > 10) light = std::min(240, light * ((255 - light) / 28 + 100) / 100);
        const TColor c = ColorHLSToRGB(hue, light, sat);
        q[0] = GetBValue(c);
        q[1] = GetGValue(c);
        q[2] = GetRValue(c);
      }
    }
  });
}

void ComputeMeanColour(const Bitmap24& bitmap, TMeanColour& means) {
  if (bitmap.Empty()) return;
  // Per band of rows, added up in band order afterwards.
  constexpr int kBandRows = 64;
  const int bands = (bitmap.Height() + kBandRows - 1) / kBandRows;
  std::vector<std::array<int64_t, 3>> bandSums(static_cast<size_t>(bands), {0, 0, 0});
  ParallelBands(0, bitmap.Height(), kBandRows, [&](int band, int first, int last) {
    auto& sum = bandSums[static_cast<size_t>(band)];
    for (int y = first; y < last; ++y) {
      const uint8_t* p = bitmap.Row(y);
      // Per row in 32 bits (at most 32768 * 255), then into the 64-bit totals.
      uint32_t row[3] = {0, 0, 0};
      for (int x = 0; x < bitmap.Width(); ++x, p += 3)
        for (int k = 0; k < 3; ++k) row[k] += p[k];
      for (int k = 0; k < 3; ++k) sum[static_cast<size_t>(k)] += row[k];
    }
  });
  int64_t sum[3] = {0, 0, 0};
  for (const auto& band : bandSums)
    for (int k = 0; k < 3; ++k) sum[k] += band[static_cast<size_t>(k)];
  const int64_t pixels = int64_t{bitmap.Width()} * bitmap.Height();
  means.Blue = static_cast<int>(sum[0] / pixels);
  means.Green = static_cast<int>(sum[1] / pixels);
  means.Red = static_cast<int>(sum[2] / pixels);
}

void EnhanceLocalContrast(Bitmap24& bitmap, int s, RenderHost& host) {
  CheckColumns(bitmap.Width(), MaxImageColumns, 18);
  const WaitCursorScope hourglass(host);
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w >= 2 && h >= 2) {
    const Bitmap24 padded = NineByNineCopy(bitmap);
    const auto mean = MeansByByte(host.SourceMeanColour());
    // With the means of bytes and a moderate strength every term fits 32
    // bits, so a row goes through in vector lanes; otherwise 64-bit sums.
    const bool narrow = std::abs(s) <= kMaxNarrowLocalStrength &&
                        std::all_of(mean.begin(), mean.end(), [](int64_t m) { return m >= 0 && m <= 255; });
    std::vector<int32_t> meanRow(narrow ? static_cast<size_t>(w - 1) * 3 : 0);
    for (size_t i = 0; i < meanRow.size(); ++i) meanRow[i] = static_cast<int32_t>(mean[i % 3]);
    // Every block is read from the copy, so the rows are independent; the
    // pump comes before the rows whose copy row is a multiple of 25.
    ParallelPolledRows(
        0, h - 1, RowsPerBatch(w, 3.0), GrainRows(w, 2048),
        [&](int y) {
          if ((y + 5) % 25 == 0 && host.Busy()) host.ProcessMessages();
          return true;
        },
        [&](int first, int last) {
          BlockSums9 blocks(padded, w - 1, first);
          for (int y = first; y < last; ++y) {
            const int32_t* sum = blocks.Sums(y);
            uint8_t* row = bitmap.Row(y);
            if (narrow) {
              LocalContrastBytes(row, sum, meanRow.data(), meanRow.size(), s);
              continue;
            }
            for (size_t i = 0; i < static_cast<size_t>(w - 1) * 3; ++i) {
              const int c = row[i];
              const int n = (sum[i] - c) / 80;
              const int64_t ref = (mean[i % 3] + 2 * n) / 3;
              row[i] = ClampByte(static_cast<int>(c + s * (c - ref) / 100));
            }
          }
        });
  }
}

void SmoothOrSharpen9x9(Bitmap24& bitmap, int s, RenderHost& host) {
  CheckColumns(bitmap.Width(), MaxImageColumns, 18);
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w >= 1 && h >= 1) {
    const Bitmap24 padded = NineByNineCopy(bitmap);
    const auto mean = MeansByByte(host.SourceMeanColour());
    const int64_t limit[3] = {mean[0] / 2, mean[1] / 2, mean[2] / 2};
    ParallelFor(0, h, GrainRows(w, 2048), [&](int first, int last) {
      BlockSums9 blocks(padded, w, first);
      for (int y = first; y < last; ++y) {
        const int32_t* sum = blocks.Sums(y);
        uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < w; ++x, p += 3, sum += 3) {
          int d[3];
          bool smooth = true;
          for (int k = 0; k < 3; ++k) {
            d[k] = p[k] - (sum[k] - p[k]) / 80;
            smooth = smooth && std::abs(d[k]) <= limit[k];
          }
          for (int k = 0; k < 3; ++k) p[k] = ClampByte(smooth ? p[k] - s * d[k] / 100 : p[k] + s * d[k] / 100);
        }
      }
    });
  }
}

namespace {

// c + k (c - t) div 100, clamped, for a run of bytes each with its target.
VELLUMINE_CLONES void LevelBytes(uint8_t* p, const int32_t* target, int n, int k) {
  for (int i = 0; i < n; ++i) {
    const int c = p[i];
    const int v = c + k * (c - target[i]) / 100;
    p[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

// The byte sums of one row of tiles, top..top+9, of `count` tiles from left.
void TileSums(const Bitmap24& bitmap, int left, int top, int count, std::vector<int32_t>& columns,
              std::vector<int>& sums) {
  const int n = 30 * count;
  columns.assign(static_cast<size_t>(n), 0);
  int32_t* col = columns.data();
  for (int y = top; y < top + 10; ++y) {
    const uint8_t* row = bitmap.Row(y) + 3 * left;
    for (int i = 0; i < n; ++i) col[i] += row[i];
  }
  sums.resize(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    int sum = 0;
    for (int i = 0; i < 30; ++i) sum += col[30 * j + i];
    sums[static_cast<size_t>(j)] = sum;
  }
}

}  // namespace

void LocalContrastTiles(Bitmap24& bitmap, int s, RenderHost& host) {
  CheckColumns(bitmap.Width());
  const int w = bitmap.Width(), h = bitmap.Height();
  const bool final = !IsPreviewRender(host);

  // One tile: the part inside the picture on a white ground, levelled toward
  // the running target, written back where it lies inside.
  auto levelTile = [&](int left, int top, int& target) {
    uint8_t tile[10][30];
    std::fill(&tile[0][0], &tile[0][0] + sizeof tile, uint8_t{255});
    const int x0 = std::max(left, 0), x1 = std::min(left + 10, w);
    const int y0 = std::max(top, 0), y1 = std::min(top + 10, h);
    for (int y = y0; y < y1 && x0 < x1; ++y)
      std::copy_n(bitmap.Row(y) + 3 * x0, 3 * (x1 - x0), &tile[y - top][3 * (x0 - left)]);
    int sum = 0;
    for (const auto& row : tile)
      for (uint8_t v : row) sum += v;
    target += (sum / 300 - target) / 2;
    for (int y = y0; y < y1; ++y)
      for (int i = 3 * (x0 - left); i < 3 * (x1 - left); ++i) {
        const int c = tile[y - top][i];
        bitmap.Row(y)[3 * left + i] = ClampByte(c + (s / 2) * (c - target) / 100);
      }
  };

  // A row of tiles that all lie inside the picture, the first at left. The
  // tiles of a row never overlap, so their sums are taken first from the
  // bytes as they were, then the running targets, then every row of the
  // band levelled in one run. With `eachTile`, AbortRendering is asked after
  // each tile and the row ends at the first that sees it set. False then.
  auto levelRow = [&](int left, int top, int count, bool eachTile) {
    std::vector<int32_t> columns, targets;
    std::vector<int> sums;
    TileSums(bitmap, left, top, count, columns, sums);
    targets.resize(static_cast<size_t>(30 * count));
    int target = 127, done = count;
    for (int j = 0; j < count; ++j) {
      target += (sums[static_cast<size_t>(j)] / 300 - target) / 2;
      std::fill_n(targets.begin() + 30 * j, 30, target);
      if (eachTile && host.AbortRendering()) {
        done = j + 1;
        break;
      }
    }
    for (int y = top; y < top + 10; ++y) LevelBytes(bitmap.Row(y) + 3 * left, targets.data(), 30 * done, s / 2);
    return done == count;
  };

  // Rows of whole tiles are ten picture rows apart and each reads and
  // writes only its own, so they go among threads; before each (but the
  // first) the host sees what followed the row before it in one thread: in
  // a final render the pump and the abort test. In the second pass each
  // tile is followed by an abort test, which only a pump could change: a
  // row that starts with the flag set levels its first tile and stops.
  const int rowBatch = std::max(1, RowsPerBatch(w, 3.0) / 10);
  if (w >= 15 && h >= 15) {
    const int grain = std::max(1, GrainRows(w, 2048) / 10);
    auto between = [&] { return !(final && PollAbort(host)); };
    if (!ParallelPolledRows(0, (h - 10) / 10 + 1, rowBatch, grain, [&](int i) { return i == 0 || between(); },
                            [&](int i0, int i1) {
                              for (int i = i0; i < i1; ++i) levelRow(0, 10 * i, (w - 10) / 10 + 1, false);
                            }))
      return;
    if (!between()) return;
    int partial = -1;
    const bool whole = ParallelPolledRows(
        0, (h - 15) / 10 + 1, rowBatch, grain,
        [&](int i) {
          if (i > 0 && !between()) return false;
          // A row of one tile is whole once its tile is done.
          if ((w - 15) / 10 + 1 > 1 && host.AbortRendering()) {
            partial = i;
            return false;
          }
          return true;
        },
        [&](int i0, int i1) {
          for (int i = i0; i < i1; ++i) levelRow(5, 10 * i + 5, (w - 15) / 10 + 1, false);
        });
    if (partial >= 0) levelRow(5, 10 * partial + 5, (w - 15) / 10 + 1, true);
    if (whole) between();
    return;
  }
  for (int i = 0; i <= (h - 10) / 10; ++i) {
    const int tiles = (w - 10) / 10 + 1;
    if (w >= 10 && h >= 10) {
      levelRow(0, 10 * i, tiles, false);
    } else {
      int target = 127;
      for (int j = 0; j < tiles; ++j) levelTile(10 * j, 10 * i, target);
    }
    if (final && PollAbort(host)) return;
  }
  for (int i = 0; i <= (h - 15) / 10; ++i) {
    const int tiles = (w - 15) / 10 + 1;
    if (w >= 15 && h >= 15) {
      if (!levelRow(5, 10 * i + 5, tiles, true)) return;
    } else {
      int target = 127;
      for (int j = 0; j < tiles; ++j) {
        levelTile(10 * j + 5, 10 * i + 5, target);
        if (host.AbortRendering()) return;
      }
    }
    if (final && PollAbort(host)) return;
  }
}

void ComputeHistograms(const Bitmap24& bitmap, THistogram& red, THistogram& green, THistogram& blue) {
  red.fill(0);
  green.fill(0);
  blue.fill(0);
  // Counts per band of rows, added up in band order afterwards.
  constexpr int kBandRows = 64;
  const int bands = (bitmap.Height() + kBandRows - 1) / kBandRows;
  std::vector<std::array<THistogram, 3>> bandCounts(static_cast<size_t>(bands));
  ParallelBands(0, bitmap.Height(), kBandRows, [&](int band, int first, int last) {
    auto& count = bandCounts[static_cast<size_t>(band)];
    for (auto& c : count) c.fill(0);
    for (int y = first; y < last; ++y) {
      const uint8_t* p = bitmap.Row(y);
      for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
        ++count[0][p[0]];
        ++count[1][p[1]];
        ++count[2][p[2]];
      }
    }
  });
  for (const auto& count : bandCounts)
    for (size_t v = 0; v < 256; ++v) {
      blue[v] += count[0][v];
      green[v] += count[1][v];
      red[v] += count[2][v];
    }
}

void AccumulateHistogram(const THistogramWeights& weights, THistogramWeights& out) {
  out[0] = weights[0];
  for (size_t i = 1; i < 256; ++i) out[i] = out[i - 1] + weights[i];
}

void EqualizeHistogram(Bitmap24& bitmap, float exponent) {
  CheckColumns(bitmap.Width());
  THistogram counts[3];
  ComputeHistograms(bitmap, counts[2], counts[1], counts[0]);
  std::array<uint8_t, 256> map[3];
  for (int k = 0; k < 3; ++k) {
    THistogramWeights weight{}, cum{};
    float total = 0;
    for (size_t v = 0; v < 256; ++v) {
      weight[v] = counts[k][v] > 0 ? std::pow(static_cast<float>(counts[k][v]), exponent) : 0.0f;
      total += weight[v];
    }
    AccumulateHistogram(weight, cum);
    for (size_t v = 0; v < 256; ++v) {
      // Single precision, the scale taken first: the top level can come out
      // at 254 where the rounding of 255 / total falls short.
      const float level = total > 0 ? (255.0f / total) * cum[v] : 0.0f;
      map[k][v] = ClampByte(static_cast<int>(std::trunc(level)));
    }
  }
  ParallelFor(0, bitmap.Height(), GrainRows(bitmap.Width()), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* p = bitmap.Row(y);
      for (int x = 0; x < bitmap.Width(); ++x, p += 3)
        for (int k = 0; k < 3; ++k) p[k] = map[k][p[k]];
    }
  });
}

namespace {

// n / d truncated toward zero, for |n| < 2^17, as a multiply and a shift
// when |d| < 2^23: with m = ceil(2^40 / |d|) the error n (m |d| - 2^40) / 2^40
// stays below 1, too little to reach the next multiple of d.
class TruncatingDivider {
 public:
  explicit TruncatingDivider(int d)
      : d_(d), magnitude_(static_cast<uint32_t>(d < 0 ? -int64_t{d} : d)), negative_(d < 0),
        fast_(magnitude_ > 0 && magnitude_ < (1u << 23)),
        multiplier_(fast_ ? ((uint64_t{1} << 40) + magnitude_ - 1) / magnitude_ : 0) {}
  int operator()(int n) const {
    if (!fast_) return n / d_;
    const uint64_t a = static_cast<uint64_t>(n < 0 ? -n : n);
    const int q = static_cast<int>((a * multiplier_) >> 40);
    return (n < 0) != negative_ ? -q : q;
  }

 private:
  int d_;
  uint32_t magnitude_;
  bool negative_, fast_;
  uint64_t multiplier_;
};

// Per byte from column 2 on: its channel's sum over the rows two above,
// one above, one below and two below, five columns wide.
VELLUMINE_CLONES void FourRowBlockSums(const uint8_t* __restrict a2, const uint8_t* __restrict a1,
                                       const uint8_t* __restrict b1, const uint8_t* __restrict b2,
                                       int32_t* __restrict column, int32_t* __restrict out, size_t n) {
  for (size_t i = 0; i < n; ++i) column[i] = a2[i] + a1[i] + b1[i] + b2[i];
  for (size_t i = 6; i + 6 < n; ++i)
    out[i] = column[i - 6] + column[i - 3] + column[i] + column[i + 3] + column[i + 6];
}

}  // namespace

void AdaptiveSharpen(const Bitmap24& src, Bitmap24& dst, int a) {
  const int w = src.Width(), h = src.Height();
  CheckRowTable(h);
  CheckColumns(w);
  if (&src != &dst && (dst.Width() != w || dst.Height() != h)) dst = src;
  const int divisor = 256 - a;
  if (w < 5 || h < 5 || divisor == 0) return;
  const TruncatingDivider divide(divisor);
  const size_t bytes = static_cast<size_t>(3 * w);
  std::vector<int32_t> column(bytes), fourRows(bytes), nextRows(bytes);
  // One pixel: `others` holds, per channel, the 5 x 5 block sum without
  // the pixel's own row; `row` is read as it stands and written with `out`.
  auto sharpen = [&](const int32_t* others, const uint8_t* row, uint8_t* out, size_t i) {
    int g[3];
    for (size_t k = 0; k < 3; ++k) {
      const int c = row[i + k];
      const int sum = others[i + k] + row[i + k - 6] + row[i + k - 3] + c + row[i + k + 3] + row[i + k + 6];
      g[k] = c - (sum - c) / 24;
    }
    const int t = std::abs(g[0] + g[1] + g[2]) / 3;
    int v[3];
    for (size_t k = 0; k < 3; ++k) v[k] = ClampByte(row[i + k] + divide(t * g[k]));
    for (size_t k = 0; k < 3; ++k) out[i + k] = static_cast<uint8_t>(v[k]);
  };
  int y = 2;
  if (&src == &dst) {
    // In place, every pixel reads the new values of the two rows above and
    // of its two left neighbours, so each row is one chain. Two rows at a
    // time, the lower three pixels behind, give two chains that do not wait
    // for each other and read exactly what one row after the other reads:
    // the upper row still sees the lower one unchanged from three pixels
    // right of the lower row's last write, and the lower row sees the upper
    // one changed up to two pixels right of its own.
    const std::vector<uint8_t> none(bytes, 0);
    for (; y + 1 <= h - 3; y += 2) {
      uint8_t* upper = dst.Row(y);
      uint8_t* lower = dst.Row(y + 1);
      FourRowBlockSums(dst.Row(y - 2), dst.Row(y - 1), lower, dst.Row(y + 2), column.data(), fourRows.data(), bytes);
      FourRowBlockSums(dst.Row(y - 1), none.data(), dst.Row(y + 2), dst.Row(y + 3), column.data(), nextRows.data(),
                       bytes);
      int32_t* lowerOthers = nextRows.data();
      auto lowerPixel = [&](int x) {
        const size_t i = 3 * static_cast<size_t>(x);
        for (size_t k = 0; k < 3; ++k)
          lowerOthers[i + k] +=
              upper[i + k - 6] + upper[i + k - 3] + upper[i + k] + upper[i + k + 3] + upper[i + k + 6];
        sharpen(lowerOthers, lower, lower, i);
      };
      for (int x = 2; x <= w - 3; ++x) {
        sharpen(fourRows.data(), upper, upper, 3 * static_cast<size_t>(x));
        if (x - 3 >= 2) lowerPixel(x - 3);
      }
      for (int x = std::max(w - 5, 2); x <= w - 3; ++x) lowerPixel(x);
    }
  }
  for (; y <= h - 3; ++y) {
    // Read when reached: with src = dst the rows above and the pixels to the
    // left already hold their new values. The four other rows are taken
    // once per row; row y is read as the pixels go.
    FourRowBlockSums(src.Row(y - 2), src.Row(y - 1), src.Row(y + 1), src.Row(y + 2), column.data(), fourRows.data(),
                     bytes);
    const uint8_t* row = src.Row(y);
    uint8_t* out = dst.Row(y);
    for (int x = 2; x <= w - 3; ++x) sharpen(fourRows.data(), row, out, 3 * static_cast<size_t>(x));
  }
}

void AlphaBlendImages(const Bitmap24& a, Bitmap24& b, const TEffectParameters& params, RenderHost& host) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return;
  CheckRowTable(a.Height());
  CheckColumns(a.Width());
  host.ShowProgress(0, 100, 1, 1);
  const int t1 = params.SliderValues[kMergeBlending], t2 = params.SliderValues[kMergeMultiplication],
            t3 = params.SliderValues[kMergeLightness];
  const int productDivisor = 455 - 4 * t3;  // odd, so never 0
  ParallelFor(0, a.Height(), GrainRows(a.Width()), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* pa = a.Row(y);
      uint8_t* pb = b.Row(y);
      for (size_t i = 0; i < RowBytes(a); ++i) {
        const int va = pa[i], vb = pb[i];
        const int mix = (255 - t1) * va / 255 + vb * t1 / 255;
        const int product = std::min(255, va * vb / productDivisor);
        pb[i] = ClampByte((255 - t2) * mix / 255 + product * t2 / 255);
      }
    }
  });
  host.ShowProgress(100, 100, 1, 1);
  host.SetBusy(false);
}

void PatchAlphaBlend(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  AlphaBlendImages(p, q, params, host);
  const Bitmap24 rendered = q;
  ApplyFinishingOptions(rendered, q, params, host);
}
