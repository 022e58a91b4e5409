/*
 * Runs the modify-source filters and builds their preview. Each TModificationFilters member
 * forwards to one imaging filter. ModifySourceChain applies them in a fixed order and checks the
 * host's abort flag between the longer steps. The preview helpers cut a framed 150-pixel square
 * from the source and move its origin as the mouse drags.
 */
#include "tools/modify_source.h"

#include <algorithm>

#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"

Bitmap24 TModificationFilters::Median(const Bitmap24& src, int size, RenderHost& host) {
  return MedianFilter(src, size, host);
}
void TModificationFilters::Brightness(Bitmap24& target, int s) { AdjustBrightness(target, s); }
void TModificationFilters::Contrast(Bitmap24& target, int pivot, int s) { AdjustContrast(target, pivot, s); }
void TModificationFilters::LocalContrast(Bitmap24& target, int s, RenderHost& host) {
  EnhanceLocalContrast(target, s, host);
}
void TModificationFilters::Saturation(Bitmap24& target, int s, RenderHost& host) { AdjustSaturation(target, s, host); }
void TModificationFilters::Sharpen(Bitmap24& target) { Sharpen3x3(target); }
void TModificationFilters::BoxBlur(Bitmap24& target) { BoxBlur3x3(target); }
void TModificationFilters::Soften(Bitmap24& target) { Soften3x3(target); }

TModificationFilters& StandardModificationFilters() {
  static TModificationFilters filters;
  return filters;
}

bool ModifySourceChain(Bitmap24& target, const TSourceModification& v, RenderHost& host,
                       TModificationFilters& filters) {
  if (v.Median > 0) {
    // A slider value of 1 gives median size 3, and the returned picture replaces target.
    target = filters.Median(target, v.Median + 2, host);
    if (host.AbortRendering()) return false;
  }
  filters.Brightness(target, v.Luminosity);
  // Negative contrast is a global change about 127; zero or positive goes to local contrast at
  // double strength, so 30 becomes 60.
  if (v.Contrast < 0)
    filters.Contrast(target, 127, v.Contrast);
  else
    filters.LocalContrast(target, 2 * v.Contrast, host);
  if (host.AbortRendering()) return false;
  filters.Saturation(target, v.Saturation, host);
  if (host.AbortRendering()) return false;
  for (int i = 0; i < v.BlurSharpen; ++i) filters.Sharpen(target);
  // Heavy blurs start with box blurs and end with three softens.
  for (int i = v.BlurSharpen; i <= -1; ++i) {
    // At -5, i = -5 and -4 run box blurs and -3 to -1 run softens; at -2 there are just two
    // softens.
    if (i < -3)
      filters.BoxBlur(target);
    else
      filters.Soften(target);
  }
  return !host.AbortRendering();
}

void DrawModifyPreviewBorder(Bitmap24& preview) {
  if (preview.Width() < ModifyPreviewSide || preview.Height() < ModifyPreviewSide) return;
  const int last = ModifyPreviewSide - 1;
  auto black = [&](int x, int y) { std::fill_n(preview.Row(y) + 3 * x, 3, uint8_t{0}); };
  // Insets 0 and 1 give a 2-pixel black frame.
  for (int inset = 0; inset < 2; ++inset) {
    const int lo = inset, hi = last - inset;
    for (int i = lo; i <= hi; ++i) {
      black(i, lo);
      black(i, hi);
      black(lo, i);
      black(hi, i);
    }
  }
}

Bitmap24 ModifyPreviewBlock(const Bitmap24& source, TPoint origin) {
  Bitmap24 block(ModifyPreviewSide, ModifyPreviewSide);
  // Origin.X -20 on a 100-wide source copies columns 0..99 into block columns 20..119.
  const int x0 = std::max(0, origin.X), y0 = std::max(0, origin.Y);
  const int x1 = std::min(source.Width(), origin.X + ModifyPreviewSide);
  const int y1 = std::min(source.Height(), origin.Y + ModifyPreviewSide);
  for (int y = y0; y < y1; ++y)
    std::copy_n(source.Row(y) + 3 * x0, 3 * (x1 - x0), block.Row(y - origin.Y) + 3 * (x0 - origin.X));
  DrawModifyPreviewBorder(block);
  return block;
}

TPoint DragModifyOrigin(TPoint origin, int dx, int dy, int sourceWidth, int sourceHeight) {
  // The origin moves against the mouse, clamped to 0..size-150: 40 dragged by 60 gives 0, and 100
  // dragged by -80 on a 300-wide source gives 150.
  auto axis = [](int at, int d, int size) {
    at = std::max(0, at - d);
    at = std::min(at, size - ModifyPreviewSide);
    return size < ModifyPreviewSide ? 0 : at;
  };
  return {axis(origin.X, dx, sourceWidth), axis(origin.Y, dy, sourceHeight)};
}
