// Pen hatching, pencil shading, brush tips, pencil and pastel strokes.
#include "resources/generator/materials.h"

#include <functional>

namespace gen {
namespace {

// Smooth 1-D value noise, about -1..1.
class Noise1 {
 public:
  // At scales t, offsets it by half the table, wraps the index (Wrap also takes negatives) and
  // blends the two neighbouring values with the weight s²(3 − 2s).
  Noise1(Rng& rng, float scale, int size = 512) : scale_(scale), v_(static_cast<size_t>(size)) {
    for (float& x : v_) x = rng.Range(-1, 1);
  }
  float At(float t) const {
    t = t * scale_ + static_cast<float>(v_.size()) / 2;
    const float f = std::floor(t);
    const int i = Wrap(static_cast<int>(f), static_cast<int>(v_.size()));
    const int j = (i + 1) % static_cast<int>(v_.size());
    const float s = t - f;
    return Mix(v_[static_cast<size_t>(i)], v_[static_cast<size_t>(j)], s * s * (3 - 2 * s));
  }

 private:
  float scale_;
  std::vector<float> v_;
};

// A family of parallel lines that repeats over the w x h period: p lines
// cross the width and q lines the height.
struct LineFamily {
  int P, Q;
  float Width;   // line width in pixels
  float Wobble;  // in line spacings
  float Gaps;    // 0 none .. 1 many breaks
};

// s = xP/w + yQ/h rises by whole numbers across the period. Lines sit where s is halfway between
// integers, and spacing turns that distance into pixels. For P 10 and Q 20 on 100 x 200, a = b =
// 0.1 and the lines are 7.07 pixels apart.
Field LineCoverage(int w, int h, const LineFamily& fam, float widthScale, Rng& rng) {
  // All three noise fields repeat over w x h, so the coverage tiles. Each call draws from rng, so
  // the order of calls changes the result.
  const Field wob = PeriodicFbm(w, h, 3, 3, 3, 0.5f, rng);
  const Field pressure = PeriodicFbm(w, h, 8, 8, 2, 0.5f, rng);
  const Field gaps = PeriodicFbm(w, h, 10, 10, 2, 0.5f, rng);
  const float a = static_cast<float>(fam.P) / w, b = static_cast<float>(fam.Q) / h;
  const float spacing = 1.0f / std::sqrt(a * a + b * b);
  const float half = 0.5f * fam.Width * widthScale;
  Field out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float s = x * a + y * b + fam.Wobble * wob.At(x, y);
      const float d = std::fabs(s - std::floor(s) - 0.5f) * spacing;
      float ink = 1 - Smooth(half - 0.7f, half + 0.7f, d);
      ink *= Clamp(0.8f + 0.35f * pressure.At(x, y), 0, 1);
      // More Gaps lowers the argument, so more of the noise falls below -0.55, where ink is cut to
      // zero: Gaps 1 subtracts 0.25 and Gaps 0 adds 0.25.
      ink *= Smooth(-0.55f, -0.35f, gaps.At(x, y) + 0.5f * (1 - fam.Gaps) - 0.25f);
      out.At(x, y) = ink;
    }
  return out;
}

// Finds by bisection the parameter (rising darkens) that gives the mean.
float SolveForMean(const std::function<Field(float)>& make, float lo, float hi, float mean, Field& result) {
  for (int i = 0; i < 22; ++i) {
    const float mid = 0.5f * (lo + hi);
    if (make(mid).Mean() > mean) lo = mid;
    else hi = mid;
  }
  result = make(0.5f * (lo + hi));
  return 0.5f * (lo + hi);
}

}  // namespace

Field HatchTile(int n) {
  const int W = 100, H = 200;
  // From the densest cross-hatching to a few sparse strokes.
  std::vector<LineFamily> fams;
  // Spacing and count chosen so that the solved width stays near 2 pixels.
  switch (n) {
    case 0: fams = {{16, 32, 2.0f, 0.05f, 0.05f}, {16, -32, 2.0f, 0.05f, 0.05f}, {0, 45, 2.0f, 0.04f, 0.05f}, {22, 0, 2.0f, 0.04f, 0.05f}}; break;
    case 1: fams = {{14, 28, 2.0f, 0.05f, 0.1f}, {14, -28, 2.0f, 0.05f, 0.1f}, {0, 40, 2.0f, 0.04f, 0.1f}, {20, 0, 2.0f, 0.04f, 0.1f}}; break;
    case 2: fams = {{12, 24, 2.0f, 0.05f, 0.1f}, {12, -24, 2.0f, 0.05f, 0.1f}, {0, 34, 2.0f, 0.04f, 0.15f}}; break;
    case 3: fams = {{10, 20, 2.0f, 0.05f, 0.15f}, {10, -20, 2.0f, 0.05f, 0.15f}, {0, 28, 2.0f, 0.04f, 0.2f}}; break;
    case 4: fams = {{10, 20, 2.0f, 0.05f, 0.15f}, {10, -20, 2.0f, 0.05f, 0.2f}}; break;
    case 5: fams = {{8, 16, 2.0f, 0.05f, 0.2f}, {8, -16, 2.0f, 0.05f, 0.25f}}; break;
    case 6: fams = {{10, 20, 2.0f, 0.05f, 0.2f}}; break;
    case 7: fams = {{8, 16, 1.8f, 0.05f, 0.25f}}; break;
    default: fams = {{6, 12, 1.2f, 0.06f, 0.3f}}; break;
  }
  std::vector<Field> covers;
  // Targets run from 22 for tile 0 to 226 for tile 8, 25.5 apart.
  const float target = 22 + 25.5f * n;
  const Field paper = [&] {
    Rng r(0xA7C400u + static_cast<uint64_t>(n));
    Field p = PeriodicFbm(W, H, 25, 50, 2, 0.5f, r);
    p.Scale(2, 250);
    return p;
  }();
  auto make = [&](float scale) {
    Field out = paper;
    Field ink(W, H);
    // Reseeded on every call so each trial of the bisection draws the same wobble, pressure and
    // gaps, and only the line width changes.
    Rng rng(0xA7C401u + static_cast<uint64_t>(n) * 7919);
    for (const LineFamily& f : fams) {
      const Field c = LineCoverage(W, H, f, scale, rng);
      // Families combine as 1 - (1 - a)(1 - b), so overlaps darken without passing 1.
      for (size_t i = 0; i < ink.V.size(); ++i) ink.V[i] = 1 - (1 - ink.V[i]) * (1 - c.V[i]);
    }
    for (size_t i = 0; i < out.V.size(); ++i) out.V[i] = Mix(out.V[i], 14, ink.V[i]);
    return out;
  };
  Field result;
  SolveForMean(make, 0.2f, 4.0f, target, result);
  return result;
}

namespace {

Field PencilShading(int W, int H, const std::vector<LineFamily>& fams, float mean, uint64_t seed, float paperTone) {
  Rng base(seed);
  const Field tooth = PeriodicFbm(W, H, W / 4, H / 4, 2, 0.5f, base);
  const Field soft = PeriodicFbm(W, H, std::max(W / 64, 2), std::max(H / 64, 2), 3, 0.5f, base);
  Field deposit(W, H);
  for (const LineFamily& f : fams) {
    const Field c = LineCoverage(W, H, f, 1.0f, base);
    deposit.Add(c, 1);
  }
  for (size_t i = 0; i < deposit.V.size(); ++i)
    deposit.V[i] = (0.25f + deposit.V[i]) * (0.45f + 0.55f * Smooth(-0.55f, 0.55f, tooth.V[i])) *
                   (0.8f + 0.2f * soft.V[i]);
  auto make = [&](float c) {
    Field out(W, H);
    for (size_t i = 0; i < out.V.size(); ++i)
      out.V[i] = paperTone - (paperTone - 28) * (1 - std::exp(-c * deposit.V[i])) + 1.5f * tooth.V[i];
    return out;
  };
  Field result;
  SolveForMean(make, 0.0f, 30.0f, mean, result);
  return result;
}

}  // namespace

Field PencilTile(int n) {
  // Means step evenly: 48 for tile 0, 138.2 for tile 4 and 251 for tile 9.
  const float mean = 48 + (251 - 48) * n / 9.0f;
  std::vector<LineFamily> fams = {{48, 36, 2.2f, 0.12f, 0.0f}};
  // Darker tiles cross more line families: three up to tile 2, two up to tile 5, and one after
  // that.
  if (n <= 5) fams.push_back({40, 40, 1.8f, 0.15f, 0.1f});
  if (n <= 2) fams.push_back({64, 24, 1.8f, 0.15f, 0.2f});
  return PencilShading(256, 205, fams, mean, 0x9E7C11u + static_cast<uint64_t>(n), 254.5f);
}

Field PencilScan() {
  return PencilShading(512, 166, {{60, 30, 2.0f, 0.25f, 0.6f}, {24, 20, 1.6f, 0.3f, 0.8f}}, 190, 0x5CA9, 236);
}

// --- brush tips --------------------------------------------------------

namespace {

enum class TipKind { Flat, Round, Tapered, Dry, Fan, Sponge };

// Ink 0..1 of one tip at local coordinates (u along the stroke, v across),
// in units of the 250-pixel tip.
struct TipShape {
  // For the fan, Parts holds an angle factor, length, width and strength per stroke; for the
  // sponge it holds x, y, radius and strength per blob.
  TipKind Kind;
  float HalfLength, HalfWidth, Curve, Strength;
  Noise1 Edge, Bristle, Bristle2, Ends;
  std::vector<std::array<float, 4>> Parts;  // fan strokes or sponge blobs
  // Members initialise in declaration order, so the random draws follow that order, and reordering
  // the fields changes every tip. The Round and Tapered sizes are drawn after the defaults, which
  // are still drawn and then replaced.
  explicit TipShape(Rng& rng, TipKind kind)
      : Kind(kind),
        HalfLength(rng.Range(70, 105)),
        HalfWidth(rng.Range(28, 58)),
        Curve(rng.Range(-0.0025f, 0.0025f)),
        Strength(rng.Range(0.9f, 1.0f)),
        Edge(rng, 0.05f),
        Bristle(rng, rng.Range(0.35f, 0.6f)),
        Bristle2(rng, 0.12f),
        Ends(rng, 0.3f) {
    if (kind == TipKind::Round) HalfLength = HalfWidth = rng.Range(62, 95);
    if (kind == TipKind::Tapered) HalfLength = rng.Range(100, 112), HalfWidth = rng.Range(16, 30);
    if (kind == TipKind::Fan)
      for (int i = 0, n = 5 + rng.Int(5); i < n; ++i)
        Parts.push_back({rng.Range(-0.9f, 0.9f), rng.Range(60, 105), rng.Range(5, 11), rng.Range(0.6f, 1)});
    if (kind == TipKind::Sponge)
      for (int i = 0, n = 40 + rng.Int(40); i < n; ++i) {
        // The square root spreads the blobs evenly over a disc of radius 85.
        const float a = rng.Range(0, 2 * kPi), r = 85 * std::sqrt(rng.Uniform());
        Parts.push_back({r * std::cos(a), r * std::sin(a), rng.Range(4, 14), rng.Range(0.5f, 1)});
      }
  }

  float Ink(float u, float v) const {
    switch (Kind) {
      case TipKind::Fan: {
        float ink = 0;
        // Fan strokes radiate from a pivot 100 units behind the centre; across is the arc distance
        // from each stroke's ray.
        const float r = std::hypot(u + 100, v), a = std::atan2(v, u + 100);
        for (const auto& p : Parts) {
          const float across = (a - p[0] * 0.45f) * r;
          const float len = p[1] + 40;
          // Stroke width fades in between radius 10 and 40, and fades out from half its length to
          // 40 beyond it.
          const float w = p[2] * (1 - Smooth(0.5f * len, len + 40, r)) * Smooth(10, 40, r);
          const float c = 1 - Smooth(w - 1, w + 1, std::fabs(across));
          const float br = 0.6f + 0.4f * Bristle.At(across * 3 + p[0] * 50);
          ink = std::max(ink, c * br * p[3]);
        }
        return ink;
      }
      case TipKind::Sponge: {
        float ink = 0;
        for (const auto& p : Parts) {
          const float d = std::hypot(u - p[0], v - p[1]);
          const float r = p[2] * (1 + 0.25f * Edge.At(std::atan2(v - p[1], u - p[0]) * 20 + p[0]));
          ink = std::max(ink, (1 - Smooth(r - 1.2f, r + 1.2f, d)) * p[3] * (0.7f + 0.3f * Bristle.At(u + v)));
        }
        return ink;
      }
      default: break;
    }
    v -= Curve * u * u;
    const float lenHere = HalfLength * (1 + 0.08f * Ends.At(v));
    const float t = u / lenHere;
    if (std::fabs(t) > 1.2f) return 0;
    float taper;
    // Round gives an elliptical end, and Tapered is wider towards negative t through the 1 - 0.3t
    // factor. Flat and Dry get a nearly square end from the sixth power.
    if (Kind == TipKind::Round) taper = std::sqrt(std::max(0.0f, 1 - t * t));
    else if (Kind == TipKind::Tapered) taper = std::pow(std::max(0.0f, 1 - t * t), 0.8f) * (1 - 0.3f * t);
    else taper = std::pow(std::max(0.0f, 1 - std::pow(std::fabs(t), 6.0f)), 0.5f);
    const float halfW = HalfWidth * taper * (1 + 0.1f * Edge.At(u));
    float ink = 1 - Smooth(halfW - 1.5f, halfW + 1.5f, std::fabs(v));
    if (ink <= 0) return 0;
    // Bristles: streaks along the stroke, denser at the loaded start.
    const float streak = 0.5f + 0.5f * Bristle.At(v);
    const float clump = 0.5f + 0.5f * Bristle2.At(v);
    float density = 0.62f + 0.38f * streak;
    // Dry brush: gaps grow towards the end of the stroke.
    const float dryness = Kind == TipKind::Dry ? 0.25f + 0.75f * Smooth(-1, 1, t) : 0.5f * Smooth(0.1f, 1, t);
    density *= Smooth(dryness - 0.15f, dryness + 0.05f, 0.35f * streak + 0.65f * clump);
    return ink * density * Strength;
  }
};

// Six kinds repeat with n, with Flat twice. Tips 23 and 31, which the cycle would make Fan and
// Round, become Sponge.
TipKind KindOf(int n) {
  static const TipKind kinds[6] = {TipKind::Flat, TipKind::Round, TipKind::Tapered,
                                   TipKind::Dry,  TipKind::Flat,  TipKind::Fan};
  if (n == 23 || n == 31) return TipKind::Sponge;
  return kinds[n % 6];
}

}  // namespace

Field BrushTip(int n, int size) {
  Rng rng(0xB7054000u + static_cast<uint64_t>(n));
  const TipShape shape(rng, KindOf(n));
  // Tip 0 stays unrotated; the other tips draw an angle after the shape's own draws.
  const float angle = n == 0 ? 0.0f : rng.Range(-0.6f, 0.6f);
  // k maps output pixels to the 250-unit tip, so a 64-pixel tip is the same shape scaled down;
  // coordinates are centred at 125 units.
  const float ca = std::cos(angle), sa = std::sin(angle), k = 250.0f / size;
  Field f(size, size, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Two by two samples smooth the edges; JPEG rings less on soft edges.
      float ink = 0;
      for (int s = 0; s < 4; ++s) {
        const float px = (x + 0.25f + 0.5f * (s & 1)) * k - 125, py = (y + 0.25f + 0.5f * (s >> 1)) * k - 125;
        ink += shape.Ink(px * ca + py * sa, -px * sa + py * ca);
      }
      ink *= 0.25f;
      // Ink under 0.02 leaves the pixel at exactly 255; full ink gives 5.
      if (ink < 0.02f) continue;
      f.At(x, y) = 255 - 250 * Clamp(ink, 0, 1);
    }
  return f;
}

Field PencilStrokeStamp(int which) {
  Rng rng(0x57C0CE00u + static_cast<uint64_t>(which));
  const Noise1 grain(rng, 1.7f), wobble(rng, 0.06f);
  const Field tooth = PeriodicFbm(100, 100, 30, 30, 2, 0.5f, rng);
  Field f(100, 100, 255);
  // Stamp 1 is one wobbling strand of half-length 42. Stamp 2 is two thinner strands, offset by
  // +2.6 and -2.2 and bowed by 0.0035 u².
  const float len = which == 1 ? 42 : 40;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      float dark = 0;
      for (int strand = 0; strand < (which == 1 ? 1 : 2); ++strand) {
        const float u = x + 0.5f - 50;
        const float t = u / len;
        if (std::fabs(t) >= 1) continue;
        const float centre = which == 1 ? 50 + 1.2f * wobble.At(u) : 50 + (strand ? 2.6f : -2.2f) + 0.0035f * u * u;
        const float half = (which == 1 ? 3.4f : 1.7f) * std::pow(1 - t * t, 0.6f) * (1 - 0.25f * t);
        const float c = 1 - Smooth(half - 0.8f, half + 0.8f, std::fabs(y + 0.5f - centre));
        const float g = 0.6f + 0.4f * Smooth(-0.6f, 0.6f, tooth.At(x, y) + 0.4f * grain.At(u + 7 * strand));
        dark = std::max(dark, c * g * (which == 1 ? 0.78f : 0.62f));
      }
      const float v = 255 - 255 * dark;
      // A stamp pixel is ink or paper: light grey would be skipped anyway.
      f.At(x, y) = v <= 240 ? v : 255;
    }
  return f;
}

Field PastelStroke() {
  Rng rng(0xFA57E1u);
  const Noise1 edge(rng, 0.03f), edge2(rng, 0.11f), ends(rng, 0.05f), streaks(rng, 0.2f);
  const Field tooth = PeriodicFbm(500, 500, 120, 120, 2, 0.55f, rng);
  Field f(500, 500, 255);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) {
      // The centre line passes y = 232 at the middle and curves to larger y towards the ends;
      // half-length 195 and half-width 78 vary with noise.
      const float u = x + 0.5f - 250, v = y + 0.5f - 250 - 0.0009f * u * u + 18;
      const float hl = 195 * (1 + 0.07f * ends.At(v));
      const float t = u / hl;
      if (std::fabs(t) >= 1) continue;
      const float hw = 78 * std::pow(1 - std::pow(std::fabs(t), 4.0f), 0.4f) * (1 + 0.08f * edge.At(u) + 0.04f * edge2.At(u));
      const float inside = 1 - Smooth(hw - 6, hw + 2, std::fabs(v));
      if (inside <= 0) continue;
      // The pastel catches the tooth of the paper: less towards the edges.
      const float pressure = inside * (0.75f + 0.25f * streaks.At(v));
      // Pressure lowers the tooth threshold. At pressure 1, need is -0.55 and nearly all the tooth
      // takes pigment. At 0.5 it is 0, so only the upper half of the tooth does, as at the faint
      // edges.
      const float need = 0.55f - 1.1f * pressure;
      const float d = Smooth(need - 0.08f, need + 0.08f, tooth.At(x, y));
      if (d < 0.03f) continue;
      f.At(x, y) = 255 - d * (200 + 20 * tooth.At(x, y));
    }
  return f;
}

Field RetouchBrushTip() {
  Field f(200, 200, 255);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const double d = std::hypot(x - 99.5, y - 99.5);
      // Grey is 0 inside radius 30 and 255 beyond 90. At radius 60, t = 0.5, the smoothstep gives
      // 0.5, and 127.5 rounds to 128.
      const double t = std::clamp((d - 30.0) / 60.0, 0.0, 1.0);
      // Smooth at both ends of the ramp: no visible rim on the stroke.
      f.At(x, y) = static_cast<float>(std::nearbyint(255.0 * t * t * (3.0 - 2.0 * t)));
    }
  return f;
}

}  // namespace gen
