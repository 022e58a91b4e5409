// The arithmetic of the two-pane view: window bounds, pane layout, centring,
// bounding, zoom steps and pan inertia. No Qt, so it is tested by tables.
#pragma once

#include <optional>
#include <string>

#include "imaging/core/bitmap24.h"

struct TWindowBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TWindowBounds&) const = default;
};

// 95 % of the desktop, centred.
TWindowBounds DefaultWindowBounds(int desktopWidth, int desktopHeight);

// The window manager's frame around a window's client area (title bar,
// borders); all 0 without a window manager.
struct TFrameMargins {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TFrameMargins&) const = default;
};

// A top-level window's placement as it is saved and restored: the frame's
// top-left corner and the client area's size, which is what moving and
// resizing a window set, so a restored window lands where it was saved.
// The fit into the screen's available area: a window that starts left of
// (above) the area moves onto it; one whose frame then passes the area's
// right (bottom) edge moves to the area's left (top) edge and takes the
// area's width (height), never below the given minimum client size.
TWindowBounds FitWindowToArea(TWindowBounds bounds, const TFrameMargins& frame, const TRect& area, int minWidth = 0,
                              int minHeight = 0);

// A window placed by a rule (beside or over another) keeps its size and
// moves just far enough to lie inside the area; a frame larger than the
// area keeps its top-left corner on the area's.
TPoint KeepInsideArea(const TRect& frame, const TRect& area);

inline constexpr int MinZoom = 5;
inline constexpr int MaxZoom = 1000;
inline constexpr int MainWindowMinWidth = 770;
inline constexpr int MainWindowMinHeight = 110;
// The least height whose panes still show a picture; a saved height below
// it is not restored.
inline constexpr int UsableWindowMinHeight = 240;
inline constexpr int ToolbarButtonCount = 17;
inline constexpr int ToolbarButtonPitch = 38;
inline constexpr int SplitterWidth = 8;
// Marks a double click on the splitter; the next release centres it.
inline constexpr int SplitterDoubleClick = 10000;

// 10 - cw div 2 .. cw div 2 - 10.
int ClampSplitterOffset(int offset, int clientWidth);

struct TPaneLayout {
  TRect Splitter;
  TRect Toolbar;
  TRect SourcePane;
  TRect ResultPane;
  TRect StatusBar;
};

// The window's layout for a client area and the heights of its bars; the
// splitter offset is clamped first.
TPaneLayout ComputePaneLayout(int clientWidth, int clientHeight, int menuHeight, int toolbarHeight,
                              int statusHeight, int splitterOffset);

// Left (or top) that centres a picture in its pane; negative when the
// picture is the larger.
inline int CenteredPosition(int paneSize, int pictureSize) { return paneSize / 2 - pictureSize / 2; }

// A smaller picture stays wholly inside its pane, a larger one covers it.
int BoundPosition(int position, int paneSize, int pictureSize);

inline int ClampZoom(int z) { return z < MinZoom ? MinZoom : (z > MaxZoom ? MaxZoom : z); }
// Displayed size at zoom z percent.
inline int ZoomedSize(int natural, int z) { return static_cast<int>(static_cast<long long>(natural) * z / 100); }

// One tick of the continuous zoom: direction 1 zooms out, 3 zooms in.
int ContinuousZoomStep(int zoom, int ticks, int zoomDirection);
// Right-click releases of "zoom -" and "zoom +".
int RightClickZoomOut(int zoom);
int RightClickZoomIn(int zoom);
// The largest zoom at which a picture fits its paint box (not capped at 100).
int FitZoom(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);
// A typed zoom: digits only, 5..1000; anything else (empty, too long, out of
// range) gives nothing.
std::optional<int> ParseTypedZoom(const std::string& text);

// Tool-bar button under x (main-window client coordinates); may lie outside
// 1..17, which callers ignore.
int ToolbarButtonAt(int x, int icon15Left);
inline bool ValidToolbarButton(int button) { return button >= 1 && button <= ToolbarButtonCount; }

// Pan inertia: each tick moves by the velocity, then velocity * 85 div 100.
inline int NextPanVelocity(int v) { return v * 85 / 100; }
// The tick that sees both velocities at 1 or less stops the timer (it still moves).
inline bool PanInertiaEnds(int vx, int vy) { return vx >= -1 && vx <= 1 && vy >= -1 && vy <= 1; }

// Steps of the drop shadow under a picture of this height.
inline int ShadowSteps(int pictureHeight) { return pictureHeight <= 200 ? pictureHeight / 35 : 7; }

// The stop marker's left on a status bar.
int StopMarkerLeft(int stopPercent, int statusBarWidth, int statusBarLeft);

// The crop of a selection dragged from (startX, startY) to the release pixel
// (endX, endY) on a width x height picture: both pixels clamped to the
// picture; right := end + 1 from the start, or, when end + 1 falls below the
// start, from end - 1 to the start (the same for rows); right and bottom
// (exclusive) at most the picture's size. Nothing when under 1 x 1.
std::optional<TRect> CropRectangle(int startX, int startY, int endX, int endY, int width, int height);

// The full-screen view of a picture on a screen: its place and size, each
// side at least 1.
TRect FullScreenFit(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight);
