// The live preview without its window: the crop geometry (zoom, pan,
// clamping, re-centring), the debounce arithmetic of the preview timer, the
// table of preview chains keyed by effect, and the picture work of one
// preview tick (crop, chain, outcome into the 200 x 200 image). No Qt here,
// so the benchmark and headless tests run the same code the window runs.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "parameters/effect_catalogue.h"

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

// --- Brush pictures ---------------------------------------------------------------

// The side of the white square a custom brush picture is centred on.
int CustomBrushSide(int width, int height);
// Whether a picture of the declared size can become a custom brush; the
// message says why not. Checked before any pixel is allocated.
bool CustomBrushSizeAcceptable(int width, int height, std::string* message = nullptr);
// The white square with the picture drawn centred (truncating).
Bitmap24 CustomBrushSquare(const Bitmap24& picture);

// --- Collapse into the thumbnail and restore -------------------------------------

struct TCollapseFrame {
  int Left = 0;
  int Top = 0;
  int Side = 0;
  int Opacity = 0;  // 0..255
  bool operator==(const TCollapseFrame&) const = default;
};
// The shrinking frames from the window's place to the thumbnail's corner of
// the main window (n = 105 down to 16).
std::vector<TCollapseFrame> CollapseFrames(int windowLeft, int windowTop, int mainLeft, int mainTop);
// The growing frames back (i = 16 to 105).
std::vector<TCollapseFrame> RestoreFrames(int savedLeft, int savedTop, int mainLeft, int mainTop);
// Where the collapsed thumbnail sits.
TPoint ThumbnailPosition(int mainLeft, int mainTop);
constexpr int ThumbnailSide = 80;
constexpr int ThumbnailOpacity = 180;
// The window's size after a restore: a saved size below 100 gives 525 x 562.
TPoint RestoredWindowSize(int savedWidth, int savedHeight);
// The client width the preview gives the window: wider for the effects with
// brush buttons, as far as the buttons' width needs.
int ParametersClientWidth(TEffectId effect, int brushButtonWidth = 80);

// Where the window first shows, its frame's top-left corner (screen
// coordinates). Centred on the screen (`centred`) where that hides little of
// the main window's two panes; otherwise, as on a small screen, beside the
// panes when it fits there, else over the result pane's far side (away from
// the source); always inside the available area.
TPoint ParametersWindowPlace(TPoint frameSize, TPoint centred, const TRect& sourcePane, const TRect& resultPane,
                             const TRect& area);

// --- Preview chains ------------------------------------------------------------------

// What one chain works on. S is the crop of the source; PreviewCrop is the
// outcome, already of S's size; ResultCrop is the same rectangle of the
// result picture (the merge reads it).
struct TPreviewChainInput {
  Bitmap24& S;
  Bitmap24& PreviewCrop;
  const Bitmap24& ResultCrop;
  TEffectParameters& Parameters;
  RenderHost& Host;
};

// One row of the preview table: the effect's preview routine, and the
// finishing step after it when the effect has one its routine does not run.
struct TPreviewChainRow {
  TEffectId Id;
  // The routines the chain runs, in order (for reports).
  const char* Routines;
  // ApplyFinishingOptions of the chain's outcome into PreviewCrop.
  bool Finishing;
  // Effects that set Busy before their routine.
  bool SetsBusy;
  // The chain's own code runs the finishing step, so the table does not.
  bool SelfFinishing;
  const TEffectDescription* Effect;
};

constexpr TPreviewChainRow PreviewRow(const TEffectDescription& effect, const char* routines) {
  return {effect.Id,
          routines,
          effect.Has(efFinishing),
          effect.Has(efPreviewSetsBusy),
          effect.Has(efPreviewFinishesItself),
          &effect};
}

// One row per TEffectId, in id order.
const std::array<TPreviewChainRow, EffectCount>& PreviewChains();

enum class TPreviewChainOutcome { Drawn, UnknownEffect };

// Runs the effect's chain (and finishing) from S into PreviewCrop. An id
// outside 0..29 fills PreviewCrop white inside its 1-pixel border. Busy is
// cleared afterwards, as after every chain.
TPreviewChainOutcome RunPreviewChain(TEffectId id, TPreviewChainInput& input);

// --- The tick's picture work ------------------------------------------------------

// A new white side x side picture holding the source's block at (left, top);
// what lies outside the source stays white.
Bitmap24 PreviewSourceCrop(const Bitmap24& source, TPreviewOrigin origin, int side);
// The raw crop stretched into image2 inside its 1-pixel border.
void DrawRawCrop(const Bitmap24& crop, Bitmap24& image2);
// The black 1-pixel frame around the whole 200 x 200 image.
void DrawPreviewFrame(Bitmap24& image2, int penWidth = 1);
// The outcome into the 200 x 200 image: copied at 100 %, resampled with
// StretchBilinear15 and sharpened at any other zoom; softened for effect 0;
// then the two black frames.
void PreviewOutcomeToImage(const Bitmap24& previewCrop, Bitmap24& image2, int zoom, TEffectId effect);

// The tick's picture work in one call (the benchmark and the tests): crop at
// the zoom, the merge's 13 -> 14 switch (returned through effect), the
// chain, the outcome into image2.
struct TPreviewPictureRun {
  const Bitmap24& Source;
  const Bitmap24& Result;
  TPreviewOrigin Origin;
  int Zoom = 100;
  TEffectId Effect = 0;
  TEffectParameters Parameters;
};
TPreviewChainOutcome RunPreviewPicture(TPreviewPictureRun& run, Bitmap24& previewCrop, Bitmap24& image2,
                                       RenderHost& host);

// The merge needs pictures of the same width; otherwise the preview shows
// the finishing alone.
TEffectId PreviewEffectFor(TEffectId effect, int sourceWidth, int resultWidth);
