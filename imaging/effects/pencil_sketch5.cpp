#include "imaging/effects/pencil_sketch5.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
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
    uint8_t* p = base_ + y * stride_ + 3 * x;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::max(p[c] - s, 0));
  }

 private:
  uint8_t* base_;
  ptrdiff_t stride_;
  int maxX_, maxY_;
};

int Tone(const uint8_t* p) { return 255 - (p[0] + p[1] + p[2]) / 3; }

// One slanted pencil line of pass 1; draws its random numbers in order.
void PassOneLine(Sheet& sheet, int x, int y, int t, int darken, int code) {
  int j = t / 6 - Random(10) - darken / 8;
  if (j <= 0 || Random(256 - t / 2) > 150) return;
  const int n = Random(t / 35) + 1;
  const auto& off = PassOneOffsets();
  const auto& dx = off.Dx[static_cast<size_t>(code)];
  const auto& dy = off.Dy[static_cast<size_t>(code)];
  for (int h = 0; h < n; ++h) {
    j = std::max(j - 1, 1);
    sheet.Darken(x + dx[static_cast<size_t>(h)], y + dy[static_cast<size_t>(h)], j);
    sheet.Darken(x - dx[static_cast<size_t>(h)], y - dy[static_cast<size_t>(h)], j);
  }
}

void PassOneRow(const Bitmap24& work, Sheet& sheet, int y, int darken) {
  const uint8_t* p = work.Row(y);
  for (int x = 0; x < work.Width(); ++x, p += 3) {
    const int t = Tone(p);
    int code = Random(100);
    if (Random(t / 20 + 100) >= 95) code += 100;
    PassOneLine(sheet, x, y, t, darken, code);
    if (Random(t / 20 + 100) >= 99) code = SteepAngle;
    PassOneLine(sheet, x, y, t, darken, code);
  }
}

// Outline strokes along the edges of one row, for pass 2 (divisor 5, step
// 12) or pass 3 (8, 14).
void OutlineRow(const Bitmap24& work, Sheet& sheet, int y, int divisor, int step, int threshold, int intensity) {
  const uint8_t* up = work.Row(y - 1);
  const uint8_t* mid = work.Row(y);
  const uint8_t* down = work.Row(y + 1);
  const int lighten = (135 - intensity) / 8;
  for (int x = 1; x + 1 < work.Width(); ++x) {
    const int l = 3 * (x - 1), c = 3 * x, r = 3 * (x + 1);
    int gy = INT32_MIN, gx = INT32_MIN;
    for (int k = 0; k < 3; ++k) {
      gy = std::max(gy, 3 * up[l + k] + 10 * up[c + k] + 3 * up[r + k] - 3 * down[l + k] - 10 * down[c + k] -
                            3 * down[r + k]);
      gx = std::max(gx, 3 * up[l + k] + 10 * mid[l + k] + 3 * down[l + k] - 3 * up[r + k] - 10 * mid[r + k] -
                            3 * down[r + k]);
    }
    const int my = gy / 4, mx = gx / 4;
    const int e = (std::abs(mx) + std::abs(my)) / divisor;
    if (e < threshold) continue;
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
void ColourStage(const Bitmap24& work, Bitmap24& dst, int c) {
  for (int y = 0; y < dst.Height(); ++y) {
    const uint8_t* w = work.Row(y);
    uint8_t* d = dst.Row(y);
    for (int i = 0; i < 3 * dst.Width(); ++i) {
      const int m = ((255 - w[i]) * (255 - d[i])) / 256;
      d[i] = static_cast<uint8_t>((d[i] * (255 - c) + (255 - m) * c) / 255);
    }
  }
}

int PencilTextureStrength(int item) {
  switch (item) {
    case 1: return 200;
    case 2: return 400;
    default: return 128;
  }
}

}  // namespace

void StampPencilTexture(const Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  RandSeed = 1969;
  dst.SetSize(w, h);
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  const int darken = params.SliderValues[3], blend = 2 * params.SliderValues[2];

  std::vector<Bitmap24> tiles;
  tiles.reserve(TileCount + 1);
  const Bitmap24* sheet = host.BuiltInPicture("RepositoryPencilImageList");
  for (int k = 0; k < TileCount; ++k) {
    tiles.emplace_back(TileWidth, TileHeight);
    if (sheet) {
      ExtractBrushTile(*sheet, tiles.back(), TileWidth, TileHeight, k % 5, k / 5);
      if (k >= 2 && k <= 7) Sharpen3x3(tiles.back());
    }
  }
  tiles.emplace_back(TileWidth, TileHeight);  // white, beyond the lightest tile

  for (int y = 0; y < h; ++y) {
    const uint8_t* s = source.Row(y);
    uint8_t* d = dst.Row(y);
    const int ty = y % TileHeight;
    for (int x = 0; x < w; ++x, s += 3, d += 3) {
      const int g = std::min((d[2] + d[1] + 2 * d[0]) / 3, 255);
      const int sb = s[0], sg = s[1], sr = s[2];
      int e = (sr + sg + sb) / 3 + darken / 2 - 120;
      if (sr <= sb && sb >= sg) e -= ((sb - sr) + (sb - sg)) / 3;
      e = std::clamp(e, 0, 255);
      const int k = e / 24, r = e % 24;
      const uint8_t* pa = tiles[static_cast<size_t>(std::min(k, TileCount))].Row(ty) + 3 * (x % TileWidth);
      const uint8_t* pb = tiles[static_cast<size_t>(std::min(k + 1, TileCount))].Row(ty) + 3 * (x % TileWidth);
      for (int c = 0; c < 3; ++c) {
        const int p = (pb[c] * r) / 24 + ((24 - r) * pa[c]) / 24;
        const int q = (d[c] * (255 - g) + g * p) / 255;
        d[c] = static_cast<uint8_t>((d[c] * (255 - blend) + blend * q) / 255);
      }
    }
  }
}

void FinishPencilSketch5(Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int c = params.SliderValues[4];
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
  const int threshold = params.SliderValues[0], intensity = params.SliderValues[1];
  const int darken = params.SliderValues[3], colour = params.SliderValues[4];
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
  for (int y = 0; y < h; ++y) {
    PassOneRow(work, sheet, y, darken);
    if (!endOfRow(y, 1)) return;
  }
  for (int y = 1; y + 1 < h; ++y) {
    OutlineRow(work, sheet, y, 5, 12, threshold, intensity);
    if (!endOfRow(y, 2)) return;
  }
  host.RepaintResultPane();
  StampPencilTexture(source, dst, params, host);
  ColourStage(work, dst, colour);
  Sheet coloured(dst);
  for (int y = 1; y + 1 < h; ++y) {
    OutlineRow(work, coloured, y, 8, 14, threshold, intensity);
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

void PatchPencilSketch5(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplyPencilSketch5(p, q, params, host);
}
