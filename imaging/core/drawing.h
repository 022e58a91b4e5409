// Canvas drawing on a Bitmap24: fills, lines, shapes, flood fill, pixel
// access, block copies and the HLS colour model. Plain integer code, so every
// picture drawn here is the same on every build.
//
// Each routine reads the bitmap's Canvas state (Pen, Brush, PenPos), clips to
// the bitmap and accepts any coordinates: negative, reversed or near the int
// limits (positions are widened to 64 bits inside).
//
// Rasterisation rules:
// - Lines are Bresenham lines along the major axis; the minor coordinate of
//   step i is i * dMinor / dMajor rounded to nearest, halves away from the
//   start. The end point is never drawn.
// - A pen of width w > 1 stamps a w x w square on every pixel of the 1-pixel
//   path, covering p - w/2 .. p + (w-1)/2 on both axes (width 2: p-1..p,
//   width 4: p-2..p+1). Widths below 1 count as 1, above MaxPenWidth as it.
// - A dotted pen draws w steps, skips w steps, and so on (width 1: every other
//   pixel), starting afresh at each line; ellipse outlines are drawn solid.
// - A clear pen draws nothing; a clear brush fills nothing (FillRect and
//   FloodFill included).
// - Ellipses are symmetric: odd sizes have one centre row and column, even
//   sizes two; the filled region touches all four sides of its rectangle.
//   The outline is the region's 1-pixel 4-boundary.
// - Polygons fill the pixels whose centres lie inside (alternate rule); the
//   outline then runs through the vertices, so a polygon covers its vertices.
#pragma once

#include <span>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/render_host.h"

// What GetPixel returns outside the bitmap.
inline constexpr TColor clInvalid = 0xFFFFFFFF;
inline constexpr int MaxPenWidth = 256;

// Every pixel of the rectangle (right and bottom excluded) takes the brush
// colour; a reversed rectangle is empty.
void FillRect(Bitmap24& bmp, const TRect& r);

void MoveTo(Bitmap24& bmp, int x, int y);
// A line from PenPos to (x, y) in the pen; (x, y) becomes PenPos.
void LineTo(Bitmap24& bmp, int x, int y);

// Covers x1..x2-1, y1..y2-1 (corners in any order): filled with the brush,
// outlined with the pen along its border pixels.
void Rectangle(Bitmap24& bmp, int x1, int y1, int x2, int y2);
// The ellipse inscribed in the rectangle, filled with the brush and outlined
// with the pen.
void Ellipse(Bitmap24& bmp, int x1, int y1, int x2, int y2);
// Closed polygon: alternate (even-odd) fill with the brush, outline with the
// pen. PenPos is not changed.
void Polygon(Bitmap24& bmp, std::span<const TPoint> points);

// The steps of a line from a point to one dx, dy away, as the pen draws it
// (Bresenham): Steps along the major axis, the end point excluded; step s
// lies MajorStep * s along it and MinorStep * floor((2 s MinorDelta +
// Steps) / (2 Steps)) across it.
struct TLineSteps {
  TLineSteps(int64_t dx, int64_t dy) {
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    Steps = adx > ady ? adx : ady;
    XMajor = adx >= ady;
    MinorDelta = XMajor ? ady : adx;
    MajorStep = (XMajor ? dx : dy) < 0 ? -1 : 1;
    MinorStep = (XMajor ? dy : dx) < 0 ? -1 : 1;
  }
  int64_t Steps, MinorDelta, MajorStep, MinorStep;
  bool XMajor;
};

// One run of a row: Left <= x < Right.
struct TSpan {
  int Y = 0;
  int Left = 0;
  int Right = 0;
};
// The pixels Polygon covers with a solid brush and a solid 1-pixel pen on a
// width x height bitmap, as runs sorted by row and then column, none
// overlapping; spans is cleared first.
void PolygonSpans(std::span<const TPoint> points, int width, int height, std::vector<TSpan>& spans);
// The same runs for rows firstRow .. lastRow - 1 only, so that bands of a
// large polygon can be worked out apart.
void PolygonSpans(std::span<const TPoint> points, int width, int height, int firstRow, int lastRow,
                  std::vector<TSpan>& spans);

// Surface fill: every pixel of exactly `colour` 4-connected to (x, y) takes
// the brush colour. Nothing happens when (x, y) has another colour.
void FloodFill(Bitmap24& bmp, int x, int y, TColor colour);

TColor GetPixel(const Bitmap24& bmp, int x, int y);  // clInvalid outside
void SetPixel(Bitmap24& bmp, int x, int y, TColor colour);  // ignored outside

// Unscaled copy of src with its top-left at (x, y).
void Draw(Bitmap24& dst, int x, int y, const Bitmap24& src);
// Scales src into r by keeping or repeating whole pixels (nearest: destination
// offset d takes source pixel d * srcSize / rectSize). Empty src or r: nothing.
void StretchDraw(Bitmap24& dst, const TRect& r, const Bitmap24& src);
// Copies srcRect of src into dstRect of dst; equal sizes copy exactly, other
// sizes scale like StretchDraw. Parts of srcRect outside src leave dst as it
// is. dst and src may be the same bitmap.
void CopyRect(Bitmap24& dst, const TRect& dstRect, const Bitmap24& src, const TRect& srcRect);

// Hue, luminance and saturation on 0..240; a grey has hue 160, saturation 0.
void ColorRGBToHLS(TColor colour, int& hue, int& luminance, int& saturation);
// Hue wraps round 240; luminance and saturation are clamped to 0..240.
TColor ColorHLSToRGB(int hue, int luminance, int saturation);

// In a PreviewRender only: stretch-draws bmp into the preview image inside its
// 1-pixel border, then repaints the preview.
void ShowInPreview(const Bitmap24& bmp, RenderHost& host);
// ShowInPreview where only the block `changed` of bmp (and the preview's
// lowest stretched row, which the progress line covers) differs from what the
// preview shows: the same pixels, drawing only those that show the block.
void ShowChangeInPreview(const Bitmap24& bmp, const TRect& changed, RenderHost& host);
