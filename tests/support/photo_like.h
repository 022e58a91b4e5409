// Photo-like pictures made here for looking at effects and windows: a
// portrait, a sky over a horizon, a dark street.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tests/support/pictures.h"

inline uint8_t PhotoByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A face-like oval in skin tones with dark hair on a soft background.
inline Bitmap24 Portrait(int w, int h) {
  return MakePicture(w, h, [=](int x, int y) {
    const double u = (x - w * 0.5) / (w * 0.22), v = (y - h * 0.48) / (h * 0.32);
    const double d = u * u + v * v;
    const double grain = ((x * 7 + y * 13) % 11) - 5;
    if (d < 1.0) {
      const double shade = 1.0 - 0.25 * d - 0.15 * u;
      const bool eye = std::abs(std::abs(u) - 0.38) < 0.1 && std::abs(v + 0.2) < 0.06;
      const bool mouth = std::abs(u) < 0.3 && std::abs(v - 0.45) < 0.04;
      if (eye) return Bgr{50, 40, 40};
      if (mouth) return Bgr{70, 60, 170};
      return Bgr{PhotoByte(130 * shade + grain), PhotoByte(160 * shade + grain), PhotoByte(220 * shade + grain)};
    }
    if (d < 1.5 && v < 0.2) return Bgr{PhotoByte(30 + grain), PhotoByte(40 + grain), PhotoByte(60 + grain)};
    return Bgr{PhotoByte(150 + 60.0 * x / w + grain), PhotoByte(120 + grain), PhotoByte(90 + 40.0 * y / h + grain)};
  });
}

// A blue sky with soft clouds over a dark green horizon.
inline Bitmap24 Sky(int w, int h) {
  return MakePicture(w, h, [=](int x, int y) {
    const double t = static_cast<double>(y) / h;
    if (t > 0.8) return Bgr{PhotoByte(40 + 20 * std::sin(x * 0.05)), PhotoByte(90 + 30 * std::sin(x * 0.013)), 40};
    const double cloud = std::max(0.0, std::sin(x * 0.012 + y * 0.004) * std::cos(y * 0.03 - x * 0.002) - 0.3);
    const double c = std::min(1.0, cloud * 2.2);
    return Bgr{PhotoByte(230 - 40 * t + 25 * c), PhotoByte(150 + 40 * t + 90 * c), PhotoByte(80 + 60 * t + 160 * c)};
  });
}

// A dark street with a lit window and a lamp.
inline Bitmap24 DarkScene(int w, int h) {
  return MakePicture(w, h, [=](int x, int y) {
    const double grain = ((x * 31 + y * 17) % 9) - 4;
    const double lamp = std::exp(-((x - w * 0.7) * (x - w * 0.7) + (y - h * 0.3) * (y - h * 0.3)) / (w * w * 0.004));
    const bool window = x > w / 5 && x < w / 3 && y > h / 3 && y < h / 2;
    if (window) return Bgr{60, 170, 230};
    return Bgr{PhotoByte(25 + 40 * lamp + grain), PhotoByte(20 + 120 * lamp + grain), PhotoByte(18 + 170 * lamp + grain)};
  });
}
