#include "imaging/effects/region_growing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/core/vector_targets.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/filters/block_merge.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace {

using i64 = int64_t;
using u64 = uint64_t;

// The flood fill turns a grown region into this colour in the mask.
constexpr TColor MarkerColour = RGB(255, 127, 0);
constexpr uint8_t MarkerGreen = 127;
// The texture repeats every 1023 columns and 767 rows.
constexpr int TexturePeriodX = 1023;
constexpr int TexturePeriodY = 767;

inline bool IsWhite(const uint8_t* p) { return (p[0] & p[1] & p[2]) == 255; }
inline bool IsMarker(const uint8_t* p) { return (p[0] == 0) & (p[1] == MarkerGreen) & (p[2] == 255); }
inline uint8_t Cap254(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 254 ? 254 : v)); }

// The texture term (M - t) * E div 255 of every texture byte t.
struct TTextureTerm {
  const TPaintTextureTable* Table = nullptr;
  std::array<int, 256> Delta{};

  TTextureTerm() = default;
  TTextureTerm(const TPaintTextureTable& table, int mean, int weight) : Table(&table) {
    for (int t = 0; t < 256; ++t) Delta[static_cast<size_t>(t)] = (mean - t) * weight / 255;
  }
  int At(int tx, int ty) const { return Delta[(*Table)[PaintTextureIndex(tx, ty)]]; }
};

// The texture term along a row, from column tx, row ty on (any size, taken
// modulo the periods); zero without a table.
class TTextureWalk {
 public:
  TTextureWalk(const TTextureTerm& term, int tx, int ty) : term_(term), tx_(tx % TexturePeriodX) {
    if (term.Table) index_ = PaintTextureIndex(tx_, ty % TexturePeriodY);
  }
  int Delta() const { return term_.Table ? term_.Delta[Byte()] : 0; }
  // The texture byte; only with a table.
  uint8_t Byte() const { return (*term_.Table)[index_]; }
  void Step() {
    index_ += PaintTextureRows;
    if (++tx_ == TexturePeriodX) {
      tx_ = 0;
      index_ -= size_t{TexturePeriodX} * PaintTextureRows;
    }
  }

 private:
  const TTextureTerm& term_;
  int tx_;
  size_t index_ = 0;
};

// The marker pixels of one row between columns x0 and x1: their source
// channel sums, how many, the first and the last.
struct TMarkerRow {
  uint32_t B = 0, G = 0, R = 0, Count = 0;
  int First = INT_MAX, Last = INT_MIN;
};

TMarkerRow ScanMarkers(const uint8_t* mask, const uint8_t* src, int x0, int x1) {
  TMarkerRow row;
  int px = x0;
#if defined(__SSE2__)
  // Sixteen pixels (48 bytes) at a time: the bytes equal to the marker's,
  // as bits; a pixel is a marker when its three are. Its source bytes are
  // then kept by a byte mask and summed per channel.
  struct TPatterns {
    __m128i Marker[3];
    __m128i Channel[3][3];  // [channel][part]: 255 where a byte of the part is that channel's
  };
  static const TPatterns patterns = [] {
    const auto pattern = [](int phase, const uint8_t (&values)[3]) {
      alignas(16) uint8_t b[16];
      for (int j = 0; j < 16; ++j) b[j] = values[(phase + j) % 3];
      return _mm_load_si128(reinterpret_cast<const __m128i*>(b));
    };
    const uint8_t marker[3] = {0, MarkerGreen, 255};
    const uint8_t ones[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    TPatterns t;
    for (int part = 0; part < 3; ++part) {
      // Part k starts at byte 16 k, whose channel is 16 k mod 3 = k.
      t.Marker[part] = pattern(part, marker);
      for (int k = 0; k < 3; ++k) t.Channel[k][part] = pattern(part, ones[k]);
    }
    return t;
  }();
  const __m128i m0 = patterns.Marker[0], m1 = patterns.Marker[1], m2 = patterns.Marker[2];
  const auto& channel = patterns.Channel;
  const __m128i bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  const auto byteMask = [&bits](uint32_t chunk) {
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(chunk));
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_shuffle_epi32(x, 0x50);
    return _mm_cmpeq_epi8(_mm_and_si128(x, bits), bits);
  };
  __m128i sums[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  for (; px + 15 <= x1; px += 16) {
    const uint8_t* m = mask + 3 * px;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 32));
    const u64 equal = static_cast<u64>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, m0)))) |
                      static_cast<u64>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, m1)))) << 16 |
                      static_cast<u64>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, m2)))) << 32;
    const u64 starts = equal & (equal >> 1) & (equal >> 2) & 0x249249249249ull;
    if (starts == 0) continue;
    row.Count += static_cast<uint32_t>(__builtin_popcountll(starts));
    row.First = std::min(row.First, px + __builtin_ctzll(starts) / 3);
    row.Last = px + (63 - __builtin_clzll(starts)) / 3;
    const u64 keep = starts | starts << 1 | starts << 2;
    const uint8_t* s = src + 3 * px;
    const __m128i v[3] = {
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), byteMask(keep & 0xFFFF)),
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), byteMask((keep >> 16) & 0xFFFF)),
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)), byteMask(keep >> 32))};
    for (int k = 0; k < 3; ++k)
      for (int part = 0; part < 3; ++part)
        sums[k] = _mm_add_epi64(sums[k], _mm_sad_epu8(_mm_and_si128(v[part], channel[k][part]), _mm_setzero_si128()));
  }
  uint32_t* totals[3] = {&row.B, &row.G, &row.R};
  for (int k = 0; k < 3; ++k)
    *totals[k] += static_cast<uint32_t>(_mm_cvtsi128_si64(sums[k]) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums[k], sums[k])));
#endif
  // The rest one by one, without branches: a ragged region's edge is as
  // good as random.
  const uint8_t* m = mask + 3 * px;
  const uint8_t* s = src + 3 * px;
  for (; px <= x1; ++px, m += 3, s += 3) {
    const uint32_t marked = IsMarker(m);
    const uint32_t keep = 0u - marked;
    row.B += s[0] & keep;
    row.G += s[1] & keep;
    row.R += s[2] & keep;
    row.Count += marked;
    row.First = std::min(row.First, marked ? px : INT_MAX);
    row.Last = marked ? px : row.Last;
  }
  return row;
}

// What the paintings' and the cartoon's seed phases do differently.
struct TSeedPolicy {
  TTextureTerm Texture;      // no table: flat mean colours
  bool RandomOffset = false;  // a random shade added to every region
  bool Progress = true;
  int ProgressPasses = 1;
  // Progress by the coverage gap (below) instead of the painted share.
  bool ProgressByGap = false;
  bool Live = false;  // the result pane follows the painting
  bool Pump = false;  // events are processed after every seed
  int ToleranceShift = 9;
};

// The seed phase: regions grown ring by ring around random seeds, marked by a
// flood fill of the mask and painted into dst in their mean colour.
class TSeedPhase {
 public:
  TSeedPhase(const Bitmap24& src, Bitmap24& dst, Bitmap24& mask, const TEffectParameters& params,
             const TSeedPolicy& policy, RenderHost& host)
      : src_(src), dst_(dst), mask_(mask), policy_(policy), host_(host), w_(src.Width()), h_(src.Height()),
        s0_(params.SliderValues[kRegionsStrength]), s1_(params.SliderValues[kRegionsSimplification]), words_((w_ + 63) / 64),
        unpainted_(static_cast<size_t>(words_) * static_cast<size_t>(std::max(h_, 0)), ~u64{0}) {
    dirtyLo_.assign(static_cast<size_t>(std::max(h_, 0)), INT_MAX);
    dirtyHi_.assign(static_cast<size_t>(std::max(h_, 0)), INT_MIN);
    MakeColumnCopies();
  }

  // False when AbortRendering stopped it.
  bool Run() {
    const i64 pixels = i64{w_} * h_;
    const i64 coverageDivisor = std::max<i64>(pixels / 140, 1);
    const i64 progressDivisor = std::max<i64>(pixels / 100, 1);
    const u64 lastSeed = (u64(w_) + u64(h_)) * 100;
    for (u64 i = 0; i <= lastSeed; ++i) {
      int x = 0, y = 0;
      if (!FindSeed(x, y)) break;
      if (static_cast<i64>(painted_) / coverageDivisor > (s0_ >> 1)) break;
      const int rf = Grow(x, y, i);
      if (policy_.Pump) host_.ProcessMessages();
      if (host_.AbortRendering()) return false;
      if (rf >= 4) {
        if (unwritten_) {
          PaintUnwrittenRegion(x, y, rf);
        } else {
          PaintRegion(x, y, rf);
          CopyColumnBits(x - rf, y - rf, x + rf, y + rf);
          CollectStaleMarkers();
        }
      } else if (SeedIsMarker()) {
        // Its marks are markers, which later boxes count.
        for (int py = std::max(y - RefusedRings, 0); py <= std::min(y + RefusedRings, h_ - 1); ++py)
          for (int px = std::max(x - RefusedRings, 0); px <= std::min(x + RefusedRings, w_ - 1); ++px)
            if (IsMarker(mask_.Row(py) + 3 * px)) staleMarkers_.push_back({px, py});
      }
      if (i % 150 == 0 && policy_.Live) RefreshPane();
      if (i % 33 == 0 && policy_.Progress)
        host_.ShowProgress(policy_.ProgressByGap ? GapProgress(coverageDivisor)
                                                 : static_cast<int>(static_cast<i64>(painted_) / progressDivisor),
                           85, 1, policy_.ProgressPasses);
    }
    return true;
  }

 private:
  // The seeds paint less and less as the coverage the phase stops at comes
  // near: the last tenth of it takes about half the time. Measured on a log
  // scale of what is left of it (0 with nothing painted, 84 once a hundredth
  // is left), the figure moves on at about the pace of the work.
  int GapProgress(i64 coverageDivisor) const {
    const double target = static_cast<double>((s0_ >> 1) + 1) * static_cast<double>(coverageDivisor);
    const double left = std::max(target - static_cast<double>(painted_), target / 100);
    return std::min(84, static_cast<int>(85 * std::log(target / left) / std::log(100.0)));
  }

  // At most 151 draws for an unpainted pixel whose source is not near white.
  bool FindSeed(int& x, int& y) {
    for (int draw = 0; draw < 151; ++draw) {
      x = Random(w_ - 1);
      y = Random(h_ - 1);
      const uint8_t* s = src_.Row(y) + 3 * x;
      if (Unpainted(UnpaintedRow(y), x) && (s[0] < 250 || s[1] < 250 || s[2] < 250)) return true;
    }
    return false;
  }

  // Marks the pixels near the seed colour ring by ring; returns the radius
  // at which the runs along the ring grew too short. A ring's runs depend
  // only on src and dst, which the growth does not change, so the large
  // rings are taken a band at a time: the left and right sides of a band
  // of rings are read row by row, each ring keeping its own run.
  int Grow(int x, int y, u64 i) {
    const uint8_t* seed = src_.Row(y) + 3 * x;
    b0_ = seed[0];
    g0_ = seed[1];
    r0_ = seed[2];
    const int rmax = std::max({x, w_ - x, y, h_ - y});
    growth_ = static_cast<int>((u64(s1_ + 1) * i) >> policy_.ToleranceShift);
    unwritten_ = false;
    // The rings a refused seed can reach are written as they are visited:
    // its marks stay in the mask.
    const int written = std::min(rmax, RefusedRings);
    MarkDirty(x - written, y - written, x + written, y + written);
    for (int r = 1; r <= written; ++r)
      if (Stops(r, GrowRing(x, y, r))) return r;
    if (written == rmax) return rmax + 1;
    // Past them the seed is painted and its box wiped, so its marks matter
    // only to the flood fill, which works them out where it goes. A seed
    // of the marker colour, which the flood fill leaves alone, is grown
    // into the mask as it is.
    if (!RegionGrowthWritesEveryRing && !SeedIsMarker()) {
      unwritten_ = true;
      return OuterRadius(x, y, written + 1, rmax);
    }
    const int rf = GrowWritten(x, y, written + 1, rmax);
    MarkDirty(x - rf, y - rf, x + rf, y + rf);
    return rf;
  }

  // The ring's sum of the four sides' longest runs, its marks written.
  int GrowRing(int x, int y, int r) {
    const int tolerance = Tolerance(r);
    int sum = 0;
    const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w_ - 1);
    const int y0 = std::max(y - r, 0), y1 = std::min(y + r, h_ - 1);
    if (y - r >= 0) sum += GrowRow<false>(y - r, x0, x1, tolerance, r);
    if (y + r <= h_ - 1) sum += GrowRow<false>(y + r, x0, x1, tolerance, r);
    if (x - r >= 0) sum += GrowColumn(x - r, y0, y1, tolerance);
    if (x + r <= w_ - 1) sum += GrowColumn(x + r, y0, y1, tolerance);
    return sum;
  }

  // Rings from..rmax written into the mask; the stopping radius.
  int GrowWritten(int x, int y, int from, int rmax) {
    const int small = std::min(rmax, SingleRings);
    for (int r = from; r <= small; ++r)
      if (Stops(r, GrowRing(x, y, r))) return r;
    for (int first = std::max(from, small + 1); first <= rmax;) {
      const int last = std::min(rmax, first + std::max(16, first / 8) - 1);
      // A band of large rings is split among the threads ring by ring.
      const bool split = static_cast<i64>(last - first + 1) * first >= ParallelBandVisits && PictureThreadCount() > 1;
      const int stop = split ? GrowBandSplit(x, y, first, last) : GrowBand(x, y, first, last);
      if (stop > 0) return stop;
      first = last + 1;
    }
    return rmax + 1;
  }

  static constexpr int SingleRings = 24;
  static constexpr int RefusedRings = 3;

  int Tolerance(int r) const { return std::max(s1_ - r, s1_ >> 3) + 1 + growth_; }
  static bool Stops(int r, int sum) { return (r < 20 && sum < 4) || (r >= 20 && sum < 11); }

  // An eighth of the pixel visits of a band worth splitting (about 0.1 ms
  // of one thread's work): smaller bands would wait more on the threads
  // than they gain.
  static constexpr i64 ParallelBandVisits = 8192;

  // GrowBand with each ring on its own: a task takes a run of neighbouring
  // rings, their top and bottom rows and then their sides row by row, and
  // keeps each ring's mask writes in the ring's own list. Rings share no
  // pixel, and a pixel joins or not by src and the unpainted bits alone,
  // which the growth does not change, so the sums and writes are those of
  // GrowBand at any cut.
  int GrowBandSplit(int x, int y, int first, int last) {
    const int count = last - first + 1;
    sums_.assign(static_cast<size_t>(count), 0);
    if (ringUndo_.size() < static_cast<size_t>(count)) ringUndo_.resize(static_cast<size_t>(count));
    ParallelFor(0, count, 1, [&](int k0, int k1) {
      const int rFirst = first + k0, rLast = first + k1 - 1;
      std::vector<int> runs(static_cast<size_t>(4 * (k1 - k0)), 0);
      int* leftRun = runs.data();
      int* leftLongest = leftRun + (k1 - k0);
      int* rightRun = leftLongest + (k1 - k0);
      int* rightLongest = rightRun + (k1 - k0);
      for (int r = rFirst; r <= rLast; ++r) {
        const size_t k = static_cast<size_t>(r - first);
        TUndoList& undo = ringUndo_[k];
        undo.Count = 0;
        const int tolerance = Tolerance(r);
        const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w_ - 1);
        for (const int py : {y - r, y + r}) {
          if (py < 0 || py > h_ - 1) continue;
          const uint8_t* s = src_.Row(py);
          uint8_t* m = mask_.Row(py);
          int run = 0, longest = 0;
          undo.Reserve(static_cast<size_t>(x1 - x0 + 1));
          ForEachUnpainted(UnpaintedRow(py), x0, x1,
                           [&](int px) { VisitInto(s + 3 * px, m + 3 * px, tolerance, run, longest, undo, r); });
          sums_[k] += longest;
        }
      }
      for (int py = std::max(y - rLast, 0); py <= std::min(y + rLast, h_ - 1); ++py) {
        const int rFrom = std::max(rFirst, std::abs(py - y));
        const uint8_t* s = src_.Row(py);
        const u64* bits = UnpaintedRow(py);
        uint8_t* m = mask_.Row(py);
        if (const int rTo = std::min(rLast, x); rFrom <= rTo)
          ForEachUnpainted(bits, x - rTo, x - rFrom, [&](int px) {
            const int r = x - px;
            const int j = r - rFirst;
            TUndoList& undo = ringUndo_[static_cast<size_t>(r - first)];
            undo.Reserve(1);
            VisitInto(s + 3 * px, m + 3 * px, Tolerance(r), leftRun[j], leftLongest[j], undo, r);
          });
        if (const int rTo = std::min(rLast, w_ - 1 - x); rFrom <= rTo)
          ForEachUnpainted(bits, x + rFrom, x + rTo, [&](int px) {
            const int r = px - x;
            const int j = r - rFirst;
            TUndoList& undo = ringUndo_[static_cast<size_t>(r - first)];
            undo.Reserve(1);
            VisitInto(s + 3 * px, m + 3 * px, Tolerance(r), rightRun[j], rightLongest[j], undo, r);
          });
      }
      for (int j = 0; j < k1 - k0; ++j) sums_[static_cast<size_t>(k0 + j)] += leftLongest[j] + rightLongest[j];
    });
    for (int r = first; r <= last; ++r) {
      if (!Stops(r, sums_[static_cast<size_t>(r - first)])) continue;
      // Each ring's writes undone newest first, so a pixel written twice
      // gets back its first value.
      for (int past = r + 1; past <= last; ++past) {
        const TUndoList& undo = ringUndo_[static_cast<size_t>(past - first)];
        for (size_t e = undo.Count; e-- > 0;) {
          const TUndo& u = undo.Entries[e];
          u.Pixel[0] = u.B;
          u.Pixel[1] = u.G;
          u.Pixel[2] = u.R;
        }
      }
      return r;
    }
    return 0;
  }

  // Rings first..last; the first that stops, or 0. The mask writes of the
  // rings past the stopping one are undone.
  int GrowBand(int x, int y, int first, int last) {
    const int count = last - first + 1;
    sums_.assign(static_cast<size_t>(count), 0);
    tolerances_.resize(static_cast<size_t>(count));
    for (int r = first; r <= last; ++r) tolerances_[static_cast<size_t>(r - first)] = Tolerance(r);
    undoCount_ = 0;
    for (int r = first; r <= last; ++r) {
      const int tolerance = tolerances_[static_cast<size_t>(r - first)];
      const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w_ - 1);
      int& sum = sums_[static_cast<size_t>(r - first)];
      if (y - r >= 0) sum += GrowRow<true>(y - r, x0, x1, tolerance, r);
      if (y + r <= h_ - 1) sum += GrowRow<true>(y + r, x0, x1, tolerance, r);
    }
    // The left and right sides: row py holds the pixels of every ring r of
    // the band with |py - y| <= r.
    leftRun_.assign(static_cast<size_t>(count), 0);
    leftLongest_.assign(static_cast<size_t>(count), 0);
    rightRun_.assign(static_cast<size_t>(count), 0);
    rightLongest_.assign(static_cast<size_t>(count), 0);
    for (int py = std::max(y - last, 0); py <= std::min(y + last, h_ - 1); ++py) {
      const int rFrom = std::max(first, std::abs(py - y));
      const uint8_t* s = src_.Row(py);
      const u64* bits = UnpaintedRow(py);
      uint8_t* m = mask_.Row(py);
      ReserveUndo(2 * static_cast<size_t>(count));
      // Left: column x - r, for the rings that reach inside the picture;
      // the rings are independent, so their pixels go in column order.
      if (const int rTo = std::min(last, x); rFrom <= rTo)
        ForEachUnpainted(bits, x - rTo, x - rFrom, [&](int px) {
          const int r = x - px;
          const size_t k = static_cast<size_t>(r - first);
          Visit<true>(s + 3 * px, m + 3 * px, tolerances_[k], leftRun_[k], leftLongest_[k], r);
        });
      if (const int rTo = std::min(last, w_ - 1 - x); rFrom <= rTo)
        ForEachUnpainted(bits, x + rFrom, x + rTo, [&](int px) {
          const int r = px - x;
          const size_t k = static_cast<size_t>(r - first);
          Visit<true>(s + 3 * px, m + 3 * px, tolerances_[k], rightRun_[k], rightLongest_[k], r);
        });
    }
    for (int r = first; r <= last; ++r) {
      const size_t k = static_cast<size_t>(r - first);
      if (!Stops(r, sums_[k] + leftLongest_[k] + rightLongest_[k])) continue;
      for (auto e = undo_.rend() - static_cast<std::ptrdiff_t>(undoCount_); e != undo_.rend(); ++e)
        if (e->Ring > r) {
          e->Pixel[0] = e->B;
          e->Pixel[1] = e->G;
          e->Pixel[2] = e->R;
        }
      return r;
    }
    return 0;
  }

  // One unpainted pixel of a side: near the seed colour it joins and
  // lengthens the run, far from it it ends the run. Painted pixels change
  // nothing, so the callers skip them.
  template <bool Undoable>
  inline void Visit(const uint8_t* s, uint8_t* m, int tolerance, int& run, int& longest, int ring) {
    // Without branches: whether a pixel joins is as good as random.
    const int diff = std::abs(s[2] - r0_) + std::abs(s[1] - g0_) + std::abs(s[0] - b0_);
    const bool joins = diff < tolerance;
    if (Undoable) {
      undo_[undoCount_] = {m, m[0], m[1], m[2], ring};
      undoCount_ += joins;
    }
    m[0] = joins ? b0_ : m[0];
    m[1] = joins ? g0_ : m[1];
    m[2] = joins ? r0_ : m[2];
    run = joins ? run + 1 : 0;
    longest = std::max(longest, run);
  }

  // Visit with the undo entry kept in a ring's own list (room reserved).
  struct TUndoList;
  inline void VisitInto(const uint8_t* s, uint8_t* m, int tolerance, int& run, int& longest, TUndoList& undo,
                        int ring) const {
    const int diff = std::abs(s[2] - r0_) + std::abs(s[1] - g0_) + std::abs(s[0] - b0_);
    const bool joins = diff < tolerance;
    undo.Entries[undo.Count] = {m, m[0], m[1], m[2], ring};
    undo.Count += joins;
    m[0] = joins ? b0_ : m[0];
    m[1] = joins ? g0_ : m[1];
    m[2] = joins ? r0_ : m[2];
    run = joins ? run + 1 : 0;
    longest = std::max(longest, run);
  }

  // Room for n more undo entries.
  void ReserveUndo(size_t n) {
    if (undo_.size() < undoCount_ + n) undo_.resize(std::max(2 * undo_.size(), undoCount_ + n));
  }

  // Calls f(px) for every unpainted px in [a, b], left to right, a word of
  // 64 pixels at a time.
  template <class F>
  static inline void ForEachUnpainted(const u64* bits, int a, int b, F&& f) {
    for (int wi = a >> 6, wl = b >> 6; wi <= wl; ++wi) {
      u64 word = bits[wi];
      if (wi == a >> 6) word &= ~u64{0} << (a & 63);
      if (wi == wl && (b & 63) != 63) word &= (u64{1} << ((b & 63) + 1)) - 1;
      while (word) {
        f((wi << 6) + __builtin_ctzll(word));
        word &= word - 1;
      }
    }
  }

  template <bool Undoable>
  int GrowRow(int y, int x0, int x1, int tolerance, int ring) {
    const uint8_t* s = src_.Row(y);
    uint8_t* m = mask_.Row(y);
    int run = 0, longest = 0;
    if (Undoable) ReserveUndo(static_cast<size_t>(x1 - x0 + 1));
    ForEachUnpainted(UnpaintedRow(y), x0, x1,
                     [&](int px) { Visit<Undoable>(s + 3 * px, m + 3 * px, tolerance, run, longest, ring); });
    return longest;
  }

  int GrowColumn(int x, int y0, int y1, int tolerance) {
    int run = 0, longest = 0;
    for (int y = y0; y <= y1; ++y)
      if (Unpainted(UnpaintedRow(y), x))
        Visit<false>(src_.Row(y) + 3 * x, mask_.Row(y) + 3 * x, tolerance, run, longest, 0);
    return longest;
  }

  void PaintRegion(int x, int y, int rf) {
    uint8_t* seedMask = mask_.Row(y) + 3 * x;
    seedMask[0] = b0_;
    seedMask[1] = g0_;
    seedMask[2] = r0_;
    mask_.Canvas.Brush.Color = MarkerColour;
    FloodFill(mask_, x, y, RGB(r0_, g0_, b0_));

    // Mean source colour of the marked pixels in the box (one more in the
    // divisor than there are pixels) and their bounding box.
    const int bx0 = std::max(x - rf, 0), bx1 = std::min(w_ - 1, x + rf);
    const int by0 = std::max(y - rf, 0), by1 = std::min(h_ - 1, y + rf);
    i64 sumR = 0, sumG = 0, sumB = 0, count = 1;
    int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
    // A large box's rows are scanned on every thread and summed in order.
    const bool split = static_cast<i64>(by1 - by0 + 1) * (bx1 - bx0 + 1) >= ParallelBoxPixels && PictureThreadCount() > 1;
    if (split) {
      rowScans_.resize(static_cast<size_t>(by1 - by0 + 1));
      ParallelFor(by0, by1 + 1, GrainRows(bx1 - bx0 + 1, 16384), [&](int first, int last) {
        for (int py = first; py < last; ++py)
          rowScans_[static_cast<size_t>(py - by0)] = ScanMarkers(mask_.Row(py), src_.Row(py), bx0, bx1);
      });
    }
    for (int py = by0; py <= by1; ++py) {
      const TMarkerRow row =
          split ? rowScans_[static_cast<size_t>(py - by0)] : ScanMarkers(mask_.Row(py), src_.Row(py), bx0, bx1);
      sumB += row.B;
      sumG += row.G;
      sumR += row.R;
      count += row.Count;
      if (row.Count > 0) {
        xmin = std::min(xmin, row.First);
        xmax = std::max(xmax, row.Last);
        ymin = std::min(ymin, py);
        ymax = std::max(ymax, py);
      }
    }
    int mean[3];
    RegionMean(sumB, sumG, sumR, count, mean);

    if (xmin <= xmax) {
      const int ox = x + mean[2], oy = y + mean[2];
      PrepareColours(mean);
      // Each row's pixels and bits are its own; the counts are summed in order.
      const auto paintRows = [&](int first, int last, u64* counts) {
        for (int py = first; py < last; ++py) {
          const uint8_t* m = mask_.Row(py) + 3 * xmin;
          uint8_t* d = dst_.Row(py) + 3 * xmin;
          TTextureWalk texture(policy_.Texture, ox + xmin, oy + py);
          TPaintedBits bits(UnpaintedRow(py));
          u64 n = 0;
          for (int px = xmin; px <= xmax; ++px, m += 3, d += 3, texture.Step()) {
            const bool marked = IsMarker(m);
            PaintPixelIf(marked, d, texture);
            bits.MarkIf(marked, px);
            n += marked;
          }
          counts[py - first] = n;
        }
      };
      const int rows = ymax - ymin + 1;
      rowCounts_.assign(static_cast<size_t>(rows), 0);
      if (static_cast<i64>(rows) * (xmax - xmin + 1) >= ParallelBoxPixels && PictureThreadCount() > 1)
        ParallelFor(ymin, ymax + 1, GrainRows(xmax - xmin + 1, 16384),
                    [&](int first, int last) { paintRows(first, last, rowCounts_.data() + (first - ymin)); });
      else
        paintRows(ymin, ymax + 1, rowCounts_.data());
      for (const u64 n : rowCounts_) painted_ += n;
      FillHoles(xmin, xmax, ymin, ymax, ox, oy);
      if (policy_.Live) dirty_.push_back({xmin, ymin, xmax + 1, ymax + 1});
    }

    WipeBox(x - rf - 1, y - rf - 1, x + rf, y + rf);
  }

  // --- Growth past the refused rings, unwritten ---------------------------
  //
  // A seed that passes its first rings is painted, and its box, which holds
  // every mark its growth makes, is wiped after. Its marks are read only by
  // the flood fill, by the count of its markers and by the hole filling, so
  // they are not written: a pixel of the box is marked exactly when it is
  // unpainted and near the seed colour by its ring's tolerance (Joins). The
  // growth then needs only each ring's stop test, and a ring passes as soon
  // as its runs found so far are long enough.

  bool SeedIsMarker() const { return r0_ == 255 && g0_ == MarkerGreen && b0_ == 0; }

  bool Joins(int px, int py) const {
    const uint8_t* s = src_.Row(py) + 3 * px;
    const int diff = std::abs(s[2] - r0_) + std::abs(s[1] - g0_) + std::abs(s[0] - b0_);
    return diff < Tolerance(std::max(std::abs(px - seedX_), std::abs(py - seedY_)));
  }

  // The longest run of one side, reading no further than it takes to reach
  // need: pixels s[0..] with their unpainted bits, from a to b.
  int LongestRun(const uint8_t* s, const u64* bits, int a, int b, int tolerance, int need) const {
    int run = 0, longest = 0;
    for (int wi = a >> 6, wl = b >> 6; wi <= wl; ++wi) {
      u64 word = bits[wi];
      if (wi == a >> 6) word &= ~u64{0} << (a & 63);
      if (wi == wl && (b & 63) != 63) word &= (u64{1} << ((b & 63) + 1)) - 1;
      while (word) {
        const uint8_t* p = s + 3 * ((wi << 6) + __builtin_ctzll(word));
        word &= word - 1;
        const int diff = std::abs(p[2] - r0_) + std::abs(p[1] - g0_) + std::abs(p[0] - b0_);
        run = diff < tolerance ? run + 1 : 0;
        longest = std::max(longest, run);
        if (longest >= need) return longest;
      }
    }
    return longest;
  }
  int LongestInRow(int py, int a, int b, int tolerance, int need) const {
    return LongestRun(src_.Row(py), UnpaintedRow(py), a, b, tolerance, need);
  }
  // Down a column, on the column-major copies.
  int LongestInColumn(int px, int a, int b, int tolerance, int need) const {
    return LongestRun(srcColumns_.data() + 3 * static_cast<size_t>(px) * static_cast<size_t>(h_), UnpaintedColumn(px), a,
                      b, tolerance, need);
  }

  // The unpainted bits and the source column by column, so that a ring's
  // left and right sides are read as its top and bottom are.
  void MakeColumnCopies() {
    columnWords_ = (h_ + 63) / 64;
    unpaintedColumns_.assign(static_cast<size_t>(columnWords_) * static_cast<size_t>(w_), ~u64{0});
    srcColumns_.resize(3 * static_cast<size_t>(w_) * static_cast<size_t>(h_));
    ParallelFor(0, w_, 64, [&](int x0, int x1) {
      for (int py = 0; py < h_; ++py) {
        const uint8_t* s = src_.Row(py);
        for (int px = x0; px < x1; ++px) {
          uint8_t* c = srcColumns_.data() + 3 * (static_cast<size_t>(px) * static_cast<size_t>(h_) + py);
          c[0] = s[3 * px];
          c[1] = s[3 * px + 1];
          c[2] = s[3 * px + 2];
        }
      }
    });
  }
  const u64* UnpaintedColumn(int x) const {
    return unpaintedColumns_.data() + static_cast<size_t>(x) * static_cast<size_t>(columnWords_);
  }
  void ClearColumnBit(int px, int py) {
    unpaintedColumns_[static_cast<size_t>(px) * static_cast<size_t>(columnWords_) + static_cast<size_t>(py >> 6)] &=
        ~(u64{1} << (py & 63));
  }
  // The column bits of a box from the row bits, after a region painted
  // through the written mask.
  void CopyColumnBits(int x0, int y0, int x1, int y1) {
    for (int py = std::max(y0, 0); py <= std::min(y1, h_ - 1); ++py)
      for (int px = std::max(x0, 0); px <= std::min(x1, w_ - 1); ++px)
        if (!Unpainted(UnpaintedRow(py), px)) ClearColumnBit(px, py);
  }

  // A ring's sides start on four rows and four columns nothing read
  // lately: their first bytes are fetched a few rings ahead.
  void FetchRing(int x, int y, int r) const {
    const int x0 = std::max(x - r, 0), y0 = std::max(y - r, 0);
    const auto fetch = [](const uint8_t* p, int bytes) {
      for (int b = 0; b < bytes; b += 64) __builtin_prefetch(p + b);
    };
    const int rowBytes = std::min(FetchBytes, 3 * (std::min(x + r, w_ - 1) - x0 + 1));
    const int columnBytes = std::min(FetchBytes, 3 * (std::min(y + r, h_ - 1) - y0 + 1));
    for (const int py : {y - r, y + r}) {
      if (py < 0 || py > h_ - 1) continue;
      fetch(src_.Row(py) + 3 * x0, rowBytes);
      __builtin_prefetch(UnpaintedRow(py) + (x0 >> 6));
    }
    for (const int px : {x - r, x + r}) {
      if (px < 0 || px > w_ - 1) continue;
      fetch(srcColumns_.data() + 3 * (static_cast<size_t>(px) * static_cast<size_t>(h_) + y0), columnBytes);
      __builtin_prefetch(UnpaintedColumn(px) + (y0 >> 6));
    }
  }
  static constexpr int FetchAhead = 3, FetchBytes = 512;

  // Whether ring r stops the growth: its four sides' longest runs, read
  // until they are long enough, fall short.
  bool RingStops(int x, int y, int r) const {
    const int need = r < 20 ? 4 : 11;
    const int tolerance = Tolerance(r);
    const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w_ - 1);
    const int y0 = std::max(y - r, 0), y1 = std::min(y + r, h_ - 1);
    int sum = 0;
    if (y - r >= 0) sum += LongestInRow(y - r, x0, x1, tolerance, need - sum);
    if (sum < need && y + r <= h_ - 1) sum += LongestInRow(y + r, x0, x1, tolerance, need - sum);
    if (sum < need && x - r >= 0) sum += LongestInColumn(x - r, y0, y1, tolerance, need - sum);
    if (sum < need && x + r <= w_ - 1) sum += LongestInColumn(x + r, y0, y1, tolerance, need - sum);
    return sum < need;
  }

  // The radius at which the growth stops, rings from..rmax, none written.
  // Each ring's test reads only src and the unpainted bits, so a band of
  // large rings is tested on every thread and the first that stops is
  // taken; a ring past one known to stop is not tested.
  int OuterRadius(int x, int y, int from, int rmax) {
    seedX_ = x;
    seedY_ = y;
    const bool threads = PictureThreadCount() > 1;
    for (int first = from; first <= rmax;) {
      const int last = std::min(rmax, first + std::max(16, first / 8) - 1);
      if (threads && static_cast<i64>(last - first + 1) * first >= ParallelBandVisits) {
        std::atomic<int> stop{INT_MAX};
        ParallelFor(first, last + 1, 1, [&](int r0, int r1) {
          for (int r = r0; r < r1 && r < stop.load(std::memory_order_relaxed); ++r) {
            FetchRing(x, y, r + FetchAhead);
            if (RingStops(x, y, r)) {
              int seen = stop.load(std::memory_order_relaxed);
              while (r < seen && !stop.compare_exchange_weak(seen, r, std::memory_order_relaxed)) {
              }
              break;
            }
          }
        });
        if (stop.load() != INT_MAX) return stop.load();
      } else {
        for (int r = first; r <= last; ++r) {
          FetchRing(x, y, r + FetchAhead);
          if (RingStops(x, y, r)) return r;
        }
      }
      first = last + 1;
    }
    return rmax + 1;
  }

  bool Flooded(int px, int py) const {
    return (flooded_[static_cast<size_t>(py) * words_ + static_cast<size_t>(px >> 6)] >> (px & 63)) & 1;
  }
  void SetFlooded(int py, int a, int b, bool on) {
    u64* row = flooded_.data() + static_cast<size_t>(py) * words_;
    for (int px = a; px <= b; ++px) {
      const u64 bit = u64{1} << (px & 63);
      row[px >> 6] = on ? row[px >> 6] | bit : row[px >> 6] & ~bit;
    }
  }

  // Whether the flood fill takes the pixel: of the seed colour once the
  // growth has marked the box, and not taken yet.
  bool FloodTakes(int px, int py) const {
    if (Flooded(px, py)) return false;
    const uint8_t* m = mask_.Row(py) + 3 * px;
    if (m[0] == b0_ && m[1] == g0_ && m[2] == r0_) return true;
    return px >= boxX0_ && px <= boxX1_ && py >= boxY0_ && py <= boxY1_ && Unpainted(UnpaintedRow(py), px) &&
           Joins(px, py);
  }

  // PaintRegion for a seed whose growth past the refused rings is not
  // written: the same flood fill, count, paint, holes and wipe, worked out
  // on the marks the growth would have made.
  void PaintUnwrittenRegion(int x, int y, int rf) {
    boxX0_ = std::max(x - rf, 0);
    boxX1_ = std::min(w_ - 1, x + rf);
    boxY0_ = std::max(y - rf, 0);
    boxY1_ = std::min(h_ - 1, y + rf);
    // The wiped box: a marker left outside it stays in the mask.
    const int keepX0 = x - rf - 1, keepX1 = x + rf, keepY0 = y - rf - 1, keepY1 = y + rf;
    if (flooded_.empty()) flooded_.assign(unpainted_.size(), 0);
    uint8_t* seedMask = mask_.Row(y) + 3 * x;
    seedMask[0] = b0_;
    seedMask[1] = g0_;
    seedMask[2] = r0_;

    // The flood fill, run by run, as the surface fill does it.
    floodRuns_.clear();
    pending_.assign(1, {x, y});
    while (!pending_.empty()) {
      const auto [px, py] = pending_.back();
      pending_.pop_back();
      if (!FloodTakes(px, py)) continue;
      int l = px, r = px;
      while (l > 0 && FloodTakes(l - 1, py)) --l;
      while (r < w_ - 1 && FloodTakes(r + 1, py)) ++r;
      SetFlooded(py, l, r, true);
      floodRuns_.push_back({py, l, r});
      for (const int ny : {py - 1, py + 1}) {
        if (ny < 0 || ny >= h_) continue;
        bool inRun = false;
        for (int i = l; i <= r; ++i) {
          const bool m = FloodTakes(i, ny);
          if (m && !inRun) pending_.emplace_back(i, ny);
          inRun = m;
        }
      }
    }

    i64 sumR = 0, sumG = 0, sumB = 0, count = 1;
    int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
    const auto take = [&](int px, int py) {
      const uint8_t* s = src_.Row(py) + 3 * px;
      sumB += s[0];
      sumG += s[1];
      sumR += s[2];
      ++count;
      xmin = std::min(xmin, px);
      xmax = std::max(xmax, px);
      ymin = std::min(ymin, py);
      ymax = std::max(ymax, py);
    };
    for (const TRun& run : floodRuns_) {
      for (int px = run.X0; px <= run.X1; ++px) {
        if (px >= boxX0_ && px <= boxX1_ && run.Y >= boxY0_ && run.Y <= boxY1_) {
          take(px, run.Y);
        } else if (px < keepX0 || px > keepX1 || run.Y < keepY0 || run.Y > keepY1) {
          uint8_t* m = mask_.Row(run.Y) + 3 * px;
          m[0] = 0;
          m[1] = MarkerGreen;
          m[2] = 255;
          MarkDirty(px, run.Y, px, run.Y);
          staleMarkers_.push_back({px, run.Y});
        }
      }
    }
    // Markers left in the box by earlier fills that this growth does not
    // mark over count and are painted too.
    staleInBox_.clear();
    for (size_t e = 0; e < staleMarkers_.size();) {
      const auto [px, py] = staleMarkers_[e];
      if (!IsMarker(mask_.Row(py) + 3 * px)) {
        staleMarkers_[e] = staleMarkers_.back();
        staleMarkers_.pop_back();
        continue;
      }
      ++e;
      if (px < boxX0_ || px > boxX1_ || py < boxY0_ || py > boxY1_ || (px == x && py == y) || Flooded(px, py))
        continue;
      if (Unpainted(UnpaintedRow(py), px) && Joins(px, py)) continue;
      SetFlooded(py, px, px, true);
      staleInBox_.push_back({px, py});
      take(px, py);
    }

    int mean[3];
    RegionMean(sumB, sumG, sumR, count, mean);
    if (xmin <= xmax) {
      const int ox = x + mean[2], oy = y + mean[2];
      PrepareColours(mean);
      const bool holes = xmax - xmin >= 4 && ymax - ymin >= 4;
      if (holes) MarkHoleCells(xmin, xmax, ymin, ymax);
      u64 n = 0;
      for (int py = ymin; py <= ymax; ++py) {
        const u64* flooded = flooded_.data() + static_cast<size_t>(py) * words_;
        uint8_t* d = dst_.Row(py);
        u64* bits = UnpaintedRow(py);
        const int ty = (oy + py) % TexturePeriodY;
        ForEachUnpainted(flooded, xmin, xmax, [&](int px) {
          PaintPixel(d + 3 * px, TextureByte((ox + px) % TexturePeriodX, ty));
          bits[px >> 6] &= ~(u64{1} << (px & 63));
          ClearColumnBit(px, py);
          ++n;
        });
      }
      painted_ += n;
      if (holes) FillMarkedHoles(xmin, xmax, ymin, ymax, ox, oy);
      if (policy_.Live) dirty_.push_back({xmin, ymin, xmax + 1, ymax + 1});
    }
    for (const TRun& run : floodRuns_) SetFlooded(run.Y, run.X0, run.X1, false);
    for (const auto& [px, py] : staleInBox_) SetFlooded(py, px, px, false);
    WipeBox(keepX0, keepY0, keepX1, keepY1);
  }

  uint8_t TextureByte(int tx, int ty) const {
    return policy_.Texture.Table ? (*policy_.Texture.Table)[PaintTextureIndex(tx, ty)] : 0;
  }

  // The mask as the flood fill left it over the region's box, as two flags
  // a pixel: green byte 127, and white.
  void MarkHoleCells(int xmin, int xmax, int ymin, int ymax) {
    const int bw = xmax - xmin + 1;
    holeCells_.resize(static_cast<size_t>(bw) * static_cast<size_t>(ymax - ymin + 1));
    const uint8_t seedGreen = g0_ == MarkerGreen ? 1 : 0;
    for (int py = ymin; py <= ymax; ++py) {
      const uint8_t* m = mask_.Row(py);
      const u64* bits = UnpaintedRow(py);
      uint8_t* cell = holeCells_.data() + static_cast<size_t>(py - ymin) * bw;
      for (int px = xmin; px <= xmax; ++px, ++cell) {
        if (Flooded(px, py)) {
          *cell = 1;
        } else if (Unpainted(bits, px) && Joins(px, py)) {
          *cell = seedGreen;
        } else {
          const uint8_t* p = m + 3 * px;
          *cell = static_cast<uint8_t>((p[1] == MarkerGreen ? 1 : 0) | (IsWhite(p) ? 2 : 0));
        }
      }
    }
  }

  // FillHoles on the marked cells.
  void FillMarkedHoles(int xmin, int xmax, int ymin, int ymax, int ox, int oy) {
    const int bw = xmax - xmin + 1;
    columnCells_.assign(static_cast<size_t>(bw), 0);
    int* cells5 = columnCells_.data();
    const auto count = [&](int py, int sign) {
      const uint8_t* c = holeCells_.data() + static_cast<size_t>(py - ymin) * bw;
      for (int i = 0; i < bw; ++i) cells5[i] += sign * (c[i] & 1);
    };
    for (int py = ymin; py < ymin + 4; ++py) count(py, 1);
    for (int py = ymin + 2; py <= ymax - 2; ++py) {
      count(py + 2, 1);
      if (py - 3 >= ymin) count(py - 3, -1);
      const uint8_t* c = holeCells_.data() + static_cast<size_t>(py - ymin) * bw;
      uint8_t* d = dst_.Row(py);
      u64* bits = UnpaintedRow(py);
      const int ty = (oy + py) % TexturePeriodY;
      int cells = cells5[0] + cells5[1] + cells5[2] + cells5[3];
      for (int px = xmin + 2; px <= xmax - 2; ++px) {
        const int i = px - xmin;
        cells += cells5[i + 2];
        if (cells >= 8 && (c[i] & 2)) {
          PaintPixel(d + 3 * px, TextureByte((ox + px) % TexturePeriodX, ty));
          bits[px >> 6] &= ~(u64{1} << (px & 63));
          ClearColumnBit(px, py);
        }
        cells -= cells5[i - 2];
      }
    }
  }

  // --- The mask's written extent -------------------------------------------
  //
  // Each row of the mask is white outside the columns dirtyLo_..dirtyHi_, so
  // a wipe clears only what was written.

  void MarkDirty(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w_ - 1);
    for (int py = std::max(y0, 0); py <= std::min(y1, h_ - 1); ++py) {
      dirtyLo_[static_cast<size_t>(py)] = std::min(dirtyLo_[static_cast<size_t>(py)], x0);
      dirtyHi_[static_cast<size_t>(py)] = std::max(dirtyHi_[static_cast<size_t>(py)], x1);
    }
  }

  // The mask white over columns x0..x1, rows y0..y1.
  void WipeBox(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w_ - 1);
    for (int py = std::max(y0, 0); py <= std::min(y1, h_ - 1); ++py) {
      int& lo = dirtyLo_[static_cast<size_t>(py)];
      int& hi = dirtyHi_[static_cast<size_t>(py)];
      const int a = std::max(lo, x0), b = std::min(hi, x1);
      if (a > b) continue;
      std::memset(mask_.Row(py) + 3 * a, 255, 3 * static_cast<size_t>(b - a + 1));
      if (a == lo && b == hi) {
        lo = INT_MAX;
        hi = INT_MIN;
      } else if (a == lo) {
        lo = b + 1;
      } else if (b == hi) {
        hi = a - 1;
      }
    }
  }

  // After a region painted through the written mask: every marker left is
  // one its flood fill or an earlier one spilled out of a wiped box.
  void CollectStaleMarkers() {
    staleMarkers_.clear();
    for (int py = 0; py < h_; ++py) {
      const uint8_t* m = mask_.Row(py);
      for (int px = dirtyLo_[static_cast<size_t>(py)]; px <= dirtyHi_[static_cast<size_t>(py)]; ++px)
        if (IsMarker(m + 3 * px)) staleMarkers_.push_back({px, py});
    }
  }

  // The region's mean colour (one more in the divisor than there are
  // pixels), shaded by a draw when the policy says.
  void RegionMean(i64 sumB, i64 sumG, i64 sumR, i64 count, int mean[3]) const {
    mean[0] = static_cast<int>(sumB / count);
    mean[1] = static_cast<int>(sumG / count);
    mean[2] = static_cast<int>(sumR / count);
    if (policy_.RandomOffset) {
      const int shade = Random(24) - 8;
      for (int c = 0; c < 3; ++c) mean[c] = ClampByte(mean[c] + shade);
    }
  }

  // The region's colour for every texture byte (or its one colour).
  void PrepareColours(const int mean[3]) {
    const TTextureTerm& term = policy_.Texture;
    for (int t = 0; t < (term.Table ? 256 : 1); ++t) {
      const int delta = term.Table ? term.Delta[static_cast<size_t>(t)] : 0;
      for (int c = 0; c < 3; ++c) colours_[static_cast<size_t>(t)][static_cast<size_t>(c)] = Cap254(mean[c] + delta);
    }
  }

  inline void PaintPixel(uint8_t* d, uint8_t textureByte) const {
    const auto& c = colours_[policy_.Texture.Table ? textureByte : 0];
    d[0] = c[0];
    d[1] = c[1];
    d[2] = c[2];
  }

  inline void PaintPixelIf(bool paint, uint8_t* d, const TTextureWalk& texture) const {
    const auto& c = colours_[policy_.Texture.Table ? texture.Byte() : 0];
    d[0] = paint ? c[0] : d[0];
    d[1] = paint ? c[1] : d[1];
    d[2] = paint ? c[2] : d[2];
  }

  // Clears one row's unpainted bits a word at a time.
  class TPaintedBits {
   public:
    explicit TPaintedBits(u64* row) : row_(row) {}
    TPaintedBits(const TPaintedBits&) = delete;
    TPaintedBits& operator=(const TPaintedBits&) = delete;
    ~TPaintedBits() { Flush(); }
    void MarkIf(bool painted, int x) {
      if (x >> 6 != word_) {
        Flush();
        word_ = x >> 6;
      }
      clear_ |= u64{painted} << (x & 63);
    }

   private:
    void Flush() {
      if (word_ >= 0) row_[word_] &= ~clear_;
      clear_ = 0;
    }
    u64* row_;
    int word_ = -1;
    u64 clear_ = 0;
  };

  // An unmarked pixel inside the region's box, with at least 8 cells of the
  // 5 x 5 block around it green 127, takes the region's colour. The mask
  // does not change meanwhile, so the counts slide: per column over the
  // five rows, then along the row.
  void FillHoles(int xmin, int xmax, int ymin, int ymax, int ox, int oy) {
    if (xmax - xmin < 4 || ymax - ymin < 4) return;
    const int bw = xmax - xmin + 1;
    columnCells_.assign(static_cast<size_t>(bw), 0);
    int* cells5 = columnCells_.data();
    const auto count = [&](int py, int sign) {
      const uint8_t* g = mask_.Row(py) + 3 * xmin + 1;
      for (int i = 0; i < bw; ++i) cells5[i] += sign * (g[3 * i] == MarkerGreen);
    };
    for (int py = ymin; py < ymin + 4; ++py) count(py, 1);
    for (int py = ymin + 2; py <= ymax - 2; ++py) {
      count(py + 2, 1);
      if (py - 3 >= ymin) count(py - 3, -1);
      const uint8_t* m = mask_.Row(py);
      uint8_t* d = dst_.Row(py);
      int cells = cells5[0] + cells5[1] + cells5[2] + cells5[3];
      TTextureWalk texture(policy_.Texture, ox + xmin + 2, oy + py);
      TPaintedBits bits(UnpaintedRow(py));
      for (int px = xmin + 2; px <= xmax - 2; ++px, texture.Step()) {
        const int i = px - xmin;
        cells += cells5[i + 2];
        const bool fill = (cells >= 8) & IsWhite(m + 3 * px);
        PaintPixelIf(fill, d + 3 * px, texture);
        bits.MarkIf(fill, px);
        cells -= cells5[i - 2];
      }
    }
  }

  // The pane shows dst: only what was painted since the last refresh has
  // changed.
  void RefreshPane() {
    if (Bitmap24* pane = host_.ResultPicture()) {
      for (const TRect& r : dirty_) CopyRect(*pane, r, dst_, r);
      host_.RepaintResultPane();
    }
    dirty_.clear();
  }

  const Bitmap24& src_;
  Bitmap24& dst_;
  Bitmap24& mask_;
  const TSeedPolicy& policy_;
  RenderHost& host_;
  const int w_, h_, s0_, s1_;
  uint8_t r0_ = 0, g0_ = 0, b0_ = 0;
  int growth_ = 0;
  // The current seed's growth past the refused rings is not written.
  bool unwritten_ = false;
  int columnWords_ = 0;
  std::vector<u64> unpaintedColumns_;
  std::vector<uint8_t> srcColumns_;
  int seedX_ = 0, seedY_ = 0, boxX0_ = 0, boxX1_ = 0, boxY0_ = 0, boxY1_ = 0;
  std::vector<int> dirtyLo_, dirtyHi_;
  // The flood fill's pixels as bits, its runs, its pending starts.
  struct TRun {
    int Y, X0, X1;
  };
  std::vector<u64> flooded_;
  std::vector<TRun> floodRuns_;
  std::vector<std::pair<int, int>> pending_;
  // Markers outside the boxes wiped (some since overwritten), and those of
  // them in the current box.
  std::vector<std::pair<int, int>> staleMarkers_, staleInBox_;
  std::vector<uint8_t> holeCells_;
  // One bit a pixel, set while dst is still white there (painted pixels
  // never are: they stay below 255), so the growth reads a small table
  // instead of dst.
  const int words_;
  std::vector<u64> unpainted_;
  const u64* UnpaintedRow(int y) const { return unpainted_.data() + static_cast<size_t>(y) * words_; }
  u64* UnpaintedRow(int y) { return unpainted_.data() + static_cast<size_t>(y) * words_; }
  static bool Unpainted(const u64* row, int x) { return (row[x >> 6] >> (x & 63)) & 1; }
  u64 painted_ = 0;
  // The band's work: per-ring sums, tolerances and side runs, and the mask
  // bytes its rings overwrote.
  struct TUndo {
    uint8_t* Pixel;
    uint8_t B, G, R;
    int Ring;
  };
  std::vector<int> sums_, tolerances_, leftRun_, leftLongest_, rightRun_, rightLongest_;
  std::vector<TUndo> undo_;  // the first undoCount_ are in use
  size_t undoCount_ = 0;
  // A region's box of at least this many pixels is scanned and painted on
  // every thread (about 0.1 ms of one thread's work).
  static constexpr i64 ParallelBoxPixels = 65536;
  std::vector<TMarkerRow> rowScans_;
  std::vector<u64> rowCounts_;
  // GrowBandSplit's lists, one a ring of the band.
  struct TUndoList {
    std::vector<TUndo> Entries;  // the first Count are in use
    size_t Count = 0;
    void Reserve(size_t n) {
      if (Entries.size() < Count + n) Entries.resize(std::max(2 * Entries.size(), Count + n + 64));
    }
  };
  std::vector<TUndoList> ringUndo_;
  // The hole filling's green-127 counts of each column over five rows.
  std::vector<int> columnCells_;
  std::array<std::array<uint8_t, 3>, 256> colours_{};
  std::vector<TRect> dirty_;
};

void BlankPane(RenderHost& host) {
  if (Bitmap24* pane = host.ResultPicture()) {
    pane->Canvas.Brush.Color = clWhite;
    FillRect(*pane, {0, 0, pane->Width(), pane->Height()});
    host.RepaintResultPane();
  }
}

void ShowOnPane(const Bitmap24& dst, RenderHost& host) {
  if (Bitmap24* pane = host.ResultPicture()) {
    Draw(*pane, 0, 0, dst);
    host.RepaintResultPane();
  }
}

void PrepareDestination(const Bitmap24& src, Bitmap24& dst) {
  CheckRowTable(src.Height());
  CheckColumns(src.Width());
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(src.Width(), src.Height());
  dst.Fill(clWhite);
}

// f(row, bytes) on every row of the picture, rows split among the threads.
template <class F>
void ForEachRowBytes(Bitmap24& picture, F&& f) {
  const int bytes = 3 * picture.Width();
  ParallelFor(0, picture.Height(), GrainRows(picture.Width()), [&](int first, int last) {
    for (int y = first; y < last; ++y) f(picture.Row(y), bytes);
  });
}

// The start both routines share: the size checks, the white mask, the live
// pane blanked, dst white, the first report and the seed phase. False when
// the run ends there: an empty picture (Busy cleared) or an abort (Busy as
// it was).
bool GrowRegions(const Bitmap24& src, Bitmap24& dst, Bitmap24& mask, const TEffectParameters& params,
                 const TSeedPolicy& policy, RenderHost& host) {
  CheckRowTable(src.Height());
  CheckColumns(src.Width());
  mask = Bitmap24(src.Width(), src.Height());
  if (policy.Live) BlankPane(host);
  PrepareDestination(src, dst);
  if (dst.Empty()) {
    host.SetBusy(false);
    return false;
  }
  if (policy.Progress) host.ShowProgress(0, 85, 1, policy.ProgressPasses);
  return TSeedPhase(src, dst, mask, params, policy, host).Run();
}

// --- The paintings' passes after the seed phase ---------------------------------

// Every byte of the picture through the table.
void ApplyTable(Bitmap24& bmp, const std::array<uint8_t, 256>& table) {
  ForEachRowBytes(bmp, [&table](uint8_t* d, int n) {
    for (int i = 0; i < n; ++i) d[i] = table[d[i]];
  });
}

// What no region covered: the source, shaded by the texture, below white.
void FillLeftover(const Bitmap24& src, Bitmap24& dst, const TTextureTerm& texture) {
  const int w = src.Width();
  ParallelFor(0, src.Height(), GrainRows(w), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* s = src.Row(y);
      uint8_t* d = dst.Row(y);
      const int ty = y % TexturePeriodY;
      for (int x = 0, tx = 0; x < w; ++x, s += 3, d += 3) {
        if (IsWhite(d)) {
          const int delta = texture.At(tx, ty);
          for (int c = 0; c < 3; ++c) d[c] = Cap254(s[c] + delta);
        }
        if (++tx == TexturePeriodX) tx = 0;
      }
    }
  });
}

// Every pixel gets the brightness offset and, in watercolour, a lift by its
// own lightness plus a random part of it. The draws run down the columns, one
// a pixel; rows are walked with each pixel H draws after its left neighbour.
void TonePass(Bitmap24& dst, bool watercolour, int offset) {
  const int w = dst.Width(), h = dst.Height();
  const uint32_t start = RandSeed;
  const u64 pixels = u64(w) * u64(h);
  if (!watercolour) {
    const auto shift = [offset](int c) { return ClampByte(c + offset); };
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = shift(c);
    ApplyTable(dst, table);
  } else if (pixels > 0) {
    const uint32_t stepAdd = RandomSeedAfter(0, u64(h));
    const uint32_t stepMul = RandomSeedAfter(1, u64(h)) - stepAdd;
    // Row y's first draw is the (y + 1)th from the start, so a band of rows
    // starts from its own seed.
    ParallelFor(0, h, GrainRows(w), [&](int first, int last) {
      uint32_t rowSeed = RandomSeedAfter(start, u64(first));
      for (int y = first; y < last; ++y) {
        rowSeed = RandomSeedAfter(rowSeed, 1);  // the draw of (0, y)
        uint32_t seed = rowSeed;
        uint8_t* d = dst.Row(y);
        for (int x = 0; x < w; ++x, d += 3) {
          int a = (d[0] + d[1] + d[2]) >> 5;
          a += static_cast<int>((u64(seed) * u64(uint32_t(a >> 2))) >> 32);
          seed = seed * stepMul + stepAdd;
          const int lift = a + offset;
          for (int c = 0; c < 3; ++c) d[c] = ClampByte(d[c] + lift);
        }
      }
    });
  }
  RandSeed = RandomSeedAfter(start, pixels);
}

// Darkens dst where the source has a strong local gradient, more so on dark
// pixels; the last row and column are left alone. Each row's amounts are
// worked out first, then subtracted, so that both loops vectorise.
void DarkenEdges(const Bitmap24& src, Bitmap24& dst) {
  const int w = src.Width(), h = src.Height();
  if (w < 2) return;
  const int n = w - 1;
  ParallelFor(0, h - 1, GrainRows(w), [&](int first, int last) {
  std::vector<uint8_t> amount(static_cast<size_t>(3 * n));
  uint8_t* a = amount.data();
  for (int y = first; y < last; ++y) {
    const uint8_t* s = src.Row(y);
    const uint8_t* below = src.Row(y + 1);
    uint8_t* d = dst.Row(y);
    for (int x = 0; x < n; ++x) {
      const uint8_t* p = s + 3 * x;
      const uint8_t* q = below + 3 * x;
      uint32_t g = 0;
      for (int c = 0; c < 3; ++c)
        g += static_cast<uint32_t>(std::abs(p[c] - p[c + 3]) + std::abs(p[c] - q[c]));
      g >>= 2;
      // The lightness sum div 3, exactly, for sums up to 765.
      const uint32_t l = ((uint32_t{p[0]} + p[1] + p[2]) * 43691u) >> 17;
      uint32_t t = std::min<uint32_t>((g * (356 - l)) >> 8, 65);
      t = t >= 5 ? t : 0;
      a[3 * x] = a[3 * x + 1] = a[3 * x + 2] = static_cast<uint8_t>(t);
    }
    for (int i = 0; i < 3 * n; ++i) d[i] = static_cast<uint8_t>(d[i] > a[i] ? d[i] - a[i] : 0);
  }
  });
}

// --- The cartoon's passes after the seed phase -------------------------------------

void FillLeftoverFromSource(const Bitmap24& src, Bitmap24& dst) {
  const int w = src.Width();
  ParallelFor(0, src.Height(), GrainRows(w), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* s = src.Row(y);
      uint8_t* d = dst.Row(y);
      for (int x = 0; x < w; ++x, s += 3, d += 3)
        if (IsWhite(d))
          for (int c = 0; c < 3; ++c) d[c] = std::min<uint8_t>(s[c], 254);
    }
  });
}

std::array<uint8_t, 256> BrightnessTable(int s) {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<size_t>(c)] = ClampByte(s > 0 ? c + (255 - c) * s / 100 : c + s * c / 100);
  return t;
}

// The levels and the brightness computed straight, so that they vectorise:
// c div 11 is (c x 5958) >> 16 and x div 100 is (x x 5243) >> 19 exactly
// for every c up to 255 and x up to 25500.
VELLUMINE_CLONES void PosterizeBytes(uint8_t* d, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = ((uint32_t{d[i]} * 5958u) >> 16) * 12u;
    d[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

VELLUMINE_CLONES void LightenBytes(uint8_t* d, int n, uint32_t s) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(d[i] + (((255u - d[i]) * s * 5243u) >> 19));
}

VELLUMINE_CLONES void DarkenBytes(uint8_t* d, int n, uint32_t s) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(d[i] - ((uint32_t{d[i]} * s * 5243u) >> 19));
}

// A 2 x 2 block: the neighbours near the top-left pixel's colour (red
// counting double) join it, and all that joined take their rounded mean.
}  // namespace

namespace {

inline bool NearBlockColour(const uint8_t* a, const uint8_t* n, int threshold) {
  return std::max({2 * std::abs(n[2] - a[2]), std::abs(n[1] - a[1]), std::abs(n[0] - a[0])}) < threshold;
}

inline void MergeBlock(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d) {
  const int threshold = (a[0] + a[1] + a[2]) / 30 + 15;
  const bool jb = NearBlockColour(a, b, threshold), jc = NearBlockColour(a, c, threshold),
             jd = NearBlockColour(a, d, threshold);
  const int count = 1 + jb + jc + jd;
  if (count == 1) return;
  uint8_t v[3];
  for (int k = 0; k < 3; ++k) {
    const int sum = a[k] + (jb ? b[k] : 0) + (jc ? c[k] : 0) + (jd ? d[k] : 0);
    const int m = sum / count + (sum % count > (count >> 1) ? 1 : 0);
    v[k] = static_cast<uint8_t>(std::min(m, 255));
  }
  for (int k = 0; k < 3; ++k) {
    a[k] = v[k];
    if (jb) b[k] = v[k];
    if (jc) c[k] = v[k];
    if (jd) d[k] = v[k];
  }
}

}  // namespace

void MergeCartoonBlock(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d) { MergeBlock(a, b, c, d); }

// The 36 sweeps are the shared block merge with the threshold's bias 15,
// run on its planes, with a pump before each row pair.
void MergeCartoonBlocks(Bitmap24& dst, RenderHost& host, bool hidden) {
  TBlockMergePlanes planes(dst);
  const std::function<void()> pump = [&host] { host.ProcessMessages(); };
  for (int p = 0; p <= 35; ++p) {
    if (hidden) host.ShowProgress(p, 35, 2, 3);
    planes.Pass(p % 2, 15, pump);
  }
  planes.WriteTo(dst);
}

// The 3 x 3 mean in place, row after row: each pixel's upper and left
// neighbours are already blurred when it is. Borders stay.
void BlurInPlace3x3(Bitmap24& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w < 3 || h < 3) return;
  std::vector<int> above(static_cast<size_t>(3 * w)), below(static_cast<size_t>(3 * w));
  for (int y = 1; y + 1 < h; ++y) {
    const uint8_t* up = bmp.Row(y - 1);
    uint8_t* cur = bmp.Row(y);
    const uint8_t* down = bmp.Row(y + 1);
    // The rows above (already blurred) and below (not yet) by threes.
    for (int i = 3; i < 3 * (w - 1); ++i) {
      above[static_cast<size_t>(i)] = up[i - 3] + up[i] + up[i + 3];
      below[static_cast<size_t>(i)] = down[i - 3] + down[i] + down[i + 3];
    }
    for (int i = 3; i < 3 * (w - 1); ++i) {
      const int n = above[static_cast<size_t>(i)] + below[static_cast<size_t>(i)] + cur[i - 3] + cur[i] + cur[i + 3];
      cur[i] = static_cast<uint8_t>(n / 9);
    }
  }
}

// Dark outlines where the blurred source has strong contrast; the border
// rows and columns stay.
namespace {

// Each channel byte's share of the contrast, |above - below| + |left -
// right|, for n bytes from mid (whose pixel to the left exists).
VELLUMINE_CLONES void ContrastParts(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint16_t* parts,
                                    int n) {
  for (int i = 0; i < n; ++i)
    parts[i] = static_cast<uint16_t>(std::abs(up[i] - down[i]) + std::abs(mid[i - 3] - mid[i + 3]));
}

}  // namespace

void DrawCartoonOutlines(const Bitmap24& blurred, Bitmap24& dst, int s3, RenderHost& host, bool hidden) {
  const int w = dst.Width(), h = dst.Height();
  const int threshold = 255 - s3;
  constexpr int Strip = 64;
  // Each pixel depends only on the blurred picture, so the strips of a batch
  // are drawn together after the batch's column reports and pumps, which the
  // host sees as the strip-by-strip loop made them. A batch is about 20 ms
  // of one thread's work.
  const int batchColumns = std::max(Strip, Strip * (RowsPerBatch(std::max(h, 1), 3.0) / Strip));
  for (int batch0 = 1; batch0 <= w - 2; batch0 += batchColumns) {
    const int batch1 = std::min(batch0 + batchColumns - 1, w - 2);
    if (hidden)
      for (int x = batch0; x <= batch1; ++x) {
        host.ShowProgress(x, w, 3, 3);
        host.ProcessMessages();
      }
    ParallelFor(1, h - 1, GrainRows(batch1 - batch0 + 1), [&](int first, int last) {
      uint16_t parts[3 * Strip];
      for (int y = first; y < last; ++y)
        for (int x0 = batch0; x0 <= batch1; x0 += Strip) {
          const int x1 = std::min(x0 + Strip - 1, batch1);
          const int i0 = 3 * x0;
          ContrastParts(blurred.Row(y - 1) + i0, blurred.Row(y) + i0, blurred.Row(y + 1) + i0, parts,
                        3 * (x1 - x0 + 1));
          uint8_t* d = dst.Row(y) + i0;
          for (int k = 0; k <= x1 - x0; ++k, d += 3) {
            const int e = std::min((parts[3 * k] + parts[3 * k + 1] + parts[3 * k + 2]) / 3, 255);
            if (e > threshold)
              for (int c = 0; c < 3; ++c) d[c] = ClampByte(d[c] + 1 - 2 * e);
          }
        }
    });
  }
}

uint8_t CartoonPosterizeLevel(int c) { return static_cast<uint8_t>(std::min(c / 11 * 12, 255)); }

void ApplyCartoonPosterize(Bitmap24& picture) { ForEachRowBytes(picture, PosterizeBytes); }

void ApplyCartoonBrightness(Bitmap24& picture, int s) {
  if (s < -100 || s > 100) {
    ApplyTable(picture, BrightnessTable(s));
    return;
  }
  if (s > 0)
    ForEachRowBytes(picture, [s](uint8_t* d, int n) { LightenBytes(d, n, static_cast<uint32_t>(s)); });
  else if (s < 0)
    ForEachRowBytes(picture, [s](uint8_t* d, int n) { DarkenBytes(d, n, static_cast<uint32_t>(-s)); });
}

bool RegionGrowthWritesEveryRing = false;

TRegionGrowingMode RegionGrowingModeFor(int effect) {
  return effect == 8 ? TRegionGrowingMode::Watercolor : TRegionGrowingMode::Impasto;
}

void ApplyRegionGrowing(const Bitmap24& src, Bitmap24& dst, TRegionGrowingMode mode, const TEffectParameters& params,
                        RenderHost& host) {
  const auto& s = params.SliderValues;
  // The render mode and the live display hold for the whole run, whatever a
  // pump does to the windows meanwhile.
  const bool hidden = !IsPreviewRender(host);
  const bool busy = host.Busy();
  const bool live = busy && !host.BrushMode();
  EnsurePaintTextures(host);
  const bool watercolour = mode == TRegionGrowingMode::Watercolor;

  TSeedPolicy policy;
  policy.Texture = watercolour ? TTextureTerm(WatercolorTextureTable, WatercolorTextureMean, 2 * s[kRegionsTexture])
                               : TTextureTerm(ImpastoTextureTable, ImpastoTextureMean, 2 * s[kRegionsTexture]);
  policy.RandomOffset = true;
  policy.Live = live;
  policy.Pump = hidden;
  policy.ToleranceShift = busy ? 9 : 5;

  Bitmap24 mask;
  if (!GrowRegions(src, dst, mask, params, policy, host)) return;

  FillLeftover(src, dst, policy.Texture);
  host.ShowProgress(85, 85, 1, 1);
  TonePass(dst, watercolour, s[kRegionsDarken] - 127);
  DarkenEdges(src, dst);
  AdjustSaturation(dst, (s[kRegionsSaturation] - 50) * 2, host);
  if (live) ShowOnPane(dst, host);
  host.SetBusy(false);
}

void ApplyCartoonEffect(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const auto& s = params.SliderValues;
  const bool hidden = !IsPreviewRender(host);
  const bool live = host.Busy() && hidden && !host.BrushMode();

  TSeedPolicy policy;
  policy.Progress = hidden;
  policy.ProgressPasses = 3;
  policy.ProgressByGap = true;
  policy.Live = live;
  policy.Pump = hidden;
  policy.ToleranceShift = host.Busy() ? 9 : 5;

  Bitmap24 mask;
  if (!GrowRegions(src, dst, mask, params, policy, host)) return;

  FillLeftoverFromSource(src, dst);
  if (hidden) host.ShowProgress(100, 100, 1, 3);
  ApplyCartoonPosterize(dst);
  if (hidden) host.ShowProgress(0, 35, 2, 3);
  MergeCartoonBlocks(dst, host, hidden);
  if (hidden) host.ShowProgress(100, 100, 2, 3);
  ApplyCartoonBrightness(dst, (s[kCartoonBrightness] - 50) * 2);

  Draw(mask, 0, 0, src);
  BlurInPlace3x3(mask);
  if (hidden) host.ShowProgress(0, dst.Width(), 3, 3);
  DrawCartoonOutlines(mask, dst, s[kCartoonOutlines], host, hidden);
  LocalContrastTiles(dst, 50, host);
  AdjustSaturation(dst, (s[kCartoonSaturation] - 127) * 100 / 127, host);
  if (hidden) host.ShowProgress(101, 100, 3, 3);
  if (live) ShowOnPane(dst, host);
  host.SetBusy(false);
}

void RenderRegionGrowing(const Bitmap24& source, Bitmap24& result, TRegionGrowingMode mode,
                         const TEffectParameters& params, RenderHost& host) {
  Bitmap24 out;
  ApplyRegionGrowing(source, out, mode, params, host);
  ApplyFinishingOptions(out, result, params, host);
}

void PreviewRegionGrowing(const Bitmap24& source, Bitmap24& crop, TRegionGrowingMode mode, const TEffectParameters& params,
                          RenderHost& host) {
  crop.Canvas.Brush.Color = clWhite;
  ApplyRegionGrowing(source, crop, mode, params, host);
  ApplyFinishingOptions(crop, crop, params, host);
}

void PatchRegionGrowing(const Bitmap24& patch, Bitmap24& out, TRegionGrowingMode mode,
                        const TEffectParameters& params, RenderHost& host) {
  ApplyRegionGrowing(patch, out, mode, params, host);
  ApplyFinishingOptions(out, out, params, host);
}

void RenderCartoonEffect(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host) {
  Bitmap24 out;
  ApplyCartoonEffect(source, out, params, host);
  ApplyFinishingOptions(out, result, params, host);
}

void PreviewCartoonEffect(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  host.SetBusy(true);
  crop.Canvas.Brush.Color = clWhite;
  ApplyCartoonEffect(source, crop, params, host);
  ApplyFinishingOptions(crop, crop, params, host);
}

void PatchCartoonEffect(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  ApplyCartoonEffect(patch, out, params, host);
  ApplyFinishingOptions(out, out, params, host);
}
