// The parameters window's own pictures and places without its widgets: the
// custom brush's square, the collapse into the thumbnail and back, the
// client width the preview gives it, and where it first shows.
#pragma once

#include <string>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "parameters/effect_catalogue.h"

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
