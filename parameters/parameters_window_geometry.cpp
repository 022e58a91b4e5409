/*
 * Computes the parameters window's geometry apart from its widgets: the white square a custom
 * brush picture is centred in, the frames that shrink the window into the 80-pixel thumbnail and
 * grow it back, its restored size and client width, and where it first shows. The brush size check
 * runs before CustomBrushSquare allocates. CollapseFrames and RestoreFrames share FrameAt, which
 * moves linearly between the thumbnail's corner and the window's corner. ParametersWindowPlace
 * tries the centred place, then places beside the panes, then one over the result pane, each
 * passed through KeepInsideArea.
 */
#include "parameters/parameters_window_geometry.h"

#include <algorithm>
#include <cmath>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "mainwindow/view_geometry.h"

// --- Brush pictures ---------------------------------------------------------------

int CustomBrushSide(int width, int height) {
  // The product is formed in 64 bits so it cannot overflow; for example, 100 x 60 gives 100 * 142
  // / 100 = 142.
  return static_cast<int>(static_cast<int64_t>(std::max(width, height)) * 142 / 100);
}

bool CustomBrushSizeAcceptable(int width, int height, std::string* message) {
  auto refuse = [message](const std::string& why) {
    if (message) *message = why;
    return false;
  };
  // Non-positive sizes are refused before any side is computed.
  if (width <= 0 || height <= 0) return refuse("The brush picture has no pixels.");
  // The same formula as CustomBrushSide, kept in 64 bits so an oversized side is compared as it is
  // rather than wrapped.
  const int64_t side = static_cast<int64_t>(std::max(width, height)) * 142 / 100;
  if (side > MaxImageRows || side > MaxImageColumns)
    return refuse("The brush picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels).");
  return true;
}

Bitmap24 CustomBrushSquare(const Bitmap24& picture) {
  std::string why;
  // Throws RangeError, so a caller that skipped the check still gets the same reason.
  if (!CustomBrushSizeAcceptable(picture.Width(), picture.Height(), &why)) throw RangeError(why);
  const int s = CustomBrushSide(picture.Width(), picture.Height());
  Bitmap24 square(s, s);
  square.Fill(clWhite);
  // Centring truncates: a 100 x 60 picture in the 142 square lands at (21, 41).
  Draw(square, (s - picture.Width()) / 2, (s - picture.Height()) / 2, picture);
  return square;
}

// --- Collapse and restore -------------------------------------------------------------

namespace {

constexpr int ThumbnailOffsetX = 11;
// The thumbnail's corner sits where the main window's pane area begins; the
// main window keeps it there when it moves.
constexpr int ThumbnailOffsetY = 106;

// At n = 16 the frame is the 80-pixel thumbnail at its corner. At n = 105 it is 525 wide, and (n -
// 16) * q = 89 * q puts it at the window's corner, give or take the floor.
TCollapseFrame FrameAt(int n, double qx, double qy, int mainLeft, int mainTop, int opacity) {
  TCollapseFrame f;
  f.Side = 5 * n;
  f.Left = static_cast<int>(std::floor((n - 16) * qx)) + mainLeft + ThumbnailOffsetX;
  f.Top = static_cast<int>(std::floor((n - 16) * qy)) + mainTop + ThumbnailOffsetY;
  // Opacity is clamped into 0..255 whatever the caller's formula gives.
  f.Opacity = std::clamp(opacity, 0, 255);
  return f;
}

}  // namespace

std::vector<TCollapseFrame> CollapseFrames(int windowLeft, int windowTop, int mainLeft, int mainTop) {
  // 89 is the number of steps from n = 105 down to 16, so q is the offset per step. A window 178
  // pixels right of the thumbnail corner gives qx = 2, and at n = 60 the frame sits 88 pixels
  // right of it.
  const double qx = (windowLeft - mainLeft - ThumbnailOffsetX) / 89.0;
  const double qy = (windowTop - mainTop - ThumbnailOffsetY) / 89.0;
  std::vector<TCollapseFrame> frames;
  // Opacity falls from (105 - 45) / 2 + 180 = 210 to (16 - 45) / 2 + 180 = 166, since -29 / 2
  // truncates to -14.
  for (int n = 105; n >= 16; --n) frames.push_back(FrameAt(n, qx, qy, mainLeft, mainTop, (n - 45) / 2 + 180));
  return frames;
}

std::vector<TCollapseFrame> RestoreFrames(int savedLeft, int savedTop, int mainLeft, int mainTop) {
  const double qx = (savedLeft - mainLeft - ThumbnailOffsetX) / 89.0;
  const double qy = (savedTop - mainTop - ThumbnailOffsetY) / 89.0;
  std::vector<TCollapseFrame> frames;
  // Here opacity rises, from (16 + 45) / 2 + 180 = 210 to (105 + 45) / 2 + 180 = 255.
  for (int i = 16; i <= 105; ++i) frames.push_back(FrameAt(i, qx, qy, mainLeft, mainTop, (i + 45) / 2 + 180));
  return frames;
}

TPoint ThumbnailPosition(int mainLeft, int mainTop) {
  return {mainLeft + ThumbnailOffsetX, mainTop + ThumbnailOffsetY};
}

TPoint RestoredWindowSize(int savedWidth, int savedHeight) {
  // Each axis falls back on its own, so 50 x 600 gives 525 x 600.
  return {savedWidth < 100 ? 525 : savedWidth, savedHeight < 100 ? 562 : savedHeight};
}

int ParametersClientWidth(TEffectId effect, int brushButtonWidth) {
  // Effects 15, 20 and 28 get 464, plus the button width (at least 80), plus 3, which is 547 at
  // the default; every other effect gets 525.
  return effect == 15 || effect == 20 || effect == 28 ? 464 + std::max(80, brushButtonWidth) + 3 : 525;
}

namespace {

// The area the two rectangles share, 0 when they only touch or lie apart; the product is taken in
// 64 bits.
long long Overlap(const TRect& a, const TRect& b) {
  const int w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const int h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

long long Size(const TRect& r) { return r.Width() > 0 && r.Height() > 0 ? static_cast<long long>(r.Width()) * r.Height() : 0; }

}  // namespace

TPoint ParametersWindowPlace(TPoint frameSize, TPoint centred, const TRect& sourcePane, const TRect& resultPane,
                             const TRect& area) {
  const auto frameAt = [&](TPoint p) { return TRect{p.X, p.Y, p.X + frameSize.X, p.Y + frameSize.Y}; };
  const auto inside = [&](TPoint p) { return KeepInsideArea(frameAt(p), area); };
  // A third of a pane hidden is more than the centred place may cost.
  const TRect atCentre = frameAt(inside(centred));
  // Multiplying by 3 compares against a third of each pane without dividing. A pane of zero size
  // has Size 0, so any overlap with it fails the test.
  if (Overlap(atCentre, sourcePane) * 3 <= Size(sourcePane) && Overlap(atCentre, resultPane) * 3 <= Size(resultPane))
    return inside(centred);
  const auto hidden = [&](TPoint p) { return Overlap(frameAt(p), sourcePane) + Overlap(frameAt(p), resultPane); };
  const int top = std::min(sourcePane.Top, resultPane.Top);
  const int left = std::min(sourcePane.Left, resultPane.Left);
  const int right = std::max(sourcePane.Right, resultPane.Right);
  // The side the result pane is on decides which beside place is tried first and which edge the
  // last fallback hugs.
  const bool resultOnTheRight = resultPane.Left >= sourcePane.Left;
  // Beside the panes, the result's side first.
  const TPoint besideRight = inside({right, top}), besideLeft = inside({left - frameSize.X, top});
  // The first beside place that hides nothing of either pane wins. When neither does, the frame
  // goes to the panes' top, at the far edge of the result pane or of the screen area.
  for (TPoint p : resultOnTheRight ? std::array{besideRight, besideLeft} : std::array{besideLeft, besideRight})
    if (hidden(p) == 0) return p;
  // Over the result, as far towards its far side as the screen allows.
  return inside({resultOnTheRight ? std::max(resultPane.Right, area.Right) - frameSize.X
                                  : std::min(resultPane.Left, area.Left),
                 top});
}
