/*
 * Integer geometry for the main window: window bounds, pane layout, zoom steps, tool-bar hit
 * tests, and crop and full-screen rectangles. Each function works only on its arguments and keeps
 * no state, so the functions can be called in any order.
 */
#include "mainwindow/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Takes 95% of the desktop and centres it: 1920 x 1080 gives 1824 x 1026 at left 48, top 27.
TWindowBounds DefaultWindowBounds(int desktopWidth, int desktopHeight) {
  TWindowBounds b;
  b.Width = desktopWidth * 95 / 100;
  b.Height = desktopHeight * 95 / 100;
  b.Left = desktopWidth / 2 - b.Width / 2;
  b.Top = desktopHeight / 2 - b.Height / 2;
  return b;
}

namespace {

// One axis of FitWindowToArea: start and client size, frame before and after.
void FitAxis(int& start, int& size, int before, int after, int areaStart, int areaSize, int minSize) {
  if (start < areaStart) start = areaStart;
  // Only an overflow moves the window. It then goes to the area's start, and its size shrinks to
  // the area minus the frame, but not below minSize. Example: an area of 1080 with a 30 + 8 frame
  // turns a size of 1100 into 1042.
  if (start + before + size + after > areaStart + areaSize) {
    start = areaStart;
    size = std::max(areaSize - before - after, minSize);
  }
}

int KeepAxisInside(int start, int size, int areaStart, int areaEnd) {
  // The start bound is applied last, so a frame larger than the area keeps its left or top edge
  // visible.
  if (start + size > areaEnd) start = areaEnd - size;
  return std::max(start, areaStart);
}

}  // namespace

TWindowBounds FitWindowToArea(TWindowBounds b, const TFrameMargins& m, const TRect& area, int minWidth,
                              int minHeight) {
  FitAxis(b.Left, b.Width, m.Left, m.Right, area.Left, area.Width(), minWidth);
  FitAxis(b.Top, b.Height, m.Top, m.Bottom, area.Top, area.Height(), minHeight);
  return b;
}

TPoint KeepInsideArea(const TRect& frame, const TRect& area) {
  return {KeepAxisInside(frame.Left, frame.Width(), area.Left, area.Right),
          KeepAxisInside(frame.Top, frame.Height(), area.Top, area.Bottom)};
}

int ClampSplitterOffset(int offset, int clientWidth) {
  // The split can come within 10 pixels of either edge: a width of 1000 allows -490..490. Below a
  // width of 20 the range is empty, and the result is 0.
  const int low = 10 - clientWidth / 2;
  const int high = clientWidth / 2 - 10;
  if (low > high) return 0;
  return std::clamp(offset, low, high);
}

namespace {
TRect Box(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
}  // namespace

TPaneLayout ComputePaneLayout(int cw, int ch, int menuHeight, int toolbarHeight, int statusHeight,
                              int splitterOffset) {
  const int s = ClampSplitterOffset(splitterOffset, cw);
  TPaneLayout l;
  // A positive offset moves the split left. Example: width 1000, offset 0 gives a source pane from
  // 4, 493 wide, and a result pane from 503, 492 wide, ending at 995 like the tool bar. The odd
  // pixel of an odd width goes to the result pane.
  l.Splitter = Box(cw / 2 - s - 4, toolbarHeight, SplitterWidth, ch - toolbarHeight - 10 - statusHeight);
  l.Toolbar = Box(4, menuHeight + 4, cw - 9, toolbarHeight);
  const int paneTop = toolbarHeight + 8 + menuHeight;
  const int paneHeight = ch - toolbarHeight - 21 - statusHeight - menuHeight;
  l.ResultPane = Box(cw / 2 - s + 3, paneTop, cw / 2 + s - 8 + cw % 2, paneHeight);
  l.SourcePane = Box(4, paneTop, cw / 2 - s - 7, paneHeight);
  l.StatusBar = Box(4, l.SourcePane.Bottom + 5, cw - 9, statusHeight);
  return l;
}

int BoundPosition(int position, int paneSize, int pictureSize) {
  const int gap = paneSize - pictureSize;
  // A smaller picture stays inside the pane (0..gap). A larger one may not show an empty margin
  // (gap..0): pane 800, picture 1000, position -300 becomes -200.
  if (pictureSize < paneSize) {
    if (position < 0) position = 0;
    if (position > gap) position = gap;
  } else {
    if (position < gap) position = gap;
    if (position > 0) position = 0;
  }
  return position;
}

int ContinuousZoomStep(int zoom, int ticks, int zoomDirection) {
  // The step grows with ticks and with the zoom itself. Example: zoom 350, 10 ticks, direction 3
  // gives 350 + 2 + 11 = 363. No bounds are applied here.
  if (zoomDirection == 1) return zoom - ticks / 5 - zoom / 35;
  if (zoomDirection == 3) return zoom + ticks / 4 + zoom / 30;
  return zoom;
}

int RightClickZoomOut(int zoom) {
  // Steps of 100 above 100, then 10, stopping at 14 or less: 250, 150, 50, 40 ... 10.
  if (zoom > 100) return zoom - 100;
  if (zoom > 14) return zoom - 10;
  return zoom;
}

int RightClickZoomIn(int zoom) { return zoom <= 900 ? zoom + 100 : zoom; }

int FitZoom(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return 100;
  // long long keeps box * 100 from overflowing. The smaller truncated ratio fits both axes: box
  // 800 x 600 and picture 1600 x 900 give min(50, 66) = 50.
  const int f = static_cast<int>(static_cast<long long>(boxWidth) * 100 / pictureWidth);
  const int g = static_cast<int>(static_cast<long long>(boxHeight) * 100 / pictureHeight);
  return std::min(f, g);
}

std::optional<int> ParseTypedZoom(const std::string& text) {
  // Nine digits at most keep the value below 10^9, within an int; signs and spaces are rejected.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < MinZoom || value > MaxZoom) return std::nullopt;
  return value;
}

int ToolbarButtonAt(int x, int icon15Left) {
  // The result is not bounded, and callers check it.
  if (x > icon15Left) return 15 + (x - icon15Left) / ToolbarButtonPitch;
  return 1 + (x - 5) / ToolbarButtonPitch;
}

int StopMarkerLeft(int stopPercent, int statusBarWidth, int statusBarLeft) {
  int left = stopPercent * statusBarWidth / 100 - 10;
  left = std::min(left, statusBarWidth - 15);
  // The lower bound is applied last, so it wins when the two bounds cross. Example: 50% of 800
  // with left 4 gives 390.
  left = std::max(left, statusBarLeft - 5);
  return left;
}

std::optional<TRect> CropRectangle(int startX, int startY, int endX, int endY, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // A forward drag gives start..end+1. A drag back by two or more gives end-1..start, so 10 to 3
  // yields 2..10. A drag back by one pixel is empty and gives nullopt.
  auto axis = [](int start, int end, int size, int& lo, int& hi) {
    start = std::clamp(start, 0, size - 1);
    end = std::clamp(end, 0, size - 1);
    hi = end + 1;
    lo = start;
    if (end + 1 < start) {
      lo = end - 1;
      hi = start;
    }
    lo = std::max(lo, 0);
    hi = std::min(hi, size);
  };
  TRect r;
  axis(startX, endX, width, r.Left, r.Right);
  axis(startY, endY, height, r.Top, r.Bottom);
  if (r.Width() < 1 || r.Height() < 1) return std::nullopt;
  return r;
}

TRect FullScreenFit(int w, int h, int pictureWidth, int pictureHeight) {
  if (w <= 0 || h <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {0, 0, std::max(w, 1), std::max(h, 1)};
  const double x = static_cast<double>(pictureWidth) / pictureHeight;
  // Whole percents of the picture's aspect, as the view has always scaled.
  const long long across = static_cast<long long>(std::floor(100.0 / x));
  // Example: screen 1920 x 1080 and picture 3000 x 1000 give across = 33, so the picture spans the
  // width at 633 high with top 223.
  const long long down = static_cast<long long>(std::floor(100.0 * x));
  int left = 0, top = 0, width = w, height = h;
  auto fullWidth = [&] {
    width = w;
    height = static_cast<int>(std::min<long long>(across * w / 100, INT32_MAX));
    top = (h - height) / 2;
    left = 0;
  };
  auto fullHeight = [&] {
    height = h;
    width = static_cast<int>(std::min<long long>(down * h / 100, INT32_MAX));
    top = 0;
    left = (w - width) / 2;
  };
  // Within 0.2 of the screen's aspect, the picture is stretched to fill w by h. Otherwise a
  // landscape picture tries full width first and any other picture full height first, switching
  // when the first choice overflows.
  if (std::fabs(static_cast<double>(w) / h - x) < 0.2) {
    // Close enough to the screen's shape: the picture fills it.
  } else if (pictureWidth > pictureHeight) {
    fullWidth();
    if (height > h) fullHeight();
  } else {
    fullHeight();
    if (width > w) fullWidth();
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return {left, top, left + width, top + height};
}
