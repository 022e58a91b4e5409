#include "imaging/effects/filter_paintings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/random.h"
#include "imaging/core/vector_targets.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace {

bool FinalRender(const RenderHost& host) { return host.RenderMode() == TRenderMode::FinalRender; }

// A final render pumps after a preparation step; both modes stop on an abort.
bool PreparationStopped(RenderHost& host) {
  if (FinalRender(host)) host.ProcessMessages();
  return host.AbortRendering();
}

// Small ellipses whose colour leans warm or cool with their shape.
void ScatterEllipses(Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int precision = params.SliderValues[1];
  const int r = Painting2EllipseSize(precision, host.ResultSize());
  const int64_t count = static_cast<int64_t>(dst.Width() / 30) * (dst.Height() / 30) * (255 - precision);
  for (int64_t i = 0; i < count; ++i) {
    const int w = Random(r) + 1;
    const int h = Random(r) + 2;
    const int x = Random(dst.Width() - w - 1);
    const int y = Random(dst.Height() - h - 1);
    const TColor under = GetPixel(dst, x + (w >> 1), y + (h >> 1));
    const int lean = 2 * (h - w);
    const TColor c = RGB(ClampByte(GetRValue(under) + lean), ClampByte(GetGValue(under) + lean),
                         ClampByte(GetBValue(under) + lean));
    dst.Canvas.Pen.Color = c;
    dst.Canvas.Brush.Color = c;
    Ellipse(dst, x, y, x + w, y + h);
  }
}

// Rows 1.. and columns 1.. shift by shift; row 0 and column 0 stay.
void ShiftBrightnessInside(Bitmap24& dst, int shift) {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = ClampByte(c + shift);
  for (int y = 1; y < dst.Height(); ++y) {
    uint8_t* p = dst.Row(y);
    for (int i = 3; i < 3 * dst.Width(); ++i) p[i] = table[p[i]];
  }
}

// Joins the pixel at q to the one at p0 when it is close enough.
inline bool Joins(const uint8_t* p0, const uint8_t* q, int threshold) {
  const int d = std::max({2 * std::abs(q[2] - p0[2]), std::abs(q[1] - p0[1]), std::abs(q[0] - p0[0])});
  return threshold > d;
}

}  // namespace

int Painting2EllipseSize(int precisionRow, TPictureSize lastResult) {
  return std::min((255 - precisionRow) / 75 + (lastResult.Width + lastResult.Height) / 750, 8);
}

namespace {

// One pass written pixel by pixel, for blendings too large for the planes'
// 16-bit lanes. Without branches on the pixels, whose joins a predictor
// cannot guess: a pixel that does not join keeps its value, and a block of
// P0 alone writes P0 back. The rounded mean of n values is
// (sum + (n >= 3)) div n (a remainder above half of n occurs only for n = 3
// and 4), the division an exact multiply-shift for sums up to 1020.
void BlockPassByPixel(Bitmap24& dst, int offset, int blending) {
  static constexpr int Reciprocal[5] = {0, 1 << 17, 1 << 16, 43691, 1 << 15};
  const int blockRows = dst.Height() / 2 - 1;
  const int blockColumns = dst.Width() / 2 - 1;
  for (int b = 0; b < blockRows; ++b) {
    uint8_t* top = dst.Row(2 * b + offset) + 3 * offset;
    uint8_t* bottom = dst.Row(2 * b + offset + 1) + 3 * offset;
    for (int a = 0; a < blockColumns; ++a, top += 6, bottom += 6) {
      uint8_t* const p[4] = {top, top + 3, bottom, bottom + 3};
      const int threshold = (p[0][0] + p[0][1] + p[0][2]) / 30 - 25 + blending;
      const int j1 = Joins(p[0], p[1], threshold), j2 = Joins(p[0], p[2], threshold), j3 = Joins(p[0], p[3], threshold);
      const int n = 1 + j1 + j2 + j3;
      const int bias = n >= 3, reciprocal = Reciprocal[n];
      for (int c = 0; c < 3; ++c) {
        const int v0 = p[0][c], v1 = p[1][c], v2 = p[2][c], v3 = p[3][c];
        const int sum = v0 + (j1 ? v1 : 0) + (j2 ? v2 : 0) + (j3 ? v3 : 0);
        const int mean = std::min(((sum + bias) * reciprocal) >> 17, 255);
        p[0][c] = static_cast<uint8_t>(mean);
        p[1][c] = static_cast<uint8_t>(j1 ? mean : v1);
        p[2][c] = static_cast<uint8_t>(j2 ? mean : v2);
        p[3][c] = static_cast<uint8_t>(j3 ? mean : v3);
      }
    }
  }
}

// |a - b| of two bytes.
inline VELLUMINE_INLINE int16_t ByteDistance(uint8_t a, uint8_t b) {
  return static_cast<int16_t>(a > b ? a - b : b - a);
}

// The blocks of one row pair in planes: first[c] and second[c] are the
// block's left and right columns on the upper row, below... on the lower,
// count blocks side by side. The same arithmetic as BlockPassByPixel in
// 16-bit lanes: the threshold lies within -25 - 1000 .. 25 + 1000 and every
// distance within 0..510.
VELLUMINE_CLONES void MergeBlockRow(uint8_t* __restrict f0b, uint8_t* __restrict f0g, uint8_t* __restrict f0r,
                                    uint8_t* __restrict s0b, uint8_t* __restrict s0g, uint8_t* __restrict s0r,
                                    uint8_t* __restrict f1b, uint8_t* __restrict f1g, uint8_t* __restrict f1r,
                                    uint8_t* __restrict s1b, uint8_t* __restrict s1g, uint8_t* __restrict s1r,
                                    int count, int16_t blending) {
  for (int a = 0; a < count; ++a) {
    const uint8_t b0 = f0b[a], g0 = f0g[a], r0 = f0r[a];
    const uint8_t b1 = s0b[a], g1 = s0g[a], r1 = s0r[a];
    const uint8_t b2 = f1b[a], g2 = f1g[a], r2 = f1r[a];
    const uint8_t b3 = s1b[a], g3 = s1g[a], r3 = s1r[a];
    const int16_t threshold =
        static_cast<int16_t>(static_cast<uint16_t>(b0 + g0 + r0) / 30 - 25 + blending);
    auto joins = [&](uint8_t b, uint8_t g, uint8_t r) {
      const int16_t d = std::max({static_cast<int16_t>(2 * ByteDistance(r, r0)), ByteDistance(g, g0), ByteDistance(b, b0)});
      return static_cast<int16_t>(threshold > d ? 1 : 0);
    };
    const int16_t j1 = joins(b1, g1, r1), j2 = joins(b2, g2, r2), j3 = joins(b3, g3, r3);
    const int16_t n = static_cast<int16_t>(1 + j1 + j2 + j3);
    auto mean = [&](uint8_t v0, uint8_t v1, uint8_t v2, uint8_t v3) {
      const uint16_t sum = static_cast<uint16_t>(v0 + (j1 ? v1 : 0) + (j2 ? v2 : 0) + (j3 ? v3 : 0));
      const uint16_t m = n == 1 ? sum
                         : n == 2 ? static_cast<uint16_t>(sum >> 1)
                         : n == 3 ? static_cast<uint16_t>(static_cast<uint16_t>(sum + 1) / 3)
                                  : static_cast<uint16_t>((sum + 1) >> 2);
      return static_cast<uint8_t>(m);
    };
    const uint8_t mb = mean(b0, b1, b2, b3), mg = mean(g0, g1, g2, g3), mr = mean(r0, r1, r2, r3);
    f0b[a] = mb;
    f0g[a] = mg;
    f0r[a] = mr;
    s0b[a] = j1 ? mb : b1;
    s0g[a] = j1 ? mg : g1;
    s0r[a] = j1 ? mr : r1;
    f1b[a] = j2 ? mb : b2;
    f1g[a] = j2 ? mg : g2;
    f1r[a] = j2 ? mr : r2;
    s1b[a] = j3 ? mb : b3;
    s1g[a] = j3 ? mg : g3;
    s1r[a] = j3 ? mr : r3;
  }
}

// The picture as six planes, each channel's even and odd columns apart, so
// that the blocks of a row pair lie side by side in either grid: at offset
// 0 a block's left pixels are even column a, its right odd column a; at
// offset 1 its left are odd column a, its right even column a + 1.
class BlockPlanes {
 public:
  explicit BlockPlanes(const Bitmap24& picture)
      : width_(picture.Width()), height_(picture.Height()), stride_(static_cast<size_t>((width_ + 1) / 2)),
        planes_(6 * stride_ * static_cast<size_t>(std::max(height_, 0))) {
    for (int y = 0; y < height_; ++y) {
      const uint8_t* p = picture.Row(y);
      for (int x = 0; x < width_; ++x, p += 3)
        for (int c = 0; c < 3; ++c) At(c, x % 2, y)[x / 2] = p[c];
    }
  }

  void WriteTo(Bitmap24& picture) const {
    for (int y = 0; y < height_; ++y) {
      uint8_t* p = picture.Row(y);
      for (int x = 0; x < width_; ++x, p += 3)
        for (int c = 0; c < 3; ++c) p[c] = At(c, x % 2, y)[x / 2];
    }
  }

  void Pass(int offset, int16_t blending) {
    const int count = width_ / 2 - 1;
    if (count <= 0) return;
    const int first = offset, second = 1 - offset, shift = offset;
    for (int b = 0; b < height_ / 2 - 1; ++b) {
      const int y0 = 2 * b + offset, y1 = y0 + 1;
      MergeBlockRow(At(0, first, y0), At(1, first, y0), At(2, first, y0), At(0, second, y0) + shift,
                    At(1, second, y0) + shift, At(2, second, y0) + shift, At(0, first, y1), At(1, first, y1),
                    At(2, first, y1), At(0, second, y1) + shift, At(1, second, y1) + shift, At(2, second, y1) + shift,
                    count, blending);
    }
  }

 private:
  uint8_t* At(int channel, int parity, int y) {
    return planes_.data() + ((static_cast<size_t>(channel) * 2 + parity) * height_ + y) * stride_;
  }
  const uint8_t* At(int channel, int parity, int y) const {
    return planes_.data() + ((static_cast<size_t>(channel) * 2 + parity) * height_ + y) * stride_;
  }

  int width_, height_;
  size_t stride_;
  std::vector<uint8_t> planes_;
};

constexpr int MaxPlaneBlending = 1000;

bool PlanesTake(int blending) { return blending >= -MaxPlaneBlending && blending <= MaxPlaneBlending; }

}  // namespace

void Painting2BlockPass(Bitmap24& dst, int offset, int blending) {
  if (!PlanesTake(blending)) {
    BlockPassByPixel(dst, offset, blending);
    return;
  }
  BlockPlanes planes(dst);
  planes.Pass(offset, static_cast<int16_t>(blending));
  planes.WriteTo(dst);
}

void ApplyPainting2(Bitmap24& src, Bitmap24& dst, int pass, int passes, const TEffectParameters& params,
                    RenderHost& host) {
  const auto& rows = params.SliderValues;
  RandSeed = 1969;
  // The hourglass until the ellipses are drawn, whichever way the routine
  // leaves before.
  std::optional<WaitCursorScope> cursor(std::in_place, host);
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(src.Width(), src.Height());
  dst.Fill(clWhite);

  Soften3x3(src);
  AdjustSaturation(src, 15, host);
  if (PreparationStopped(host)) return;
  EnhanceLocalContrast(src, 25, host);
  if (PreparationStopped(host)) return;

  const TCanvasState canvas = dst.Canvas;
  dst = src;
  dst.Canvas = canvas;
  if (host.CurrentEffect() == 5) ScatterEllipses(dst, params, host);
  cursor.reset();

  const bool final = FinalRender(host);
  // The passes work on the planes, which go back into dst at the end or at
  // a stop.
  std::optional<BlockPlanes> planes;
  if (PlanesTake(rows[0])) planes.emplace(dst);
  for (int k = 0; k <= rows[2]; ++k) {
    if (final) {
      host.ShowProgress(k, rows[2], pass, passes);
      host.ProcessMessages();
      if (host.AbortRendering()) {
        if (planes) planes->WriteTo(dst);
        return;
      }
    }
    if (planes)
      planes->Pass(k % 2, static_cast<int16_t>(rows[0]));
    else
      BlockPassByPixel(dst, k % 2, rows[0]);
  }
  if (planes) planes->WriteTo(dst);

  ShiftBrightnessInside(dst, rows[3] - 127);
  if (params.SoftenEdges) Soften3x3(dst);
  for (int i = 0; i < 3; ++i) Sharpen3x3(dst);
  if (params.UseTexture)
    if (const Bitmap24* tile = host.PaperTile(); tile && tile->Width() > 1 && tile->Height() > 1)
      ApplyPaperTexture(dst, TextureStrengthValue(params.TextureStrength), *tile, tile->Width() - 1,
                        tile->Height() - 1);
}

void RenderPainting2(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in(source);
  Bitmap24 out(source.Width(), source.Height());
  ApplyPainting2(in, out, 1, 1, params, host);
  result = std::move(out);
}

void RenderPainting3(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 a(source);
  Bitmap24 b(source);
  HistogramMedianFilter(a, b, params.SliderValues[1] + 1, 1, 2, host);
  Sharpen3x3(b);
  ApplyPainting2(b, a, 2, 2, params, host);
  result = std::move(a);
}

void PreviewPainting3(Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  crop = source;
  HistogramMedianFilter(source, crop, params.SliderValues[1] + 1, 1, 1, host);
  Sharpen3x3(crop);
  source = crop;
  ApplyPainting2(source, crop, 1, 1, params, host);
}

void PatchPainting3(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 a(patch);
  HistogramMedianFilter(result, a, params.SliderValues[1] + 1, 1, 1, host);
  Sharpen3x3(a);
  ApplyPainting2(a, result, 1, 1, params, host);
}

void RenderPainting4(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  const auto& rows = params.SliderValues;
  Bitmap24 a(source);
  AdjustSaturation(a, 2 * (rows[2] - 50), host);
  AdjustBrightness(a, rows[3] - 127);
  host.ShowProgress(0, 100, 1, 1);
  // A median that sees the stop returns white; a round after the stop would
  // throw the picture away, so the rounds end with the last complete one.
  for (int round = 1; round <= rows[0] && !host.AbortRendering(); ++round) {
    Bitmap24 b = MedianFilter(a, round == 6 ? 5 : 3, host);
    if (host.AbortRendering()) break;
    Sharpen3x3(b);
    Sharpen3x3(b);
    a = std::move(b);
    host.ShowProgress(round, rows[0], 1, 1);
  }
  if (rows[1] > 0) SmoothOrSharpen9x9(a, rows[1], host);
  ApplyFinishingOptions(a, result, params, host);
  host.ShowProgress(101, 100, 1, 1);
}

void PatchPainting4(Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  const auto& rows = params.SliderValues;
  AdjustSaturation(patch, 2 * (rows[2] - 50), host);
  AdjustBrightness(patch, rows[3] - 127);
  for (int round = 1; round <= rows[0] && !host.AbortRendering(); ++round) {
    HistogramMedianFilter(patch, result, round == 6 ? 5 : 3, 1, 1, host);
    if (host.AbortRendering()) break;
    Sharpen3x3(result);
    Sharpen3x3(result);
    patch = result;
  }
  if (rows[1] > 0) SmoothOrSharpen9x9(patch, rows[1], host);
  ApplyFinishingOptions(patch, result, params, host);
}
