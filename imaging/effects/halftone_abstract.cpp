/*
 * Two effects share this file. The line halftone pads the source (HalfTonePadded), turns it, draws
 * one band per row of cells onto a white canvas (ApplyHalfToneLines), turns the bands back, cuts
 * out the source-sized centre, then softens and sharpens. The abstract effect draws random squares
 * and discs in source colours over several passes. It adds each pass into 16-bit per-byte sums,
 * then maps each sum back to a byte through a table that averages and shifts brightness. Local
 * contrast and saturation follow. Every stage reports progress and pumps messages through the
 * RenderHost it is given.
 */
#include "imaging/effects/halftone_abstract.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace {

// Coordinates outside the bitmap are dropped silently, so band edges may fall past the picture.
// The bytes are written in c's order.
void PutPixel(Bitmap24& bmp, int x, int y, const int c[3]) {
  if (y < 0 || y >= bmp.Height() || x < 0 || x >= bmp.Width()) return;
  uint8_t* p = bmp.Row(y) + 3 * x;
  p[0] = static_cast<uint8_t>(c[0]);
  p[1] = static_cast<uint8_t>(c[1]);
  p[2] = static_cast<uint8_t>(c[2]);
}

// The core of one cell's band: rows first..last - 1 of column x.
void VerticalRun(Bitmap24& bmp, int x, int first, int last, const int c[3]) {
  first = std::max(first, 0);
  last = std::min(last, bmp.Height());
  for (int y = first; y < last; ++y) PutPixel(bmp, x, y, c);
}

// The dark-weighted sum 2R + G + B over the p x p block at (x, y).
int64_t CellDarknessSum(const Bitmap24& src, int x, int y, int p) {
  int64_t sum = 0;
  for (int j = 0; j < p; ++j) {
    const uint8_t* s = src.Row(y + j) + 3 * x;
    int row = 0;
    for (int i = 0; i < p; ++i) row += s[3 * i] + s[3 * i + 1] + 2 * s[3 * i + 2];
    sum += row;
  }
  return sum;
}

// Pads, turns by angle, halftones, turns back and cuts the centre of the
// source's size out into out.
void TurnedHalftone(const Bitmap24& source, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  const int angle = params.SliderValues[kHalftoneAngle];
  Bitmap24 padded = HalfTonePadded(source);
  RotateImage(padded, out, angle, host);
  // padded is reused as the white canvas the bands are drawn on, sized to the turned picture.
  padded.SetSize(out.Width(), out.Height());
  padded.Fill(clWhite);
  ApplyHalfToneLines(out, padded, params, host);
  RotateImage(padded, out, -angle, host);
  padded = Bitmap24();
  host.ProcessMessages();
  // This keeps the centre, e.g. a 400 x 300 source turned into 460 x 360 gives dx = dy = 30.
  const int dx = (out.Width() - source.Width()) / 2;
  const int dy = (out.Height() - source.Height()) / 2;
  CropBitmap(out, dx, dy, dx + source.Width(), dy + source.Height());
}

void ReportAndPump(RenderHost& host, int cur) {
  host.ShowProgress(cur, 100, 3, 3);
  host.ProcessMessages();
}

}  // namespace

// Examples: 0 gives 4, 12 gives 10, and 255 or anything above gives 131.
int HalfTonePitch(int abstractionRow) { return std::clamp(abstractionRow, 0, 255) / 2 + 4; }

void ApplyHalfToneLines(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = std::min(src.Width(), dst.Width());
  const int h = std::min(src.Height(), dst.Height());
  const int p = HalfTonePitch(params.SliderValues[kHalftonePitch]);
  const int q = std::clamp(params.SliderValues[kHalftoneColourShare], 0, 100);
  const bool final = host.RenderMode() == TRenderMode::FinalRender;
  // The thickness and its step carry from cell to cell along a row, so bands change thickness
  // smoothly instead of jumping.
  double a = 0.0;  // band thickness
  double b = 0.2;  // its step
  int faded[3] = {255, 255, 255};
  if (final) host.ShowProgress(0, src.Height(), 2, 3);
  // The first cell of a row reads p + p div 2 columns: a narrower picture
  // gets no row of cells, as a lower one gets none.
  if (w < p + p / 2 + 1) return;

  int x0 = 0, y0 = 0;
  // Each cell reads rows up to y0 + p + p / 2, so this bound keeps every read inside src.
  while (y0 < h - p - p / 2 - 1) {
    const int64_t sum = CellDarknessSum(src, x0 + p / 2, y0 + p / 2, p);
    // A pixel's weighted sum is at most 4 * 255, so the division gives a mean of 0..255. All white
    // gives a darkness of 0.
    const int darkness = 255 - static_cast<int>(sum / (4 * p * p));
    const uint8_t* under = src.Row(y0 + p) + 3 * (x0 + p);
    int c[3];
    // With q = 100 the band takes the source colour under the cell. With q = 0 it is a grey, e.g.
    // a white cell gives 100 * 255 / 165 = 154.
    for (int ch = 0; ch < 3; ++ch) c[ch] = under[ch] * q / 100 + (100 - q) * (255 - darkness) / 165;
    dst.Canvas.Pen.Color = RGB(c[2], c[1], c[0]);
    // 255 / p is at least 1 because p is at most 131. For p = 10 and darkness 200, 255 / 10 = 25
    // and target = 8.
    const int target = darkness / (255 / p);
    const int yc = y0 + p + p / 2;
    for (int k = 0; k < p; ++k) {
      const int x = x0 + k;
      // The solid core covers floor(a / 2) rows on each side of the row yc.
      const int half = static_cast<int>(std::floor(a / 2));
      VerticalRun(dst, x, yc - half, yc + half, c);
      // alpha is the fractional part of a scaled to 0..255. e blends the band colour with white by
      // it, and edge also averages in the previous column's blend.
      const int alpha = static_cast<int>(std::floor(255.0 * a - 255.0 * std::floor(a)));
      int e[3], edge[3];
      for (int ch = 0; ch < 3; ++ch) {
        e[ch] = (alpha * c[ch] + (255 - alpha) * 255) / 255;
        edge[ch] = (c[ch] + e[ch] + faded[ch]) / 3;
      }
      // For a = 3.4 the core covers yc - 1 .. yc and the edge pixels go at yc - 2 and yc + 1.
      const int reach = static_cast<int>(std::ceil(a / 2));
      PutPixel(dst, x, yc - reach, edge);
      PutPixel(dst, x, yc + reach - 1, edge);
      std::copy(e, e + 3, faded);

      // The thickness moves toward target by b. b grows by 0.07 while the gap exceeds it and
      // returns to 0.2 once target is within b. For example, a = 1.1, b = 0.2 and target 5 give a
      // = 1.3 and b = 0.27.
      const double whole = std::floor(a);
      if (target - b > whole) {
        a += b;
        b += 0.07;
      } else if (target + b < whole) {
        a -= b;
        b += 0.07;
      } else {
        b = 0.2;
      }
      b = std::min(b, 2.5);
      // The upper cap applies only for p > 15. The floor of 1.1 means a band never vanishes after
      // a row's first column.
      if (p > 15 && a > p - 1.5) a = p - 1.5;
      if (a < 1.1) a = 1.1;
    }
    x0 += p;
    // Starting a new row resets thickness and step, so every band begins thin at the left edge.
    if (x0 > w - p - p / 2) {
      x0 = 0;
      y0 += p;
      a = 0.0;
      b = 0.2;
    }
    // This fires for every cell of a row whose y0 is a multiple of 50.
    if (y0 % 50 == 0 && final) host.ShowProgress(y0, src.Height(), 2, 3);
    if (y0 % 100 == 0) host.ProcessMessages();
  }
}

Bitmap24 HalfTonePadded(const Bitmap24& src) {
  Bitmap24 p(src.Width() + 50, src.Height() + 50);
  Draw(p, 25, 25, src);
  const int w = p.Width(), h = p.Height();
  // The left, top, right and bottom borders are filled in that order from the 25-pixel band beside
  // each. The top and bottom copies span the full width, so the corners take already-filled border
  // pixels.
  CopyRect(p, {0, 0, 25, h - 1}, p, {25, 0, 50, h - 1});
  CopyRect(p, {0, 0, w - 1, 25}, p, {0, 25, w - 1, 50});
  CopyRect(p, {w - 25, 0, w - 1, h - 1}, p, {w - 50, 0, w - 25, h - 1});
  CopyRect(p, {0, h - 25, w - 1, h - 1}, p, {0, h - 50, w - 1, h - 25});
  return p;
}

void RenderHalfToneLines(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  result.SetSize(source.Width() + 50, source.Height() + 50);
  host.ShowProgress(0, 100, 1, 3);
  host.ProcessMessages();
  host.HideResultPane();
  host.RepaintResultPane();
  TurnedHalftone(source, result, params, host);
  ReportAndPump(host, 95);
  Soften3x3(result);
  ReportAndPump(host, 97);
  Sharpen3x3(result);
  ReportAndPump(host, 99);
  Sharpen3x3(result);
  ReportAndPump(host, 100);
  ApplyFinishingOptions(result, result, params, host);
  host.ShowResultPane();
}

void PreviewHalfToneLines(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  TurnedHalftone(source, crop, params, host);
  Soften3x3(crop);
  Sharpen3x3(crop);
  Sharpen3x3(crop);
}

void PatchHalfToneLines(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  TurnedHalftone(patch, result, params, host);
  Soften3x3(result);
  Sharpen3x3(result);
}

void ApplyAbstract(const Bitmap24& src, Bitmap24& dst, int r, int b, const TEffectParameters& params,
                   RenderHost& host) {
  const auto& rows = params.SliderValues;
  b = std::clamp(b, 0, 256);
  // Equal radius and pass count give the same seed and so the same shapes.
  RandSeed = static_cast<uint32_t>(r + b);
  // The product is taken in 64 bits. For example, r = 150 and a 628-pixel pane give base = 151 *
  // 628 / 314 = 302.
  const int base = static_cast<int>(static_cast<int64_t>(r + 1) * host.SourcePaneWidth() / 314);
  const int w = src.Width(), h = src.Height();
  const size_t rowBytes = 3 * static_cast<size_t>(std::max(w, 0));
  const size_t cells = rowBytes * static_cast<size_t>(std::max(h, 0));

  // Red, green and blue sums, 6 bytes a pixel, on the picture budget.
  const PictureMemory::Reservation charge(cells * sizeof(uint16_t));
  std::vector<uint16_t> sums(cells, 0);
  Bitmap24 tmp;
  tmp.Canvas.Brush.Color = clWhite;
  tmp.Canvas.Pen = TPen{clWhite, 1, TPenStyle::psSolid};
  tmp.SetSize(w, h);
  dst.SetSize(w, h);
  dst.Fill(clWhite);
  host.ShowProgress(0, 100, 1, 3);

  int passes = 0;
  // There is one shape per 40 x 40 block, up to 100, and the loop draws one more. A 400 x 300
  // picture gets 10 * 7 = 70, drawn as 71.
  const int shapes = std::min(100, (w / 40) * (h / 40));
  for (int it = 0; it <= b; ++it) {
    tmp.Fill(clWhite);
    for (int k = 0; k <= shapes; ++k) {
      // Later passes draw smaller shapes, down to Random(base) in the last pass.
      const int s = Random(base + 4 * (b - it));
      const int x = Random(w);
      const int y = Random(h);
      const TColor colour = GetPixel(src, x, y);
      tmp.Canvas.Pen.Color = colour;
      tmp.Canvas.Brush.Color = colour;
      const int l = x - s / 2, t = y - s / 2, rr = x + s / 2, bb = y + s / 2;
      if (k % 4 == 0)
        FillRect(tmp, {l, t, rr, bb});
      else
        Ellipse(tmp, l, t, rr, bb);
      if (k % 50 == 0) host.ProcessMessages();
    }
    // Each task adds only its own rows. At most 257 passes of 255 fit in 65535, so the sums never
    // wrap.
    ParallelFor(0, h, GrainRows(w, 8192), [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        const uint8_t* s = tmp.Row(y);
        uint16_t* sum = sums.data() + static_cast<size_t>(y) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) sum[i] = static_cast<uint16_t>(sum[i] + s[i]);
      }
    });
    // passes counts only finished passes, so the averages stay right after an abort. It is at
    // least 1 because the first pass always completes.
    ++passes;
    host.ProcessMessages();
    host.ShowProgress(it, b, 1, 3);
    if (host.AbortRendering()) break;
  }
  tmp = Bitmap24();

  // sum div passes plus the brightness shift, for every sum the passes can make.
  std::vector<uint8_t> level(static_cast<size_t>(passes) * 255 + 1);
  // Each index is a possible sum. For example, 3 passes, sum 600 and darken 127 give 200.
  for (size_t s = 0; s < level.size(); ++s) level[s] = ClampByte(static_cast<int>(s) / passes + rows[kAbstractDarken] - 127);
  ParallelFor(0, h, GrainRows(w, 8192), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint16_t* sum = sums.data() + static_cast<size_t>(y) * rowBytes;
      uint8_t* d = dst.Row(y);
      for (size_t i = 0; i < rowBytes; ++i) d[i] = level[sum[i]];
    }
  });
  for (int x = 0; x < w; ++x) host.ShowProgress(x, w - 1, 2, 3);

  host.ShowProgress(33, 100, 3, 3);
  EnhanceLocalContrast(dst, rows[kAbstractContrast] / 2, host);
  host.ShowProgress(67, 100, 3, 3);
  AdjustSaturation(dst, 2 * rows[kAbstractSaturation] - 100, host);
  host.ShowProgress(101, 100, 3, 3);
}

void RenderAbstract(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  // The final render runs one more pass than the preview and the patch.
  const Bitmap24 in(source);
  Bitmap24 out(source.Width(), source.Height());
  ApplyAbstract(in, out, params.SliderValues[kAbstractRadius], params.SliderValues[kAbstractPasses] + 1, params,
                host);
  ApplyFinishingOptions(out, result, params, host);
}

void PreviewAbstract(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  ApplyAbstract(source, crop, params.SliderValues[kAbstractRadius], params.SliderValues[kAbstractPasses], params,
                host);
}

void PatchAbstract(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  ApplyAbstract(patch, result, params.SliderValues[kAbstractRadius], params.SliderValues[kAbstractPasses], params,
                host);
  ApplyFinishingOptions(result, result, params, host);
}
