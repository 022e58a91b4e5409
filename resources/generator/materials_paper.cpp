// Paper, canvas and old paper: relief height fields lit from the upper left
// (whose mean is zero by construction) over a neutral tone.
#include "resources/generator/materials.h"

namespace gen {
namespace {

constexpr int kPaperPeriod = 255;

// A woven height field: threads across and down with n threads per
// period (n even, so the over-under order wraps), wobbling a little.
Field Weave(int w, int h, int n, float wobble, float slub, Rng& rng) {
  const Field jitterX = PeriodicFbm(w, h, 4, 4, 3, 0.5f, rng);
  const Field jitterY = PeriodicFbm(w, h, 4, 4, 3, 0.5f, rng);
  const Field slubs = PeriodicFbm(w, h, n / 2, n / 2, 2, 0.5f, rng);
  Field out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = x * static_cast<float>(n) / w + wobble * jitterX.At(x, y);
      const float v = y * static_cast<float>(n) / h + wobble * jitterY.At(x, y);
      const float fu = u - std::floor(u), fv = v - std::floor(v);
      const int iu = Wrap(static_cast<int>(std::floor(u)), n), iv = Wrap(static_cast<int>(std::floor(v)), n);
      const float thick = 1 + slub * slubs.At(x, y);
      float value;
      if ((iu + iv) % 2 == 0)
        value = std::pow(std::sin(kPi * fv), 0.6f) * (0.55f + 0.45f * std::sin(kPi * fu)) * thick;
      else
        value = std::pow(std::sin(kPi * fu), 0.6f) * (0.55f + 0.45f * std::sin(kPi * fv)) * thick;
      out.At(x, y) = value;
    }
  return out;
}

// Curved fibres drawn into a wrap-around field.
void Fibres(Field& f, int count, float minLen, float maxLen, float width, float value, float opacity, Rng& rng) {
  for (int i = 0; i < count; ++i) {
    float x = rng.Range(0, static_cast<float>(f.W)), y = rng.Range(0, static_cast<float>(f.H));
    float a = rng.Range(0, 2 * kPi);
    const float len = rng.Range(minLen, maxLen), bend = rng.Range(-0.12f, 0.12f);
    const float wid = width * rng.Range(0.6f, 1.3f), op = opacity * rng.Range(0.5f, 1.0f);
    for (float s = 0; s < len; s += 2) {
      const float nx = x + 2 * std::cos(a), ny = y + 2 * std::sin(a);
      StampCapsule(f, x, y, nx, ny, wid, value, op, true, 0.8f);
      x = nx, y = ny;
      a += bend + rng.Range(-0.08f, 0.08f);
    }
  }
}

Field PaperPeriod(int n) {
  Rng rng(0x5EED0100u + static_cast<uint64_t>(n));
  const int P = kPaperPeriod;
  Field height(P, P), albedo(P, P);
  float relief = 12, tone = 3;
  switch (n) {
    case 0:  // fine grain drawing paper
      height = PeriodicFbm(P, P, 40, 40, 3, 0.5f, rng);
      albedo = PeriodicFbm(P, P, 8, 8, 3, 0.5f, rng);
      relief = 9;
      break;
    case 1:  // cold-pressed watercolour paper
      height = PeriodicFbm(P, P, 18, 18, 3, 0.45f, rng, false, true);
      height.Add(PeriodicFbm(P, P, 60, 60, 2, 0.5f, rng), 0.25f);
      albedo = PeriodicFbm(P, P, 6, 6, 3, 0.5f, rng);
      relief = 14;
      break;
    case 2:  // rough watercolour paper
      height = PeriodicFbm(P, P, 9, 9, 4, 0.5f, rng, false, true);
      height.Add(PeriodicFbm(P, P, 48, 48, 2, 0.5f, rng), 0.2f);
      albedo = PeriodicFbm(P, P, 5, 5, 3, 0.5f, rng);
      relief = 20;
      break;
    case 3:  // primed canvas
      height = Weave(P, P, 50, 0.12f, 0.15f, rng);
      height.Add(PeriodicFbm(P, P, 64, 64, 1, 0.5f, rng), 0.12f);
      albedo = PeriodicFbm(P, P, 6, 6, 2, 0.5f, rng);
      relief = 17;
      break;
    case 4: {  // laid paper: fine laid lines, a few chain lines
      Field grain = PeriodicFbm(P, P, 36, 36, 2, 0.5f, rng);
      const Field wob = PeriodicFbm(P, P, 3, 3, 2, 0.5f, rng);
      for (int y = 0; y < P; ++y)
        for (int x = 0; x < P; ++x) {
          const float laid = std::sin(2 * kPi * (y * 51.0f / P + 0.2f * wob.At(x, y)));
          const float chain = std::cos(2 * kPi * x * 5.0f / P);
          height.At(x, y) = 0.55f * laid + 0.9f * Smooth(0.93f, 1.0f, chain) + 0.35f * grain.At(x, y);
        }
      albedo = PeriodicFbm(P, P, 6, 6, 3, 0.5f, rng);
      relief = 10;
      break;
    }
    case 5:  // linen, fine threads with slubs
      height = Weave(P, P, 64, 0.08f, 0.45f, rng);
      albedo = PeriodicFbm(P, P, 10, 10, 2, 0.5f, rng);
      relief = 13;
      break;
    case 6:  // crumpled paper: sharp creases at several scales
      height = PeriodicFbm(P, P, 3, 3, 5, 0.55f, rng, true);
      albedo = PeriodicFbm(P, P, 4, 4, 2, 0.5f, rng);
      relief = 18;
      tone = 2;
      break;
    case 7:  // handmade paper with fibres
      height = PeriodicFbm(P, P, 24, 24, 3, 0.5f, rng);
      Normalise(height, 0, 1);
      Fibres(height, 170, 12, 60, 0.9f, 2.6f, 0.8f, rng);
      albedo = PeriodicFbm(P, P, 6, 6, 3, 0.5f, rng);
      relief = 14;
      break;
    case 8:  // coarse burlap
      height = Weave(P, P, 26, 0.18f, 0.35f, rng);
      height.Add(PeriodicFbm(P, P, 50, 50, 2, 0.6f, rng), 0.25f);
      albedo = PeriodicFbm(P, P, 8, 8, 2, 0.5f, rng);
      relief = 24;
      tone = 4;
      break;
    default:  // mottled parchment: clouds of tone over a light grain
      height = PeriodicFbm(P, P, 30, 30, 2, 0.5f, rng);
      albedo = PeriodicFbm(P, P, 3, 3, 5, 0.55f, rng);
      relief = 6;
      tone = 13;
      break;
  }
  Field shade = Emboss(height);
  Normalise(shade, 0, relief);
  Normalise(albedo, 0, tone);
  shade.Add(albedo, 1);
  shade.Scale(1, 128);
  // Clamping may shift the mean a little; pull it back to 128.
  for (int pass = 0; pass < 3; ++pass) {
    double s = 0;
    for (float v : shade.V) s += Clamp(v, 0, 255);
    shade.Scale(1, 128.0f - static_cast<float>(s / shade.V.size()));
  }
  return shade;
}

}  // namespace

Field PaperTile(int n) { return Tiled(PaperPeriod(n), 256, 256); }

Field OldPaper() {
  const int W = 1451, H = 1031;
  Rng rng(0x01D9A9E7u);
  Field f = PeriodicFbm(W, H, 6, 4, 5, 0.55f, rng);
  Normalise(f, 190, 6);
  Field grain = PeriodicFbm(W, H, 240, 170, 2, 0.5f, rng);
  f.Add(grain, 3.0f);
  // Water stains: a paler inside ringed by a darker tide line.
  for (int i = 0; i < 16; ++i) {
    const float cx = rng.Range(0, W), cy = rng.Range(0, H), r = rng.Range(25, 150);
    const float depth = rng.Range(6, 18), rim = rng.Range(10, 24);
    const PeriodicNoise edge(8, 8, 2 * kPi, 2 * kPi, rng);
    const int R = static_cast<int>(r * 1.4f) + 4;
    for (int y = -R; y <= R; ++y)
      for (int x = -R; x <= R; ++x) {
        const float d = std::hypot(static_cast<float>(x), static_cast<float>(y));
        const float a = std::atan2(static_cast<float>(y), static_cast<float>(x)) + kPi;
        const float rr = r * (1 + 0.22f * edge.At(a, a * 0.37f));
        const float t = d / rr;
        if (t > 1.15f) continue;
        float delta = -depth * (1 - Smooth(0.85f, 1.0f, t)) * (0.5f + 0.5f * Smooth(0.2f, 0.95f, t));
        delta -= rim * std::exp(-std::pow((t - 1.0f) / 0.035f, 2.0f));
        f.Wrapped(static_cast<int>(cx) + x, static_cast<int>(cy) + y) += delta;
      }
  }
  // Foxing: small brown specks.
  for (int i = 0; i < 90; ++i) {
    const float cx = rng.Range(0, W), cy = rng.Range(0, H);
    const float r = rng.Range(1.2f, 5.5f), v = rng.Range(110, 165);
    StampDisc(f, cx, cy, r * 1.8f, v + 25, 0.35f, true, 2.5f);
    StampDisc(f, cx, cy, r, v, 0.85f, true, 1.2f);
  }
  // Fibres, light and dark.
  Fibres(f, 260, 15, 80, 0.7f, 222, 0.55f, rng);
  Fibres(f, 160, 10, 60, 0.6f, 150, 0.45f, rng);
  // Two creases, dark on one side and light on the other.
  for (int i = 0; i < 2; ++i) {
    // Whole waves over the period, so the crease meets itself across the seam.
    const float y0 = rng.Range(0, H), swing = rng.Range(20, 60);
    for (int x = 0; x < W; ++x) {
      const float yc = y0 + swing * std::sin(2 * kPi * x / W + i) + 5 * std::sin(2 * kPi * 7 * x / W);
      for (int dy = -6; dy <= 6; ++dy) {
        const float t = (static_cast<float>(dy) - (yc - std::floor(yc))) / 2.2f;
        f.Wrapped(x, static_cast<int>(std::floor(yc)) + dy) += -14 * t * std::exp(-t * t);
      }
    }
  }
  f.Scale(1, 190 - f.Mean());
  return Tiled(f, 1452, 1032);
}

}  // namespace gen
