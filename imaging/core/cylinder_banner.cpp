/*
 * Turns a long strip into one frame of a rotating cylinder: a cosine table, built once on first
 * use, gives each step's banner column, and RenderBannerFrame first fixes one source column and
 * darkening per banner column, then copies every row through that mapping.
 */
#include "imaging/core/cylinder_banner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const std::array<int, 361>& CylinderTable() {
  static const std::array<int, 361> table = [] {
    std::array<int, 361> t{};
    for (int k = 0; k <= 360; ++k) t[static_cast<size_t>(k)] = static_cast<int>(std::floor(112.0 * std::cos(k * 0.008726646)));
    return t;
  }();
  return table;
}

void RenderBannerFrame(const Bitmap24& strip, int s, Bitmap24& banner) {
  const std::array<int, 361>& table = CylinderTable();
  const int width = strip.Width();
  if (width <= 0 || banner.Width() < BannerWidth) return;
  const int rows = std::min(strip.Height(), banner.Height());
  // Which strip column and darkening land on each banner column: the last
  // k written wins, so a column's source is fixed per frame, not per pixel.
  int column[BannerWidth];
  int darken[BannerWidth];
  bool written[BannerWidth] = {};
  // Brings s into 0..width-1 even when negative: s = -1 with width 1225 gives 1224.
  int c = ((s % width) + width) % width;
  for (int k = 360; k >= 0; --k) {
    const int x = BannerCentre + table[static_cast<size_t>(k)];
    column[x] = c;
    darken[x] = std::abs(table[static_cast<size_t>(k)]) / 2;
    written[x] = true;
    c = c + 1 == width ? 0 : c + 1;
  }
  for (int y = 0; y < rows; ++y) {
    const uint8_t* from = strip.Row(y);
    uint8_t* to = banner.Row(y);
    for (int x = 0; x < BannerWidth; ++x) {
      // Columns the table never reaches keep the banner's earlier pixels.
      if (!written[x]) continue;
      const uint8_t* p = from + 3 * column[x];
      const int d = darken[x];
      // Edge columns, where the table is near 112, lose up to 56 per channel; the front column
      // loses none.
      for (int ch = 0; ch < 3; ++ch) to[3 * x + ch] = static_cast<uint8_t>(std::max(0, p[ch] - d));
    }
  }
}
