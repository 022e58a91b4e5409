/*
 * Builds three painting effects from shared steps. ApplyPainting2 is the core: it prepares src in
 * place, copies it into dst, may scatter ellipses, runs a series of 2 x 2 block-merge passes, then
 * shifts brightness, softens, sharpens and textures. The merge passes run on TBlockMergePlanes
 * when it takes the bias, and pixel by pixel otherwise. The Painting3 chains run a histogram
 * median and a sharpen, then hand the result to ApplyPainting2. The Painting4 chains run
 * median-and-sharpen rounds over an adjusted copy, then smooth and, outside the preview, finish;
 * every chain reads host.AbortRendering to stop early.
 */
#include "imaging/effects/filter_paintings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/filters/block_merge.h"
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
  const int precision = params.SliderValues[kPainting2Precision];
  const int r = Painting2EllipseSize(precision, host.ResultSize());
  // The ellipse count grows with the picture's area and falls as precision rises. A 600 x 450
  // picture at precision 200 gives 20 * 15 * 55 = 16500 ellipses. The first factor is widened
  // before the products so large pictures cannot overflow int.
  const int64_t count = static_cast<int64_t>(dst.Width() / 30) * (dst.Height() / 30) * (255 - precision);
  for (int64_t i = 0; i < count; ++i) {
    const int w = Random(r) + 1;
    // For the same draw, the height is one larger than the width.
    const int h = Random(r) + 2;
    // Subtracting the ellipse size from the bound keeps its start away from the right and bottom
    // edges.
    const int x = Random(dst.Width() - w - 1);
    const int y = Random(dst.Height() - h - 1);
    const TColor under = GetPixel(dst, x + (w >> 1), y + (h >> 1));
    // The same amount goes to all three channels. A tall ellipse (h 5, w 2) is 6 lighter than the
    // pixel under its centre; a wide one (h 2, w 4) is 4 darker.
    const int lean = 2 * (h - w);
    const TColor c = RGB(ClampByte(GetRValue(under) + lean), ClampByte(GetGValue(under) + lean),
                         ClampByte(GetBValue(under) + lean));
    // Pen and brush share the colour so the outline and fill match.
    dst.Canvas.Pen.Color = c;
    dst.Canvas.Brush.Color = c;
    Ellipse(dst, x, y, x + w, y + h);
  }
}

// Rows 1.. and columns 1.. shift by shift; row 0 and column 0 stay.
void ShiftBrightnessInside(Bitmap24& dst, int shift) {
  std::array<uint8_t, 256> table{};
  // The table is built once so each byte costs one lookup. Any shift, for example -127 or +128, is
  // clamped to 0..255 here.
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = ClampByte(c + shift);
  // Rows are split into chunks sized by GrainRows and run in parallel; starting at 1 leaves row 0
  // untouched.
  ParallelFor(1, dst.Height(), GrainRows(dst.Width()), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* p = dst.Row(y);
      // Starting at byte 3 skips pixel 0 of every row, then covers all three bytes of each later
      // pixel.
      for (int i = 3; i < 3 * dst.Width(); ++i) p[i] = table[p[i]];
    }
  });
}

}  // namespace

int Painting2EllipseSize(int precisionRow, TPictureSize lastResult) {
  // Precision 0 with a 1500 x 1000 last result gives 3 + 3 = 6. Precision 200 gives 0 + 3 = 3. The
  // result never exceeds 8.
  return std::min((255 - precisionRow) / 75 + (lastResult.Width + lastResult.Height) / 750, 8);
}

// The threshold's bias: blending - 25.
void Painting2BlockPass(Bitmap24& dst, int offset, int blending) {
  const int bias = blending - 25;
  // When the planes do not take this bias, the pass falls back to the per-pixel merge.
  if (!TBlockMergePlanes::Takes(bias)) {
    MergeBlocksByPixel(dst, offset, bias);
    return;
  }
  // The planes are built from dst, merged once and written back, so dst holds the result either
  // way.
  TBlockMergePlanes planes(dst);
  planes.Pass(offset, bias);
  planes.WriteTo(dst);
}

void ApplyPainting2(Bitmap24& src, Bitmap24& dst, int pass, int passes, const TEffectParameters& params,
                    RenderHost& host) {
  const auto& rows = params.SliderValues;
  // The seed is reset on each call, before ScatterEllipses draws from Random.
  RandSeed = 1969;
  // The hourglass until the ellipses are drawn, whichever way the routine
  // leaves before.
  std::optional<WaitCursorScope> cursor(std::in_place, host);
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(src.Width(), src.Height());
  // dst is white at src's size before preparation, so an abort during preparation leaves a white
  // picture.
  dst.Fill(clWhite);

  Soften3x3(src);
  AdjustSaturation(src, 15, host);
  if (PreparationStopped(host)) return;
  EnhanceLocalContrast(src, 25, host);
  if (PreparationStopped(host)) return;

  // The assignment from src is wrapped so dst keeps its own pen and brush, whatever the copy
  // carries.
  const TCanvasState canvas = dst.Canvas;
  dst = src;
  dst.Canvas = canvas;
  // Only effect 5 gets ellipses; effect 6 runs this same routine without them.
  if (host.CurrentEffect() == 5) ScatterEllipses(dst, params, host);
  cursor.reset();

  const bool final = FinalRender(host);
  // The passes work on the planes, which go back into dst at the end or at
  // a stop.
  const int bias = rows[kPainting2Blending] - 25;
  std::optional<TBlockMergePlanes> planes;
  // Planes are built once for all passes and only when they take the bias.
  if (TBlockMergePlanes::Takes(bias)) planes.emplace(dst);
  // The loop runs Passes + 1 times, and k % 2 alternates the grid offset. Passes 30 gives 31
  // passes, 16 at offset 0 and 15 at offset 1.
  for (int k = 0; k <= rows[kPainting2Passes]; ++k) {
    if (final) {
      host.ShowProgress(k, rows[kPainting2Passes], pass, passes);
      host.ProcessMessages();
      if (host.AbortRendering()) {
        // On a stop, the passes done so far are written back so dst is never left behind the
        // planes.
        if (planes) planes->WriteTo(dst);
        return;
      }
    }
    if (planes)
      planes->Pass(k % 2, bias);
    else
      MergeBlocksByPixel(dst, k % 2, bias);
  }
  if (planes) planes->WriteTo(dst);

  // A darken row of 127 shifts by 0; 140 lightens by 13.
  ShiftBrightnessInside(dst, rows[kPainting2Darken] - 127);
  if (params.SoftenEdges) Soften3x3(dst);
  for (int i = 0; i < 3; ++i) Sharpen3x3(dst);
  if (params.UseTexture)
    if (const Bitmap24* tile = host.PaperTile(); tile && tile->Width() > 1 && tile->Height() > 1)
      ApplyPaperTexture(dst, TextureStrengthValue(params.TextureStrength), *tile, tile->Width() - 1,
                        tile->Height() - 1);
}

void RenderPainting2(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  // Work is done on a copy because ApplyPainting2 changes its src in place. result receives out
  // even after an abort.
  Bitmap24 in(source);
  Bitmap24 out(source.Width(), source.Height());
  ApplyPainting2(in, out, 1, 1, params, host);
  result = std::move(out);
}

void PreviewPainting2(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in(source);
  ApplyPainting2(in, crop, 1, 1, params, host);
}

void RenderPainting3(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  // The median reads a into b with pass 1 of 2; the painting then reads b back into a as pass 2 of
  // 2.
  Bitmap24 a(source);
  Bitmap24 b(source);
  HistogramMedianFilter(a, b, params.SliderValues[kPainting3MedianWindow] + 1, 1, 2, host);
  Sharpen3x3(b);
  ApplyPainting2(b, a, 2, 2, params, host);
  result = std::move(a);
}

void PreviewPainting3(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 work(source);
  // crop starts as the source so the median has a target of the right size.
  crop = work;
  HistogramMedianFilter(work, crop, params.SliderValues[kPainting3MedianWindow] + 1, 1, 1, host);
  Sharpen3x3(crop);
  // src and dst of ApplyPainting2 must be separate bitmaps, since src is changed in place while
  // dst is written.
  work = crop;
  ApplyPainting2(work, crop, 1, 1, params, host);
}

void PatchPainting3(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 a(patch);
  // The median reads result and writes into a, which starts as the patch's copy; the painting then
  // goes from a back into result.
  HistogramMedianFilter(result, a, params.SliderValues[kPainting3MedianWindow] + 1, 1, 1, host);
  Sharpen3x3(a);
  ApplyPainting2(a, result, 1, 1, params, host);
}

void RenderPainting4(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  const auto& rows = params.SliderValues;
  Bitmap24 a(source);
  // Saturation row 50 means no change, and each step counts twice, so 60 gives +20.
  AdjustSaturation(a, 2 * (rows[kPainting4Saturation] - 50), host);
  AdjustBrightness(a, rows[kPainting4Darken] - 127);
  // Progress starts at 0 of 100; after finishing it is set to 101 of 100.
  host.ShowProgress(0, 100, 1, 1);
  // A median that sees the stop returns white; a round after the stop would
  // throw the picture away, so the rounds end with the last complete one.
  for (int round = 1; round <= rows[kPainting4Rounds] && !host.AbortRendering(); ++round) {
    // The median window is 5 only in round 6.
    Bitmap24 b = MedianFilter(a, round == 6 ? 5 : 3, host);
    if (host.AbortRendering()) break;
    Sharpen3x3(b);
    Sharpen3x3(b);
    // a is replaced only by a complete round.
    a = std::move(b);
    host.ShowProgress(round, rows[kPainting4Rounds], 1, 1);
  }
  // Smoothing is skipped when its row is 0.
  if (rows[kPainting4Smoothing] > 0) SmoothOrSharpen9x9(a, rows[kPainting4Smoothing], host);
  ApplyFinishingOptions(a, result, params, host);
  host.ShowProgress(101, 100, 1, 1);
}

// The preview's rounds keep the plain median and no reports.
void PreviewPainting4(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  const auto& rows = params.SliderValues;
  Bitmap24 s(source);
  crop.Canvas.Brush.Color = clWhite;
  // The preview crop is cleared to white over 200 x 200 before the rounds.
  FillRect(crop, {0, 0, 200, 200});
  AdjustSaturation(s, (rows[kPainting4Saturation] - 50) * 2, host);
  AdjustBrightness(s, rows[kPainting4Darken] - 127);
  for (int round = 1; round <= rows[kPainting4Rounds]; ++round) {
    if (host.AbortRendering()) break;
    crop = MedianFilter(s, round == 6 ? 5 : 3, host);
    Sharpen3x3(crop);
    Sharpen3x3(crop);
    // The sharpened median is drawn back into s, so the next round and the smoothing read it.
    Draw(s, 0, 0, crop);
  }
  if (rows[kPainting4Smoothing] > 0) SmoothOrSharpen9x9(s, rows[kPainting4Smoothing], host);
  crop = s;
}

void PatchPainting4(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  const auto& rows = params.SliderValues;
  Bitmap24 patch(source);
  AdjustSaturation(patch, 2 * (rows[kPainting4Saturation] - 50), host);
  AdjustBrightness(patch, rows[kPainting4Darken] - 127);
  for (int round = 1; round <= rows[kPainting4Rounds] && !host.AbortRendering(); ++round) {
    // result serves as the scratch target each round, and patch carries the round forward.
    HistogramMedianFilter(patch, result, round == 6 ? 5 : 3, 1, 1, host);
    if (host.AbortRendering()) break;
    Sharpen3x3(result);
    Sharpen3x3(result);
    patch = result;
  }
  if (rows[kPainting4Smoothing] > 0) SmoothOrSharpen9x9(patch, rows[kPainting4Smoothing], host);
  // Finishing writes the patch's final state into result.
  ApplyFinishingOptions(patch, result, params, host);
}
