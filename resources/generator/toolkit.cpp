/*
 * Builds and measures float rasters for the picture generator: bilinear sampling and statistics on
 * a Field, tileable gradient noise summed into fractal fields, relief, normalising, wrap-around
 * blurring, soft-edged stamping, tiling and conversion to 8-bit bitmaps. Most operations read
 * through Field::Wrapped, so a field made from PeriodicNoise stays seamless through blur, emboss
 * and wrapping stamps. Every random draw comes from the caller's Rng, so the order of calls fixes
 * the picture.
 */
#include "resources/generator/toolkit.h"

namespace gen {

// Interpolates the four wrapped neighbours, first along x and then along y; at x = 2.25 the row
// blend is 0.75 of column 2 plus 0.25 of column 3. Floor keeps negative coordinates correct, with
// -0.5 giving column -1 before wrapping.
float Field::Sample(float x, float y) const {
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const float tx = x - fx, ty = y - fy;
  const float a = Wrapped(x0, y0), b = Wrapped(x0 + 1, y0), c = Wrapped(x0, y0 + 1), d = Wrapped(x0 + 1, y0 + 1);
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

// Sums in double to limit rounding over large fields; an empty field gives 0 instead of dividing
// by zero.
float Field::Mean() const {
  double s = 0;
  for (float v : V) s += v;
  return V.empty() ? 0.0f : static_cast<float>(s / static_cast<double>(V.size()));
}

// Population deviation (divides by N, not N - 1), measured around Mean.
float Field::Deviation() const {
  const double m = Mean();
  double s = 0;
  for (float v : V) s += (v - m) * (v - m);
  return V.empty() ? 0.0f : static_cast<float>(std::sqrt(s / static_cast<double>(V.size())));
}

// sx_ is lattice cells per pixel, so 4 cells over a 256-pixel period gives 1/64. It draws one
// random unit gradient per cell, cx_ * cy_ draws in total.
PeriodicNoise::PeriodicNoise(int cellsX, int cellsY, float periodX, float periodY, Rng& rng)
    : cx_(cellsX), cy_(cellsY), sx_(cellsX / periodX), sy_(cellsY / periodY) {
  gx_.resize(static_cast<size_t>(cx_) * cy_);
  gy_.resize(gx_.size());
  for (size_t i = 0; i < gx_.size(); ++i) {
    const float a = rng.Range(0, 2 * kPi);
    gx_[i] = std::cos(a);
    gy_[i] = std::sin(a);
  }
}

float PeriodicNoise::At(float x, float y) const {
  const float u = x * sx_, v = y * sy_;
  const float fu = std::floor(u), fv = std::floor(v);
  // Wrapping the cell index makes the lattice repeat, and i1 = (i0 + 1) % cx_ joins the last cell
  // back to the first at the tile edge.
  const int i0 = Wrap(static_cast<int>(fu), cx_), j0 = Wrap(static_cast<int>(fv), cy_);
  const int i1 = (i0 + 1) % cx_, j1 = (j0 + 1) % cy_;
  const float tu = u - fu, tv = v - fv;
  auto dot = [&](int i, int j, float du, float dv) {
    const size_t k = static_cast<size_t>(j) * cx_ + i;
    return gx_[k] * du + gy_[k] * dv;
  };
  // Quintic fade 6t^5 - 15t^4 + 10t^3, whose first and second derivatives are zero at cell
  // borders, so no creases show.
  const float su = tu * tu * tu * (tu * (tu * 6 - 15) + 10), sv = tv * tv * tv * (tv * (tv * 6 - 15) + 10);
  const float a = dot(i0, j0, tu, tv), b = dot(i1, j0, tu - 1, tv);
  const float c = dot(i0, j1, tu, tv - 1), d = dot(i1, j1, tu - 1, tv - 1);
  return 1.41f * Mix(Mix(a, b, su), Mix(c, d, su), sv);
}

// Each octave doubles the cell count through the shift but keeps the period at w x h, so every
// octave tiles the same picture. Amplitude falls by gain per octave: at gain 0.5 the weights are
// 1, 0.5 and 0.25. The sum is not normalised.
Field PeriodicFbm(int w, int h, int baseCellsX, int baseCellsY, int octaves, float gain, Rng& rng, bool ridged,
                  bool billow) {
  Field f(w, h);
  float amp = 1;
  for (int o = 0; o < octaves; ++o) {
    const PeriodicNoise n(baseCellsX << o, baseCellsY << o, static_cast<float>(w), static_cast<float>(h), rng);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float v = n.At(static_cast<float>(x), static_cast<float>(y));
        // ridged is tested first and wins when both flags are set.
        if (ridged) v = 1 - 2 * std::fabs(v);
        else if (billow) v = 2 * std::fabs(v) - 0.6f;
        f.At(x, y) += amp * v;
      }
    amp *= gain;
  }
  return f;
}

// Central differences read through Wrapped, so edge pixels use the opposite side; the vertical
// term is weighted 0.8.
Field Emboss(const Field& height) {
  Field out(height.W, height.H);
  for (int y = 0; y < height.H; ++y)
    for (int x = 0; x < height.W; ++x)
      out.At(x, y) = (height.Wrapped(x - 1, y) - height.Wrapped(x + 1, y)) +
                     (height.Wrapped(x, y - 1) - height.Wrapped(x, y + 1)) * 0.8f;
  return out;
}

// Maps each value v to v * k + (mean - m * k) with k = deviation / d. For m = 10, d = 2 and a
// target of 128 and 40, k is 20 and the offset is -72, so 12 becomes 168, one deviation above. The
// 1e-6 floor keeps a flat field from dividing by zero.
void Normalise(Field& f, float mean, float deviation) {
  const float m = f.Mean(), d = std::max(f.Deviation(), 1e-6f);
  f.Scale(deviation / d, mean - m * deviation / d);
}

// Separable running sum: a horizontal pass into t and a vertical pass back into f. Each step adds
// the sample entering the window and drops the one leaving it, so the cost per pixel does not
// depend on r. For r = 1, k is 1/3 and the first window is columns -1, 0 and 1.
void BoxBlurWrap(Field& f, int r) {
  if (r <= 0) return;
  Field t(f.W, f.H);
  const float k = 1.0f / static_cast<float>(2 * r + 1);
  for (int y = 0; y < f.H; ++y) {
    float s = 0;
    for (int i = -r; i <= r; ++i) s += f.Wrapped(i, y);
    for (int x = 0; x < f.W; ++x) {
      t.At(x, y) = s * k;
      s += f.Wrapped(x + r + 1, y) - f.Wrapped(x - r, y);
    }
  }
  for (int x = 0; x < f.W; ++x) {
    float s = 0;
    for (int i = -r; i <= r; ++i) s += t.Wrapped(x, i);
    for (int y = 0; y < f.H; ++y) {
      f.At(x, y) = s * k;
      s += t.Wrapped(x, y + r + 1) - t.Wrapped(x, y - r);
    }
  }
}

namespace {

// Alpha is capped at 1. Without wrap, pixels outside the field are dropped.
void Put(Field& f, int x, int y, float value, float a, bool wrap) {
  if (a <= 0) return;
  if (wrap) {
    float& p = f.Wrapped(x, y);
    p = Mix(p, value, std::min(a, 1.0f));
  } else if (x >= 0 && y >= 0 && x < f.W && y < f.H) {
    float& p = f.At(x, y);
    p = Mix(p, value, std::min(a, 1.0f));
  }
}

}  // namespace

// Coverage ramps across a band soft wide centred on the rim. With radius 5 and soft 1 it is 1 at
// distance 4.5, 0.5 at 5 and 0 at 5.5. Distances are measured from pixel centres.
void StampDisc(Field& f, float cx, float cy, float radius, float value, float opacity, bool wrap, float soft) {
  const int x0 = static_cast<int>(std::floor(cx - radius - soft)), x1 = static_cast<int>(std::ceil(cx + radius + soft));
  const int y0 = static_cast<int>(std::floor(cy - radius - soft)), y1 = static_cast<int>(std::ceil(cy + radius + soft));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      Put(f, x, y, value, opacity * Clamp((radius - d) / soft + 0.5f, 0, 1), wrap);
    }
}

// Projects each pixel centre onto the segment and clamps t to 0..1, which rounds the ends. The
// len2 floor turns a zero-length segment into a disc.
void StampCapsule(Field& f, float ax, float ay, float bx, float by, float radius, float value, float opacity,
                  bool wrap, float soft) {
  const int x0 = static_cast<int>(std::floor(std::min(ax, bx) - radius - soft));
  const int x1 = static_cast<int>(std::ceil(std::max(ax, bx) + radius + soft));
  const int y0 = static_cast<int>(std::floor(std::min(ay, by) - radius - soft));
  const int y1 = static_cast<int>(std::ceil(std::max(ay, by) + radius + soft));
  const float dx = bx - ax, dy = by - ay, len2 = std::max(dx * dx + dy * dy, 1e-6f);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float px = x + 0.5f - ax, py = y + 0.5f - ay;
      const float t = Clamp((px * dx + py * dy) / len2, 0, 1);
      const float d = std::hypot(px - t * dx, py - t * dy);
      Put(f, x, y, value, opacity * Clamp((radius - d) / soft + 0.5f, 0, 1), wrap);
    }
}

Field Tiled(const Field& period, int w, int h) {
  Field out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.At(x, y) = period.At(x % period.W, y % period.H);
  return out;
}

Bitmap24 ToBitmap(const Field& f) {
  Bitmap24 b(f.W, f.H);
  for (int y = 0; y < f.H; ++y) {
    uint8_t* row = b.Row(y);
    for (int x = 0; x < f.W; ++x) {
      // Rounds, clamps to 0..255 and writes the same grey into all three bytes.
      const uint8_t v = static_cast<uint8_t>(Clamp(std::nearbyint(f.At(x, y)), 0, 255));
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
    }
  }
  return b;
}

Bitmap24 ToBitmap(const Image& img) {
  Bitmap24 b(img.W, img.H);
  for (int y = 0; y < img.H; ++y) {
    uint8_t* row = b.Row(y);
    for (int x = 0; x < img.W; ++x) {
      const Rgb& p = img.At(x, y);
      // Bytes go in B, G, R order within each pixel.
      row[3 * x] = static_cast<uint8_t>(Clamp(std::nearbyint(p.B), 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(Clamp(std::nearbyint(p.G), 0, 255));
      row[3 * x + 2] = static_cast<uint8_t>(Clamp(std::nearbyint(p.R), 0, 255));
    }
  }
  return b;
}

Bitmap32 AlphaToBitmap(const Field& alpha) {
  Bitmap32 b(alpha.W, alpha.H);
  for (int y = 0; y < alpha.H; ++y)
    for (int x = 0; x < alpha.W; ++x)
      b.Pixel(x, y)[3] = static_cast<uint8_t>(Clamp(std::nearbyint(alpha.At(x, y)), 0, 255));
  return b;
}

}  // namespace gen
