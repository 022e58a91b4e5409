#include "mainwindow/pane_background.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/numeric.h"
#include "mainwindow/view_geometry.h"

namespace {

void PutPixel(Bitmap24& bmp, int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
  uint8_t* p = bmp.Row(y) + 3 * x;
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

// A line from (x0, y0) towards (x1, y1), the end point excluded.
void HatchLine(Bitmap24& bmp, int x0, int y0, int x1, int y1, TColor c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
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

// Brightness change of s percent (s <= 0 darkens) on row y, x0..x1 inclusive.
void DarkenRow(Bitmap24& bmp, int y, int x0, int x1, int s) {
  if (y < 0 || y >= bmp.Height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, bmp.Width() - 1);
  uint8_t* row = bmp.Row(y);
  for (int i = 3 * x0; i < 3 * (x1 + 1); ++i) row[i] = ClampByte(row[i] + s * row[i] / 100);
}

void DarkenColumn(Bitmap24& bmp, int x, int y0, int y1, int s) {
  if (x < 0 || x >= bmp.Width()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, bmp.Height() - 1);
  for (int y = y0; y <= y1; ++y) {
    uint8_t* p = bmp.Row(y) + 3 * x;
    for (int k = 0; k < 3; ++k) p[k] = ClampByte(p[k] + s * p[k] / 100);
  }
}

// Blurs the rectangle x0..x1, y0..y1 (inclusive, clipped to the bitmap) with a
// 3 x 3 box; its outermost rows and columns keep their values.
void BlurBand(Bitmap24& bmp, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, bmp.Width() - 1);
  y1 = std::min(y1, bmp.Height() - 1);
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  if (w < 3 || h < 3) return;
  std::vector<uint8_t> copy(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) std::copy_n(bmp.Row(y0 + y) + 3 * x0, 3 * w, copy.data() + static_cast<size_t>(y) * w * 3);
  auto at = [&](int x, int y, int k) { return copy[(static_cast<size_t>(y) * w + x) * 3 + k]; };
  for (int y = 1; y < h - 1; ++y) {
    uint8_t* row = bmp.Row(y0 + y) + 3 * x0;
    for (int x = 1; x < w - 1; ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy, k);
        row[3 * x + k] = static_cast<uint8_t>(sum / 9);
      }
  }
}

}  // namespace

bool PictureCastsShadow(const TPanePicture& p, int paneWidth, int paneHeight) {
  if (!p.Visible) return false;
  return !(p.Left + p.Width >= paneWidth && p.Top + p.Height >= paneHeight);
}

void DrawPaneBackground(Bitmap24& bmp, int mainWindowWidth, TPaneStyle style, const TPanePicture& p,
                        bool withShadow) {
  if (bmp.Empty()) return;
  const bool slate = style == TPaneStyle::Slate;
  bmp.Fill(slate ? RGB(171, 171, 173) : RGB(44, 44, 44));
  const int lines = bmp.Width() / 8 + mainWindowWidth / 16;
  for (int k = 0; k <= lines; ++k) {
    const TColor c = slate ? (k % 2 == 0 ? RGB(154, 154, 154) : RGB(156, 156, 156)) : RGB(50, 50, 50);
    HatchLine(bmp, 8 * k, 0, 8 * k - mainWindowWidth / 2, bmp.Height(), c);
  }
  if (!withShadow || !PictureCastsShadow(p, bmp.Width(), bmp.Height())) return;

  const int n = ShadowSteps(p.Height);
  const int L = p.Left, T = p.Top, W = p.Width, H = p.Height;
  for (int i = 0; i <= n; ++i) {
    const int s = 5 * i - 35;
    DarkenRow(bmp, T + H + i, L + 2 * n + i / 2, L + W + i, s);
    DarkenColumn(bmp, L + W + i, T + 2 * n + i / 2, T + H + i - 1, s);
  }
  if (n <= 0) return;
  for (int pass = 0; pass < 2; ++pass) {
    BlurBand(bmp, L, T + H, L + W, T + H + n - 1);
    BlurBand(bmp, L + W, T, L + W + n - 1, T + H);
  }
}
