#include "imaging/effects/coloured_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/core/drawing.h"
#include "imaging/core/random.h"
#include "imaging/core/vector_targets.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace coloured_shapes_detail {

// Plain sums, the reference for the blocked form below.
TFit MeasureFitPlain(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1) {
  TFit f;
  if (x1 < x0 || y1 < y0) return f;
  const int n = x1 - x0 + 1;
  int s0 = 0, s1 = 0, s2 = 0, d0 = 0, d1 = 0, d2 = 0, e2 = 0;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* s = src.Row(y) + 3 * x0;
    const uint8_t* d = dst.Row(y) + 3 * x0;
    for (int i = 0; i < n; ++i) {
      s0 += s[3 * i];
      s1 += s[3 * i + 1];
      s2 += s[3 * i + 2];
      d0 += d[3 * i];
      d1 += d[3 * i + 1];
      d2 += d[3 * i + 2];
    }
    for (int i = 0; i < 3 * n; ++i) e2 += std::abs(s[i] - d[i]);
  }
  f.Count = n * (y1 - y0 + 1);
  f.Mean[0] = s0 / f.Count;
  f.Mean[1] = s1 / f.Count;
  f.Mean[2] = s2 / f.Count;
  f.Canvas[0] = d0 / f.Count;
  f.Canvas[1] = d1 / f.Count;
  f.Canvas[2] = d2 / f.Count;
  f.E2 = e2 / f.Count;
  const int m0 = f.Mean[0], m1 = f.Mean[1], m2 = f.Mean[2];
  int e1 = 0;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* s = src.Row(y) + 3 * x0;
    for (int i = 0; i < n; ++i)
      e1 += std::abs(s[3 * i] - m0) + std::abs(s[3 * i + 1] - m1) + std::abs(s[3 * i + 2] - m2);
  }
  f.E1 = e1 / f.Count + 15;
  return f;
}

#if defined(__SSE2__)

namespace {

// Sixteen bytes at a time with sums of absolute differences: byte i of a
// group that starts at byte offset o of the window's row is channel
// (o + i) mod 3, so a group's channel masks and mean pattern depend only on
// o mod 3. Every sum is an exact integer, as in the plain form.
struct TGroupMasks {
  alignas(16) uint8_t Channel[3][2][16];  // [phase][channel 0 or 1][byte]
  alignas(16) uint8_t Keep[17][16];       // Keep[r]: the last r bytes
  TGroupMasks() {
    for (int p = 0; p < 3; ++p)
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i) Channel[p][c][i] = (p + i) % 3 == c ? 0xFF : 0;
    for (int r = 0; r <= 16; ++r)
      for (int i = 0; i < 16; ++i) Keep[r][i] = i >= 16 - r ? 0xFF : 0;
  }
};
const TGroupMasks GroupMasks;

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Mask(const uint8_t* m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m)); }

// Running sums of one window: the source's and canvas's bytes of channels 0
// and 1 and of all channels, and the distance between them.
struct TSums {
  __m128i S0 = _mm_setzero_si128(), S1 = S0, St = S0, D0 = S0, D1 = S0, Dt = S0, E = S0;
  void Add(__m128i s, __m128i d, int phase) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m0 = Mask(GroupMasks.Channel[phase][0]), m1 = Mask(GroupMasks.Channel[phase][1]);
    S0 = _mm_add_epi64(S0, _mm_sad_epu8(_mm_and_si128(s, m0), zero));
    S1 = _mm_add_epi64(S1, _mm_sad_epu8(_mm_and_si128(s, m1), zero));
    St = _mm_add_epi64(St, _mm_sad_epu8(s, zero));
    D0 = _mm_add_epi64(D0, _mm_sad_epu8(_mm_and_si128(d, m0), zero));
    D1 = _mm_add_epi64(D1, _mm_sad_epu8(_mm_and_si128(d, m1), zero));
    Dt = _mm_add_epi64(Dt, _mm_sad_epu8(d, zero));
    E = _mm_add_epi64(E, _mm_sad_epu8(s, d));
  }
};

inline int64_t Total(__m128i v) {
  alignas(16) int64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return lanes[0] + lanes[1];
}

// Calls group(pointer offset, phase, keep mask or null) for each group of a
// row of `bytes` bytes: whole groups from the start, then one group that
// ends at the row's end keeping only its last bytes (nothing outside the
// row is read; a row narrower than a group lies at the end of a copy).
template <typename Group>
inline void ForEachGroup(int bytes, Group&& group) {
  const int whole = bytes / 16, rest = bytes % 16;
  for (int k = 0; k < whole; ++k) group(16 * k, k % 3, nullptr);
  if (rest > 0) group(bytes - 16, ((bytes - 16) % 3 + 3) % 3, GroupMasks.Keep[rest]);
}

}  // namespace

TFit MeasureFit(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1) {
  TFit f;
  if (x1 < x0 || y1 < y0) return f;
  const int n = x1 - x0 + 1;
  const int bytes = 3 * n;
  // A row narrower than a group is copied to the end of one.
  const bool narrow = bytes < 16;
  alignas(16) uint8_t sbuf[16] = {}, dbuf[16] = {};
  const int lead = 16 - bytes;
  TSums sums;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* sp = src.Row(y) + 3 * x0;
    const uint8_t* dp = dst.Row(y) + 3 * x0;
    if (narrow) {
      std::memcpy(sbuf + lead, sp, static_cast<size_t>(bytes));
      std::memcpy(dbuf + lead, dp, static_cast<size_t>(bytes));
      sp = sbuf + lead;
      dp = dbuf + lead;
    }
    ForEachGroup(bytes, [&](int o, int phase, const uint8_t* keep) {
      __m128i s = Load(sp + o), d = Load(dp + o);
      if (keep) {
        s = _mm_and_si128(s, Mask(keep));
        d = _mm_and_si128(d, Mask(keep));
      }
      sums.Add(s, d, phase);
    });
  }
  f.Count = n * (y1 - y0 + 1);
  const int64_t s0 = Total(sums.S0), s1 = Total(sums.S1), d0 = Total(sums.D0), d1 = Total(sums.D1);
  const int64_t s[3] = {s0, s1, Total(sums.St) - s0 - s1}, d[3] = {d0, d1, Total(sums.Dt) - d0 - d1};
  for (int c = 0; c < 3; ++c) {
    f.Mean[c] = static_cast<int>(s[c] / f.Count);
    f.Canvas[c] = static_cast<int>(d[c] / f.Count);
  }
  f.E2 = static_cast<int>(Total(sums.E) / f.Count);
  // The source's spread: each group against the mean in its channel order.
  alignas(16) uint8_t pattern[3][16];
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 16; ++i) pattern[p][i] = static_cast<uint8_t>(f.Mean[(p + i) % 3]);
  __m128i e1 = _mm_setzero_si128();
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* sp = src.Row(y) + 3 * x0;
    if (narrow) {
      std::memcpy(sbuf + lead, sp, static_cast<size_t>(bytes));
      sp = sbuf + lead;
    }
    ForEachGroup(bytes, [&](int o, int phase, const uint8_t* keep) {
      __m128i s = Load(sp + o), m = Mask(pattern[phase]);
      if (keep) {
        s = _mm_and_si128(s, Mask(keep));
        m = _mm_and_si128(m, Mask(keep));
      }
      e1 = _mm_add_epi64(e1, _mm_sad_epu8(s, m));
    });
  }
  f.E1 = static_cast<int>(Total(e1) / f.Count) + 15;
  return f;
}

#else

namespace {

// A row's bytes in blocks of 48 (16 pixels): each byte position keeps its own
// sum, so the loops vectorise; byte k of a block is channel k mod 3.
constexpr int Block = 48;

inline void ChannelTotals(const uint32_t (&lanes)[Block], int64_t (&out)[3]) {
  for (int k = 0; k < Block; ++k) out[k % 3] += lanes[k];
}

}  // namespace

TFit MeasureFit(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1) {
  TFit f;
  if (x1 < x0 || y1 < y0) return f;
  const int n = x1 - x0 + 1;
  const int bytes = 3 * n, blocks = bytes / Block;
  // Lane sums stay below 2^32: at most 255 x (rows x blocks) per lane, and
  // windows are far smaller than 2^24 blocks.
  uint32_t ls[Block] = {}, ld[Block] = {}, le[Block] = {};
  int64_t s[3] = {0, 0, 0}, d[3] = {0, 0, 0};
  int64_t e2 = 0;
  // The last partial block of each row, pixel by pixel in registers.
  uint32_t r0 = 0, r1 = 0, r2 = 0, q0 = 0, q1 = 0, q2 = 0, re = 0;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* sp = src.Row(y) + 3 * x0;
    const uint8_t* dp = dst.Row(y) + 3 * x0;
    for (int b = 0; b < blocks; ++b, sp += Block, dp += Block)
      for (int k = 0; k < Block; ++k) {
        ls[k] += sp[k];
        ld[k] += dp[k];
        le[k] += static_cast<uint32_t>(std::abs(sp[k] - dp[k]));
      }
    for (int k = 0; k < bytes - blocks * Block; k += 3) {
      r0 += sp[k], r1 += sp[k + 1], r2 += sp[k + 2];
      q0 += dp[k], q1 += dp[k + 1], q2 += dp[k + 2];
      re += std::abs(sp[k] - dp[k]) + std::abs(sp[k + 1] - dp[k + 1]) + std::abs(sp[k + 2] - dp[k + 2]);
    }
  }
  s[0] += r0, s[1] += r1, s[2] += r2, d[0] += q0, d[1] += q1, d[2] += q2, e2 += re;
  ChannelTotals(ls, s);
  ChannelTotals(ld, d);
  for (uint32_t v : le) e2 += v;
  f.Count = n * (y1 - y0 + 1);
  for (int c = 0; c < 3; ++c) {
    f.Mean[c] = static_cast<int>(s[c] / f.Count);
    f.Canvas[c] = static_cast<int>(d[c] / f.Count);
  }
  f.E2 = static_cast<int>(e2 / f.Count);
  uint8_t mean[Block];
  for (int k = 0; k < Block; ++k) mean[k] = static_cast<uint8_t>(f.Mean[k % 3]);
  uint32_t l1[Block] = {};
  int64_t e1 = 0;
  uint32_t rest = 0;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* sp = src.Row(y) + 3 * x0;
    for (int b = 0; b < blocks; ++b, sp += Block)
      for (int k = 0; k < Block; ++k) l1[k] += static_cast<uint32_t>(std::abs(sp[k] - mean[k]));
    for (int k = 0; k < bytes - blocks * Block; k += 3)
      rest += std::abs(sp[k] - f.Mean[0]) + std::abs(sp[k + 1] - f.Mean[1]) + std::abs(sp[k + 2] - f.Mean[2]);
  }
  e1 += rest;
  for (uint32_t v : l1) e1 += v;
  f.E1 = static_cast<int>(e1 / f.Count) + 15;
  return f;
}

#endif

namespace {

// out[i] := above[i] + pixel i's entry: its bytes' sum and their distance
// from the source's. A plain loop the compiler vectorises.
VELLUMINE_CLONES void AddPixelEntries(const uint8_t* __restrict s, const uint8_t* __restrict d,
                                      const uint32_t* __restrict above, uint32_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) {
    const uint8_t* sp = s + 3 * i;
    const uint8_t* dp = d + 3 * i;
    const uint32_t canvas = uint32_t{dp[0]} + dp[1] + dp[2];
    const uint32_t distance =
        static_cast<uint32_t>(std::abs(sp[0] - dp[0]) + std::abs(sp[1] - dp[1]) + std::abs(sp[2] - dp[2]));
    out[i] = above[i] + (canvas | distance << 16);
  }
}

// The halves of a[x] - b[x] summed over n entries, b[x] an entry above a[x]
// in its block (each half only grows down a block, so nothing borrows) or
// null for zero.
inline void AddDifferences(const uint32_t* a, const uint32_t* b, int n, uint64_t& canvas, uint64_t& distance) {
  int x = 0;
  uint64_t c = 0, d = 0;
#if defined(__SSE2__)
  // Lane sums stay below 2^32: each adds at most 48960 per four entries.
  const __m128i low = _mm_set1_epi32(0xFFFF);
  __m128i vc = _mm_setzero_si128(), vd = vc;
  for (; x + 4 <= n; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    if (b) v = _mm_sub_epi32(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
    vc = _mm_add_epi32(vc, _mm_and_si128(v, low));
    vd = _mm_add_epi32(vd, _mm_srli_epi32(v, 16));
  }
  alignas(16) uint32_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), vc);
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), vd);
  c = uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  d = uint64_t{lanes[4]} + lanes[5] + lanes[6] + lanes[7];
#endif
  for (; x < n; ++x) {
    const uint32_t v = a[x] - (b ? b[x] : 0);
    c += v & 0xFFFF;
    d += v >> 16;
  }
  canvas += c;
  distance += d;
}

}  // namespace

namespace {
size_t TileCount(int width, int height) {
  return static_cast<size_t>((width + TCanvasSums::Tile - 1) / TCanvasSums::Tile) *
         ((height + TCanvasSums::Tile - 1) / TCanvasSums::Tile);
}
}  // namespace

TCanvasSums::TCanvasSums(const Bitmap24& src, const Bitmap24& dst)
    : width_(dst.Width()),
      height_(dst.Height()),
      tilesAcross_((dst.Width() + Tile - 1) / Tile),
      charge_(static_cast<size_t>(dst.Width()) * (dst.Height() + 1) * sizeof(uint32_t) +
              TileCount(dst.Width(), dst.Height()) * sizeof(uint16_t)),
      entries_(new uint32_t[static_cast<size_t>(dst.Width()) * (dst.Height() + 1)]),
      tiles_(new uint16_t[TileCount(dst.Width(), dst.Height())]) {
  std::fill_n(Line(0), width_, 0u);
  Update(src, dst, 0, width_ - 1, 0, height_ - 1);
}

void TCanvasSums::RebuildTiles(int x0, int x1, int y0, int y1) {
  static_assert(Block % Tile == 0, "a tile lies in one block of rows");
  // Each pixel's entry is its line's less the one above (none at a block's
  // first row); both halves are below 2^15, so 16-bit lanes take their
  // largest values: the canvas in even lanes, the distance in odd ones.
  for (int ty = y0 / Tile; ty <= y1 / Tile; ++ty)
    for (int tx = x0 / Tile; tx <= x1 / Tile; ++tx) {
      const int left = tx * Tile, n = std::min(Tile, width_ - left);
      const int top = ty * Tile, bottom = std::min(top + Tile, height_);
      uint32_t canvas = 0, distance = 0;
#if defined(__SSE2__)
      if (n == Tile) {
        __m128i most = _mm_setzero_si128();
        for (int y = top; y < bottom; ++y) {
          const uint32_t* e = Line(y + 1) + left;
          const uint32_t* above = Line(y % Block == 0 ? 0 : y) + left;
          for (int k = 0; k < Tile; k += 4) {
            const __m128i v = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + k)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + k)));
            most = _mm_max_epi16(most, v);
          }
        }
        alignas(16) uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), most);
        for (int k = 0; k < 8; k += 2) {
          canvas = std::max<uint32_t>(canvas, lanes[k]);
          distance = std::max<uint32_t>(distance, lanes[k + 1]);
        }
      } else
#endif
        for (int y = top; y < bottom; ++y) {
          const uint32_t* e = Line(y + 1) + left;
          const uint32_t* above = Line(y % Block == 0 ? 0 : y) + left;
          for (int i = 0; i < n; ++i) {
            const uint32_t v = e[i] - above[i];
            canvas = std::max(canvas, v & 0xFFFF);
            distance = std::max(distance, v >> 16);
          }
        }
      tiles_[static_cast<size_t>(ty) * tilesAcross_ + tx] =
          static_cast<uint16_t>(canvas >= 3 * 251 ? uint32_t{Bright} : distance);
    }
}

int TCanvasSums::LargestTileDistance(int x0, int x1, int y0, int y1) const {
  const int tx0 = x0 / Tile, tx1 = x1 / Tile, ty0 = y0 / Tile, ty1 = y1 / Tile;
  if (tx1 - tx0 <= 1 && ty1 - ty0 <= 1) {
    // The small windows, most of the tries: four looks, no loop.
    const uint16_t* a = tiles_.get() + static_cast<size_t>(ty0) * tilesAcross_;
    const uint16_t* b = tiles_.get() + static_cast<size_t>(ty1) * tilesAcross_;
    return std::max(std::max(a[tx0], a[tx1]), std::max(b[tx0], b[tx1]));
  }
  int largest = 0;
  for (int ty = y0 / Tile; ty <= y1 / Tile; ++ty) {
    const uint16_t* t = tiles_.get() + static_cast<size_t>(ty) * tilesAcross_;
    for (int tx = x0 / Tile; tx <= x1 / Tile; ++tx) largest = std::max<int>(largest, t[tx]);
  }
  return largest;
}

void TCanvasSums::Update(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1) {
  x0 = std::max(x0, 0), x1 = std::min(x1, width_ - 1);
  y0 = std::max(y0, 0), y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return;
  const int n = x1 - x0 + 1;
  for (int y = y0; y <= y1; ++y)
    AddPixelEntries(src.Row(y) + 3 * x0, dst.Row(y) + 3 * x0, Line(y % Block == 0 ? 0 : y) + x0, Line(y + 1) + x0, n);
  // Further down the block the rows are unchanged: their entries move by
  // as much as the first of them (exact in 32 bits, as both halves stay
  // within theirs).
  const int end = std::min(y1 | (Block - 1), height_ - 1);
  for (int i0 = 0; i0 < n && y1 < end; i0 += 64) {
    const int m = std::min(64, n - i0);
    uint32_t fresh[64], delta[64];
    uint32_t* first = Line(y1 + 2) + x0 + i0;
    AddPixelEntries(src.Row(y1 + 1) + 3 * (x0 + i0), dst.Row(y1 + 1) + 3 * (x0 + i0), Line(y1 + 1) + x0 + i0,
                    fresh, m);
    for (int i = 0; i < m; ++i) delta[i] = fresh[i] - first[i];
    for (int y = y1 + 1; y <= end; ++y) {
      uint32_t* e = Line(y + 1) + x0 + i0;
      for (int i = 0; i < m; ++i) e[i] += delta[i];
    }
  }
  // Only the changed pixels' tiles change; the lines below are final now.
  RebuildTiles(x0, x1, y0, y1);
}

void TCanvasSums::Window(int x0, int x1, int y0, int y1, int64_t& canvas, int64_t& distance) const {
  const int n = x1 - x0 + 1;
  const int first = y0 / Block, last = y1 / Block;
  const uint32_t* lead = y0 % Block == 0 ? nullptr : Line(y0) + x0;
  uint64_t c = 0, d = 0;
  if (first == last) {
    AddDifferences(Line(y1 + 1) + x0, lead, n, c, d);
  } else {
    AddDifferences(Line(Block * (first + 1)) + x0, lead, n, c, d);
    for (int b = first + 1; b < last; ++b) AddDifferences(Line(Block * (b + 1)) + x0, nullptr, n, c, d);
    AddDifferences(Line(y1 + 1) + x0, nullptr, n, c, d);
  }
  canvas = static_cast<int64_t>(c);
  distance = static_cast<int64_t>(d);
}

void TCanvasSums::Prefetch(int x0, int x1, int y0, int y1) const {
  for (const int line : {y0 % Block == 0 ? -1 : y0, y1 / Block != y0 / Block ? Block * (y0 / Block + 1) : -1, y1 + 1}) {
    if (line < 0) continue;
    const uint32_t* e = Line(line);
    for (int x = x0; x <= x1 + 15; x += 16) __builtin_prefetch(e + std::min(x, x1));
  }
}

bool ShapeKept(const Bitmap24& src, const Bitmap24& dst, const TCanvasSums& sums, int x0, int x1, int y0, int y1,
               int spread, TFit& fit) {
  fit = TFit();
  if (x1 < x0 || y1 < y0) return false;
  // A blank canvas has every channel's mean above 250, so its total is at
  // least 3 x 251 a pixel; and since E1 is at least 15, a mean distance of
  // at most spread + 15 (a total below (spread + 16) x count, without the
  // division) turns the try down whatever the source's spread.
  // Every pixel closer than that, none bright: the same, known sooner.
  if (sums.LargestTileDistance(x0, x1, y0, y1) < spread + 16) return false;
  const int64_t count = int64_t{x1 - x0 + 1} * (y1 - y0 + 1);
  int64_t canvas = 0, distance = 0;
  sums.Window(x0, x1, y0, y1, canvas, distance);
  if (canvas < 3 * 251 * count && distance < (spread + 16) * count) return false;
  fit = MeasureFit(src, dst, x0, x1, y0, y1);
  const bool blank = fit.Canvas[0] > 250 && fit.Canvas[1] > 250 && fit.Canvas[2] > 250;
  return blank || spread + fit.E1 < fit.E2;
}

}  // namespace coloured_shapes_detail

namespace {

using coloured_shapes_detail::ShapeKept;
using coloured_shapes_detail::TCanvasSums;
using coloured_shapes_detail::TFit;

// Each try reads about s rows of the running sums at a random place, one
// cache miss a row; fetching the next try's rows while this one is measured
// hides most of them on a large picture. The next position is read off the
// generator without advancing it. Sums that fit the processor's caches are
// better left to them: the prefetches only queue behind loads.
constexpr int64_t PrefetchArea = 2'000'000;

void PrefetchNextWindow(const coloured_shapes_detail::TCanvasSums& sums, int size, int w, int h) {
  const uint32_t s1 = RandomSeedAfter(RandSeed, 1), s2 = RandomSeedAfter(RandSeed, 2);
  const int x = static_cast<int>((static_cast<uint64_t>(s1) * static_cast<uint32_t>(std::max(w - 1, 0))) >> 32);
  const int y = static_cast<int>((static_cast<uint64_t>(s2) * static_cast<uint32_t>(std::max(h - 1, 0))) >> 32);
  const int half = size / 2;
  const int x0 = std::max(x - half, 1), x1 = std::min(x + half, w - 1);
  const int y0 = std::max(y - half, 1), y1 = std::min(y + half, h - 1);
  if (x1 < x0) return;
  sums.Prefetch(x0, x1, y0, y1);
}

void ShowPreviewStep(const Bitmap24& dst, int done, int span, RenderHost& host) {
  StartPreviewProgress(host);
  ShowInPreview(dst, host);
  PreviewProgressLine(host, done * 200 / span);
}

}  // namespace

TShapeSizes ColouredShapeSizes(int minimumRow, int maximumRow) { return {minimumRow / 5 + 2, maximumRow / 5 + 3}; }

int64_t ColouredShapeCount(int width, int height, int size, TShapeSizes sizes, int numberRow, bool busy) {
  int64_t n = static_cast<int64_t>(width) * height / (static_cast<int64_t>(size) * size) / (sizes.Max - sizes.Min + 1);
  n = (n * numberRow / 255) * 300 + 1;
  if (!busy && n < 5000) n *= 3;
  return std::min<int64_t>(n, 100000);
}

void ApplyColouredShapes(const Bitmap24& src, Bitmap24& dst, TShapeKind kind, const TEffectParameters& params,
                         RenderHost& host) {
  const bool final = host.RenderMode() == TRenderMode::FinalRender;
  const bool wholePicture = final && host.Busy() && !host.BrushMode();
  Bitmap24* pane = wholePicture ? host.ResultPicture() : nullptr;
  if (pane) {
    *pane = src;
    host.CenterImages();
  }
  host.RepaintResultPane();

  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(src.Width(), src.Height());
  dst.Fill(clWhite);
  host.ShowProgress(0, 50, 1, 1);

  auto rows = params.SliderValues;
  if (rows[kShapesMaxSize] < rows[kShapesMinSize]) {
    // Kept in order without the slider's change handler, which would stop
    // this very render.
    rows[kShapesMinSize] = rows[kShapesMaxSize];
    host.SetSliderValue(kShapesMinSize, rows[kShapesMaxSize]);
  }
  const TShapeSizes sizes = ColouredShapeSizes(rows[kShapesMinSize], rows[kShapesMaxSize]);
  const int w = dst.Width(), h = dst.Height();
  const int span = sizes.Max - sizes.Min;
  const bool prefetch = int64_t{w} * h > PrefetchArea;
  TCanvasSums sums(src, dst);

  for (int s = sizes.Max; s >= sizes.Min; --s) {
    host.ShowProgress(sizes.Max - s, span, 1, 1);
    host.ProcessMessages();
    if (!final) ShowPreviewStep(dst, sizes.Max - s, span, host);
    const int64_t tries = ColouredShapeCount(w, h, s, sizes, rows[kShapesCount], host.Busy()) + 1;
    const int half = s / 2;
    for (int64_t t = 0; t < tries; ++t) {
      if (host.AbortRendering()) {
        if (pane) *pane = dst;
        return;
      }
      const int x = Random(w - 1);
      const int y = Random(h - 1);
      if (prefetch) PrefetchNextWindow(sums, s, w, h);
      if (host.Busy()) host.ProcessMessages();
      // Column 0 and row 0 never count.
      TFit fit;
      if (!ShapeKept(src, dst, sums, std::max(x - half, 1), std::min(x + half, w - 1), std::max(y - half, 1),
                     std::min(y + half, h - 1), rows[kShapesAbstraction], fit))
        continue;
      const int b = fit.Mean[0], g = fit.Mean[1], r = fit.Mean[2];
      dst.Canvas.Brush.Color = RGB(r, g, b);
      dst.Canvas.Pen.Color = RGB(std::max(r - 10, 0), std::max(g - 10, 0), std::max(b - 10, 0));
      if (kind == TShapeKind::FilledSquare)
        FillRect(dst, {x - s, y - s, x + s, y + s});
      else
        Ellipse(dst, x - s, y - s, x + s, y + s);
      sums.Update(src, dst, x - s, x + s, y - s, y + s);
    }
    if (pane) {
      *pane = dst;
      host.RepaintResultPane();
    }
  }

  AdjustSaturation(dst, (rows[kShapesSaturation] - 50) * 2, host);
  host.ShowProgress(100, 100, 1, 1);
  if (pane) Draw(*pane, 0, 0, dst);
  host.SetBusy(false);
}

void ApplyColouredSquares(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  ApplyColouredShapes(src, dst, TShapeKind::FilledSquare, params, host);
}

void ApplyColouredCircles(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  ApplyColouredShapes(src, dst, TShapeKind::OutlinedDisc, params, host);
}

void RenderColouredShapes(const Bitmap24& source, Bitmap24& result, TShapeKind kind, const TEffectParameters& params,
                          RenderHost& host) {
  const Bitmap24 in(source);
  Bitmap24 out(source.Width(), source.Height());
  ApplyColouredShapes(in, out, kind, params, host);
  ApplyFinishingOptions(out, result, params, host);
}

void PatchColouredShapes(const Bitmap24& patch, Bitmap24& result, TShapeKind kind, const TEffectParameters& params,
                         RenderHost& host) {
  ApplyColouredShapes(patch, result, kind, params, host);
  ApplyFinishingOptions(result, result, params, host);
}
