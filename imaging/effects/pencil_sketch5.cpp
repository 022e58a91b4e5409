#include "imaging/effects/pencil_sketch5.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/core/vector_targets.h"
#include "imaging/filters/tone_filters.h"

namespace {

constexpr int TileWidth = 256, TileHeight = 205, TileCount = 10;

// The angles of the pass-1 lines: -(r + 700) / 1000 for r = 0..99, the same
// plus 1.8, and -0.65; with the floored offsets of their points h = 0..7.
constexpr int LineAngles = 201, SteepAngle = 200, MaxLinePoints = 8;
struct LineOffsets {
  std::array<std::array<int8_t, MaxLinePoints>, LineAngles> Dx, Dy;
};

const LineOffsets& PassOneOffsets() {
  static const LineOffsets table = [] {
    LineOffsets t{};
    for (int code = 0; code < LineAngles; ++code) {
      double a = -0.65;
      if (code < SteepAngle) {
        a = -static_cast<double>(code % 100 + 700) / 1000;
        if (code >= 100) a = a + 1.8;
      }
      for (int h = 0; h < MaxLinePoints; ++h) {
        t.Dx[static_cast<size_t>(code)][static_cast<size_t>(h)] = static_cast<int8_t>(std::floor(std::sin(a) * h));
        t.Dy[static_cast<size_t>(code)][static_cast<size_t>(h)] = static_cast<int8_t>(std::floor(std::cos(a) * h));
      }
    }
    return t;
  }();
  return table;
}

// The sheet the passes draw on: points outside are moved to its edge, and a
// darkened channel stops at 0.
class Sheet {
 public:
  explicit Sheet(Bitmap24& b) : base_(b.Row(0)), stride_(b.Stride()), maxX_(b.Width() - 1), maxY_(b.Height() - 1) {}
  void Darken(int x, int y, int s) {
    x = std::clamp(x, 0, maxX_);
    y = std::clamp(y, 0, maxY_);
    DarkenAt(base_ + y * stride_ + 3 * x, s);
  }
  static void DarkenAt(uint8_t* p, int s) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::max(p[c] - s, 0));
  }
  uint8_t* At(int x, int y) const { return base_ + y * stride_ + 3 * x; }
  ptrdiff_t Stride() const { return stride_; }

 private:
  uint8_t* base_;
  ptrdiff_t stride_;
  int maxX_, maxY_;
};

int Tone(const uint8_t* p) { return 255 - (p[0] + p[1] + p[2]) / 3; }

// One slanted pencil line of pass 1; draws its random numbers in order from
// the seed the row holds (a local, since the byte stores of the drawing
// could otherwise alias the generator's seed and keep it in memory). Where
// every point of every line lies on the sheet (7 pixels from each edge) the
// points are reached by byte offsets without moving them to the edge.
struct ToneDraws {
  int sixth, lineDraw, countDraw;  // t div 6, 256 - t div 2, t div 35
};

template <bool Inside>
inline void PassOneLine(Sheet& sheet, uint32_t& seed, int x, int y, const ToneDraws& d, int darken8,
                        const LineOffsets& off, const std::vector<ptrdiff_t>& bytesOff, int code) {
  int j = d.sixth - RandomFrom(seed, 10) - darken8;
  if (j <= 0 || RandomFrom(seed, d.lineDraw) > 150) return;
  const int n = RandomFrom(seed, d.countDraw) + 1;
  if constexpr (Inside) {
    uint8_t* centre = sheet.At(x, y);
    const ptrdiff_t* o = bytesOff.data() + static_cast<size_t>(code) * MaxLinePoints;
    for (int h = 0; h < n; ++h) {
      j = std::max(j - 1, 1);
      Sheet::DarkenAt(centre + o[h], j);
      Sheet::DarkenAt(centre - o[h], j);
    }
  } else {
    const auto& dx = off.Dx[static_cast<size_t>(code)];
    const auto& dy = off.Dy[static_cast<size_t>(code)];
    for (int h = 0; h < n; ++h) {
      j = std::max(j - 1, 1);
      sheet.Darken(x + dx[static_cast<size_t>(h)], y + dy[static_cast<size_t>(h)], j);
      sheet.Darken(x - dx[static_cast<size_t>(h)], y - dy[static_cast<size_t>(h)], j);
    }
  }
}

template <bool Inside>
inline void PassOnePixel(Sheet& sheet, uint32_t& seed, int x, int y, int t, const ToneDraws& d, int darken8,
                         const LineOffsets& off, const std::vector<ptrdiff_t>& bytesOff) {
  int code = RandomFrom(seed, 100);
  if (RandomFrom(seed, t / 20 + 100) >= 95) code += 100;
  PassOneLine<Inside>(sheet, seed, x, y, d, darken8, off, bytesOff, code);
  if (RandomFrom(seed, t / 20 + 100) >= 99) code = SteepAngle;
  PassOneLine<Inside>(sheet, seed, x, y, d, darken8, off, bytesOff, code);
}

constexpr int LineReach = MaxLinePoints - 1;

void PassOneRow(const Bitmap24& work, Sheet& sheet, int y, int darken, const std::vector<ptrdiff_t>& bytesOff) {
  static const std::array<ToneDraws, 256> draws = [] {
    std::array<ToneDraws, 256> t{};
    for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = {v / 6, 256 - v / 2, v / 35};
    return t;
  }();
  const uint8_t* p = work.Row(y);
  const LineOffsets& off = PassOneOffsets();
  const int darken8 = darken / 8;
  const int w = work.Width();
  const bool insideRow = y >= LineReach && y + LineReach < work.Height();
  const int insideFrom = insideRow ? LineReach : w, insideTo = insideRow ? w - LineReach : w;
  uint32_t seed = RandSeed;
  for (int x = 0; x < w; ++x, p += 3) {
    const int t = Tone(p);
    const ToneDraws& d = draws[static_cast<size_t>(t)];
    if (x >= insideFrom && x < insideTo)
      PassOnePixel<true>(sheet, seed, x, y, t, d, darken8, off, bytesOff);
    else
      PassOnePixel<false>(sheet, seed, x, y, t, d, darken8, off, bytesOff);
  }
  RandSeed = seed;
}

// The byte offsets of the pass-1 line points on a sheet with this stride.
std::vector<ptrdiff_t> LineByteOffsets(ptrdiff_t stride) {
  const LineOffsets& off = PassOneOffsets();
  std::vector<ptrdiff_t> bytes(static_cast<size_t>(LineAngles) * MaxLinePoints);
  for (size_t code = 0; code < LineAngles; ++code)
    for (size_t h = 0; h < MaxLinePoints; ++h)
      bytes[code * MaxLinePoints + h] = off.Dy[code][h] * stride + 3 * off.Dx[code][h];
  return bytes;
}

// Per byte of a working-copy row (channel k of pixel x at 3x + k), the
// vertical and horizontal gradients of passes 2 and 3, then at every byte the
// strength E the pass would find if a pixel started there; all for the whole
// row at once so that the compiler can use vector lanes (16 bits hold every
// value: the gradients are at most 16 x 255 either way). Only E at 3x is a
// pixel's; the rest is computed because lanes are cheaper than gathering.
struct RowGradients {
  explicit RowGradients(int w)
      : gy(3 * static_cast<size_t>(std::max(w, 0)) + 2), gx(gy.size()), my(gy.size()), mx(gy.size()),
        strength(gy.size()) {}
  std::vector<int16_t> gy, gx, my, mx, strength;
};

VELLUMINE_CLONES void ComputeRowGradients(const Bitmap24& work, int y, int divisor, RowGradients& g) {
  const uint8_t* up = work.Row(y - 1);
  const uint8_t* mid = work.Row(y);
  const uint8_t* down = work.Row(y + 1);
  int16_t* __restrict gy = g.gy.data();
  int16_t* __restrict gx = g.gx.data();
  int16_t* __restrict my = g.my.data();
  int16_t* __restrict mx = g.mx.data();
  int16_t* __restrict strength = g.strength.data();
  const size_t end = 3 * static_cast<size_t>(work.Width() - 1);
  for (size_t i = 3; i < end; ++i) {
    gy[i] = static_cast<int16_t>(3 * up[i - 3] + 10 * up[i] + 3 * up[i + 3] - 3 * down[i - 3] - 10 * down[i] -
                                 3 * down[i + 3]);
    gx[i] = static_cast<int16_t>(3 * up[i - 3] + 10 * mid[i - 3] + 3 * down[i - 3] - 3 * up[i + 3] - 10 * mid[i + 3] -
                                 3 * down[i + 3]);
  }
  // The largest signed value of the three channels, divided by 4 (towards
  // zero), and the strength; in 16-bit lanes throughout.
  for (size_t i = 3; i < end; ++i) {
    int16_t a = std::max(std::max(gy[i], gy[i + 1]), gy[i + 2]);
    int16_t b = std::max(std::max(gx[i], gx[i + 1]), gx[i + 2]);
    a = static_cast<int16_t>((a + ((a >> 15) & 3)) >> 2);
    b = static_cast<int16_t>((b + ((b >> 15) & 3)) >> 2);
    my[i] = a;
    mx[i] = b;
    const int16_t sum = static_cast<int16_t>((a < 0 ? -a : a) + (b < 0 ? -b : b));
    // sum <= 2040: sum div 5 = (sum * 13108) div 2^16 there.
    strength[i] = static_cast<int16_t>(divisor == 5 ? (static_cast<uint32_t>(sum) * 13108u) >> 16 : sum >> 3);
  }
}

// Outline strokes along the edges of one row, for pass 2 (divisor 5, step
// 12) or pass 3 (8, 14).
void OutlineRow(const Bitmap24& work, Sheet& sheet, int y, int divisor, int step, int threshold, int intensity,
                RowGradients& g) {
  ComputeRowGradients(work, y, divisor, g);
  const uint8_t* mid = work.Row(y);
  const int16_t* strength = g.strength.data();
  const int lighten = (135 - intensity) / 8;
  for (int x = 1; x + 1 < work.Width(); ++x) {
    const int c = 3 * x;
    const int e = strength[c];
    if (e < threshold) continue;
    const int my = g.my[static_cast<size_t>(c)], mx = g.mx[static_cast<size_t>(c)];
    const double theta = std::atan2(static_cast<double>(my), static_cast<double>(mx)) + 1.5707;
    const double cs = std::cos(theta), sn = std::sin(theta);
    const int t = Tone(mid + c);
    const int count = e / step;
    for (int h = 0; h <= count; ++h) {
      const int v = std::min(t / 20 + (count - h) / 8, 255);
      const int s = std::max(v - lighten, 1);
      const int ox = static_cast<int>(std::floor(cs * h)), oy = static_cast<int>(std::floor(sn * h));
      sheet.Darken(x + ox, y + oy, s);
      sheet.Darken(x - ox, y - oy, s);
    }
  }
}

// The source colour into the dark parts of the sketch, by the fraction C/255.
// With C a byte every sum is at most 255 x 255, so the lanes may work in 16
// bits, with x div 255 = (x + 1 + x div 256) div 256 there.
void ColourStage(const Bitmap24& work, Bitmap24& dst, int c) {
  const size_t rowBytes = 3 * static_cast<size_t>(dst.Width());
  ParallelFor(0, dst.Height(), GrainRows(dst.Width()), [&](int first, int last) {
  for (int y = first; y < last; ++y) {
    const uint8_t* w = work.Row(y);
    uint8_t* d = dst.Row(y);
    // The row's length in a local: a byte written may alias the capture, so
    // a length read through it is read again at every byte and the loop is
    // not vectorised.
    const size_t bytes = rowBytes;
    if (c >= 0 && c <= 255) {
      const uint16_t keep = static_cast<uint16_t>(255 - c), take = static_cast<uint16_t>(c);
      for (size_t i = 0; i < bytes; ++i) {
        const uint16_t dv = d[i];
        const uint16_t m = static_cast<uint16_t>(((255 - w[i]) * (255 - dv)) >> 8);
        const uint16_t x = static_cast<uint16_t>(dv * keep + (255 - m) * take);
        d[i] = static_cast<uint8_t>((x + 1 + (x >> 8)) >> 8);
      }
    } else {
      for (size_t i = 0; i < bytes; ++i) {
        const int m = ((255 - w[i]) * (255 - d[i])) / 256;
        d[i] = static_cast<uint8_t>((d[i] * (255 - c) + (255 - m) * c) / 255);
      }
    }
  }
  });
}

int PencilTextureStrength(int item) {
  switch (item) {
    case 1: return 200;
    case 2: return 400;
    default: return 128;
  }
}


// The ten pencil tiles as the stamping uses them: cut from the sheet (the
// block at column k mod 5, row k div 5; white where the sheet does not
// reach) and tiles 2..7 sharpened once; an eleventh, white. Cutting and
// sharpening them is a good part of a preview's time, so they are kept
// between runs (2.5 MB) and made again only when the sheet's pixels differ
// from those they were cut from.
constexpr size_t TileRowBytes = 3 * TileWidth;
constexpr size_t TileBytes = TileRowBytes * TileHeight;

class PencilTiles {
 public:
  const uint8_t* Row(int k, int y) const {
    if (k >= TileCount) return white_.data();
    const std::vector<uint8_t>& from = k >= 2 && k <= 7 ? sharpened_ : raw_;
    const size_t first = k >= 2 && k <= 7 ? 2 : 0;
    return from.data() + (static_cast<size_t>(k) - first) * TileBytes + static_cast<size_t>(y) * TileRowBytes;
  }

  // Makes the tiles for this sheet (none: all white) unless they are made.
  void Update(const Bitmap24* sheet) {
    const int w = sheet ? sheet->Width() : -1, h = sheet ? sheet->Height() : -1;
    if (made_ && w == sheetW_ && h == sheetH_ && SameAsSheet(sheet)) return;
    made_ = false;
    white_.assign(TileRowBytes, 255);
    raw_.assign(TileCount * TileBytes, 255);
    sharpened_.assign(6 * TileBytes, 255);
    if (sheet) {
      ForEachCut(*sheet, [&](int k, int y, const uint8_t* from, size_t bytes) {
        std::memcpy(raw_.data() + static_cast<size_t>(k) * TileBytes + static_cast<size_t>(y) * TileRowBytes, from,
                    bytes);
      });
      Bitmap24 tile(TileWidth, TileHeight);
      for (int k = 2; k <= 7; ++k) {
        for (int y = 0; y < TileHeight; ++y)
          std::memcpy(tile.Row(y), raw_.data() + static_cast<size_t>(k) * TileBytes + y * TileRowBytes, TileRowBytes);
        Sharpen3x3(tile);
        for (int y = 0; y < TileHeight; ++y)
          std::memcpy(sharpened_.data() + static_cast<size_t>(k - 2) * TileBytes + y * TileRowBytes, tile.Row(y),
                      TileRowBytes);
      }
    }
    sheetW_ = w;
    sheetH_ = h;
    made_ = true;
  }

 private:
  // Calls cut(k, y, pixels, bytes) for the part of row y of tile k that lies
  // on the sheet; the rest of the tile stays white.
  template <class Cut>
  static void ForEachCut(const Bitmap24& sheet, Cut&& cut) {
    for (int k = 0; k < TileCount; ++k) {
      const int64_t left = int64_t{k % 5} * TileWidth, top = int64_t{k / 5} * TileHeight;
      const int64_t columns = std::min<int64_t>(TileWidth, sheet.Width() - left);
      if (columns <= 0) continue;
      for (int y = 0; y < TileHeight && top + y < sheet.Height(); ++y)
        cut(k, y, sheet.Row(static_cast<int>(top + y)) + 3 * left, static_cast<size_t>(columns) * 3);
    }
  }

  bool SameAsSheet(const Bitmap24* sheet) const {
    if (!sheet) return true;
    bool same = true;
    ForEachCut(*sheet, [&](int k, int y, const uint8_t* from, size_t bytes) {
      if (same)
        same = std::memcmp(raw_.data() + static_cast<size_t>(k) * TileBytes + static_cast<size_t>(y) * TileRowBytes,
                           from, bytes) == 0;
    });
    return same;
  }

  bool made_ = false;
  int sheetW_ = 0, sheetH_ = 0;
  std::vector<uint8_t> raw_, sharpened_, white_;
};

const PencilTiles& CurrentPencilTiles(const Bitmap24* sheet) {
  thread_local PencilTiles tiles;
  tiles.Update(sheet);
  return tiles;
}

}  // namespace

void StampPencilTexture(const Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  RandSeed = 1969;
  dst.SetSize(w, h);
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  const int darken = params.SliderValues[kPencil5Darken], blend = 2 * params.SliderValues[kPencil5Blending];

  const PencilTiles& tiles = CurrentPencilTiles(host.BuiltInPicture("RepositoryPencilImageList"));

  // Row by row: first per pixel the blend P of the two tiles and the
  // weight g, then the two mixes of every byte in vector lanes. While 2B is
  // at most 255 every sum below is at most 255 x 255, so the byte lanes may
  // work in 16 bits, with x div 255 = (x + 1 + x div 256) div 256 there.
  const bool narrow = blend >= 0 && blend <= 255;
  // (v r) div 24 for r = 0..24.
  static const std::array<std::array<uint8_t, 256>, 25> partOf = [] {
    std::array<std::array<uint8_t, 256>, 25> t{};
    for (int r = 0; r <= 24; ++r)
      for (int v = 0; v < 256; ++v) t[static_cast<size_t>(r)][static_cast<size_t>(v)] = static_cast<uint8_t>(v * r / 24);
    return t;
  }();
  // Each row reads the source and its own row of dst.
  ParallelFor(0, h, GrainRows(w, 2048), [&](int firstRow, int lastRow) {
  std::vector<uint8_t> tileBlend(3 * static_cast<size_t>(w)), weight(3 * static_cast<size_t>(w));
  uint8_t* const ps = tileBlend.data();
  uint8_t* const gs = weight.data();
  const uint8_t* tileRows[TileCount + 1];
  for (int y = firstRow; y < lastRow; ++y) {
    const uint8_t* s = source.Row(y);
    uint8_t* d = dst.Row(y);
    const int ty = y % TileHeight;
    for (int k = 0; k <= TileCount; ++k) tileRows[k] = tiles.Row(k, ty);
    for (int x = 0; x < w; ++x, s += 3) {
      const uint8_t* dp = d + 3 * x;
      const int g = std::min((dp[2] + dp[1] + 2 * dp[0]) / 3, 255);
      const int sb = s[0], sg = s[1], sr = s[2];
      int e = (sr + sg + sb) / 3 + darken / 2 - 120;
      if (sr <= sb && sb >= sg) e -= ((sb - sr) + (sb - sg)) / 3;
      e = std::clamp(e, 0, 255);
      const int k = e / 24, r = e % 24;
      const int column = 3 * (x % TileWidth);
      const uint8_t* pa = tileRows[std::min(k, TileCount)] + column;
      const uint8_t* pb = tileRows[std::min(k + 1, TileCount)] + column;
      const uint8_t* towardB = partOf[static_cast<size_t>(r)].data();
      const uint8_t* towardA = partOf[static_cast<size_t>(24 - r)].data();
      for (int c = 0; c < 3; ++c) {
        ps[3 * x + c] = static_cast<uint8_t>(towardB[pb[c]] + towardA[pa[c]]);
        gs[3 * x + c] = static_cast<uint8_t>(g);
      }
    }
    const size_t bytes = 3 * static_cast<size_t>(w);
    if (narrow) {
      const uint16_t keep = static_cast<uint16_t>(255 - blend), take = static_cast<uint16_t>(blend);
      for (size_t i = 0; i < bytes; ++i) {
        const uint16_t dv = d[i], gv = gs[i];
        const uint16_t qx = static_cast<uint16_t>(dv * (255 - gv) + gv * ps[i]);
        const uint16_t q = static_cast<uint16_t>((qx + 1 + (qx >> 8)) >> 8);
        const uint16_t mx = static_cast<uint16_t>(dv * keep + take * q);
        d[i] = static_cast<uint8_t>((mx + 1 + (mx >> 8)) >> 8);
      }
    } else {
      for (size_t i = 0; i < bytes; ++i) {
        const int q = (d[i] * (255 - gs[i]) + gs[i] * ps[i]) / 255;
        d[i] = static_cast<uint8_t>((d[i] * (255 - blend) + blend * q) / 255);
      }
    }
  }
  });
}

void FinishPencilSketch5(Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int c = params.SliderValues[kPencil5Colour];
  if (c > 50) AdjustSaturation(dst, c / 2, host);
  AdaptiveSharpen(dst, dst, 15);
  if (c > 50) EqualizeHistogram(dst, 0.2f);
  if (params.SoftenEdges) Soften3x3(dst);
  const Bitmap24* tile = host.PaperTile();
  if (params.UseTexture && tile != nullptr)
    ApplyPaperTexture(dst, PencilTextureStrength(params.TextureStrength), *tile, tile->Width(), tile->Height());
}

void ApplyPencilSketch5(const Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  const int threshold = params.SliderValues[kPencil5Threshold], intensity = params.SliderValues[kPencil5Intensity];
  const int darken = params.SliderValues[kPencil5Darken], colour = params.SliderValues[kPencil5Colour];
  const bool final = !IsPreviewRender(host);

  const Bitmap24 work = source;
  if (dst.Width() != w || dst.Height() != h) dst.SetSize(w, h);
  dst.Fill(dst.Canvas.Brush.Color);
  host.ShowProgress(0, h - 1, 1, 3);
  if (w <= 0 || h <= 0) return;

  // What every row of a pass ends with; false when the run must stop.
  auto endOfRow = [&](int y, int pass) {
    if (y % 200 == 0) {
      host.ProcessMessages();
      if (final && !host.BrushMode()) {
        if (Bitmap24* pane = host.ResultPicture()) {
          Draw(*pane, 0, 0, dst);
          host.RepaintResultPane();
        }
      }
      host.ShowProgress(y, h - 1, pass, 3);
    }
    return !host.AbortRendering();
  };

  Sheet sheet(dst);
  RowGradients gradients(w);
  const std::vector<ptrdiff_t> lineBytes = LineByteOffsets(sheet.Stride());
  for (int y = 0; y < h; ++y) {
    PassOneRow(work, sheet, y, darken, lineBytes);
    if (!endOfRow(y, 1)) return;
  }
  for (int y = 1; y + 1 < h; ++y) {
    OutlineRow(work, sheet, y, 5, 12, threshold, intensity, gradients);
    if (!endOfRow(y, 2)) return;
  }
  host.RepaintResultPane();
  StampPencilTexture(source, dst, params, host);
  ColourStage(work, dst, colour);
  Sheet coloured(dst);
  for (int y = 1; y + 1 < h; ++y) {
    OutlineRow(work, coloured, y, 8, 14, threshold, intensity, gradients);
    if (!endOfRow(y, 3)) return;
  }
  FinishPencilSketch5(dst, params, host);
  host.ShowProgress(101, 100, 3, 3);
}

void RenderPencilSketch5(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host) {
  const Bitmap24 in = source;
  Bitmap24 out(source.Width(), source.Height());
  ApplyPencilSketch5(in, out, params, host);
  result = std::move(out);
}

void PreviewPencilSketch5(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                          RenderHost& host) {
  ApplyPencilSketch5(source, crop, params, host);
}

void PatchPencilSketch5(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplyPencilSketch5(p, q, params, host);
}
