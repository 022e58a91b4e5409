#include "imaging/filters/blur_filters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "imaging/filters/median_networks.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/progress.h"
#include "imaging/core/vector_targets.h"

namespace {

// Unscaled copy of src onto dst with its top-left at (ox, oy), clipped to
// dst, skipping the pixels inside keep (which a later draw covers anyway).
void DrawClipped(Bitmap24& dst, const Bitmap24& src, int ox, int oy, TRect keep = {}) {
  const int x0 = std::max(0, ox), x1 = std::min(dst.Width(), ox + src.Width());
  const int y0 = std::max(0, oy), y1 = std::min(dst.Height(), oy + src.Height());
  auto copy = [&](int y, int from, int to) {
    if (from < to) std::memcpy(dst.Row(y) + 3 * from, src.Row(y - oy) + 3 * (from - ox), static_cast<size_t>(to - from) * 3);
  };
  ParallelFor(y0, y1, GrainRows(x1 - x0, 16384), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      if (y >= keep.Top && y < keep.Bottom) {
        copy(y, x0, std::min(x1, keep.Left));
        copy(y, std::max(x0, keep.Right), x1);
      } else {
        copy(y, x0, x1);
      }
    }
  });
}

// Saves a row as it was on entry, so the 3 x 3 filters can work in place.
void SaveRow(std::vector<uint8_t>& buffer, const Bitmap24& bitmap, int y) {
  std::memcpy(buffer.data(), bitmap.Row(y), buffer.size());
}

// Runs kernel(above, row, below, out, bytes, scratch) for rows 1 .. H - 2 on
// the entry state of the picture; out holds the row's entry bytes on the
// call, scratch is `bytes` 16-bit values of the calling task. The rows go
// in bands, each its own chain of saved rows; the row just above a band and
// the one just below it are saved before any band starts, since the bands
// beside it may have changed them by the time it reads them. The cut does
// not change a byte, so it may follow the thread count.
template <typename Kernel>
void ForInteriorRows(Bitmap24& bitmap, Kernel kernel) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w < 3 || h < 3) return;
  const size_t bytes = static_cast<size_t>(w) * 3;
  const int interior = h - 2;
  const int bandRows = std::max(GrainRows(w, 8192), (interior + 4 * PictureThreadCount() - 1) / (4 * PictureThreadCount()));
  const int bands = (interior + bandRows - 1) / bandRows;
  // Entry rows at the band edges: for band b, row 1 + b bandRows - 1 above
  // and row 1 + (b + 1) bandRows below (the last band's is row H - 1, which
  // no band writes).
  std::vector<uint8_t> edges(2 * static_cast<size_t>(bands) * bytes);
  for (int b = 0; b < bands; ++b) {
    std::memcpy(edges.data() + 2 * b * bytes, bitmap.Row(b * bandRows), bytes);
    std::memcpy(edges.data() + (2 * b + 1) * bytes, bitmap.Row(std::min(1 + (b + 1) * bandRows, h - 1)), bytes);
  }
  ParallelBands(1, h - 1, bandRows, [&](int band, int first, int last) {
    std::vector<uint8_t> above(bytes), row(bytes);
    std::vector<uint16_t> scratch(bytes);
    std::memcpy(above.data(), edges.data() + 2 * band * bytes, bytes);
    SaveRow(row, bitmap, first);
    const uint8_t* belowBand = edges.data() + (2 * band + 1) * bytes;
    for (int y = first; y < last; ++y) {
      kernel(above.data(), row.data(), y + 1 == last ? belowBand : bitmap.Row(y + 1), bitmap.Row(y), bytes,
             scratch.data());
      std::swap(above, row);
      if (y + 1 < last) SaveRow(row, bitmap, y + 1);
    }
  });
}

// Column sums of three rows, one per byte.
inline VELLUMINE_INLINE void ColumnSums3(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint16_t* sums,
                                         size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) sums[i] = static_cast<uint16_t>(a[i] + b[i] + c[i]);
}

// The interior bytes 3 .. n - 4 of one row of each 3 x 3 filter, from the
// rows above (a), at (b) and below (c) as they were on entry.
VELLUMINE_CLONES void SoftenRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n,
                                uint16_t* sums) {
  ColumnSums3(a, b, c, sums, n);
  for (size_t i = 3; i + 3 < n; ++i) {
    const uint16_t m = DivideBy9(static_cast<uint16_t>(sums[i - 3] + sums[i] + sums[i + 3]));
    out[i] = static_cast<uint8_t>(DivideBy3(static_cast<uint16_t>(b[i] + 2 * m)));
  }
}

VELLUMINE_CLONES void BoxBlurRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n,
                                 uint16_t* sums) {
  ColumnSums3(a, b, c, sums, n);
  for (size_t i = 3; i + 3 < n; ++i) out[i] = static_cast<uint8_t>(DivideBy9(static_cast<uint16_t>(sums[i - 3] + sums[i] + sums[i + 3])));
}

VELLUMINE_CLONES void SharpenRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n,
                                 uint16_t* sums) {
  ColumnSums3(a, b, c, sums, n);
  for (size_t i = 3; i + 3 < n; ++i) {
    const int16_t m = static_cast<int16_t>((sums[i - 3] + sums[i] + sums[i + 3] - b[i]) >> 3);
    const int16_t v = static_cast<int16_t>(std::max<int16_t>(0, static_cast<int16_t>(5 * b[i] - m)) >> 2);
    out[i] = static_cast<uint8_t>(std::min<int16_t>(255, v));
  }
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


// Runs block(lane type, i) over 0 .. count - 1 in runs of kLanes byte lanes
// (median_networks::ByteLanes), the last run overlapping the one before (its
// lanes come out the same again); only counts under kLanes go one byte at a
// time. The lanes are true vector values, loaded and stored whole, so each
// run is a handful of vector loads, min/max and stores at any optimisation
// level. Everything is forced inline so that it lands in each target clone.
using median_networks::ByteLanes;
constexpr size_t kLanes = sizeof(ByteLanes);

template <typename T>
inline VELLUMINE_INLINE T LoadLanes(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
inline VELLUMINE_INLINE void StoreLanes(uint8_t* p, const T& v) {
  std::memcpy(p, &v, sizeof v);
}

template <typename Block>
inline VELLUMINE_INLINE void ForLanes(size_t count, Block&& block) {
  if (count < kLanes) {
    for (size_t i = 0; i < count; ++i) block(std::type_identity<uint8_t>{}, i);
    return;
  }
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) block(std::type_identity<ByteLanes>{}, i);
  if (i < count) block(std::type_identity<ByteLanes>{}, count - kLanes);
}

// Medians of the n x n windows along one row for n = 2, 3, 5 and 6, by sorting
// each column of n bytes once and combining n sorted columns per window.
// out[i] takes the window whose columns are bytes i, i + 3, .., i + 3(n - 1)
// of rows[0] .. rows[n - 1]; even n gives the lower of the two middle values.
class SmallWindowMedians {
 public:
  static bool Handles(int n) { return n == 2 || n == 3 || n == 5 || n == 6; }

  explicit SmallWindowMedians(int n) : n_(n), sorted_(static_cast<size_t>(n) * kPlane) {}

  void Run(const uint8_t* const* rows, uint8_t* out, size_t count) {
    // Segments keep the sorted columns in the first-level cache.
    for (size_t at = 0; at < count; at += kSegment) {
      const size_t length = std::min(kSegment, count - at);
      const uint8_t* segmentRows[6];
      for (int k = 0; k < n_; ++k) segmentRows[k] = rows[k] + at;
      if (n_ == 2) Run2(segmentRows, out + at, length);
      if (n_ == 3) Run3(segmentRows, out + at, length);
      if (n_ == 5) Run5(segmentRows, out + at, length);
      if (n_ == 6) Run6(segmentRows, out + at, length);
    }
  }

 private:
  static constexpr size_t kSegment = 2048;
  static constexpr size_t kPlane = kSegment + 15;

  uint8_t* Plane(int k) { return sorted_.data() + static_cast<size_t>(k) * kPlane; }

  VELLUMINE_CLONES void Run2(const uint8_t* const* rows, uint8_t* out, size_t count) {
    const uint8_t *r0 = rows[0], *r1 = rows[1];
    uint8_t *lo = Plane(0), *hi = Plane(1);
    ForLanes(count + 3, [&](auto lane, size_t i) VELLUMINE_INLINE {
      using T = typename decltype(lane)::type;
      const T a = LoadLanes<T>(r0 + i), b = LoadLanes<T>(r1 + i);
      StoreLanes(lo + i, median_networks::Lo(a, b));
      StoreLanes(hi + i, median_networks::Hi(a, b));
    });
    ForLanes(count, [&](auto lane, size_t i) VELLUMINE_INLINE {
      using T = typename decltype(lane)::type;
      StoreLanes(out + i, median_networks::SecondOfSortedPairs(LoadLanes<T>(lo + i), LoadLanes<T>(hi + i),
                                                              LoadLanes<T>(lo + i + 3), LoadLanes<T>(hi + i + 3)));
    });
  }

  VELLUMINE_CLONES void Run3(const uint8_t* const* rows, uint8_t* out, size_t count) {
    const uint8_t *r0 = rows[0], *r1 = rows[1], *r2 = rows[2];
    uint8_t *lo = Plane(0), *mid = Plane(1), *hi = Plane(2);
    ForLanes(count + 6, [&](auto lane, size_t i) VELLUMINE_INLINE {
      using T = typename decltype(lane)::type;
      T a = LoadLanes<T>(r0 + i), b = LoadLanes<T>(r1 + i), c = LoadLanes<T>(r2 + i);
      median_networks::Sort3(a, b, c);
      StoreLanes(lo + i, a);
      StoreLanes(mid + i, b);
      StoreLanes(hi + i, c);
    });
    ForLanes(count, [&](auto lane, size_t i) VELLUMINE_INLINE {
      using T = typename decltype(lane)::type;
      const T l[3] = {LoadLanes<T>(lo + i), LoadLanes<T>(lo + i + 3), LoadLanes<T>(lo + i + 6)};
      const T m[3] = {LoadLanes<T>(mid + i), LoadLanes<T>(mid + i + 3), LoadLanes<T>(mid + i + 6)};
      const T h[3] = {LoadLanes<T>(hi + i), LoadLanes<T>(hi + i + 3), LoadLanes<T>(hi + i + 6)};
      StoreLanes(out + i, median_networks::MedianOfSortedColumns3(l, m, h));
    });
  }

  // n = 5 or 6: each column of n bytes sorted into the planes, then each
  // window's median from its n sorted columns.
  template <int N>
  inline VELLUMINE_INLINE void RunSortedColumns(const uint8_t* const* rows, uint8_t* out, size_t count) {
    uint8_t* plane[N];
    for (int k = 0; k < N; ++k) plane[k] = Plane(k);
    ForLanes(count + 3 * (N - 1), [&](auto lane, size_t i) VELLUMINE_INLINE {
      using T = typename decltype(lane)::type;
      T v[N];
#pragma GCC unroll 6
      for (int k = 0; k < N; ++k) v[k] = LoadLanes<T>(rows[k] + i);
      if constexpr (N == 5)
        median_networks::Sort5(v);
      else
        median_networks::Sort6(v);
#pragma GCC unroll 6
      for (int k = 0; k < N; ++k) StoreLanes(plane[k] + i, v[k]);
    });
    ForLanes(count, [&](auto lane, size_t i) VELLUMINE_INLINE {
      using T = typename decltype(lane)::type;
      T rank[N][N];
#pragma GCC unroll 6
      for (int k = 0; k < N; ++k)
#pragma GCC unroll 6
        for (int c = 0; c < N; ++c) rank[k][c] = LoadLanes<T>(plane[k] + i + 3 * static_cast<size_t>(c));
      if constexpr (N == 5)
        StoreLanes(out + i, median_networks::MedianOfSortedColumns5(rank));
      else
        StoreLanes(out + i, median_networks::MedianOfSortedColumns6(rank));
    });
  }

  VELLUMINE_CLONES void Run5(const uint8_t* const* rows, uint8_t* out, size_t count) {
    RunSortedColumns<5>(rows, out, count);
  }
  VELLUMINE_CLONES void Run6(const uint8_t* const* rows, uint8_t* out, size_t count) {
    RunSortedColumns<6>(rows, out, count);
  }

  int n_;
  std::vector<uint8_t> sorted_;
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

  ForInteriorRows(bitmap, [&](const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n,
                              uint16_t* sums) { SoftenRow(a, b, c, out, n, sums); });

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
  ForInteriorRows(bitmap, [&](const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n,
                              uint16_t* sums) { BoxBlurRow(a, b, c, out, n, sums); });
}

void Sharpen3x3(Bitmap24& bitmap) {
  CheckColumns(bitmap.Width());
  ForInteriorRows(bitmap, [&](const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, size_t n,
                              uint16_t* sums) { SharpenRow(a, b, c, out, n, sums); });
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

namespace {

// Picture row r as the histogram median's padded copy shows it (src drawn
// on white at (0, 0), (0, n), (n, 0) and (n, n)): above the picture it
// holds src row n + r, and nothing (white) below it or past src's rows.
int PaddedSourceRow(int r, int n, int h) {
  const int s = r < 0 ? n + r : r;
  return s < h ? s : -1;
}

// Pixels c0 .. c0 + count - 1 of padded row s (-1: white) into out: left of
// the picture the copy shows src column n + c, right of it white, and white
// wherever those fall outside src.
void PaddedSpan(const Bitmap24& src, int n, int s, int c0, int count, uint8_t* out) {
  const int w = src.Width();
  std::memset(out, 255, 3 * static_cast<size_t>(count));
  if (s < 0) return;
  const uint8_t* row = src.Row(s);
  const int inside0 = std::max(c0, 0), inside1 = std::min(c0 + count, w);
  if (inside0 < inside1)
    std::memcpy(out + 3 * (inside0 - c0), row + 3 * inside0, 3 * static_cast<size_t>(inside1 - inside0));
  for (int c = c0; c < std::min(0, c0 + count); ++c)
    if (n + c < w) std::memcpy(out + 3 * (c - c0), row + 3 * (n + c), 3);
}

// One row of n x n sliding-histogram medians: out pixel x takes the window
// of pixels x .. x + n - 1 of rows[0 .. n - 1].
void SlidingMedianRow(RunningMedian (&channel)[3], const uint8_t* const* rows, int n, int w, uint8_t* out) {
  const uint32_t rank = static_cast<uint32_t>(n * n - 1) >> 1;
  for (auto& c : channel) c.Clear();
  for (int r = 0; r < n; ++r) {
    const uint8_t* p = rows[r];
    for (int i = 0; i < n; ++i, p += 3)
      for (int k = 0; k < 3; ++k) channel[k].Add(p[k]);
  }
  for (int x = 0;; ++x) {
    for (int k = 0; k < 3; ++k) out[3 * x + k] = static_cast<uint8_t>(channel[k].Seek(rank));
    if (x + 1 == w) break;
    const int drop = 3 * x, take = 3 * (x + n);
    for (int r = 0; r < n; ++r) {
      const uint8_t* row = rows[r];
      for (int k = 0; k < 3; ++k) {
        channel[k].Remove(row[drop + k]);
        channel[k].Add(row[take + k]);
      }
    }
  }
}

}  // namespace

void HistogramMedianFilter(const Bitmap24& src, Bitmap24& dst, int n, int pass, int passes, RenderHost& host) {
  n = std::clamp(n, 2, 11);
  const int w = src.Width(), h = src.Height();
  CheckColumns(w, MaxImageColumns, 2 * n);
  // The window of picture pixel (x, y) spans columns x - half .. x - half + n - 1
  // and the same rows; the output for y is made at window row v = y + first.
  const int half = n / 2, first = n - half;
  const size_t rowBytes = 3 * static_cast<size_t>(std::max(w, 0) + n - 1);
  // Every row of the result is written below before it replaces dst.
  Bitmap24 result(std::max(w, 0), std::max(h, 0), kEveryPixelWritten);
  const bool useSmall = SmallWindowMedians::Handles(n);
  const std::vector<uint8_t> white(useSmall ? 3 * static_cast<size_t>(std::max(w, 0)) : 0, 255);

  // Rows y0 .. y1 - 1 of the result, with the state of one task. Small
  // windows read the picture's rows in place and only their first and last
  // few pixels from padded spans; the sliding histogram reads whole padded
  // rows, the last n of them kept in a ring (row r in slot (r + n) mod n).
  auto rowsOfResult = [&](int y0, int y1) {
    std::optional<SmallWindowMedians> small;
    std::vector<uint8_t> edges, ring;
    if (useSmall) {
      small.emplace(n);
      edges.resize(static_cast<size_t>(n) * 3 * (2 * static_cast<size_t>(n)));
    } else {
      ring.resize(static_cast<size_t>(n) * rowBytes);
    }
    auto slot = [&](int r) { return ring.data() + static_cast<size_t>((r + n) % n) * rowBytes; };
    int nextRow = y0 - half;
    RunningMedian channel[3];
    const uint8_t* rows[11];
    for (int y = y0; y < y1; ++y) {
      uint8_t* out = result.Row(y);
      if (!small) {
        for (; nextRow < y - half + n; ++nextRow)
          PaddedSpan(src, n, PaddedSourceRow(nextRow, n, h), -half, w + n - 1, slot(nextRow));
        for (int k = 0; k < n; ++k) rows[k] = slot(y - half + k);
        SlidingMedianRow(channel, rows, n, w, out);
        continue;
      }
      int source[6];
      for (int k = 0; k < n; ++k) source[k] = PaddedSourceRow(y - half + k, n, h);
      // Pixels x0 .. x1 - 1 from padded spans of their windows' columns.
      auto edge = [&](int x0, int x1) {
        if (x0 >= x1) return;
        const int count = x1 - x0 + n - 1;
        for (int k = 0; k < n; ++k) {
          uint8_t* span = edges.data() + static_cast<size_t>(k) * 6 * static_cast<size_t>(n);
          PaddedSpan(src, n, source[k], x0 - half, count, span);
          rows[k] = span;
        }
        small->Run(rows, out + 3 * x0, 3 * static_cast<size_t>(x1 - x0));
      };
      const int inner0 = std::min(half, w), inner1 = std::max(inner0, w - (n - 1 - half));
      edge(0, inner0);
      if (inner0 < inner1) {
        for (int k = 0; k < n; ++k) rows[k] = source[k] < 0 ? white.data() : src.Row(source[k]);
        small->Run(rows, out + 3 * inner0, 3 * static_cast<size_t>(inner1 - inner0));
      }
      edge(inner1, w);
    }
  };

  // Window row v makes result row v - first; before it the host sees the
  // progress, the pump (final render) and the abort test.
  const bool final = !IsPreviewRender(host);
  auto poll = [&](int v) {
    host.ShowProgress(v, h - n - 1, pass, passes);
    if (final) host.ProcessMessages();
    return !host.AbortRendering();
  };
  const double nsPerPixel = useSmall ? 4.0 : 6.0 * n;
  const bool done = ParallelPolledRows(0, h + n, RowsPerBatch(w, nsPerPixel), GrainRows(w, 2048), poll,
                                       [&](int v0, int v1) {
                                         const int y0 = std::max(v0 - first, 0), y1 = std::min(v1 - first, h);
                                         if (y0 < y1 && w > 0) rowsOfResult(y0, y1);
                                       });
  if (done) dst = std::move(result);
}

namespace {

// Pixels x0 .. x1 - 1 of row y of the median over (2r + 1)^2 windows
// clipped to the picture, an even count averaging the two middle values.
// A sliding histogram: each step right drops one column of the window and
// takes in the next.
void ClippedMedianRow(const Bitmap24& src, int r, int y, int x0, int x1, RunningMedian (&channel)[3], Bitmap24& result) {
  const int w = src.Width();
  const int top = std::max(0, y - r), rows = std::min(src.Height() - 1, y + r) - top + 1;
  const ptrdiff_t stride = src.Stride();
  const uint8_t* base = src.Row(top);
  auto column = [&](int x, bool add) {
    const uint8_t* p = base + 3 * x;
    for (int q = 0; q < rows; ++q, p += stride)
      for (int k = 0; k < 3; ++k) add ? channel[k].Add(p[k]) : channel[k].Remove(p[k]);
  };
  for (auto& c : channel) c.Clear();
  int left = std::max(0, x0 - r), right = left - 1;  // columns in the window
  uint8_t* out = result.Row(y) + 3 * x0;
  for (int x = x0; x < x1; ++x, out += 3) {
    while (right < std::min(w - 1, x + r)) column(++right, true);
    while (left < x - r) column(left++, false);
    const uint32_t count = static_cast<uint32_t>(rows) * static_cast<uint32_t>(right - left + 1);
    const uint32_t lower = (count - 1) / 2;
    for (int k = 0; k < 3; ++k) {
      const int low = channel[k].Seek(lower);
      out[k] = static_cast<uint8_t>(count % 2 ? low : (low + channel[k].Next(lower)) / 2);
    }
  }
}

// The same by sorting each window's few values (at most 25 a channel, r <=
// 2) outright, where a sliding histogram would spend more on clearing and
// walking its bins than on the values.
void ClippedSmallMedianRow(const Bitmap24& src, int r, int y, int x0, int x1, Bitmap24& result) {
  const int w = src.Width();
  const int top = std::max(0, y - r), bottom = std::min(src.Height() - 1, y + r);
  uint8_t* out = result.Row(y) + 3 * x0;
  for (int x = x0; x < x1; ++x, out += 3) {
    const int left = std::max(0, x - r), right = std::min(w - 1, x + r);
    for (int k = 0; k < 3; ++k) {
      uint8_t values[25];
      int count = 0;
      for (int q = top; q <= bottom; ++q) {
        const uint8_t* p = src.Row(q) + 3 * left + k;
        for (int c = left; c <= right; ++c, p += 3) {
          // Insertion into the sorted run so far.
          int at = count++;
          for (; at > 0 && values[at - 1] > *p; --at) values[at] = values[at - 1];
          values[at] = *p;
        }
      }
      const int lower = (count - 1) / 2;
      out[k] = static_cast<uint8_t>(count % 2 ? values[lower] : (values[lower] + values[lower + 1]) / 2);
    }
  }
}

// Columns x0 .. x1 - 1 of the median, row by row: for r <= 2 (small given)
// the windows that lie whole inside the picture go through the sorting
// network, all others through the sliding histogram.
// The rows go among threads, each task with its own sorting planes and
// histograms.
void MedianColumns(const Bitmap24& src, int r, int x0, int x1, bool useSmall, Bitmap24& result) {
  const int w = src.Width(), h = src.Height();
  if (r == 0) {
    ParallelFor(0, h, GrainRows(x1 - x0, 16384), [&](int first, int last) {
      for (int y = first; y < last; ++y)
        std::memcpy(result.Row(y) + 3 * x0, src.Row(y) + 3 * x0, 3 * static_cast<size_t>(x1 - x0));
    });
    return;
  }
  const int inner0 = std::clamp(r, x0, x1), inner1 = std::clamp(w - r, inner0, x1);
  ParallelFor(0, h, GrainRows(x1 - x0, 2048), [&](int first, int last) {
    RunningMedian channel[3];
    std::optional<SmallWindowMedians> small;
    if (useSmall) small.emplace(2 * r + 1);
    auto clipped = [&](int y, int from, int to) {
      // Sorting outright pays for the pixel beside the left and right borders
      // of the 3 x 3 median (at most 6 values a channel); along a whole border
      // row, and for the 5 x 5 median's 15 to 20 values, the histogram is cheaper.
      if (small && r == 1 && to - from <= r)
        ClippedSmallMedianRow(src, r, y, from, to, result);
      else
        ClippedMedianRow(src, r, y, from, to, channel, result);
    };
    for (int y = first; y < last; ++y) {
      if (!small || inner0 == inner1 || y < r || y >= h - r) {
        clipped(y, x0, x1);
        continue;
      }
      if (x0 < inner0) clipped(y, x0, inner0);
      const uint8_t* rows[5];
      for (int k = 0; k <= 2 * r; ++k) rows[k] = src.Row(y - r + k) + 3 * (inner0 - r);
      small->Run(rows, result.Row(y) + 3 * inner0, 3 * static_cast<size_t>(inner1 - inner0));
      if (inner1 < x1) clipped(y, inner1, x1);
    }
  });
}

}  // namespace

Bitmap24 MedianFilter(const Bitmap24& src, int size, RenderHost& host) {
  const int w = src.Width(), h = src.Height();
  if (h > 65536) throw RangeError();
  CheckColumns(w);
  const int r = std::max(size / 2, 0);
  // Every column is computed, or on abort whitened, before it is returned.
  Bitmap24 result(w, h, kEveryPixelWritten);
  const bool small = r > 0 && SmallWindowMedians::Handles(2 * r + 1);

  // The work goes across rows, in blocks of columns. The host still sees its
  // pump and abort test before every column: a block's columns are polled
  // first and only those the polls let through are computed, so an abort
  // leaves exactly the columns before it done and the others white.
  // The sorting networks run fastest over whole rows; the sliding histogram
  // keeps to narrow blocks that stay in cache.
  const int blockColumns = small || r == 0 ? std::max(w, 1) : 128;
  for (int x0 = 0; x0 < w;) {
    const int end = std::min(w, x0 + blockColumns);
    int x1 = x0;
    bool aborted = false;
    for (; x1 < end; ++x1)
      if (PollAbort(host)) {
        aborted = true;
        break;
      }
    if (x0 < x1) MedianColumns(src, r, x0, x1, small, result);
    if (aborted) {
      ParallelFor(0, h, GrainRows(w - x1, 16384), [&](int first, int last) {
        for (int y = first; y < last; ++y) std::memset(result.Row(y) + 3 * x1, 255, 3 * static_cast<size_t>(w - x1));
      });
      return result;
    }
    x0 = x1;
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
