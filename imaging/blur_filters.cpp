#include "imaging/blur_filters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/numeric.h"
#include "imaging/progress.h"

namespace {

// Unscaled copy of src onto dst with its top-left at (ox, oy), clipped to
// dst, skipping the pixels inside keep (which a later draw covers anyway).
void DrawClipped(Bitmap24& dst, const Bitmap24& src, int ox, int oy, TRect keep = {}) {
  const int x0 = std::max(0, ox), x1 = std::min(dst.Width(), ox + src.Width());
  const int y0 = std::max(0, oy), y1 = std::min(dst.Height(), oy + src.Height());
  auto copy = [&](int y, int from, int to) {
    if (from < to) std::memcpy(dst.Row(y) + 3 * from, src.Row(y - oy) + 3 * (from - ox), static_cast<size_t>(to - from) * 3);
  };
  for (int y = y0; y < y1; ++y) {
    if (y >= keep.Top && y < keep.Bottom) {
      copy(y, x0, std::min(x1, keep.Left));
      copy(y, std::max(x0, keep.Right), x1);
    } else {
      copy(y, x0, x1);
    }
  }
}

// Saves a row as it was on entry, so the 3 x 3 filters can work in place.
void SaveRow(std::vector<uint8_t>& buffer, const Bitmap24& bitmap, int y) {
  std::memcpy(buffer.data(), bitmap.Row(y), buffer.size());
}

// Runs kernel(above, row, below, out, bytes) for rows 1 .. H - 2 on the
// entry state of the picture; out holds the row's entry bytes on the call.
template <typename Kernel>
void ForInteriorRows(Bitmap24& bitmap, Kernel kernel) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w < 3 || h < 3) return;
  const size_t bytes = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> above(bytes), row(bytes);
  SaveRow(above, bitmap, 0);
  SaveRow(row, bitmap, 1);
  for (int y = 1; y < h - 1; ++y) {
    kernel(above.data(), row.data(), bitmap.Row(y + 1), bitmap.Row(y), bytes);
    std::swap(above, row);
    if (y + 1 < h - 1) SaveRow(row, bitmap, y + 1);
  }
}

// Column sums of three rows, one per byte.
void ColumnSums3(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint16_t* sums, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) sums[i] = static_cast<uint16_t>(a[i] + b[i] + c[i]);
}

// Sliding-histogram (Huang) median of one channel: a 256-bin count with the
// current median bin and the number of values below it.
struct RunningMedian {
  std::array<uint32_t, 256> count{};
  int median = 0;
  uint32_t below = 0;

  void Clear() {
    count.fill(0);
    median = 0;
    below = 0;
  }
  void Add(uint8_t v) {
    ++count[v];
    below += v < median;
  }
  void Remove(uint8_t v) {
    --count[v];
    below -= v < median;
  }
  // Moves to the bin holding sorted position rank (0-based).
  int Seek(uint32_t rank) {
    while (below > rank) {
      --median;
      below -= count[median];
    }
    while (below + count[median] <= rank) {
      below += count[median];
      ++median;
    }
    return median;
  }
  // The bin holding sorted position rank + 1, once Seek(rank) has run.
  int Next(uint32_t rank) const {
    if (below + count[median] > rank + 1) return median;
    int v = median + 1;
    while (count[v] == 0) ++v;
    return v;
  }
};

inline uint8_t Min8(uint8_t a, uint8_t b) { return a < b ? a : b; }
inline uint8_t Max8(uint8_t a, uint8_t b) { return a < b ? b : a; }
inline uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) { return Max8(Min8(a, b), Min8(Max8(a, b), c)); }

// Median of 3 x 3 windows without histograms: with each column of three
// sorted, the median of nine is the median of the largest low, the middle
// middle and the smallest high. out[i] takes the window whose columns are
// bytes i + offset, i + offset + 3, i + offset + 6 of rows a, b, c.
class Median3x3Rows {
 public:
  explicit Median3x3Rows(size_t bytes) : lo_(bytes), mid_(bytes), hi_(bytes) {}

  void Run(const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t offset, uint8_t* out, size_t count) {
    const size_t span = count + offset + 6;
    for (size_t j = 0; j < span; ++j) {
      const uint8_t l = Min8(a[j], b[j]), h = Max8(a[j], b[j]);
      lo_[j] = Min8(l, c[j]);
      hi_[j] = Max8(h, c[j]);
      mid_[j] = Max8(l, Min8(h, c[j]));
    }
    const uint8_t* lo = lo_.data() + offset;
    const uint8_t* mid = mid_.data() + offset;
    const uint8_t* hi = hi_.data() + offset;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t maxLow = Max8(Max8(lo[i], lo[i + 3]), lo[i + 6]);
      const uint8_t minHigh = Min8(Min8(hi[i], hi[i + 3]), hi[i + 6]);
      out[i] = Median3(maxLow, Median3(mid[i], mid[i + 3], mid[i + 6]), minHigh);
    }
  }

 private:
  std::vector<uint8_t> lo_, mid_, hi_;
};

}  // namespace

Bitmap24 PaddedCopy(const Bitmap24& src, int pad, std::initializer_list<TPoint> offsets) {
  Bitmap24 padded(src.Width() + 2 * pad, src.Height() + 2 * pad);
  if (offsets.size() == 0) return padded;
  // Only the last draw lands whole; the earlier ones show only outside it.
  const TPoint last = *(offsets.end() - 1);
  const TRect covered{last.X, last.Y, last.X + src.Width(), last.Y + src.Height()};
  for (auto o = offsets.begin(); o + 1 != offsets.end(); ++o) DrawClipped(padded, src, o->X, o->Y, covered);
  DrawClipped(padded, src, last.X, last.Y);
  return padded;
}

void Soften3x3(Bitmap24& bitmap) {
  CheckColumns(bitmap.Width());
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const size_t bytes = static_cast<size_t>(w) * 3;
  // The first and last columns blend vertically, from the entry state.
  std::vector<uint8_t> left(static_cast<size_t>(h) * 3), right(static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    std::memcpy(&left[3 * static_cast<size_t>(y)], bitmap.Row(y), 3);
    std::memcpy(&right[3 * static_cast<size_t>(y)], bitmap.Row(y) + bytes - 3, 3);
  }
  auto edgeRow = [&](uint8_t* row) {
    std::vector<uint8_t> entry(row, row + bytes);
    for (size_t i = 3; i + 3 < bytes; ++i) row[i] = static_cast<uint8_t>((entry[i - 3] + entry[i] + entry[i + 3]) / 3);
  };

  std::vector<uint16_t> sums(bytes);
  ForInteriorRows(bitmap, [&](const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n) {
    ColumnSums3(a, b, c, sums.data(), n);
    for (size_t i = 3; i + 3 < n; ++i) {
      const int m = (sums[i - 3] + sums[i] + sums[i + 3]) / 9;
      out[i] = static_cast<uint8_t>((b[i] + 2 * m) / 3);
    }
  });

  // The interior pass leaves the first and last rows as they were.
  edgeRow(bitmap.Row(0));
  if (h > 1) edgeRow(bitmap.Row(h - 1));
  for (int y = 1; y < h - 1; ++y) {
    const size_t i = 3 * static_cast<size_t>(y);
    for (int k = 0; k < 3; ++k) {
      bitmap.Row(y)[k] = static_cast<uint8_t>((left[i - 3 + k] + left[i + k] + left[i + 3 + k]) / 3);
      bitmap.Row(y)[bytes - 3 + k] = static_cast<uint8_t>((right[i - 3 + k] + right[i + k] + right[i + 3 + k]) / 3);
    }
  }
}

void BoxBlur3x3(Bitmap24& bitmap) {
  CheckColumns(bitmap.Width());
  std::vector<uint16_t> sums(static_cast<size_t>(std::max(bitmap.Width(), 0)) * 3);
  ForInteriorRows(bitmap, [&](const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n) {
    ColumnSums3(a, b, c, sums.data(), n);
    for (size_t i = 3; i + 3 < n; ++i) out[i] = static_cast<uint8_t>((sums[i - 3] + sums[i] + sums[i + 3]) / 9);
  });
}

void Sharpen3x3(Bitmap24& bitmap) {
  CheckColumns(bitmap.Width());
  std::vector<uint16_t> sums(static_cast<size_t>(std::max(bitmap.Width(), 0)) * 3);
  ForInteriorRows(bitmap, [&](const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n) {
    ColumnSums3(a, b, c, sums.data(), n);
    for (size_t i = 3; i + 3 < n; ++i) {
      const int m = (sums[i - 3] + sums[i] + sums[i + 3] - b[i]) >> 3;
      out[i] = static_cast<uint8_t>(std::min(255, std::max(0, 5 * b[i] - m) >> 2));
    }
  });
}

int HistogramMedian(const uint16_t* values, int lastIndex, int start) {
  std::array<int, 256> count{};
  for (int i = 0; i <= lastIndex; ++i) ++count[values[i] & 0xFF];
  const int rank = lastIndex >> 1;
  int running = 0;
  for (int v = std::max(start, 0); v < 256; ++v) {
    running += count[v];
    if (running > rank) return v;
  }
  return 0;
}

void HistogramMedianFilter(const Bitmap24& src, Bitmap24& dst, int n, int pass, int passes, RenderHost& host) {
  n = std::clamp(n, 2, 11);
  const int w = src.Width(), h = src.Height();
  CheckColumns(w + 2 * n);
  const Bitmap24 padded = PaddedCopy(src, n, {{0, 0}, {0, n}, {n, 0}, {n, n}});
  // The window whose result lands on picture pixel (x, y) has its top-left
  // corner at (x + first, y + first) of the padded copy.
  const int first = n - n / 2;
  const uint32_t rank = static_cast<uint32_t>(n * n - 1) >> 1;
  Bitmap24 result(std::max(w, 0), std::max(h, 0));
  RunningMedian channel[3];
  Median3x3Rows median3(static_cast<size_t>(padded.Width()) * 3);

  for (int v = 0; v < h + n; ++v) {
    host.ShowProgress(v, h - n - 1, pass, passes);
    if (!IsPreviewRender(host)) host.ProcessMessages();
    if (host.AbortRendering()) return;
    const int y = v - first;
    if (y < 0 || y >= h || w <= 0) continue;
    if (n == 3) {
      median3.Run(padded.Row(v), padded.Row(v + 1), padded.Row(v + 2), 3 * static_cast<size_t>(first), result.Row(y),
                  3 * static_cast<size_t>(w));
      continue;
    }

    for (auto& c : channel) c.Clear();
    for (int r = v; r < v + n; ++r) {
      const uint8_t* p = padded.Row(r) + 3 * first;
      for (int i = 0; i < n; ++i, p += 3)
        for (int k = 0; k < 3; ++k) channel[k].Add(p[k]);
    }
    uint8_t* out = result.Row(y);
    for (int x = 0;; ++x) {
      for (int k = 0; k < 3; ++k) out[3 * x + k] = static_cast<uint8_t>(channel[k].Seek(rank));
      if (x + 1 == w) break;
      // Slide one column right: drop column x + first, take x + first + n.
      const int drop = 3 * (x + first), take = 3 * (x + first + n);
      for (int r = v; r < v + n; ++r) {
        const uint8_t* row = padded.Row(r);
        for (int k = 0; k < 3; ++k) {
          channel[k].Remove(row[drop + k]);
          channel[k].Add(row[take + k]);
        }
      }
    }
  }
  dst = std::move(result);
}

Bitmap24 MedianFilter(const Bitmap24& src, int size, RenderHost& host) {
  const int w = src.Width(), h = src.Height();
  if (h > 65536) throw RangeError();
  CheckColumns(w);
  const int r = std::max(size / 2, 0);
  Bitmap24 result(w, h);
  RunningMedian channel[3];

  for (int x = 0; x < w; ++x) {
    if (PollAbort(host)) return result;
    const int left = std::max(0, x - r), right = std::min(w - 1, x + r);
    const uint32_t columns = static_cast<uint32_t>(right - left + 1);
    auto addRow = [&](int y, bool add) {
      const uint8_t* p = src.Row(y) + 3 * left;
      for (uint32_t i = 0; i < columns; ++i, p += 3)
        for (int k = 0; k < 3; ++k) add ? channel[k].Add(p[k]) : channel[k].Remove(p[k]);
    };
    for (auto& c : channel) c.Clear();
    int top = 0, bottom = -1;  // rows in the window
    for (int y = 0; y < h; ++y) {
      while (bottom < std::min(h - 1, y + r)) addRow(++bottom, true);
      while (top < y - r) addRow(top++, false);
      const uint32_t count = columns * static_cast<uint32_t>(bottom - top + 1);
      const uint32_t lower = (count - 1) / 2;
      uint8_t* out = result.Row(y) + 3 * x;
      for (int k = 0; k < 3; ++k) {
        const int low = channel[k].Seek(lower);
        out[k] = static_cast<uint8_t>(count % 2 ? low : (low + channel[k].Next(lower)) / 2);
      }
    }
  }
  return result;
}

void SortBytes(uint8_t* values, size_t count, int direction) {
  std::array<size_t, 256> bins{};
  for (size_t i = 0; i < count; ++i) ++bins[values[i]];
  size_t at = 0;
  for (int k = 0; k < 256; ++k) {
    const int v = direction == 1 ? k : 255 - k;
    std::memset(values + at, v, bins[v]);
    at += bins[v];
  }
}
