/*
 * Assembles the merge and finishing-only chains: the final merge copies the result's centred block
 * into a working picture, blends the source over it, then finishes it into the result.
 */
#include "imaging/effects/plain_effects.h"

#include "imaging/core/drawing.h"

void RenderAlphaBlend(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  const Bitmap24 in(source);
  Bitmap24 out(source.Width(), source.Height());
  // Centring offsets: a result 800 wide and a source 600 wide give dx = 100, so the block spans
  // columns 100 to 700.
  const int dx = (result.Width() - source.Width()) / 2;
  const int dy = (result.Height() - source.Height()) / 2;
  CopyRect(out, TRect{0, 0, out.Width(), out.Height()}, result, TRect{dx, dy, dx + out.Width(), dy + out.Height()});
  AlphaBlendImages(in, out, params, host);
  ApplyFinishingOptions(out, result, params, host);
}

void PreviewAlphaBlend(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  AlphaBlendImages(source, crop, params, host);
}

void RenderNoFilter(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  ApplyFinishingOptions(source, result, params, host);
}

void PreviewNoFilter(const Bitmap24& source, Bitmap24& crop, const TEffectParameters&, RenderHost&) { crop = source; }
