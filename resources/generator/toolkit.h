// Small drawing toolkit of the picture generator: a deterministic random
// source, float rasters with wrap-around addressing (for tiles that repeat),
// periodic gradient noise, and soft-edged drawing.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/bitmap32.h"

namespace gen {

inline constexpr float kPi = 3.14159265358979f;

// SplitMix64: fixed seeds give the same pictures on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float Uniform() { return static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24); }
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
  int Int(int n) { return static_cast<int>((Next() >> 33) % static_cast<uint64_t>(n)); }
  float Normal() {
    const float u = std::max(Uniform(), 1e-7f), v = Uniform();
    return std::sqrt(-2.0f * std::log(u)) * std::cos(2 * kPi * v);
  }

 private:
  uint64_t state_;
};

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Smooth(float e0, float e1, float x) {
  const float t = Clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline int Wrap(int v, int n) { return ((v % n) + n) % n; }

// One float channel.
struct Field {
  int W = 0, H = 0;
  std::vector<float> V;
  Field() = default;
  Field(int w, int h, float fill = 0) : W(w), H(h), V(static_cast<size_t>(w) * h, fill) {}
  float& At(int x, int y) { return V[static_cast<size_t>(y) * W + x]; }
  float At(int x, int y) const { return V[static_cast<size_t>(y) * W + x]; }
  float& Wrapped(int x, int y) { return At(Wrap(x, W), Wrap(y, H)); }
  float Wrapped(int x, int y) const { return At(Wrap(x, W), Wrap(y, H)); }
  // Bilinear sample with wrap-around.
  float Sample(float x, float y) const;
  float Mean() const;
  float Deviation() const;
  void Add(const Field& o, float k) {
    for (size_t i = 0; i < V.size(); ++i) V[i] += k * o.V[i];
  }
  void Scale(float k, float offset = 0) {
    for (float& v : V) v = v * k + offset;
  }
};

// Gradient noise that repeats exactly every W x H pixels: the lattice has
// cellsX x cellsY cells over the period and its indices wrap.
class PeriodicNoise {
 public:
  PeriodicNoise(int cellsX, int cellsY, float periodX, float periodY, Rng& rng);
  float At(float x, float y) const;  // about -1..1

 private:
  int cx_, cy_;
  float sx_, sy_;
  std::vector<float> gx_, gy_;
};

// Fractal sum of periodic noise: octave k has baseCells * 2^k cells.
Field PeriodicFbm(int w, int h, int baseCellsX, int baseCellsY, int octaves, float gain, Rng& rng,
                  bool ridged = false, bool billow = false);

// Relief lit from the upper left: the directional derivative of a
// wrap-around height field. Its mean is exactly zero.
Field Emboss(const Field& height);

// Stretches a field to mean m and standard deviation d.
void Normalise(Field& f, float mean, float deviation);

// Blurs with a box of radius r, wrapping at the edges (three passes come
// close to a Gaussian).
void BoxBlurWrap(Field& f, int r);

// Soft-edged drawing on a field, values blended towards `value` by the
// coverage times `opacity`. Wrapping variants draw across tile edges.
void StampDisc(Field& f, float cx, float cy, float radius, float value, float opacity, bool wrap, float soft = 1.0f);
void StampCapsule(Field& f, float x0, float y0, float x1, float y1, float radius, float value, float opacity,
                  bool wrap, float soft = 1.0f);

// Repeats a period field over a w x h picture (pixel x takes column x mod W).
Field Tiled(const Field& period, int w, int h);

// Colour raster for the design scene.
struct Rgb {
  float R = 0, G = 0, B = 0;
};
inline Rgb Lerp(Rgb a, Rgb b, float t) { return {Mix(a.R, b.R, t), Mix(a.G, b.G, t), Mix(a.B, b.B, t)}; }
inline Rgb operator*(Rgb a, float k) { return {a.R * k, a.G * k, a.B * k}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.R + b.R, a.G + b.G, a.B + b.B}; }

struct Image {
  int W = 0, H = 0;
  std::vector<Rgb> P;
  Image(int w, int h, Rgb fill = {}) : W(w), H(h), P(static_cast<size_t>(w) * h, fill) {}
  Rgb& At(int x, int y) { return P[static_cast<size_t>(y) * W + x]; }
  const Rgb& At(int x, int y) const { return P[static_cast<size_t>(y) * W + x]; }
  void Blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= W || y >= H || a <= 0) return;
    Rgb& p = At(x, y);
    p = Lerp(p, c, std::min(a, 1.0f));
  }
};

Bitmap24 ToBitmap(const Field& f);
Bitmap24 ToBitmap(const Image& img);
// Values 0..255 become the alpha of black pixels.
Bitmap32 AlphaToBitmap(const Field& alpha);

}  // namespace gen
