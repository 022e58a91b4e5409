/*
 * Integer arithmetic for the preview's crop and its timer. Zoom percentages map to crop sides and
 * pan steps, origins are moved and clamped into the source, and timer delays are lengthened or
 * capped. The functions keep no state.
 */
#include "parameters/preview_navigation.h"

#include <algorithm>

// --- Crop geometry ------------------------------------------------------------

int PreviewCropSide(int zoom) { return 20000 / std::clamp(zoom, MinPreviewZoom, MaxPreviewZoom); }

// Position and zoom are each 125 minus the other, so both directions use the same formula: slider
// position 25 means zoom 100.
int PreviewZoomForSlider(int position) { return 125 - position; }
int ZoomSliderPositionFor(int zoom) { return 125 - zoom; }

// Division truncates: a delta of 3 at zoom 50 moves 6 pixels, and a delta of 1 at zoom 75 moves 1.
int PanStepPixels(int mouseDelta, int zoom) {
  return mouseDelta * 100 / std::clamp(zoom, MinPreviewZoom, MaxPreviewZoom);
}

TPreviewOrigin ClampPreviewOrigin(TPreviewOrigin o, int cropSide, int sourceWidth, int sourceHeight) {
  o.Left = std::max(o.Left, 0);
  o.Top = std::max(o.Top, 0);
  // When the source is narrower than the crop, sourceWidth - cropSide is negative; the check two
  // lines below puts Left back to 0.
  o.Left = std::min(o.Left, sourceWidth - cropSide);
  o.Top = std::min(o.Top, sourceHeight - cropSide);
  if (sourceWidth < cropSide) o.Left = 0;
  if (sourceHeight < cropSide) o.Top = 0;
  return o;
}

TPreviewOrigin PanPreviewOrigin(TPreviewOrigin o, int mouseDx, int mouseDy, int zoom, int sourceWidth,
                                int sourceHeight) {
  o.Left -= PanStepPixels(mouseDx, zoom);
  o.Top -= PanStepPixels(mouseDy, zoom);
  return ClampPreviewOrigin(o, PreviewCropSide(zoom), sourceWidth, sourceHeight);
}

TPreviewOrigin RecentreForZoom(TPreviewOrigin o, int oldCropSide, int newCropSide) {
  // Going from a 200 side to a 400 side adds -100 to both coordinates, so the centre stays put; an
  // odd difference truncates.
  o.Left += (oldCropSide - newCropSide) / 2;
  o.Top += (oldCropSide - newCropSide) / 2;
  return o;
}

// For example, a source 640 wide gives 220, which centres the 200-wide crop.
int FirstActivationPreviewLeft(int sourceWidth) { return sourceWidth <= 200 ? 0 : sourceWidth / 2 - 100; }

// --- Debounce ------------------------------------------------------------------

int LengthenedDelay(int interval, int step, int cap) { return std::min(std::max(interval, 0) + step, cap); }

int CappedDelay(int interval, int cap) { return std::clamp(interval, 0, cap); }
