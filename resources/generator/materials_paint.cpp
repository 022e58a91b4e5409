// Paint textures, the 3-D brush, the script veil and the busy animation.
#include "resources/generator/materials.h"

namespace gen {

// Built on the 1023 x 767 period and widened by Tiled to 1024 x 768. The grey mixes the large
// wash, granules weighted up where the wash is heavy, dark rims and embossed paper.
Field WatercolorTexture() {
  const int W = 1023, H = 767;
  Rng rng(0x3A7E4C01u);
  // Pigment gathers in the valleys of the paper: fine granules, clumped
  // where the wash was heavy, dark rims where the wash dried.
  const Field granules = PeriodicFbm(W, H, 256, 192, 2, 0.55f, rng);
  const Field clumps = PeriodicFbm(W, H, 64, 48, 2, 0.5f, rng);
  const Field flow = PeriodicFbm(W, H, 4, 3, 5, 0.55f, rng);
  const Field rims = PeriodicFbm(W, H, 6, 5, 3, 0.45f, rng);
  Field paper = Emboss(PeriodicFbm(W, H, 70, 52, 2, 0.5f, rng, false, true));
  Normalise(paper, 0, 1);
  Field f(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float wash = flow.At(x, y);
      const float g = Smooth(-0.3f, 0.7f, granules.At(x, y) + 0.5f * clumps.At(x, y));
      // Rims peak where the rims noise crosses zero; at ±0.035 the weight is already down to about
      // 0.37.
      const float rim = std::exp(-std::pow(rims.At(x, y) / 0.035f, 2.0f));
      f.At(x, y) = 24 * wash + 26 * g * (0.7f + 0.5f * Smooth(-0.5f, 0.5f, wash)) + 20 * rim + 4 * paper.At(x, y);
    }
  Normalise(f, 128, 27);
  return Tiled(f, 1024, 768);
}

Field ImpastoTexture() {
  const int W = 1023, H = 767;
  Rng rng(0x1A9A5700u);
  Field height(W, H);
  const Field bump = PeriodicFbm(W, H, 8, 6, 3, 0.5f, rng);
  height.Add(bump, 0.6f);
  // Thick paint: short daubs with bristle ridges, each over the ones before.
  for (int i = 0; i < 1500; ++i) {
    // Each daub takes eight draws from rng in turn, so changing the count or the draws changes
    // every later daub and the tone field after them.
    const float cx = rng.Range(0, W), cy = rng.Range(0, H);
    const float a = rng.Range(0, kPi) + 0.6f * std::sin(cy * 0.01f);
    const float len = rng.Range(22, 70), wid = rng.Range(9, 24), lift = rng.Range(0.8f, 1.6f);
    const float freq = rng.Range(0.9f, 1.6f), phase = rng.Range(0, 6);
    const float ca = std::cos(a), sa = std::sin(a);
    // The square reaches len + wid + 2, which is more than the rotated rectangle's corner
    // distance.
    const int R = static_cast<int>(len + wid) + 2;
    // Sampled once at the centre before the daub changes it, so the daub sits on 30 % of the
    // height below it.
    const float baseH = height.Wrapped(static_cast<int>(cx), static_cast<int>(cy));
    for (int y = -R; y <= R; ++y)
      for (int x = -R; x <= R; ++x) {
        const float u = x * ca + y * sa, v = -x * sa + y * ca;
        if (std::fabs(u) > len || std::fabs(v) > wid * 0.5f) continue;
        const float tu = u / len, tv = 2 * v / wid;
        const float end = Smooth(1.0f, 0.75f, tu) * Smooth(-1.0f, -0.85f, tu);
        const float body = (1 - std::pow(std::fabs(tv), 4.0f)) * end;
        const float ridges = 0.75f + 0.25f * std::sin(v * freq + phase + 0.02f * u);
        // Paint pushed to the end of the daub piles up in a rim.
        const float pile = 0.5f * std::exp(-std::pow((tu - 0.85f) / 0.08f, 2.0f));
        const float h = baseH * 0.3f + lift * (body * ridges + pile);
        float& p = height.Wrapped(static_cast<int>(cx) + x, static_cast<int>(cy) + y);
        // Full replacement once body reaches 0.25, with softer blending at the daub's sides;
        // wrapped writes keep the height periodic.
        p = Mix(p, h, Smooth(0, 0.25f, body));
      }
  }
  Field f = Emboss(height);
  Normalise(f, 0, 1);
  Field tone = PeriodicFbm(W, H, 5, 4, 3, 0.5f, rng);
  Normalise(tone, 0, 1);
  f.Add(tone, 0.25f);
  Normalise(f, 128, 30);
  return Tiled(f, 1024, 768);
}

Field Brush3DAlpha() {
  const int W = 94, H = 95;
  Rng rng(0x3DB7u);
  std::vector<float> bristle(400), clump(60);
  for (float& b : bristle) b = rng.Uniform();
  for (float& c : clump) c = rng.Uniform();
  const PeriodicNoise edge(9, 9, 2 * kPi, 2 * kPi, rng);
  Field a(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float dx = (x + 0.5f - W / 2.0f) / 44.0f, dy = (y + 0.5f - H / 2.0f) / 45.0f;
      const float r = std::hypot(dx, dy), ang = std::atan2(dy, dx) + kPi;
      // Edge noise with period 2π joins the outline where the angle wraps, varying the radius by
      // about ±8 %.
      const float rr = 1 + 0.08f * edge.At(ang, 0.5f);
      const float cover = 1 - Smooth(0.8f * rr, rr, r);
      if (cover <= 0) continue;
      // Bristles run on the slant; each ridge has its own height.
      const float across = (dx * 0.8f - dy * 0.6f) * 60 + 200;
      // across stays within about 200 ± 65 here, so i + 1 and the clump index i / 7 stay inside
      // their tables.
      const int i = Clamp(std::floor(across), 0, 398), c = i / 7;
      const float f = across - std::floor(across);
      const float ridge = Mix(bristle[static_cast<size_t>(i)], bristle[static_cast<size_t>(i + 1)], f);
      const float shape = std::sqrt(std::max(0.0f, 1 - r * r));
      const float v = cover * (0.3f + 0.7f * shape) * (0.35f + 0.45f * ridge + 0.2f * clump[static_cast<size_t>(c)]);
      a.At(x, y) = 255 * Clamp(v * 1.15f, 0, 1);
    }
  return a;
}

Bitmap32 ScriptVeil() {
  Bitmap32 b(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float dx = (x - 127.5f) / 128, dy = (y - 127.5f) / 128;
      const float r = std::min(1.0f, std::hypot(dx, dy) / 1.4142f);
      const float stripes = 0.5f + 0.5f * std::sin((x + y) * 2 * kPi / 16);
      uint8_t* p = b.Pixel(x, y);
      p[0] = 250, p[1] = 246, p[2] = 244;
      // Alpha runs from about 120 at the centre to about 190 in the corners, where r nears 1, plus
      // a diagonal stripe of period 16 along x + y.
      p[3] = static_cast<uint8_t>(std::nearbyint(120 + 60 * r * r + 10 * stripes));
    }
  return b;
}

GifAnimation BusyAnimation() {
  GifAnimation g;
  g.Width = 220, g.Height = 15, g.DelayCs = 8;
  // 0 transparent, 1..5 from pale to the strong accent, 6 the outline.
  g.Palette = {255, 255, 255};
  for (int k = 0; k < 5; ++k) {
    const float t = k / 4.0f;
    g.Palette.push_back(static_cast<uint8_t>(Mix(205, 0x2A, t)));
    g.Palette.push_back(static_cast<uint8_t>(Mix(216, 0x78, t)));
    g.Palette.push_back(static_cast<uint8_t>(Mix(228, 0xE8, t)));
  }
  // Index 6 is the outline; the final black entry brings the palette to the eight colours
  // EncodeGif writes.
  g.Palette.insert(g.Palette.end(), {70, 84, 104, 0, 0, 0});
  const int cells = 11;
  for (int frame = 0; frame < cells; ++frame) {
    std::vector<uint8_t> px(static_cast<size_t>(g.Width) * g.Height, 0);
    for (int c = 0; c < cells; ++c) {
      // The cell matching the frame is brightest, and the three before it fade through 4, 3 and 2.
      // In frame 3, cell 3 is 5, cell 0 is 2, and cell 4, with age 10, is 1.
      const int age = Wrap(frame - c, cells);
      const int level = age < 4 ? 5 - age : 1;
      // Eleven 14 x 11 boxes sit at a 20-pixel pitch from x 3; the last ends at x 216, inside the
      // width of 220.
      const int x0 = c * 20 + 3, y0 = 2;
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x) {
          const bool corner = (x == 0 || x == 13) && (y == 0 || y == 10);
          if (corner) continue;
          const bool rim = x == 0 || x == 13 || y == 0 || y == 10;
          px[static_cast<size_t>(y0 + y) * g.Width + x0 + x] = static_cast<uint8_t>(rim ? 6 : level);
        }
    }
    g.Frames.push_back(std::move(px));
  }
  return g;
}

}  // namespace gen
