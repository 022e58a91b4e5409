#include "mainwindow/design_pictures.h"

#include <cmath>
#include <cstdlib>

#include "imaging/numeric.h"

namespace {

constexpr int DesignWidth = 640;
constexpr int DesignHeight = 480;

void SetPixel(Bitmap24& b, int x, int y, int r, int g, int bl) {
  uint8_t* p = b.Row(y) + 3 * x;
  p[0] = ClampByte(bl);
  p[1] = ClampByte(g);
  p[2] = ClampByte(r);
}

int Luminance(const Bitmap24& b, int x, int y) {
  const uint8_t* p = b.Row(y) + 3 * x;
  return (30 * p[2] + 59 * p[1] + 11 * p[0]) / 100;
}

// A drawn landscape: sky, sun, two ranges of hills and a lake.
void DrawLandscape(Bitmap24& b) {
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
      const double far = 0.45 + 0.08 * std::sin(fx * 7.0) + 0.04 * std::sin(fx * 17.0 + 1.0);
      const double near = 0.62 + 0.10 * std::sin(fx * 4.0 + 2.0) + 0.03 * std::sin(fx * 23.0);
      const double sun = std::hypot(fx - 0.72, (fy - 0.22) * 0.75);
      int r, g, bl;
      if (fy > 0.82) {  // lake, reflecting the sky
        const double ripple = 0.5 + 0.5 * std::sin(fy * 180.0 + std::sin(fx * 30.0) * 2.0);
        r = static_cast<int>(60 + 40 * ripple);
        g = static_cast<int>(110 + 40 * ripple);
        bl = static_cast<int>(150 + 50 * ripple);
      } else if (fy > near) {
        const double t = (fy - near) / 0.3;
        r = static_cast<int>(70 - 30 * t);
        g = static_cast<int>(130 - 40 * t + 15 * std::sin(x * 0.3) * std::sin(y * 0.27));
        bl = static_cast<int>(50 - 10 * t);
      } else if (fy > far) {
        r = 90;
        g = 110 + static_cast<int>(20 * std::sin(fx * 40.0));
        bl = 140;
      } else if (sun < 0.07) {
        r = 255;
        g = 236;
        bl = 160;
      } else {
        const double glow = std::max(0.0, 0.35 - sun);
        r = static_cast<int>(120 + 80 * fy / far + 300 * glow);
        g = static_cast<int>(170 + 50 * fy / far + 200 * glow);
        bl = static_cast<int>(235 - 20 * fy / far);
      }
      SetPixel(b, x, y, r, g, bl);
    }
  }
}

// A pencil rendering of the landscape: dark strokes where the tone changes,
// light hatching over the darker areas.
void DrawSketch(const Bitmap24& src, Bitmap24& dst) {
  const int w = src.Width(), h = src.Height();
  dst.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int tone = 255;
      if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
        const int gx = Luminance(src, x + 1, y) - Luminance(src, x - 1, y);
        const int gy = Luminance(src, x, y + 1) - Luminance(src, x, y - 1);
        tone -= std::min(200, 3 * (std::abs(gx) + std::abs(gy)));
      }
      const int l = Luminance(src, x, y);
      if (l < 140 && (x + y) % 6 == 0) tone -= (140 - l) / 2;
      if (l < 90 && (x - y + 4000) % 6 == 0) tone -= (90 - l) / 2;
      const int g = std::max(tone, 30);
      SetPixel(dst, x, y, g, g, g - 6);
    }
  }
}

}  // namespace

void LoadDesignPictures(Bitmap24& source, Bitmap24& result) {
  source.SetSize(DesignWidth, DesignHeight);
  DrawLandscape(source);
  DrawSketch(source, result);
}
