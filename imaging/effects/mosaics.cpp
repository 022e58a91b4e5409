#include "imaging/effects/mosaics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imaging/core/drawing.h"
#include "imaging/core/random.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace {

using i64 = int64_t;

// Rejected tested shapes in a row after which the drawing counts as done.
constexpr int ConvergenceRun = 800;
// Tries of the search whose pixels are asked for before they are read.
constexpr int ReadAhead = 6;
// Shapes at least this large are laid without a test.
constexpr int LargestTestedSize = 500;
// Untested quadrilaterals held back at most before they are drawn.
constexpr size_t DeferredQuadCount = 256;

inline uint8_t* PixelAt(Bitmap24& b, int x, int y) { return b.Row(y) + 3 * static_cast<size_t>(x); }

inline int Distance(const uint8_t* p, const uint8_t* q) {
  return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

// A tested shape's two sums over one run of n bytes at once, the source
// read once: toP gains the sum of |s - p|, toQ that of |s - q|.
inline void AddBothSums(const uint8_t* s, const uint8_t* p, const uint8_t* q, size_t n, i64& toP, i64& toQ) {
  size_t k = 0;
#if defined(__SSE2__)
  __m128i accP = _mm_setzero_si128(), accQ = _mm_setzero_si128();
  for (; k + 16 <= n; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    accP = _mm_add_epi64(accP, _mm_sad_epu8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k))));
    accQ = _mm_add_epi64(accQ, _mm_sad_epu8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k))));
  }
  if (k + 8 <= n) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k));
    accP = _mm_add_epi64(accP, _mm_sad_epu8(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k))));
    accQ = _mm_add_epi64(accQ, _mm_sad_epu8(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + k))));
    k += 8;
  }
  if (k < n && n >= 8) {
    // The last eight bytes, those already summed cleared on all three
    // sides, so that they add nothing.
    const __m128i keep = _mm_cvtsi64_si128(static_cast<long long>(~0ull << (8 * (8 - (n - k)))));
    const size_t at = n - 8;
    const __m128i v = _mm_and_si128(keep, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + at)));
    const __m128i vp = _mm_and_si128(keep, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at)));
    const __m128i vq = _mm_and_si128(keep, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + at)));
    accP = _mm_add_epi64(accP, _mm_sad_epu8(v, vp));
    accQ = _mm_add_epi64(accQ, _mm_sad_epu8(v, vq));
    k = n;
  }
  toP += _mm_cvtsi128_si64(accP) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(accP, accP));
  toQ += _mm_cvtsi128_si64(accQ) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(accQ, accQ));
#endif
  for (; k < n; ++k) {
    toP += std::abs(s[k] - p[k]);
    toQ += std::abs(s[k] - q[k]);
  }
}


// --- The shaded triangle --------------------------------------------------------

double NonZero(double d) { return d == 0 ? 0.001 : d; }

// Trunc of a channel kept inside 0..255 (a NaN counts as 0); written as a
// maximum and a minimum so that it compiles without branches.
inline uint8_t ChannelByte(double v) {
  v = v > 0 ? v : 0.0;
  v = v < 255 ? v : 255.0;
  return static_cast<uint8_t>(static_cast<int>(v));
}

// One row of a shaded triangle: count pixels, b, g, r bytes, from the colour
// (r, g, b) stepping by (sr, sg, sb) a pixel, each step added in turn.
struct ShadedRun {
  double R, G, B, SR, SG, SB;
};

void ShadeRow(uint8_t* out, i64 count, ShadedRun run) {
  double r = run.R, g = run.G, b = run.B;
  for (i64 i = 0; i < count; ++i, out += 3) {
    out[0] = ChannelByte(b);
    out[1] = ChannelByte(g);
    out[2] = ChannelByte(r);
    r += run.SR;
    g += run.SG;
    b += run.SB;
  }
}

// A row waiting to be shaded.
struct PendingRow {
  uint8_t* Out;
  i64 Count;
  ShadedRun Shade;
};

#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
// Four rows at once, one in each vector lane: every lane adds its own steps
// in the same order as ShadeRow, so the bytes are the same, while the four
// chains of additions overlap. The rows' common length goes in the vectors,
// each row's rest on its own from where its lane stopped.
// ChannelByte in four lanes: max(v, 0) gives 0 for a NaN as it does.
__attribute__((target("avx2"))) inline __m128i ChannelBytes(__m256d v) {
  return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

// Each lane's pixel as the word b | g << 8 | r << 16.
__attribute__((target("avx2"))) inline __m128i PixelWords(__m256d r, __m256d g, __m256d b) {
  return _mm_or_si128(ChannelBytes(b),
                      _mm_or_si128(_mm_slli_epi32(ChannelBytes(g), 8), _mm_slli_epi32(ChannelBytes(r), 16)));
}

__attribute__((target("avx2"))) void ShadeFourRows(const PendingRow* rows) {
  i64 common = rows[0].Count;
  for (int j = 1; j < 4; ++j) common = std::min(common, rows[j].Count);
  __m256d r = _mm256_setr_pd(rows[0].Shade.R, rows[1].Shade.R, rows[2].Shade.R, rows[3].Shade.R);
  __m256d g = _mm256_setr_pd(rows[0].Shade.G, rows[1].Shade.G, rows[2].Shade.G, rows[3].Shade.G);
  __m256d b = _mm256_setr_pd(rows[0].Shade.B, rows[1].Shade.B, rows[2].Shade.B, rows[3].Shade.B);
  const __m256d sr = _mm256_setr_pd(rows[0].Shade.SR, rows[1].Shade.SR, rows[2].Shade.SR, rows[3].Shade.SR);
  const __m256d sg = _mm256_setr_pd(rows[0].Shade.SG, rows[1].Shade.SG, rows[2].Shade.SG, rows[3].Shade.SG);
  const __m256d sb = _mm256_setr_pd(rows[0].Shade.SB, rows[1].Shade.SB, rows[2].Shade.SB, rows[3].Shade.SB);
  uint8_t* const o0 = rows[0].Out;
  uint8_t* const o1 = rows[1].Out;
  uint8_t* const o2 = rows[2].Out;
  uint8_t* const o3 = rows[3].Out;
  size_t at = 0;
  // Four bytes where the row goes on (its next pixel overwrites the fourth),
  // three at its last pixel.
  for (i64 i = 0; i + 1 < common; ++i, at += 3) {
    const __m128i w = PixelWords(r, g, b);
    const uint32_t w0 = static_cast<uint32_t>(_mm_cvtsi128_si32(w));
    const uint32_t w1 = static_cast<uint32_t>(_mm_extract_epi32(w, 1));
    const uint32_t w2 = static_cast<uint32_t>(_mm_extract_epi32(w, 2));
    const uint32_t w3 = static_cast<uint32_t>(_mm_extract_epi32(w, 3));
    std::memcpy(o0 + at, &w0, 4);
    std::memcpy(o1 + at, &w1, 4);
    std::memcpy(o2 + at, &w2, 4);
    std::memcpy(o3 + at, &w3, 4);
    r = _mm256_add_pd(r, sr);
    g = _mm256_add_pd(g, sg);
    b = _mm256_add_pd(b, sb);
  }
  if (common > 0) {
    alignas(16) uint32_t w[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), PixelWords(r, g, b));
    std::memcpy(o0 + at, &w[0], 3);
    std::memcpy(o1 + at, &w[1], 3);
    std::memcpy(o2 + at, &w[2], 3);
    std::memcpy(o3 + at, &w[3], 3);
    at += 3;
    r = _mm256_add_pd(r, sr);
    g = _mm256_add_pd(g, sg);
    b = _mm256_add_pd(b, sb);
  }
  uint8_t* const out[4] = {o0 + at, o1 + at, o2 + at, o3 + at};
  alignas(32) double lr[4], lg[4], lb[4];
  _mm256_store_pd(lr, r);
  _mm256_store_pd(lg, g);
  _mm256_store_pd(lb, b);
  for (int j = 0; j < 4; ++j) {
    const ShadedRun& s = rows[j].Shade;
    ShadeRow(out[j], rows[j].Count - common, {lr[j], lg[j], lb[j], s.SR, s.SG, s.SB});
  }
}

bool ShadesFourRows() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}
#else
void ShadeFourRows(const PendingRow* rows) {
  for (int j = 0; j < 4; ++j) ShadeRow(rows[j].Out, rows[j].Count, rows[j].Shade);
}
bool ShadesFourRows() { return false; }
#endif

// Rows of distinct pixels, shaded four at a time where the processor has
// the lanes; the rows may land in any order.
class RowShader {
 public:
  RowShader() : four_(ShadesFourRows()) {}
  ~RowShader() { Flush(); }
  void Add(uint8_t* out, i64 count, const ShadedRun& shade) {
    if (!four_) return ShadeRow(out, count, shade);
    pending_[held_++] = {out, count, shade};
    if (held_ == 4) {
      ShadeFourRows(pending_);
      held_ = 0;
    }
  }
  void Flush() {
    for (int j = 0; j < held_; ++j) ShadeRow(pending_[j].Out, pending_[j].Count, pending_[j].Shade);
    held_ = 0;
  }

 private:
  bool four_;
  int held_ = 0;
  PendingRow pending_[4];
};

// std::nearbyint without the library call: below 2^51 in size, adding and
// taking away 1.5 x 2^52 rounds to the nearest integer, halves to even, in
// the default rounding mode; larger values are integers already.
i64 RoundToEven(double v) {
  constexpr double Shift = 6755399441055744.0;
  if (std::fabs(v) < 2251799813685248.0) {
    return static_cast<i64>((v + Shift) - Shift);
  }
  return static_cast<i64>(std::nearbyint(v));
}

struct TriangleEdge {
  double X, R, G, B;
  double DX, DR, DG, DB;
  void Start(const TShadedVertex& from, const TShadedVertex& to, double rows) {
    X = from.X;
    R = from.Red;
    G = from.Green;
    B = from.Blue;
    DX = (static_cast<double>(to.X) - from.X) / rows;
    DR = (static_cast<double>(to.Red) - from.Red) / rows;
    DG = (static_cast<double>(to.Green) - from.Green) / rows;
    DB = (static_cast<double>(to.Blue) - from.Blue) / rows;
  }
  void Advance() {
    X += DX;
    R += DR;
    G += DG;
    B += DB;
  }
};

// Visits the rows the triangle covers on a width x height bitmap, top down,
// each once: run(y, x, count, colours) for its pixels x .. x + count - 1,
// shaded as ShadeRow does.
template <class Run>
void ShadedTriangleRows(int width, int height, const std::array<TShadedVertex, 3>& corners, Run&& run) {
  if (width <= 0 || height <= 0) return;
  std::array<TShadedVertex, 3> v = corners;
  const int larger = v[1].Y > v[0].Y ? 1 : 0;
  if (v[larger].Y >= v[2].Y) std::swap(v[larger], v[2]);
  if (!(v[1].Y > v[0].Y)) std::swap(v[0], v[1]);

  const double d02 = NonZero(static_cast<double>(v[2].Y) - v[0].Y);
  const double d01 = NonZero(static_cast<double>(v[1].Y) - v[0].Y);
  const double d12 = NonZero(static_cast<double>(v[2].Y) - v[1].Y);
  const bool middleRight =
      static_cast<double>(v[1].X) > (static_cast<double>(v[2].X) - v[0].X) * d01 / d02 + v[0].X;

  TriangleEdge longEdge, shortEdge;
  longEdge.Start(v[0], v[2], d02);
  shortEdge.Start(v[0], v[1], d01);
  TriangleEdge* left = middleRight ? &longEdge : &shortEdge;
  TriangleEdge* right = middleRight ? &shortEdge : &longEdge;

  auto row = [&](i64 y) {
    if (y < 0) return;
    const double span = NonZero(right->X - left->X + 1);
    const double sr = (right->R - left->R) / span, sg = (right->G - left->G) / span,
                 sb = (right->B - left->B) / span;
    double r = left->R, g = left->G, b = left->B;
    i64 x;
    if (left->X < 0) {
      const double skip = -left->X;
      r += skip * sr;
      g += skip * sg;
      b += skip * sb;
      x = 0;
    } else {
      x = left->X > width ? i64{width} : RoundToEven(left->X);
    }
    const i64 last = right->X - 1 > width - 1 ? i64{width} - 1 : RoundToEven(right->X) - 1;
    if (x <= last) run(static_cast<int>(y), static_cast<int>(x), last - x + 1, ShadedRun{r, g, b, sr, sg, sb});
  };

  // Upper part, then the lower part along the edge from the middle corner.
  for (i64 y = v[0].Y; y < v[1].Y; ++y) {
    if (y > height - 1) return;
    row(y);
    left->Advance();
    right->Advance();
  }
  shortEdge.Start(v[1], v[2], d12);
  for (i64 y = v[1].Y; y < v[2].Y; ++y) {
    if (y > height - 1) return;
    row(y);
    left->Advance();
    right->Advance();
  }
}

// Untested flat quadrilaterals not drawn on the picture yet. One writes
// every pixel it covers and reads none, and while they are laid nothing
// reads the picture but the search, a pixel at a time: so a pixel read takes
// the newest covering quadrilateral's colour, and a flush draws, row by row
// from the newest back, only the pixels each one still shows. The pixels
// Polygon covers with one on a row (its fill's crossings there and its
// outline's steps on that row) follow from its corners directly, so a held
// one costs nothing until a pixel under it is read or the picture is shown.
// The bytes are those of drawing every one in turn; its corners lie on the
// picture.
class DeferredQuads {
 public:
  bool Empty() const { return quads_.empty(); }
  size_t Size() const { return quads_.size(); }

  void Add(const TPoint (&p)[4], const uint8_t colour[3]) {
    Quad q;
    q.MinX = q.MaxX = p[0].X;
    q.MinY = q.MaxY = p[0].Y;
    for (int i = 0; i < 4; ++i) {
      q.P[i] = p[i];
      q.MinX = std::min(q.MinX, p[i].X);
      q.MaxX = std::max(q.MaxX, p[i].X);
      q.MinY = std::min(q.MinY, p[i].Y);
      q.MaxY = std::max(q.MaxY, p[i].Y);
    }
    std::copy_n(colour, 3, q.Colour);
    top_ = quads_.empty() ? q.MinY : std::min(top_, q.MinY);
    bottom_ = quads_.empty() ? q.MaxY : std::max(bottom_, q.MaxY);
    quads_.push_back(q);
  }

  // The picture's pixel (x, y) with the quadrilaterals drawn.
  const uint8_t* Pixel(const Bitmap24& dst, int x, int y) const {
    Runs runs;
    for (size_t i = quads_.size(); i-- > 0;) {
      const Quad& q = quads_[i];
      if (y < q.MinY || y > q.MaxY || x < q.MinX || x > q.MaxX) continue;
      const int count = RowRuns(q, y, dst.Width(), runs);
      for (int k = 0; k < count; ++k)
        if (x >= runs[k].first && x < runs[k].second) return q.Colour;
    }
    return dst.Row(y) + 3 * static_cast<size_t>(x);
  }

  void Flush(Bitmap24& dst) {
    const int width = dst.Width();
    Runs runs;
    for (int y = top_; y <= bottom_; ++y) {
      open_.assign(1, {0, width});
      uint8_t* line = dst.Row(y);
      for (size_t i = quads_.size(); i-- > 0 && !open_.empty();) {
        const Quad& q = quads_[i];
        if (y < q.MinY || y > q.MaxY) continue;
        const int count = RowRuns(q, y, width, runs);
        for (int k = 0; k < count; ++k) {
          const int a = runs[k].first, b = runs[k].second;
          still_.clear();
          for (const auto& [p, e] : open_) {
            if (e <= a || p >= b) {
              still_.push_back({p, e});
              continue;
            }
            if (p < a) still_.push_back({p, a});
            for (int x = std::max(p, a); x < std::min(e, b); ++x) std::copy_n(q.Colour, 3, line + 3 * static_cast<size_t>(x));
            if (e > b) still_.push_back({b, e});
          }
          std::swap(open_, still_);
        }
      }
    }
    quads_.clear();
  }

 private:
  struct Quad {
    TPoint P[4];
    int MinX, MaxX, MinY, MaxY;
    uint8_t Colour[3];
  };
  using Runs = std::array<std::pair<int, int>, 8>;

  // Polygon's runs [l, r) on row y with a solid brush and a solid 1-pixel
  // pen: the fill between pairs of crossings, then each side's steps on the
  // row (Segment's, end point excluded). Unsorted; they may overlap.
  static int RowRuns(const Quad& q, int y, int width, Runs& runs) {
    int count = 0;
    if (y < q.MaxY) {
      i64 xs[4];
      int crossings = 0;
      for (int i = 0; i < 4; ++i) {
        TPoint a = q.P[i], b = q.P[(i + 1) & 3];
        if (a.Y == b.Y) continue;
        if (a.Y > b.Y) std::swap(a, b);
        if (y < a.Y || y >= b.Y) continue;
        // The first pixel centre at or right of the crossing at y + 1/2.
        const i64 dy = i64{b.Y} - a.Y, den = 2 * dy;
        const i64 num = (2 * i64{a.X} - 1) * dy + (2 * (i64{y} - a.Y) + 1) * (i64{b.X} - a.X);
        i64 x = num / den;
        if (num % den != 0 && num > 0) ++x;
        x = std::clamp<i64>(x, 0, width);
        int k = crossings++;
        for (; k > 0 && xs[k - 1] > x; --k) xs[k] = xs[k - 1];
        xs[k] = x;
      }
      for (int k = 0; k + 1 < crossings; k += 2)
        if (xs[k] < xs[k + 1]) runs[count++] = {static_cast<int>(xs[k]), static_cast<int>(xs[k + 1])};
    }
    for (int i = 0; i < 4; ++i) {
      const TPoint a = q.P[i], b = q.P[(i + 1) & 3];
      const TLineSteps line(i64{b.X} - a.X, i64{b.Y} - a.Y);
      const i64 n = line.Steps;
      if (n == 0) continue;
      const bool xMajor = line.XMajor;
      const i64 dMinor = line.MinorDelta, majorStep = line.MajorStep, minorStep = line.MinorStep;
      i64 l, r;
      if (!xMajor) {
        // One step a row: step s, minor offset floor((2 s dMinor + n) / 2n).
        const i64 s = (y - a.Y) * majorStep;
        if (s < 0 || s >= n) continue;
        l = a.X + minorStep * ((2 * s * dMinor + n) / (2 * n));
        r = l + 1;
      } else {
        // The steps whose offset is k: from the first with 2 s dMinor + n
        // >= 2 k n to the one before the first reaching k + 1.
        const i64 k = (y - a.Y) * minorStep;
        if (k < 0) continue;
        i64 first, last;
        if (dMinor == 0) {
          if (k != 0) continue;
          first = 0;
          last = n - 1;
        } else {
          const i64 den = 2 * dMinor;
          first = k == 0 ? 0 : ((2 * k - 1) * n + den - 1) / den;
          last = std::min(n - 1, ((2 * k + 1) * n + den - 1) / den - 1);
          if (first > last) continue;
        }
        const i64 xa = a.X + majorStep * first, xb = a.X + majorStep * last;
        l = std::min(xa, xb);
        r = std::max(xa, xb) + 1;
      }
      l = std::max<i64>(l, 0);
      r = std::min<i64>(r, width);
      if (l < r) runs[count++] = {static_cast<int>(l), static_cast<int>(r)};
    }
    return count;
  }

  std::vector<Quad> quads_;
  int top_ = 0, bottom_ = -1;
  std::vector<std::pair<int, int>> open_, still_;  // a row's pixels no newer quadrilateral covers
};

// --- One run ------------------------------------------------------------------------

// The shapes a tested step would lay, in picture coordinates, with the colour
// of each pixel (triangles) or one colour (polygons).
struct ShapeCover {
  std::vector<TSpan> Spans;
  std::vector<uint8_t> Colours;  // triangles: b, g, r per covered pixel in span order
};

// Local-contrast measure of every inner pixel of src (before its contrast
// step), one byte a pixel.
std::vector<uint8_t> EdgeMap(const Bitmap24& src) {
  const int w = src.Width(), h = src.Height();
  std::vector<uint8_t> edge(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 1; y <= h - 2; ++y) {
    const uint8_t* up = src.Row(y - 1);
    const uint8_t* mid = src.Row(y);
    const uint8_t* down = src.Row(y + 1);
    uint8_t* out = edge.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 1; x <= w - 2; ++x) {
      int total = 0;
      for (int c = 0; c < 3; ++c) {
        const size_t l = 3 * static_cast<size_t>(x - 1) + c, m = l + 3, r = l + 6;
        const int around = up[l] + up[m] + up[r] + mid[l] + mid[r] + down[l] + down[m] + down[r];
        total += std::abs(mid[m] - (around >> 3));
      }
      out[x] = static_cast<uint8_t>(total / 3);
    }
  }
  return edge;
}

void RunMosaic(bool triangles, Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host,
               TMosaicStats* stats) {
  TMosaicStats local;
  TMosaicStats& st = stats ? *stats : local;
  st = {};
  // The mode and the brush state hold for the whole run.
  const bool preview = IsPreviewRender(host);
  const bool brush = host.BrushMode();

  const auto& s = params.SliderValues;
  const int s0 = s[kMosaicAbstraction], s1 = s[kMosaicIterations], s2 = s[kMosaicContrast], s3 = s[kMosaicMinRadius];
  const int s4 = std::max(s[kMosaicMaxRadius], s3);
  st.MaximumRadius = s4;
  // An inverted radius range moves row 5 up, silently: the run goes on.
  if (s[kMosaicMaxRadius] < s3) host.SetSliderValue(kMosaicMaxRadius, s3);

  dst.Fill(clBlack);
  StartPreviewProgress(host);
  RandSeed = 1969;
  const int w = src.Width(), h = src.Height();
  if (w <= 0 || h <= 0 || dst.Width() != w || dst.Height() != h) return;

  const std::vector<uint8_t> edge = EdgeMap(src);
  EnhanceLocalContrast(src, 2 * s2, host);
  AdjustBrightness(src, s2 / 8);

  const int perStep = MosaicShapesPerStep(w, h, preview);
  const int count = MosaicStepCount(triangles, s1);
  host.ShowProgress(0, count, 1, 1);
  const int multiplier = params.MaxBoost ? 3 : 1;
  int rejections = 0;
  int steps = 0;

  ShapeCover cover;
  std::vector<TSpan> raw;
  std::vector<uint8_t> solid;
  std::vector<ShadedRun> shades;  // a tested triangle's rows' shading, span by span
  DeferredQuads deferredQuads;
  auto settle = [&] {
    if (!deferredQuads.Empty()) deferredQuads.Flush(dst);
  };
  auto liveDraw = [&] {
    settle();
    Bitmap24* pane = host.ResultPicture();
    if (!pane) return;
    if (triangles && (pane->Width() != w || pane->Height() != h)) return;
    Draw(*pane, 0, 0, dst);
    host.RepaintResultPane();
  };
  auto end = [&] {
    settle();
    host.ShowProgress(110, 100, 1, 1);
  };

  for (int n = count; n >= 0; --n) {
    steps = MosaicStepsTerm(n, s1, steps);
    if (n % 300 == 0) host.ProcessMessages();
    if (n % 100 == 0) {
      if (n % 500 == 0) host.ShowProgress(count - n, count, 1, 1);
      host.ProcessMessages();
      if (host.AbortRendering()) return end();
    }
    const int shapes = multiplier * steps * perStep;
    for (int k = 0; k <= shapes; ++k) {
      const int size = MosaicShapeSize(n, s1, s3, s4);
      if (size <= LargestTestedSize) settle();
      const int half = size >> 1;
      const int threshold = s0 - (n >> 8);
      int score = -100000, tries = 0, a = 0, b = 0;
      // The places of the coming tries depend on the seed alone: their
      // pixels are read ahead, ReadAhead tries early, as the reads of a try
      // mostly miss the cache.
      uint32_t ahead = RandSeed;
      auto readAhead = [&] {
        const int na = RandomFrom(ahead, w), nb = RandomFrom(ahead, h);
        __builtin_prefetch(PixelAt(src, na, nb));
        __builtin_prefetch(PixelAt(dst, na, nb));
        __builtin_prefetch(edge.data() + static_cast<size_t>(nb) * w + na);
      };
      for (int i = 0; i < ReadAhead; ++i) readAhead();
      while (score <= threshold && tries <= 75) {
        a = Random(w);
        b = Random(h);
        readAhead();
        const uint8_t* pd = deferredQuads.Empty() ? PixelAt(dst, a, b) : deferredQuads.Pixel(dst, a, b);
        score = Distance(PixelAt(src, a, b), pd) + edge[static_cast<size_t>(b) * w + a];
        ++tries;
      }
      const bool made = tries < 75;
      if (!made) ++st.FailedSearches;
      if (made) {
        const int left = std::max(a - half, 0), top = std::max(b - half, 0);
        const int right = std::min(a + half, w), bottom = std::min(b + half, h);
        const bool tested = size <= LargestTestedSize;
        bool accepted = false;
        if (!triangles) {
          const int x1 = std::clamp(a + Random(size) - half, 0, w - 1);
          const int x2 = std::clamp(a + Random(size) - half, 0, w - 1);
          const int x3 = std::clamp(a + Random(size) - half, 0, w - 1);
          const int y1 = std::clamp(b + Random(size - 7) - half, 0, h - 1);
          const int y2 = std::clamp(b + Random(size) - half, 0, h - 1);
          const int y3 = std::clamp(b + Random(size) - half, 0, h - 1);
          const uint8_t* p0 = PixelAt(src, a, b);
          const uint8_t* p1 = PixelAt(src, x1, y1);
          const uint8_t* p2 = PixelAt(src, x2, y2);
          const uint8_t* p3 = PixelAt(src, x3, y3);
          uint8_t colour[3];
          for (int c = 0; c < 3; ++c) colour[c] = static_cast<uint8_t>((p0[c] + p1[c] + p2[c] + p3[c]) >> 2);
          const TColor tc = RGB(colour[2], colour[1], colour[0]);
          if (!tested) {
            const TPoint points[4] = {{a, b}, {x1, y1}, {x2, y2}, {x3, y3}};
            dst.Canvas.Pen = TPen{tc, 1, TPenStyle::psSolid};
            dst.Canvas.Brush = TBrush{tc, TBrushStyle::bsSolid};
            deferredQuads.Add(points, colour);
            // Bounded, so that a read looks through a few hundred at most.
            if (deferredQuads.Size() >= DeferredQuadCount) settle();
          } else {
            // Drawn on a size x size block at (left, top): only the shape's
            // own pixels can change the sums, every other pixel of the box
            // adds alike to both.
            const TPoint points[4] = {
                {a - left, b - top}, {x1 - left, y1 - top}, {x2 - left, y2 - top}, {x3 - left, y3 - top}};
            PolygonSpans(points, size, size, raw);
            // The colour repeated along a row as long as the block's.
            solid.resize(3 * static_cast<size_t>(size));
            std::copy_n(colour, 3, solid.data());
            for (size_t done = 3; done < solid.size(); done *= 2)
              std::memcpy(solid.data() + done, solid.data(), std::min(done, solid.size() - done));
            i64 before = 0, after = 0;
            cover.Spans.clear();
            for (TSpan sp : raw) {
              sp.Y += top;
              sp.Left += left;
              sp.Right = std::min(sp.Right + left, w);
              if (sp.Y >= h || sp.Left >= sp.Right) continue;
              cover.Spans.push_back(sp);
              if (sp.Y >= bottom) continue;
              const int r = std::min(sp.Right, right);
              if (r <= sp.Left) continue;
              const size_t bytes = 3 * static_cast<size_t>(r - sp.Left);
              const uint8_t* ps = PixelAt(src, sp.Left, sp.Y);
              AddBothSums(ps, PixelAt(dst, sp.Left, sp.Y), solid.data(), bytes, before, after);
            }
            accepted = after < before;
            if (accepted) {
              for (const TSpan& sp : cover.Spans)
                std::copy_n(solid.data(), 3 * static_cast<size_t>(sp.Right - sp.Left), PixelAt(dst, sp.Left, sp.Y));
            }
          }
        } else {
          const int d = size / 16, range = size - d;
          const int x1 = std::clamp(a + Random(range) + d - half, 0, w - 1);
          const int x2 = std::clamp(a + Random(range) + d - half, 0, w - 1);
          const int y1 = std::clamp(b + Random(range) + d - half, 0, h - 1);
          const int y2 = std::clamp(b + Random(range) + d - half, 0, h - 1);
          auto corner = [&](int x, int y, int ox, int oy) {
            const uint8_t* p = PixelAt(src, x, y);
            return TShadedVertex{x - ox, y - oy, static_cast<float>(p[2]), static_cast<float>(p[1]),
                                 static_cast<float>(p[0])};
          };
          if (!tested) {
            FillShadedTriangle(dst, {corner(a, b, 0, 0), corner(x1, y1, 0, 0), corner(x2, y2, 0, 0)});
          } else {
            i64 before = -static_cast<i64>(s0 / 8) * size, after = 0;
            cover.Spans.clear();
            shades.clear();
            ShadedTriangleRows(size, size,
                               {corner(a, b, left, top), corner(x1, y1, left, top), corner(x2, y2, left, top)},
                               [&](int y, int x, i64 count, const ShadedRun& shade) {
                                 x += left;
                                 y += top;
                                 if (y >= h || x >= w) return;
                                 const int end = static_cast<int>(std::min<i64>(x + count, w));
                                 cover.Spans.push_back({y, x, end});
                                 shades.push_back(shade);
                               });
            // The rows' colours, shaded together once the buffer holds them all.
            size_t bytesCovered = 0;
            for (const TSpan& sp : cover.Spans) bytesCovered += 3 * static_cast<size_t>(sp.Right - sp.Left);
            // Grown, never cleared: every byte read is shaded first.
            if (cover.Colours.size() < bytesCovered) cover.Colours.resize(bytesCovered);
            {
              RowShader shader;
              uint8_t* pc = cover.Colours.data();
              for (size_t i = 0; i < cover.Spans.size(); ++i) {
                const TSpan& sp = cover.Spans[i];
                shader.Add(pc, sp.Right - sp.Left, shades[i]);
                pc += 3 * static_cast<size_t>(sp.Right - sp.Left);
              }
            }
            const uint8_t* colours = cover.Colours.data();
            for (const TSpan& sp : cover.Spans) {
              if (sp.Y < bottom && sp.Left < right) {
                const size_t bytes = 3 * static_cast<size_t>(std::min(sp.Right, right) - sp.Left);
                AddBothSums(PixelAt(src, sp.Left, sp.Y), PixelAt(dst, sp.Left, sp.Y), colours, bytes, before, after);
              }
              colours += 3 * static_cast<size_t>(sp.Right - sp.Left);
            }
            accepted = after < before;
            if (accepted) {
              const uint8_t* pc = cover.Colours.data();
              for (const TSpan& sp : cover.Spans) {
                uint8_t* pd = PixelAt(dst, sp.Left, sp.Y);
                const size_t bytes = 3 * static_cast<size_t>(sp.Right - sp.Left);
                std::copy(pc, pc + bytes, pd);
                pc += bytes;
              }
            }
          }
        }
        if (!tested) {
          ++st.ShapesUntested;
        } else {
          ++st.ShapesTested;
          if (accepted) {
            ++st.ShapesAccepted;
            rejections = 0;
          } else if (++rejections >= ConvergenceRun) {
            st.Converged = true;
            return end();
          }
        }
      }
      if (k % 50 == 0) {
        if (made && n % 250 == 0) {
          host.ShowProgress(count - n, count, 1, 1);
          if (!preview && !brush) liveDraw();
        }
        if (preview && !brush && n % 1000 == 0) {
          settle();
          ShowInPreview(dst, host);
          PreviewProgressLine(host, static_cast<int>(static_cast<i64>(count - n) * 200 / count));
        }
        host.ProcessMessages();
        if (host.AbortRendering()) return end();
      }
    }
  }
  settle();
}

void RunMosaicChain(bool triangles, const Bitmap24& in, Bitmap24& out, const TEffectParameters& params,
                    RenderHost& host) {
  Bitmap24 a(in);
  Bitmap24 u(in);
  RunMosaic(triangles, a, u, params, host, nullptr);
  ApplyFinishingOptions(u, out, params, host);
}

}  // namespace

void FillShadedTriangle(Bitmap24& bitmap, const std::array<TShadedVertex, 3>& corners) {
  RowShader shader;
  ShadedTriangleRows(bitmap.Width(), bitmap.Height(), corners, [&](int y, int x, i64 count, const ShadedRun& shade) {
    shader.Add(PixelAt(bitmap, x, y), count, shade);
  });
}

int MosaicStepCount(bool triangles, int s1) { return s1 * 128 + (triangles ? 5000 : 4000); }

int MosaicShapeSize(int n, int s1, int s3, int s4) {
  if (n > s1 * 128 + 2000) return 1000;
  return std::min((n >> 7) + 2 * s3 + 20, 2 * s4 + 20);
}

int MosaicStepsTerm(int n, int s1, int previous) {
  return n < 7000 ? (7000 - n) / std::max(1315 - 5 * s1, 1) : previous;
}

int MosaicShapesPerStep(int width, int height, bool preview) {
  return preview ? 0 : (width / 102 + height / 77) / 20 + 2;
}

void ApplyRandomPolygons(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host,
                         TMosaicStats* stats) {
  RunMosaic(false, src, dst, params, host, stats);
}

void ApplyShadedTriangles(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host,
                          TMosaicStats* stats) {
  RunMosaic(true, src, dst, params, host, stats);
}

void RenderRandomPolygons(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                          RenderHost& host) {
  RunMosaicChain(false, source, result, params, host);
}

void PreviewRandomPolygons(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                           RenderHost& host) {
  host.PreviewImage().Canvas.Pen.Color = clWhite;
  RunMosaicChain(false, source, crop, params, host);
}

void PatchRandomPolygons(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  RunMosaicChain(false, patch, out, params, host);
}

void RenderShadedTriangles(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                           RenderHost& host) {
  RunMosaicChain(true, source, result, params, host);
}

void PreviewShadedTriangles(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host) {
  host.PreviewImage().Canvas.Pen.Color = clWhite;
  RunMosaicChain(true, source, crop, params, host);
}

void PatchShadedTriangles(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  RunMosaicChain(true, patch, out, params, host);
}
