/*
 * Paints a pane's background into a pane-sized bitmap: a base fill, then diagonal hatch lines
 * drawn with a Bresenham walk, then, when asked and the picture leaves room, a shadow of darkened
 * one-pixel bands below and right of the picture that is softened by two blur passes. Every write
 * goes through PutPixel or FilterPiece, both of which clip to the bitmap, so lines and bands may
 * start or end outside the pane. Shadow depth comes from ShadowSteps of the picture height.
 */
#include "mainwindow/pane_background.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/view_geometry.h"

namespace {

// Out-of-bitmap points are dropped silently; the three bytes of a pixel are stored blue, green,
// red.
void PutPixel(Bitmap24& bmp, int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
  uint8_t* p = bmp.Row(y) + 3 * x;
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

// A line from (x0, y0) towards (x1, y1), the end point excluded.
void HatchLine(Bitmap24& bmp, int x0, int y0, int x1, int y1, TColor c) {
  // Bresenham setup: dx is kept positive and dy negative so that err = dx + dy can steer both
  // axes; each step moves x, y or both.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  // The loop ends on reaching the end point exactly, so that point is never drawn, and a line
  // whose start equals its end draws nothing.
  while (x != x1 || y != y1) {
    PutPixel(bmp, x, y, c);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Copies the rectangle x0..x1, y0..y1 (inclusive, clipped to the bitmap)
// out, runs a filter on the copy and puts it back; nothing when the clipped
// rectangle is empty.
template <typename Filter>
void FilterPiece(Bitmap24& bmp, int x0, int y0, int x1, int y1, Filter filter) {
  // Clipping example: x0 = -3, x1 = 5 on a 4-wide bitmap gives columns 0..3, so w = 4.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, bmp.Width() - 1);
  y1 = std::min(y1, bmp.Height() - 1);
  if (x1 < x0 || y1 < y0) return;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  Bitmap24 piece(w, h);
  for (int y = 0; y < h; ++y) std::copy_n(bmp.Row(y0 + y) + 3 * x0, 3 * w, piece.Row(y));
  filter(piece);
  for (int y = 0; y < h; ++y) std::copy_n(piece.Row(y), 3 * w, bmp.Row(y0 + y) + 3 * x0);
}

}  // namespace

// False only when the picture reaches both the right and the bottom edge; pane 400x300 with a
// picture at 0,0 sized 400x250 still casts one, since 250 < 300.
bool PictureCastsShadow(const TPanePicture& p, int paneWidth, int paneHeight) {
  if (!p.Visible) return false;
  return !(p.Left + p.Width >= paneWidth && p.Top + p.Height >= paneHeight);
}

void DrawPaneBackground(Bitmap24& bmp, int mainWindowWidth, TPaneStyle style, const TPanePicture& p,
                        bool withShadow) {
  if (bmp.Empty()) return;
  const bool slate = style == TPaneStyle::Slate;
  bmp.Fill(slate ? RGB(171, 171, 173) : RGB(44, 44, 44));
  // Each line starts at x = 8k on the top row and ends mainWindowWidth/2 further left at the
  // bottom, so the extra mainWindowWidth/16 lines start right of the pane to fill its lower right;
  // width 800 with mainWindowWidth 1000 gives 162 lines.
  const int lines = bmp.Width() / 8 + mainWindowWidth / 16;
  for (int k = 0; k <= lines; ++k) {
    // Slate alternates two close greys line by line; Dark uses one colour.
    const TColor c = slate ? (k % 2 == 0 ? RGB(154, 154, 154) : RGB(156, 156, 156)) : RGB(50, 50, 50);
    HatchLine(bmp, 8 * k, 0, 8 * k - mainWindowWidth / 2, bmp.Height(), c);
  }
  if (!withShadow || !PictureCastsShadow(p, bmp.Width(), bmp.Height())) return;

  const int n = ShadowSteps(p.Height);
  const int L = p.Left, T = p.Top, W = p.Width, H = p.Height;
  // Step i paints a bottom row T+H+i and a right column L+W+i, each shifted outward and inset by
  // 2n + i/2 at its start; s rises by 5 per step from -35, so with n = 7 the last step passes 0.
  for (int i = 0; i <= n; ++i) {
    const int s = 5 * i - 35;
    const auto darken = [s](Bitmap24& piece) { AdjustBrightness(piece, s); };
    FilterPiece(bmp, L + 2 * n + i / 2, T + H + i, L + W + i, T + H + i, darken);
    FilterPiece(bmp, L + W + i, T + 2 * n + i / 2, L + W + i, T + H + i - 1, darken);
  }
  // Without steps there are no bands to soften, so the blur is skipped.
  if (n <= 0) return;
  // The two blur passes cover the n rows under the picture and the n columns to its right.
  for (int pass = 0; pass < 2; ++pass) {
    const auto blur = [](Bitmap24& piece) { BoxBlur3x3(piece); };
    FilterPiece(bmp, L, T + H, L + W, T + H + n - 1, blur);
    FilterPiece(bmp, L + W, T, L + W + n - 1, T + H, blur);
  }
}
