// The HLS double hexcone on 0..240 (RGB on 0..255) as inline integer code for
// per-pixel loops; ColorRGBToHLS and ColorHLSToRGB are these with their
// argument checks. Every ratio is rounded once, halves up, as a division
// would: the variable divisors go through a table of 32-bit reciprocals,
// exact for every numerator these conversions make.
#pragma once

#include <array>
#include <cstdint>

namespace hls {

inline constexpr int HlsMax = 240;
inline constexpr int RgbMax = 255;
inline constexpr int UndefinedHue = HlsMax * 2 / 3;

// ceil(2^32 / d) for the divisors 2 .. 1020 (twice a channel sum or spread):
// floor(n * Reciprocal[d] / 2^32) is n / d for every n below 2^32 / d, and the
// numerators here stay below 123,000.
inline constexpr std::array<uint32_t, 2 * 2 * RgbMax + 1> Reciprocal = [] {
  std::array<uint32_t, 2 * 2 * RgbMax + 1> r{};
  for (uint64_t d = 2; d < r.size(); ++d) r[d] = static_cast<uint32_t>(((uint64_t{1} << 32) + d - 1) / d);
  return r;
}();

inline uint32_t Divide(uint32_t n, uint32_t d) {
  return static_cast<uint32_t>((uint64_t{n} * Reciprocal[d]) >> 32);
}

// Weight of the lower hexcone level m1 in a channel whose hue offset is i
// (mod 240); the upper level m2 gets 40 minus it.
inline constexpr std::array<uint8_t, 2 * HlsMax> LowerWeight = [] {
  std::array<uint8_t, 2 * HlsMax> w{};
  for (int i = 0; i < 2 * HlsMax; ++i) {
    const int h = i % HlsMax;
    w[static_cast<size_t>(i)] = static_cast<uint8_t>(h < 40 ? 40 - h : h < 120 ? 0 : h < 160 ? h - 120 : 40);
  }
  return w;
}();

// r, g, b on 0..255; hue on 0..239, luminance and saturation on 0..240.
inline void FromRgb(int r, int g, int b, int& hue, int& luminance, int& saturation) {
  const int cMax = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int cMin = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int sum = cMax + cMin, delta = cMax - cMin;
  // sum * 240 / 510 rounded: (480 sum + 510) / 1020, both sides over 30.
  luminance = (16 * sum + 17) / 34;
  if (delta == 0) {
    saturation = 0;
    hue = UndefinedHue;
    return;
  }
  const int spread = luminance <= HlsMax / 2 ? sum : 2 * RgbMax - sum;
  saturation = static_cast<int>(Divide(static_cast<uint32_t>(2 * HlsMax * delta + spread), static_cast<uint32_t>(2 * spread)));
  // 40 (x / delta) rounded, x in -delta .. delta, lifted by 40 steps so that
  // the numerator is positive.
  int x, base;
  if (r == cMax) {
    x = g - b;
    base = 0;
  } else if (g == cMax) {
    x = b - r;
    base = HlsMax / 3;
  } else {
    x = r - g;
    base = HlsMax * 2 / 3;
  }
  const int h = base - 40 + static_cast<int>(Divide(static_cast<uint32_t>(80 * x + 81 * delta), static_cast<uint32_t>(2 * delta)));
  hue = h < 0 ? h + HlsMax : h;
}

// One channel from the weight of m1 (levels in units of 1 / 240): the level
// m1 a + m2 (40 - a) over 240 * 240 * 40, times 255, rounded; the ratio
// 510 / 4,608,000 reduced by 30.
inline uint8_t Channel(int m1, int m2, int a) {
  const int level = 40 * m2 - a * (m2 - m1);
  return static_cast<uint8_t>((17 * level + 76800) / 153600);
}

// hue on 0..239, luminance and saturation on 0..240; writes B, G, R.
inline void ToBgr(int hue, int luminance, int saturation, uint8_t* bgr) {
  const int l = luminance, s = saturation;
  const int m2 = l <= HlsMax / 2 ? l * (HlsMax + s) : (l + s) * HlsMax - l * s;
  const int m1 = 2 * l * HlsMax - m2;
  bgr[2] = Channel(m1, m2, LowerWeight[static_cast<size_t>(hue + HlsMax / 3)]);
  bgr[1] = Channel(m1, m2, LowerWeight[static_cast<size_t>(hue)]);
  bgr[0] = Channel(m1, m2, LowerWeight[static_cast<size_t>(hue + HlsMax * 2 / 3)]);
}

}  // namespace hls
