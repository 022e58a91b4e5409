/*
 * Builds the icon from a function of position on the unit square, with y running downwards. Sample
 * composites layers back to front with Over: the rounded tile, the sheet's shadow, the sheet, the
 * pencil line and the brush stroke. ProgramIcon takes 4 x 4 samples per pixel, sums their colour
 * weighted by alpha, and divides by the summed alpha. Because every shape is defined in fractions
 * of the tile, one code path serves every pixel size.
 */
#include "resources/generator/program_icon.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

struct Colour {
  double R, G, B, A;
};

// Lays colour c with coverage a over the sample.
void Over(Colour& s, double r, double g, double b, double a) {
  // Straight-alpha "over": the new alpha is a plus what shows through, and dividing by it turns
  // the weighted sum back into straight colour. When both alphas are zero the sample is left as it
  // is, so there is no division by zero.
  const double out = a + s.A * (1 - a);
  if (out <= 0) return;
  s.R = (r * a + s.R * s.A * (1 - a)) / out;
  s.G = (g * a + s.G * s.A * (1 - a)) / out;
  s.B = (b * a + s.B * s.A * (1 - a)) / out;
  s.A = out;
}

bool InRoundedSquare(double x, double y, double inset, double radius) {
  const double lo = inset + radius, hi = 1 - inset - radius;
  // The distance from the inner rectangle [lo, hi] decides the corners. For inset 0.04 and radius
  // 0.19, lo = 0.23 and hi = 0.77. The point (0.05, 0.05) gives dx = dy = 0.18 and 0.0648 >
  // 0.0361, so it lies outside.
  const double dx = std::max({lo - x, 0.0, x - hi});
  const double dy = std::max({lo - y, 0.0, y - hi});
  return dx * dx + dy * dy <= radius * radius && x >= inset && x <= 1 - inset && y >= inset && y <= 1 - inset;
}

// The sheet: a rectangle turned a little, in the tile's middle.
bool InSheet(double x, double y, double grow) {
  const double angle = -0.14, c = std::cos(angle), s = std::sin(angle);
  // Rotates the point about the sheet centre (0.5, 0.52), then tests half-sizes of 0.29 by 0.33,
  // each widened by grow.
  const double u = (x - 0.5) * c - (y - 0.52) * s, v = (x - 0.5) * s + (y - 0.52) * c;
  return std::fabs(u) <= 0.29 + grow && std::fabs(v) <= 0.33 + grow;
}

double Distance(double px, double py, double ax, double ay, double bx, double by, double* along) {
  const double vx = bx - ax, vy = by - ay;
  // The projection onto the segment is clamped to [0, 1], so points beyond an end measure to that
  // end. The clamped parameter is also returned through along.
  const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  *along = t;
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

Colour Sample(double x, double y) {
  Colour s{0, 0, 0, 0};
  if (!InRoundedSquare(x, y, 0.04, 0.19)) return s;
  // The tile: indigo at the top to teal at the bottom.
  Over(s, 46 + 0 * y, 52 + 70 * y, 110 + 10 * y, 1);
  // The shadow tests the sheet at a point moved up and left, so it appears 0.02 right and 0.025
  // below the sheet.
  if (InSheet(x - 0.02, y - 0.025, 0)) Over(s, 10, 14, 30, 0.35);  // its shadow
  if (!InSheet(x, y, 0)) return s;
  Over(s, 248, 243, 230, 1);
  // A pencil line along the top of the sheet.
  double t = 0;
  const double pencil = Distance(x, y, 0.30, 0.36, 0.70, 0.30, &t);
  if (pencil < 0.018) Over(s, 60, 60, 66, 0.9);
  // The brush stroke: a wave that swells in the middle, orange to crimson
  // to blue along its length.
  for (int k = 0; k < 24; ++k) {
    // The curve is drawn as 24 straight pieces. The first piece within reach paints and breaks the
    // loop, so overlapping pieces never paint the same sample twice.
    const double t0 = k / 24.0, t1 = (k + 1) / 24.0;
    auto px = [](double tt) { return 0.27 + 0.46 * tt; };
    auto py = [](double tt) { return 0.60 - 0.10 * std::sin(6.2832 * tt * 0.75); };
    double along = 0;
    const double d = Distance(x, y, px(t0), py(t0), px(t1), py(t1), &along);
    const double tt = t0 + (t1 - t0) * along;
    // The width rises from 0.035 at the ends to 0.09 at tt = 0.5.
    const double width = 0.035 + 0.055 * std::sin(3.1416 * tt);
    if (d <= width) {
      // Both branches give (215, 50, 80) at tt = 0.5, so the colour is continuous. It runs from
      // (245, 140, 40) at the start to (50, 70, 230) at the end.
      const double r = tt < 0.5 ? 245 - 60 * tt : 215 - 330 * (tt - 0.5);
      const double g = tt < 0.5 ? 140 - 180 * tt : 50 + 40 * (tt - 0.5);
      const double b = tt < 0.5 ? 40 + 80 * tt : 80 + 300 * (tt - 0.5);
      Over(s, r, g, b, 1);
      break;
    }
  }
  return s;
}

}  // namespace

Bitmap32 ProgramIcon(int size) {
  Bitmap32 icon(size, size);
  constexpr int n = 4;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const Colour c = Sample((x + (i + 0.5) / n) / size, (y + (j + 0.5) / n) / size);
          r += c.R * c.A, g += c.G * c.A, b += c.B * c.A, a += c.A;
        }
      uint8_t* p = icon.Pixel(x, y);
      if (a > 0) {
        // Channels are written in B, G, R order. Alpha is the fraction of the 16 samples that were
        // covered.
        p[0] = static_cast<uint8_t>(std::lround(std::clamp(b / a, 0.0, 255.0)));
        p[1] = static_cast<uint8_t>(std::lround(std::clamp(g / a, 0.0, 255.0)));
        p[2] = static_cast<uint8_t>(std::lround(std::clamp(r / a, 0.0, 255.0)));
      }
      p[3] = static_cast<uint8_t>(std::lround(255.0 * a / (n * n)));
    }
  return icon;
}

}  // namespace gen
