// Small fixtures for picture tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <array>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"

struct Bgr {
  uint8_t B = 0, G = 0, R = 0;
  bool operator==(const Bgr&) const = default;
};

inline Bgr PixelAt(const Bitmap24& b, int x, int y) {
  const uint8_t* p = b.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

inline void SetPixelAt(Bitmap24& b, int x, int y, Bgr c) {
  uint8_t* p = b.Row(y) + 3 * x;
  p[0] = c.B;
  p[1] = c.G;
  p[2] = c.R;
}

inline Bgr Grey(uint8_t v) { return {v, v, v}; }

// A w x h picture whose pixel (x, y) is f(x, y).
inline Bitmap24 MakePicture(int w, int h, const std::function<Bgr(int, int)>& f) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixelAt(b, x, y, f(x, y));
  return b;
}

// A w x h picture of one grey.
inline Bitmap24 Flat(int w, int h, uint8_t v) {
  return MakePicture(w, h, [v](int, int) { return Grey(v); });
}

// Parameters with these slider values and every option off.
inline TEffectParameters WithSliders(const std::array<int, 5>& sliders) {
  TEffectParameters p;
  p.SliderValues = sliders;
  return p;
}

// A deterministic noisy picture for comparing fast and reference code.
inline Bitmap24 NoisePicture(int w, int h, uint32_t seed) {
  return MakePicture(w, h, [&seed](int, int) {
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<uint8_t>(seed >> 24);
    };
    const uint8_t b = next(), g = next(), r = next();
    return Bgr{b, g, r};
  });
}

// A digest (64-bit FNV-1a) of a picture's size and pixel bytes, padding
// excluded, for pinning an output byte for byte; `extra` (such as the random
// seed a run leaves behind) goes in after the size.
inline uint64_t PixelDigest(const Bitmap24& b, std::optional<uint64_t> extra = std::nullopt) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(static_cast<uint64_t>(b.Width()));
  mix(static_cast<uint64_t>(b.Height()));
  if (extra) mix(*extra);
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < 3 * b.Width(); ++i) mix(b.Row(y)[i]);
  return h;
}

// Digests as C++ literals, three to a line, for a failure message from which
// a table of expected digests can be copied.
inline std::string DigestLiterals(const std::vector<uint64_t>& v) {
  std::string s;
  char buf[32];
  for (size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "0x%016llxull,%s", static_cast<unsigned long long>(v[i]), i % 3 == 2 ? "\n" : " ");
    s += buf;
  }
  return s;
}
