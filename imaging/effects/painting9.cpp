#include "imaging/effects/painting9.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imaging/core/drawing.h"
#include "imaging/core/hls.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/filters/finishing.h"

namespace {

using i64 = int64_t;

constexpr int Directions = 150;
constexpr double DirectionStep = 0.0419;
// Past this squared distance every blend weight is at its cap of 90.
constexpr int FarDistanceSquared = (85 * 6) * (85 * 6);

inline const uint8_t* PixelAt(const Bitmap24& b, int x, int y) { return b.Row(y) + 3 * static_cast<size_t>(x); }
inline uint8_t* PixelAt(Bitmap24& b, int x, int y) { return b.Row(y) + 3 * static_cast<size_t>(x); }

inline int DistanceTo(const uint8_t* p, const uint8_t c[3]) {
  return std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
}
inline bool IsWhite(const uint8_t* p) { return p[0] + p[1] + p[2] == 765; }
inline bool SameColour(const uint8_t* p, const uint8_t* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

// floor(s x f) without the library call: the product is exact in a double
// and far inside the int range, so truncating and stepping down when the
// truncation rose gives the same integer.
inline int FloorTimes(int s, float f) {
  const double v = static_cast<double>(s) * f;
  const int t = static_cast<int>(v);
  return t - (v < t ? 1 : 0);
}

// floor(sqrt(v)) div 6 for every v below FarDistanceSquared.
const std::vector<uint8_t>& DistanceSixths() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(FarDistanceSquared);
    int r = 0;
    for (int v = 0; v < FarDistanceSquared; ++v) {
      while ((r + 1) * (r + 1) <= v) ++r;
      t[static_cast<size_t>(v)] = static_cast<uint8_t>(r / 6);
    }
    return t;
  }();
  return table;
}

void PreviewFrame(Bitmap24& image) {
  image.Canvas.Pen.Color = clBlack;
  image.Canvas.Pen.Width = 1;
  image.Canvas.Pen.Style = TPenStyle::psSolid;
  MoveTo(image, 0, 0);
  LineTo(image, 199, 0);
  LineTo(image, 199, 199);
  LineTo(image, 0, 199);
  LineTo(image, 0, 0);
  MoveTo(image, 1, 1);
  LineTo(image, 198, 1);
  LineTo(image, 198, 198);
  LineTo(image, 1, 198);
  LineTo(image, 1, 1);
}

// The pixels of the preview's second ring from the border, which the
// frame's inner lines cover: kept as the picture left them.
class PreviewRing {
 public:
  void Save(const Bitmap24& image) {
    size_ = {image.Width(), image.Height()};
    pixels_.clear();
    Each(image, [&](const uint8_t* p) { pixels_.insert(pixels_.end(), p, p + 3); });
  }
  // False when the preview is not the one saved.
  bool Restore(Bitmap24& image) const {
    if (pixels_.empty() || size_.Width != image.Width() || size_.Height != image.Height()) return false;
    size_t k = 0;
    Each(image, [&](uint8_t* p) {
      std::copy_n(pixels_.data() + k, 3, p);
      k += 3;
    });
    return true;
  }

 private:
  // Rows 1 and H - 2 and columns 1 and W - 2, each pixel once.
  template <class Image, class F>
  static void Each(Image& image, F&& f) {
    const int w = image.Width(), h = image.Height();
    if (w < 3 || h < 3) return;
    for (int x = 1; x <= w - 2; ++x) {
      f(image.Row(1) + 3 * x);
      if (h - 2 != 1) f(image.Row(h - 2) + 3 * x);
    }
    for (int y = 2; y <= h - 3; ++y) {
      f(image.Row(y) + 3);
      if (w - 2 != 1) f(image.Row(y) + 3 * (w - 2));
    }
  }
  TPictureSize size_{0, 0};
  std::vector<uint8_t> pixels_;
};

void Unite(TRect& r, const TRect& add) {
  if (add.Left >= add.Right || add.Top >= add.Bottom) return;
  if (r.Left >= r.Right || r.Top >= r.Bottom) {
    r = add;
    return;
  }
  r = {std::min(r.Left, add.Left), std::min(r.Top, add.Top), std::max(r.Right, add.Right),
       std::max(r.Bottom, add.Bottom)};
}


// A daub chosen by the walk and not yet laid: its spot and colour, its box,
// its polygon, the blend's base weight and the seed its weight draws start
// from.
struct P9Daub {
  std::array<TPoint, Directions> Vertices;
  int X0 = 0, Y0 = 0;
  uint8_t C[3] = {0, 0, 0};
  int MinX = 0, MinY = 0, MaxX = -1, MaxY = -1;
  bool Grained = false;
  int M = 0;
  uint32_t Seed = 0;
  // The generator's step over one column of the box (boxH draws).
  uint32_t ColumnMul = 1, ColumnAdd = 0;
};

// Rows FirstRow .. LastRow - 1 of one pending daub.
struct P9LayTask {
  uint32_t Daub;
  int FirstRow, LastRow;
};

// A ray's walk so far: its next step, its energy, the box of its points.
struct P9Ray {
  int S;
  i64 Energy;
  int MinX, MinY, MaxX, MaxY;
  bool Done;
};

// One step of a direction's ray from its spot: the offset in pixels, and
// in bytes within a picture of the walk's row stride.
struct P9Step {
  int X, Y;
  ptrdiff_t Bytes;
};

#if defined(__x86_64__)
// A pixel's three bytes in the low lanes, the fourth lane clear; the load
// takes four bytes, so the pixel must not be a picture's very last.
inline __m128i PixelLanes(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(static_cast<int>(v & 0xFFFFFFu));
}
#endif

struct P9RayWalk {
  static constexpr size_t Ahead = 12;
  static constexpr size_t ChunkSteps = 64;
  const Bitmap24& Src;
  const Bitmap24& Dst;
  int X0, Y0;
  const uint8_t* C;
  int K, W, H;
  const uint8_t* Cells;
  int GridW;

  // Walks on until the ray ends (true) or, with guard, until its next pixel
  // lies in a cell a pending daub covers (false, the ray kept at that step).
  bool Run(P9Ray& ray, float cs, float sn, std::vector<P9Step>& steps, bool guard) const {
    const int first = ray.S;
    int s = first;
    i64 energy = ray.Energy;
    bool done = true;
    // Everything the steps read, held apart from the table so that the
    // loop keeps it in registers while the table may still grow. Source
    // and painting have one size, so one byte offset serves both.
    const ptrdiff_t stride = Src.Stride();
    const uint8_t* const srcSpot = Src.Row(Y0) + 3 * static_cast<ptrdiff_t>(X0);
    const uint8_t* const dstSpot = Dst.Row(Y0) + 3 * static_cast<ptrdiff_t>(X0);
    // Pixels that start before this byte offset from the spot have a byte
    // after them to spare for a four-byte load.
    const ptrdiff_t wideBefore = (static_cast<ptrdiff_t>(H - 1 - Y0)) * stride + 3 * static_cast<ptrdiff_t>(W - 1 - X0);
    const uintptr_t srcAddress = reinterpret_cast<uintptr_t>(srcSpot), dstAddress = reinterpret_cast<uintptr_t>(dstSpot);
    const int x0 = X0, y0 = Y0, w = W, h = H;
    const i64 k = K;
    const uint8_t c[3] = {C[0], C[1], C[2]};
    const uint8_t* const cells = Cells;
    const int gridW = GridW;
#if defined(__x86_64__)
    const int spotWord = c[0] | c[1] << 8 | c[2] << 16;
    const __m128i spot = _mm_set_epi32(0, spotWord, 0, spotWord);
#endif
    for (bool ended = false; !ended;) {
      // The table reaches ChunkSteps past the points ahead, so the steps in
      // between need no test of its length.
      if (static_cast<size_t>(s) + Ahead >= steps.size()) {
        for (size_t n = steps.size(), want = static_cast<size_t>(s) + Ahead + ChunkSteps; n < want; ++n) {
          const int sx = FloorTimes(static_cast<int>(n), cs), sy = FloorTimes(static_cast<int>(n), sn);
          steps.push_back({sx, sy, sy * stride + 3 * static_cast<ptrdiff_t>(sx)});
        }
      }
      const P9Step* const at = steps.data();
      const int limit = static_cast<int>(steps.size() - Ahead);
      ended = true;
      while (energy > 0) {
        if (s >= limit) {
          ended = false;
          break;
        }
        // The points ahead are known before the energy is: ask for their
        // pixels early, as a steep ray meets a new row at every step.
        // A point past the picture's edge asks for an address that may
        // hold nothing, which a prefetch ignores.
        const ptrdiff_t ahead = at[s + Ahead].Bytes;
        __builtin_prefetch(reinterpret_cast<const void*>(srcAddress + static_cast<uintptr_t>(ahead)));
        __builtin_prefetch(reinterpret_cast<const void*>(dstAddress + static_cast<uintptr_t>(ahead)));
        const P9Step& step = at[s];
        const int px = x0 + step.X, py = y0 + step.Y;
        if (static_cast<unsigned>(px) >= static_cast<unsigned>(w) || static_cast<unsigned>(py) >= static_cast<unsigned>(h))
          break;
        if (guard && cells[static_cast<size_t>(py >> 4) * gridW + (px >> 4)]) {
          done = false;
          break;
        }
        int fromSrc, fromDst;
#if defined(__x86_64__)
        if (step.Bytes < wideBefore) {
          const __m128i sums =
              _mm_sad_epu8(_mm_unpacklo_epi64(PixelLanes(srcSpot + step.Bytes), PixelLanes(dstSpot + step.Bytes)), spot);
          fromSrc = _mm_cvtsi128_si32(sums);
          fromDst = _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
        } else
#endif
        {
          fromSrc = DistanceTo(srcSpot + step.Bytes, c);
          fromDst = DistanceTo(dstSpot + step.Bytes, c);
        }
        int dd = fromSrc - fromDst / 19;
        dd = dd > 300 ? 4 * dd : dd > 120 ? 2 * dd : dd;
        energy -= dd * k;
        ++s;
      }
    }
    // A ray's points run monotonically in x and in y, so the first and the
    // last point visited bound them all.
    int minX = ray.MinX, minY = ray.MinY, maxX = ray.MaxX, maxY = ray.MaxY;
    if (s > first) {
      const P9Step a = steps[static_cast<size_t>(first)], b = steps[static_cast<size_t>(s - 1)];
      minX = std::min({minX, X0 + a.X, X0 + b.X});
      maxX = std::max({maxX, X0 + a.X, X0 + b.X});
      minY = std::min({minY, Y0 + a.Y, Y0 + b.Y});
      maxY = std::max({maxY, Y0 + a.Y, Y0 + b.Y});
    }
    ray = P9Ray{s, energy, minX, minY, maxX, maxY, done};
    return done;
  }
};

// Lays rows firstRow .. lastRow - 1 of a daub's box into dst: the work copy
// is dst with the polygon in the daub's colour, grained where it holds that
// colour exactly in a large box; then every pixel where the copy differs
// from dst is blended with its weight draw, the box's draws running column
// by column.
void LayDaubRows(const P9Daub& d, int firstRow, int lastRow, int w, int h, const std::vector<uint8_t>& sixths,
                 const std::vector<int8_t>& grains, Bitmap24& dst, std::vector<TSpan>& spans,
                 std::vector<uint32_t>& columnMul, std::vector<uint32_t>& columnAdd) {
  PolygonSpans(d.Vertices, w, h, firstRow, lastRow, spans);
  const int boxW = d.MaxX - d.MinX + 1;
  columnMul.resize(static_cast<size_t>(boxW));
  columnAdd.resize(static_cast<size_t>(boxW));
  uint32_t mul = 1, add = 0;
  for (int i = 0; i < boxW; ++i) {
    columnMul[static_cast<size_t>(i)] = mul;
    columnAdd[static_cast<size_t>(i)] = add;
    add = add * d.ColumnMul + d.ColumnAdd;
    mul *= d.ColumnMul;
  }
  // The seed of the draw for (MinX, y).
  uint32_t rowSeed = RandomSeedAfter(d.Seed, static_cast<uint64_t>(firstRow - d.MinY) + 1);
  const uint8_t* c = d.C;
  size_t next = 0;
  for (int y = firstRow; y < lastRow; ++y, rowSeed = rowSeed * RandomMultiplier + RandomIncrement) {
    uint8_t* row = dst.Row(y);
    const int8_t* grainRow = d.Grained ? grains.data() + size_t{1023} * static_cast<size_t>(y % 767) : nullptr;
    const int dy = y - d.Y0;
    auto blend = [&](int x, const uint8_t* wv) {
      uint8_t* pd = row + 3 * static_cast<size_t>(x);
      if (SameColour(pd, wv)) return;
      const size_t i = static_cast<size_t>(x - d.MinX);
      const uint32_t seed = columnMul[i] * rowSeed + columnAdd[i];
      const int draw = static_cast<int>((static_cast<uint64_t>(seed) * 5u) >> 32);
      const int dx = x - d.X0;
      const int v = dx * dx + dy * dy;
      const int near = v < FarDistanceSquared ? sixths[static_cast<size_t>(v)] : 90;
      const int weight = std::min(near + d.M + draw, 90);
      for (int ch = 0; ch < 3; ++ch) pd[ch] = static_cast<uint8_t>((pd[ch] * weight + wv[ch] * (100 - weight)) / 100);
    };
    auto grained = [&](int x, uint8_t out[3]) {
      const int grain = grainRow[(x + c[2]) % 1023];
      for (int ch = 0; ch < 3; ++ch) out[ch] = ClampByte(c[ch] + grain);
    };
    // Pixels outside the polygon: in a grained box those holding the
    // daub's colour take the grain; the others stay.
    auto outside = [&](int from, int to) {
      if (!grainRow) return;
      for (int x = from; x < to; ++x) {
        if (!SameColour(row + 3 * static_cast<size_t>(x), c)) continue;
        uint8_t wv[3];
        grained(x, wv);
        blend(x, wv);
      }
    };
    while (next < spans.size() && spans[next].Y < y) ++next;
    int x = d.MinX;
    for (; next < spans.size() && spans[next].Y == y; ++next) {
      const int left = std::max(spans[next].Left, x), right = std::min(spans[next].Right, d.MaxX + 1);
      if (left >= right) continue;
      outside(x, left);
      for (int px = left; px < right; ++px) {
        uint8_t wv[3] = {c[0], c[1], c[2]};
        if (grainRow) grained(px, wv);
        blend(px, wv);
      }
      x = right;
    }
    outside(x, d.MaxX + 1);
  }
}
}  // namespace

int Painting9RayCost(int a1) { return (255 - a1) / 20 + 1; }

int Painting9Attempts(int width, int height) {
  return static_cast<int>(std::clamp<i64>(static_cast<i64>(width) * height / 40000, 1, 100));
}

void ApplyPainting9(const Bitmap24& src, Bitmap24& dst, int a0, int a1, int a2, int a3, int a4,
                    const TEffectParameters& params, RenderHost& host) {
  ApplyPainting9(src, dst, a0, a1, a2, a3, a4, params, host, nullptr);
}

void ApplyPainting9(const Bitmap24& src, Bitmap24& dst, int a0, int a1, int a2, int a3, int a4,
                    const TEffectParameters& params, RenderHost& host, TPainting9Schedule* schedule) {
  const bool preview = IsPreviewRender(host);
  const bool brush = host.BrushMode();
  const int k = Painting9RayCost(a1);
  dst.Canvas.Brush.Color = clWhite;
  dst.Fill(clWhite);
  {
    Bitmap24& image = host.PreviewImage();
    StartPreviewProgress(host);
    image.Canvas.Brush.Color = clWhite;
    image.Canvas.Brush.Style = TBrushStyle::bsSolid;
    if (preview) {
      FillRect(image, {1, 1, 199, 199});
      host.RepaintPreview();
      host.ProcessMessages();
    }
  }
  EnsurePaintTextures(host);
  RandSeed = 1969;
  const int mean = WatercolorTextureMean;
  std::array<float, Directions> cosines{}, sines{};
  for (int i = 0; i < Directions; ++i) {
    cosines[static_cast<size_t>(i)] = static_cast<float>(std::cos(i * DirectionStep));
    sines[static_cast<size_t>(i)] = static_cast<float>(std::sin(i * DirectionStep));
  }
  const int w = src.Width(), h = src.Height();
  if (w <= 0 || h <= 0 || dst.Width() != w || dst.Height() != h) return;

  host.ShowProgress(0, 100, 1, 2);
  Bitmap24 edges(w, h);
  edges.Fill(clWhite);
  if (a3 > 0) DrawEdgeStrokes(src, edges, 50 - a3 / 8, 210, 15, params, host);
  host.ProcessMessages();

  const std::vector<uint8_t>& sixths = DistanceSixths();
  // The texture's grain, (mean - texture) x 64 div 255, for columns 0 ..
  // 1022 of texture row r at grains[1023 r], each row worked out by the walk
  // the first time a daub needs it (the lays only read them).
  std::vector<int8_t> grains;
  std::vector<bool> grainRowReady;
  auto PrepareGrainRow = [&](int r) {
    if (grains.empty()) {
      grains.resize(size_t{1023} * 767);
      grainRowReady.assign(767, false);
    }
    if (grainRowReady[static_cast<size_t>(r)]) return;
    int8_t* row = grains.data() + size_t{1023} * static_cast<size_t>(r);
    for (int x = 0; x < 1023; ++x)
      row[x] = static_cast<int8_t>((mean - WatercolorTextureTable[PaintTextureIndex(x, r)]) * 64 / 255);
    grainRowReady[static_cast<size_t>(r)] = true;
  };
  const int attempts = Painting9Attempts(w, h);
  const int b = 105 - a2;
  const int iterations = 75 * a0;
  // Each direction's ray offsets by step (floor of step x cosine and sine),
  // worked out once as far as any ray has reached; entry 0 is unused.
  std::array<std::vector<P9Step>, Directions> raySteps;
  for (auto& steps : raySteps) steps.assign(1, P9Step{0, 0, 0});
  // The part of dst the result pane (the preview in a preview) has not been
  // shown yet.
  TRect unshown{0, 0, w, h};
  bool previewShown = false;
  int64_t previewShownAtPasses = -1;
  PreviewRing ringUnderFrame;

  // The walk chooses the daubs in order; laying a daub (polygon, grain,
  // blend) is put off, so several are laid at once and a large one by
  // bands. A daub reads dst only at its tries and its rays' points, and
  // writes only its box: the walk waits for the pending daubs (lays them)
  // only when it is about to read a pixel one of them covers, and a daub
  // whose box meets a pending one waits for it too, so the pending boxes
  // stay apart and every pixel sees its daubs in order.
  TPainting9Schedule noSchedule;
  TPainting9Schedule& plan = schedule ? *schedule : noSchedule;
  plan.Daubs = plan.Waits = plan.Lays = plan.LaidAhead = plan.RaySteps = plan.SplitRaySteps = 0;
  const int gridW = (w + 15) >> 4, gridH = (h + 15) >> 4;
  std::vector<uint8_t> pendingCells(static_cast<size_t>(gridW) * gridH, 0);
  std::vector<P9Daub> pending;
  size_t pendingCount = 0;
  i64 pendingPixels = 0;
  // Work since the last pump, in ray steps (a laid pixel counts a quarter).
  i64 workSincePump = 0;
  auto CellsOf = [&](const P9Daub& d, auto&& each) {
    for (int gy = d.MinY >> 4; gy <= d.MaxY >> 4; ++gy)
      for (int gx = d.MinX >> 4; gx <= d.MaxX >> 4; ++gx)
        if (each(pendingCells[static_cast<size_t>(gy) * gridW + gx])) return true;
    return false;
  };
  std::vector<P9LayTask> tasks;
  auto LayPending = [&] {
    if (pendingCount == 0) return;
    tasks.clear();
    for (size_t i = 0; i < pendingCount; ++i) {
      const P9Daub& d = pending[i];
      const int boxW = d.MaxX - d.MinX + 1;
      // Bands of a few thousand pixels, so that even a batch of one daub
      // is shared out.
      const int band = std::max(1, 8192 / boxW);
      for (int y = d.MinY; y <= d.MaxY; y += band) tasks.push_back({static_cast<uint32_t>(i), y, std::min(d.MaxY + 1, y + band)});
    }
    ParallelFor(0, static_cast<int>(tasks.size()), 1, [&](int first, int last) {
      std::vector<TSpan> spans;
      std::vector<uint32_t> columnMul, columnAdd;
      for (int k = first; k < last; ++k) {
        const P9LayTask& task = tasks[static_cast<size_t>(k)];
        LayDaubRows(pending[task.Daub], task.FirstRow, task.LastRow, w, h, sixths, grains, dst, spans, columnMul,
                    columnAdd);
      }
    });
    for (size_t i = 0; i < pendingCount; ++i) {
      const P9Daub& d = pending[i];
      CellsOf(d, [](uint8_t& cell) {
        cell = 0;
        return false;
      });
      Unite(unshown, {d.MinX, d.MinY, d.MaxX + 1, d.MaxY + 1});
    }
    if (pendingCount > 1) plan.LaidAhead += static_cast<i64>(pendingCount) - 1;
    ++plan.Lays;
    pendingCount = 0;
    pendingPixels = 0;
  };
  // The walk is about to read dst at (x, y).
  auto Settled = [&](int x, int y) {
    if (pendingCount && pendingCells[static_cast<size_t>(y >> 4) * gridW + (x >> 4)]) {
      ++plan.Waits;
      LayPending();
    }
    return PixelAt(dst, x, y);
  };
  std::array<P9Ray, Directions> rays;
  i64 lastRaySteps = 0;

  for (int t = 0; t <= iterations; ++t) {
    const int reach = (185000 - 2 * t) / 100;
    for (int j = 0; j <= attempts; ++j) {
      const int budget = Random(6 * b) + 2 * b;
      int failures = 0;
      int x0 = 0, y0 = 0;
      uint8_t c[3] = {0, 0, 0};
      int diff = 0;
      bool taken = false;
      for (;;) {
        x0 = Random(w - 1);
        y0 = Random(h - 1);
        if (t < 12 * a0) {
          for (int again = 0; again < 4 && !IsWhite(Settled(x0, y0)); ++again) {
            x0 = Random(w - 1);
            y0 = Random(h - 1);
          }
        }
        const uint8_t* s = PixelAt(src, x0, y0);
        c[0] = s[0];
        c[1] = s[1];
        c[2] = s[2];
        const uint8_t* d = Settled(x0, y0);
        diff = DistanceTo(d, c);
        if (IsWhite(d) && c[0] + c[1] + c[2] < 700) {
          taken = true;
          break;
        }
        if (++failures >= 10) break;
        if (diff > budget) {
          taken = true;
          break;
        }
      }

      if (taken) {
        // Rays: each walks until its energy is spent or it leaves the
        // picture, and stops early at a pixel a pending daub covers; then
        // the pending daubs are laid and the stopped rays go on.
        const P9RayWalk walk{src, dst, x0, y0, c, k, w, h, pendingCells.data(), gridW};
        for (int i = 0; i < Directions; ++i) rays[static_cast<size_t>(i)] = P9Ray{1, reach, w, h, 0, 0, false};
        // Rays like the last daub's long ones are walked on every thread.
        const bool wide = lastRaySteps > 12000;
        for (;;) {
          const bool guard = pendingCount > 0;
          bool stopped = false;
          if (wide) {
            std::array<uint8_t, Directions> blocked{};
            ParallelFor(0, Directions, 8, [&](int first, int last) {
              for (int i = first; i < last; ++i) {
                P9Ray& ray = rays[static_cast<size_t>(i)];
                if (!ray.Done)
                  blocked[static_cast<size_t>(i)] = !walk.Run(ray, cosines[static_cast<size_t>(i)],
                                                               sines[static_cast<size_t>(i)],
                                                               raySteps[static_cast<size_t>(i)], guard);
              }
            });
            for (uint8_t b1 : blocked) stopped |= b1 != 0;
          } else {
            for (int i = 0; i < Directions; ++i) {
              P9Ray& ray = rays[static_cast<size_t>(i)];
              if (ray.Done) continue;
              if (!walk.Run(ray, cosines[static_cast<size_t>(i)], sines[static_cast<size_t>(i)],
                            raySteps[static_cast<size_t>(i)], guard)) {
                stopped = true;
                break;
              }
            }
          }
          if (!stopped) break;
          ++plan.Waits;
          LayPending();
        }
        const size_t slot = pendingCount;
        if (slot == pending.size()) pending.emplace_back();
        P9Daub* daub = &pending[slot];
        int minX = w, minY = h, maxX = 0, maxY = 0;
        int prev = 0;
        i64 steps = 0;
        for (int i = 0; i < Directions; ++i) {
          const P9Ray& ray = rays[static_cast<size_t>(i)];
          minX = std::min(minX, ray.MinX);
          minY = std::min(minY, ray.MinY);
          maxX = std::max(maxX, ray.MaxX);
          maxY = std::max(maxY, ray.MaxY);
          steps += ray.S;
          int s = ray.S;
          if (prev > 0) s = (4 * s + 7 * prev) / 11;
          const int len = (100 - Random(6)) * s / 100;
          prev = len;
          daub->Vertices[static_cast<size_t>(i)] = {x0 + FloorTimes(len, cosines[static_cast<size_t>(i)]),
                                                    y0 + FloorTimes(len, sines[static_cast<size_t>(i)])};
        }
        lastRaySteps = steps;
        plan.RaySteps += steps;
        if (wide) plan.SplitRaySteps += steps;
        daub->X0 = x0;
        daub->Y0 = y0;
        daub->C[0] = c[0];
        daub->C[1] = c[1];
        daub->C[2] = c[2];
        daub->MinX = minX;
        daub->MinY = minY;
        daub->MaxX = maxX;
        daub->MaxY = maxY;
        daub->Grained = std::abs(minX - maxX) + std::abs(minY - maxY) >= 20;
        daub->M = Random(30 - diff * 30 / 765) + 5;
        daub->Seed = RandSeed;
        ++plan.Daubs;
        // Rays that all left the picture at once visit no pixel: the box
        // is empty and the daub changes nothing.
        const bool empty = minX > maxX || minY > maxY;
        if (!empty) {
          const i64 boxW = maxX - minX + 1, boxH = maxY - minY + 1;
          // One weight draw per box pixel, column by column: the next column
          // starts boxH draws on.
          daub->ColumnMul = RandomSeedAfter(1, static_cast<uint64_t>(boxH)) - RandomSeedAfter(0, static_cast<uint64_t>(boxH));
          daub->ColumnAdd = RandomSeedAfter(0, static_cast<uint64_t>(boxH));
          RandomSkip(static_cast<uint64_t>(boxW * boxH));
          if (daub->Grained)
            for (int y = minY; y <= maxY && y < minY + 767; ++y) PrepareGrainRow(y % 767);
          workSincePump += steps + boxW * boxH / 4;
          // A daub whose box meets a pending one is laid after it.
          if (pendingCount && CellsOf(*daub, [](uint8_t& cell) { return cell != 0; })) {
            ++plan.Waits;
            LayPending();
          }
          if (slot != pendingCount) std::swap(pending[slot], pending[pendingCount]);
          P9Daub& added = pending[pendingCount++];
          CellsOf(added, [](uint8_t& cell) {
            cell = 1;
            return false;
          });
          pendingPixels += boxW * boxH;
          if (plan.LayEachAtOnce || (!plan.Unbounded && (pendingPixels > 1500000 || pendingCount >= 512)))
            LayPending();
        }
      }

      if (t % 25 == 0) {
        host.ShowProgress(t, 100 * a0, 2, 2);
        host.ProcessMessages();
        workSincePump = 0;
        if (t % 50 == 0 && !brush) {
          // The live display shows the daubs laid so far.
          if (!preview) {
            Bitmap24* pane = host.ResultPicture();
            if (host.Busy() && pane) {
              if (unshown.Left < unshown.Right && unshown.Top < unshown.Bottom)
                CopyRect(*pane, unshown, dst, unshown);
              unshown = {};
              host.RepaintResultPane();
            }
          } else {
            // The preview still holds dst as last shown, under the frame,
            // unless a pump that ran events may have drawn on it: then the
            // picture under the frame's inner ring goes back and only the
            // daubs laid since are drawn again.
            Bitmap24& image = host.PreviewImage();
            const int64_t passes = host.EventPasses();
            if (previewShown && passes >= 0 && passes == previewShownAtPasses &&
                ringUnderFrame.Restore(image)) {
              ShowChangeInPreview(dst, unshown, host);
            } else {
              ShowInPreview(dst, host);
            }
            unshown = {};
            previewShown = true;
            previewShownAtPasses = passes;
            ringUnderFrame.Save(image);
            PreviewFrame(image);
          }
        }
      } else if (workSincePump > 2000000) {
        // Between the iterations' own progress points: finer progress, by
        // the attempts made, and a pump.
        const int unit = attempts + 1;
        host.ShowProgress(t * unit + j + 1, 100 * a0 * unit, 2, 2);
        host.ProcessMessages();
        workSincePump = 0;
      }
      if (host.AbortRendering()) {
        LayPending();
        host.ShowProgress(101, 100, 2, 2);
        return;
      }
    }
  }
  LayPending();

  // Lightness raised on pale, unsaturated pixels, then the offset.
  const int offset = a4 / 5;
  const i64 lightDivisor = static_cast<i64>(255 - a4) * 32 + 2;
  ParallelFor(0, h, RowsPerBatch(w, 20.0) / 4 + 1, [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      uint8_t* p = dst.Row(y);
      for (int x = 0; x < w; ++x, p += 3) {
        int hue = 0, light = 0, sat = 0;
        // ColorRGBToHLS and ColorHLSToRGB, inline.
        hls::FromRgb(p[2], p[1], p[0], hue, light, sat);
        if (a4 > 0) {
          const i64 u = (static_cast<i64>(240 - sat) * 2 + (light - 128) / 2) * 255 / lightDivisor;
          if (u > 0) light = static_cast<int>(std::min<i64>(light + u, 240));
        }
        hue %= hls::HlsMax;
        if (hue < 0) hue += hls::HlsMax;
        uint8_t toned[3];
        hls::ToBgr(hue, std::clamp(light, 0, hls::HlsMax), std::clamp(sat, 0, hls::HlsMax), toned);
        for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(std::min(toned[ch] + offset, 255));
      }
    }
  });

  // Multiply with the edge layer; the last column and row stay.
  ParallelFor(0, h - 1, RowsPerBatch(w, 4.0) / 4 + 1, [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      uint8_t* p = dst.Row(y);
      const uint8_t* e = edges.Row(y);
      for (int x = 0; x <= w - 2; ++x, p += 3, e += 3) {
        const int g = (std::max<int>(e[0], 20) + std::max<int>(e[1], 20) + std::max<int>(e[2], 20)) / 3;
        for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(((p[ch] * g / 255) * a3 + p[ch] * (255 - a3)) / 255);
      }
    }
  });
  host.ShowProgress(101, 100, 2, 2);
  host.RepaintResultPane();
}

namespace {

void Painting9Of(const Bitmap24& in, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  const auto& s = params.SliderValues;
  ApplyPainting9(in, out, s[kPainting9Iterations], s[kPainting9BrushSize], s[kPainting9Precision],
                 s[kPainting9EdgeIntensity], s[kPainting9Darken], params, host);
}

}  // namespace

void RenderPainting9(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 a(source);
  Bitmap24 b(source);
  host.ShowProgress(0, 100, 1, 1);
  Painting9Of(a, b, params, host);
  ApplyFinishingOptions(b, a, params, host);
  result = std::move(a);
  host.ShowProgress(101, 100, 1, 1);
}

void PreviewPainting9(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  const Bitmap24 t(source);
  Bitmap24 e(source);
  Painting9Of(t, e, params, host);
  ApplyFinishingOptions(e, crop, params, host);
}

void PatchPainting9(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  out.SetSize(patch.Width(), patch.Height());
  Painting9Of(patch, out, params, host);
  ApplyFinishingOptions(out, out, params, host);
}
