#include "imaging/effects/coloured_shapes.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/core/drawing.h"
#include "imaging/core/random.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

namespace {

// The measure of one try over the pixels of its square that count.
struct TFit {
  int Count = 0;
  int Mean[3] = {0, 0, 0};    // source, per channel (B, G, R)
  int Canvas[3] = {0, 0, 0};  // dst, per channel
  int E1 = 0;                 // spread of the source around its mean, + 15
  int E2 = 0;                 // distance of the canvas from the source
};

// Columns x0..x1 and rows y0..y1 (inclusive, already clipped). The first
// pass sums the source, the canvas and their distance; the second the
// source's distance from its mean.
TFit MeasureFit(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1) {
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
  if (rows[4] < rows[3]) {
    // Kept in order without the slider's change handler, which would stop
    // this very render.
    rows[3] = rows[4];
    host.SetSliderValue(3, rows[4]);
  }
  const TShapeSizes sizes = ColouredShapeSizes(rows[3], rows[4]);
  const int w = dst.Width(), h = dst.Height();
  const int span = sizes.Max - sizes.Min;

  for (int s = sizes.Max; s >= sizes.Min; --s) {
    host.ShowProgress(sizes.Max - s, span, 1, 1);
    host.ProcessMessages();
    if (!final) ShowPreviewStep(dst, sizes.Max - s, span, host);
    const int64_t tries = ColouredShapeCount(w, h, s, sizes, rows[1], host.Busy()) + 1;
    const int half = s / 2;
    for (int64_t t = 0; t < tries; ++t) {
      if (host.AbortRendering()) {
        if (pane) *pane = dst;
        return;
      }
      const int x = Random(w - 1);
      const int y = Random(h - 1);
      if (host.Busy()) host.ProcessMessages();
      // Column 0 and row 0 never count.
      const TFit fit = MeasureFit(src, dst, std::max(x - half, 1), std::min(x + half, w - 1), std::max(y - half, 1),
                                  std::min(y + half, h - 1));
      if (fit.Count == 0) continue;
      const bool blank = fit.Canvas[0] > 250 && fit.Canvas[1] > 250 && fit.Canvas[2] > 250;
      if (!(rows[0] + fit.E1 < fit.E2) && !blank) continue;
      const int b = fit.Mean[0], g = fit.Mean[1], r = fit.Mean[2];
      dst.Canvas.Brush.Color = RGB(r, g, b);
      dst.Canvas.Pen.Color = RGB(std::max(r - 10, 0), std::max(g - 10, 0), std::max(b - 10, 0));
      if (kind == TShapeKind::FilledSquare)
        FillRect(dst, {x - s, y - s, x + s, y + s});
      else
        Ellipse(dst, x - s, y - s, x + s, y + s);
    }
    if (pane) {
      *pane = dst;
      host.RepaintResultPane();
    }
  }

  AdjustSaturation(dst, (rows[2] - 50) * 2, host);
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
