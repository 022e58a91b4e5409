// The picture primitives every other routine leans on: crop, inversion, the
// two bilinear resamplers, the free-angle and quarter-turn rotations, and the
// extraction of one tile from a sheet of tiles.
//
// Routines that index pixels in a row refuse pictures wider than
// MaxImageColumns (MaxStretch15Columns for StretchBilinear15) with RangeError,
// raised before any pixel is written.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/render_host.h"

// Replaces the bitmap by the |x1 - x2| x |y1 - y2| block whose top-left corner
// is (x1, y1). Parts of the block outside the picture come out white; x1 = x2
// or y1 = y2 gives an empty picture. The canvas state is kept.
void CropBitmap(Bitmap24& bitmap, int x1, int y1, int x2, int y2);

// Every blue, green and red byte v becomes 255 - v. A picture taller than
// MaxImageRows or wider than MaxImageColumns raises RangeError and stays
// unchanged.
void InvertColours(Bitmap24& bitmap);

// The common resize, 16.16 fixed point: resamples src into the size dst
// already has; equal sizes make dst an exact copy. When either picture has no
// pixels, dst is left as it is.
void StretchBilinear(const Bitmap24& src, Bitmap24& dst);

// The live preview's zoom, 17.15 fixed point with shifts only: resamples src
// into the size dst already has, equal sizes included. When either picture
// has no pixels, dst is left as it is.
void StretchBilinear15(const Bitmap24& src, Bitmap24& dst);

// dst becomes src turned clockwise by angle degrees (anticlockwise when
// negative), enlarged to the turned picture's bounding box, nearest neighbour,
// uncovered pixels white. Reports progress (pass 1 of 3 for a positive angle,
// pass 3 of 3 otherwise; the preview line's first or second half) and stops
// at the first row that sees AbortRendering, leaving the other rows as they
// were.
void RotateImage(const Bitmap24& src, Bitmap24& dst, int angle, RenderHost& host);

// The size RotateImage gives a w x h picture turned by angle.
void TurnedImageSize(int w, int h, int angle, int& wd, int& hd);

// The window.Width() x window.Height() block at (left, top) of what
// RotateImage(src, dst, angle) would make of a dst that held `before`, with
// the same pumps, progress, preview line and abort; only the window's pixels
// are turned. The window must lie inside the turned picture (RangeError).
void RotateImageWindow(const Bitmap24& src, const Bitmap24& before, int angle, RenderHost& host, int left, int top,
                       Bitmap24& window);

// As RotateImage, but dst is enlarged to the bounding box only when the angle
// is exactly 40 and keeps src's size otherwise; no preview line. The sketch
// effects turn by 40, work, turn by -40 and cut the centre back out.
// Returns true when it ran (aborting included). Any failure inside it
// (running out of picture memory, in practice) is caught: it shows
// NotEnoughMemoryMessage, sets AbortRendering and StopBatch, ends the progress
// display, shows the result pane again and returns false.
bool RotateBitmap(const Bitmap24& src, Bitmap24& dst, int angle, RenderHost& host);

// dst becomes src turned by a quarter, clockwise when direction > 0,
// anticlockwise otherwise; dst is sized src.Height() x src.Width().
void Rotate90Copy(int direction, const Bitmap24& src, Bitmap24& dst);

// Turns the bitmap in place by a quarter: clockwise when angle is exactly 90,
// anticlockwise for any other value.
void Rotate90InPlace(Bitmap24& bitmap, int angle);

// Copies the w x h tile in column c, row r of the sheet (the block from
// (c*w, r*h) to ((c+1)*w, (r+1)*h)) into dst at (0, 0). dst keeps its size;
// what falls outside the sheet or dst is not copied.
void ExtractBrushTile(const Bitmap24& sheet, Bitmap24& dst, int w, int h, int c, int r);
