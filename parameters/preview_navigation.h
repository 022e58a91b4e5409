// The live preview's crop and timer without its window: the crop geometry
// (zoom, pan, clamping, re-centring) and the debounce arithmetic of the
// preview timer. No Qt here, so headless tests run the code the window runs.
#pragma once

#include "imaging/core/bitmap24.h"

// --- Crop geometry ------------------------------------------------------------

constexpr int PreviewSide = 200;
constexpr int MinPreviewZoom = 25;
constexpr int MaxPreviewZoom = 100;

// Source pixels on a side of the crop: 200 at 100 %, 800 at 25 %.
int PreviewCropSide(int zoom);
// The zoom slider runs 25..100 with 100 % at the top.
int PreviewZoomForSlider(int position);
int ZoomSliderPositionFor(int zoom);

struct TPreviewOrigin {
  int Left = 0;
  int Top = 0;
  bool operator==(const TPreviewOrigin&) const = default;
};

// Source pixels one pan step moves for a mouse movement (truncating).
int PanStepPixels(int mouseDelta, int zoom);
// Keeps the crop inside the source: not below 0, not past the far edge, and
// 0 on an axis where the source is smaller than the crop.
TPreviewOrigin ClampPreviewOrigin(TPreviewOrigin origin, int cropSide, int sourceWidth, int sourceHeight);
// One pan step: the crop moves against the mouse, then is clamped.
TPreviewOrigin PanPreviewOrigin(TPreviewOrigin origin, int mouseDx, int mouseDy, int zoom, int sourceWidth,
                                int sourceHeight);
// A zoom change keeps the crop's centre (truncating); clamping follows with
// the pan step the zoom replays.
TPreviewOrigin RecentreForZoom(TPreviewOrigin origin, int oldCropSide, int newCropSide);
// Where the first activation puts the crop's left edge.
int FirstActivationPreviewLeft(int sourceWidth);

// --- Debounce ------------------------------------------------------------------

// The delays, in milliseconds, with which the controls arm the preview timer.
namespace PreviewDelay {
constexpr int EffectChosen = 100;
constexpr int EffectChosenWhileBusy = 500;
constexpr int SliderReleased = 500;
constexpr int OptionStep = 100, OptionCap = 500;              // soften, texture, strength
constexpr int SpinnerClickStep = 500, SpinnerClickCap = 1500;
constexpr int SpinnerReleaseStep = 100, SpinnerReleaseCap = 700;
constexpr int MaxLabel = 200;
constexpr int DoubleSizeBox = 500;
constexpr int CustomBrush = 500;
constexpr int Brush3D = 1000;
constexpr int WindowShown = 500;
constexpr int PanStep = 100, PanStepCap = 500;
constexpr int PanEndCap = 700;
constexpr int ZoomStep = 100, ZoomCap = 700;
}  // namespace PreviewDelay

// The pending interval lengthened by step, never past cap (an interval
// already above the cap is brought down to it).
int LengthenedDelay(int interval, int step, int cap);
// At most cap; 0 (disarmed) stays 0.
int CappedDelay(int interval, int cap);
