/*
 * Paints a countryside scene and turns an image into a pencil drawing. DesignSource draws back to
 * front with a fixed seed: sky, sun, clouds, mountains, hills, fields, lake, meadow, path, house,
 * trees, grass, flowers, fence, birds. Each layer is blended over what is already there, so the
 * order sets what hides what. The lake reads pixels painted earlier, so it must come after the sky
 * and land. Shapes go through FillShape, which turns a signed distance into anti-aliased coverage.
 * DesignResult takes any image and builds ink from edges and from hatching in dark tones, laid
 * over a faint colour wash.
 */
#include "resources/generator/scene.h"

#include <functional>

namespace gen {
namespace {

Rgb C(float r, float g, float b) { return {r, g, b}; }

// Calls paint(x, y, coverage) over a box for a shape given as a signed
// distance (negative inside); the edge is anti-aliased over `soft` pixels.
void FillShape(Image& img, int x0, int y0, int x1, int y1, const std::function<float(float, float)>& distance,
               const std::function<Rgb(int, int)>& colour, float opacity = 1, float soft = 1) {
  // The box is clipped to the image, so callers may pass boxes that reach off the edges.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, img.W - 1), y1 = std::min(y1, img.H - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = distance(x + 0.5f, y + 0.5f);
      // A pixel centre on the edge (d = 0) gets coverage 0.5. With soft = 1, coverage goes from 1
      // at d = -0.5 to 0 at d = 0.5; a larger soft widens that ramp.
      const float a = Clamp(0.5f - d / soft, 0, 1);
      if (a > 0) img.Blend(x, y, colour(x, y), a * opacity);
    }
}

// The unsigned distance is the nearest of all edges. The sign comes from an even-odd crossing
// count along a ray to the right.
float PolygonDistance(const std::vector<std::array<float, 2>>& p, float x, float y) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const float ax = p[j][0], ay = p[j][1], bx = p[i][0], by = p[i][1];
    const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
    // The floor on the squared length keeps repeated vertices from dividing by zero.
    const float t = Clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0, 1);
    d = std::min(d, std::hypot(wx - t * ex, wy - t * ey));
    // The first test only passes when ay and by differ, so ey is never zero in the division.
    if (((ay > y) != (by > y)) && x < ax + (y - ay) * ex / ey) inside = !inside;
  }
  return inside ? -d : d;
}

void Polygon(Image& img, const std::vector<std::array<float, 2>>& p, const std::function<Rgb(int, int)>& colour,
             float soft = 1) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const auto& v : p) x0 = std::min(x0, v[0]), y0 = std::min(y0, v[1]), x1 = std::max(x1, v[0]), y1 = std::max(y1, v[1]);
  // The box is the vertex bounds padded by 2 pixels, so the soft outer edge is not clipped.
  FillShape(img, static_cast<int>(x0) - 2, static_cast<int>(y0) - 2, static_cast<int>(x1) + 2, static_cast<int>(y1) + 2,
            [&](float x, float y) { return PolygonDistance(p, x, y); }, colour, 1, soft);
}

void Disc(Image& img, float cx, float cy, float r, Rgb c, float opacity = 1, float soft = 1) {
  FillShape(img, static_cast<int>(cx - r) - 2, static_cast<int>(cy - r) - 2, static_cast<int>(cx + r) + 2,
            static_cast<int>(cy + r) + 2, [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
            [&](int, int) { return c; }, opacity, soft);
}

void Line(Image& img, float ax, float ay, float bx, float by, float r, Rgb c, float opacity = 1) {
  // A zero-length line is treated as a disc of radius r.
  const float ex = bx - ax, ey = by - ay, len2 = std::max(ex * ex + ey * ey, 1e-6f);
  FillShape(img, static_cast<int>(std::min(ax, bx) - r) - 2, static_cast<int>(std::min(ay, by) - r) - 2,
            static_cast<int>(std::max(ax, bx) + r) + 2, static_cast<int>(std::max(ay, by) + r) + 2,
            [&](float x, float y) {
              const float t = Clamp(((x - ax) * ex + (y - ay) * ey) / len2, 0, 1);
              return std::hypot(x - ax - t * ex, y - ay - t * ey) - r;
            },
            [&](int, int) { return c; }, opacity);
}

// A leafy crown: overlapping clumps lit from the upper right.
void Crown(Image& img, float cx, float cy, float rx, float ry, Rng& rng, Rgb light, Rgb dark, const PeriodicNoise& leaf) {
  // The clump count grows with area: 50 by 44 gives 8 + 2200 / 120, about 26. The big tree's 160
  // by 140 gives about 194.
  const int clumps = static_cast<int>(8 + rx * ry / 120);
  for (int i = 0; i < clumps; ++i) {
    // Taking the square root of a uniform value spreads clump centres evenly over the ellipse's
    // area, not crowded at its middle.
    const float a = rng.Range(0, 2 * kPi), r = std::sqrt(rng.Uniform());
    const float px = cx + std::cos(a) * rx * r * 0.75f, py = cy + std::sin(a) * ry * r * 0.75f;
    const float pr = rng.Range(0.3f, 0.5f) * std::min(rx, ry);
    FillShape(img, static_cast<int>(px - pr) - 3, static_cast<int>(py - pr) - 3, static_cast<int>(px + pr) + 3,
              static_cast<int>(py + pr) + 3,
              [&](float x, float y) {
                const float n = leaf.At(x, y);
                // Leaf noise scales each clump's radius by 1 + 0.18 n, so edges are ragged.
                return std::hypot(x - px, y - py) - pr * (1 + 0.18f * n);
              },
              [&](int x, int y) {
                const float lx = (x - px) / pr, ly = (y - py) / pr;
                // lit shades each clump from its own centre, with y pointing down. global shades
                // across the whole crown. Leaf noise is then added and the sum mixes dark into
                // light.
                const float lit = Clamp(0.55f + 0.45f * (lx * 0.6f - ly * 0.8f), 0, 1);
                const float global = Clamp(0.5f + 0.5f * ((x - cx) / rx * 0.5f - (y - cy) / ry * 0.6f), 0, 1);
                const float n = leaf.At(x * 3.1f, y * 3.1f);
                return Lerp(dark, light, Clamp(0.6f * lit + 0.4f * global + 0.25f * n, 0, 1));
              });
  }
}

}  // namespace

Image DesignSource(int W, int H) {
  Rng rng(0xDE5167u);
  Image img(W, H);
  const float horizon = 0.40f * H;
  const float sunX = 0.80f * W, sunY = 0.15f * H;
  // The four noises go from broad to fine. fbm sums the first three at halving weights.
  const PeriodicNoise n1(6, 4, W, H, rng), n2(24, 16, W, H, rng), n3(96, 64, W, H, rng), n4(300, 200, W, H, rng);
  auto fbm = [&](float x, float y) { return n1.At(x, y) + 0.5f * n2.At(x, y) + 0.25f * n3.At(x, y); };

  // Sky with a warm glow round the sun.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float t = Clamp(y / horizon, 0, 1);
      // The power 1.4 keeps the deep blue further down from the top. The warm glow is added,
      // falling off with distance from the sun, and vertical distance is stretched by 1.3 so the
      // glow is wider than tall.
      Rgb c = Lerp(C(58, 112, 196), C(196, 218, 236), std::pow(t, 1.4f));
      const float d = std::hypot(x - sunX, (y - sunY) * 1.3f);
      c = c + C(70, 50, 20) * std::exp(-d / 160);
      img.At(x, y) = c;
    }
  Disc(img, sunX, sunY, 30, C(255, 248, 222), 1, 1.5f);
  // A few heaped clouds: soft-edged, lit from the sun's side, grey underneath.
  {
    const PeriodicNoise c1(5, 3, W, H, rng), c2(14, 8, W, H, rng), c3(40, 24, W, H, rng);
    struct Cloud { float X, Y, Rx, Ry; };
    const Cloud clouds[] = {{0.18f * W, 0.12f * H, 170, 48}, {0.52f * W, 0.08f * H, 130, 36},
                            {0.60f * W, 0.26f * H, 210, 40}, {0.95f * W, 0.30f * H, 150, 34},
                            {0.33f * W, 0.29f * H, 110, 26}};
    for (const Cloud& cl : clouds)
      for (int y = static_cast<int>(cl.Y - 2.2f * cl.Ry); y < cl.Y + 1.6f * cl.Ry; ++y)
        for (int x = static_cast<int>(cl.X - 1.6f * cl.Rx); x < cl.X + 1.6f * cl.Rx; ++x) {
          if (x < 0 || x >= W || y < 0) continue;
          const float dx = (x - cl.X) / cl.Rx, dy = (y - cl.Y) / cl.Ry;
          // Flat bottoms, heaped tops.
          const float shape = 1 - std::sqrt(dx * dx + (dy > 0 ? dy * dy * 2.5f : dy * dy * 0.6f));
          const float d = shape + 0.45f * c2.At(x * 1.f, y * 1.f) + 0.2f * c3.At(x * 1.f, y * 1.f) + 0.15f * c1.At(x * 1.f, y * 1.f);
          const float a = Smooth(0.05f, 0.4f, d);
          if (a <= 0) continue;
          // Shade grows towards a cloud's underside. Its horizontal term flips sign with the side
          // of the sun the cloud lies on.
          const float shade = Clamp(0.5f + 0.9f * dy - 0.4f * dx * (cl.X < sunX ? -1 : 1) - 0.6f * c3.At(x * 1.f, y * 1.f + 9) * 0.5f, 0, 1);
          img.Blend(x, y, Lerp(C(255, 253, 248), C(170, 180, 202), shade * 0.85f), a);
        }
  }
  // Distant mountains in the haze, with snow on the peaks.
  for (int x = 0; x < W; ++x) {
    // Taking the absolute value of n2 folds it, so the ridge line gets creases where that noise
    // crosses zero.
    const float ridge = horizon - 62 - 60 * n1.At(x * 0.7f, 7) - 30 * std::fabs(n2.At(x * 0.6f, 11)) - 4 * n3.At(x * 0.5f, 3);
    for (int y = static_cast<int>(ridge) - 1; y < horizon + 40; ++y) {
      if (y < 0) continue;
      // A ridge at 100.3 gives row 99 coverage 0, row 100 coverage 0.7 and row 101 full cover.
      const float a = Clamp(y + 1 - ridge, 0, 1);
      const float depth = Clamp((y - ridge) / 120, 0, 1);
      Rgb c = Lerp(C(112, 130, 168), C(176, 194, 220), depth);
      const float snow = Smooth(horizon - 85, horizon - 115, ridge) * Smooth(26, 4, y - ridge + 10 * n3.At(x * 1.f, y * 1.f));
      c = Lerp(c, C(236, 240, 248), snow * 0.9f);
      c = c + C(1, 1, 1) * (5 * n2.At(x * 2.0f, y * 3.0f));
      img.Blend(x, y, c, a);
    }
  }
  // Rolling green hills.
  std::vector<float> hill(static_cast<size_t>(W));
  for (int x = 0; x < W; ++x) {
    hill[static_cast<size_t>(x)] = horizon + 18 - 38 * n1.At(x * 1.0f, 40) - 10 * n2.At(x * 1.0f, 50);
    const float top = hill[static_cast<size_t>(x)];
    for (int y = static_cast<int>(top) - 1; y < H; ++y) {
      const float a = Clamp(y + 1 - top, 0, 1);
      const float depth = Clamp((y - top) / 90, 0, 1);
      Rgb c = Lerp(C(96, 138, 86), C(74, 122, 50), depth);
      c = c + C(10, 12, 4) * fbm(x * 2.0f, y * 2.0f);
      img.Blend(x, y, c, a);
    }
  }
  // Small dark trees along the hill tops.
  for (int i = 0; i < 70; ++i) {
    const float x = rng.Range(0, W), top = hill[static_cast<size_t>(Clamp(x, 0, W - 1))];
    const float r = rng.Range(3, 7);
    Disc(img, x, top + rng.Range(2, 30), r, Lerp(C(40, 78, 44), C(62, 98, 52), rng.Uniform()), 1, 1.2f);
  }
  // Patchwork fields on the right.
  const float fieldTop = horizon + 40;
  for (int y = static_cast<int>(fieldTop); y < 0.66f * H; ++y)
    for (int x = static_cast<int>(0.45f * W); x < W; ++x) {
      // t runs from 0 at the top of the fields to 1 at 0.66 H. Dividing by 0.3 + t shrinks u in
      // nearer rows, so fields look wider towards the front.
      const float t = (y - fieldTop) / (0.66f * H - fieldTop);
      const float u = (x - 0.62f * W) / (0.3f + t);
      // Bands deepen from 10 pixels to 40 pixels towards the front. Both u and the noise tilt and
      // bend their borders.
      const int band = static_cast<int>(std::floor((y - fieldTop) / (10 + 30 * t) + 0.002f * u + 0.25f * n1.At(x * 1.f, y * 1.f)));
      const int col = static_cast<int>(std::floor(u / 260 + 0.2f * n1.At(y * 1.f, x * 1.f)));
      static const Rgb kinds[5] = {C(212, 182, 72), C(148, 176, 66), C(190, 142, 62), C(110, 150, 60), C(220, 200, 110)};
      // Wrap keeps the index in 0..4 even where col is negative, which happens left of 0.62 W. The
      // multipliers make neighbouring fields differ.
      const Rgb base = kinds[Wrap(band * 3 + col * 2, 5)];
      const float rows = 0.5f + 0.5f * std::sin(u * 0.35f + band);
      Rgb c = base * (0.86f + 0.12f * rows + 0.05f * n3.At(x * 1.f, y * 1.f));
      const float left = 0.56f * W - (y - fieldTop) * 1.6f + 12 * n2.At(y * 1.f, 5);
      // This repeats the band coordinate and takes its fractional part. Adding 100 keeps the fmod
      // argument positive. hedge reaches 0.5 at band borders, where the hedge colour is mixed in.
      const float hedge = std::fabs(std::fmod((y - fieldTop) / (10 + 30 * t) + 0.002f * u + 0.25f * n1.At(x * 1.f, y * 1.f) + 100, 1.0f) - 0.5f);
      c = Lerp(c, C(62, 96, 40), Smooth(0.44f, 0.5f, hedge) * 0.8f);
      // The fields' left border slants 1.6 pixels leftwards per row and fades in over the first 3
      // rows.
      const float edgeIn = Smooth(fieldTop, fieldTop + 3, y) * Clamp(x + 0.5f - left, 0, 1);
      img.Blend(x, y, c, edgeIn);
    }
  // A lake on the left, mirroring the sky, with ripples and the sun's glint.
  const float lakeCx = 0.27f * W, lakeCy = 0.555f * H, lakeRx = 0.30f * W, lakeRy = 0.055f * H;
  FillShape(img, 0, static_cast<int>(lakeCy - lakeRy) - 3, static_cast<int>(lakeCx + lakeRx) + 3,
            static_cast<int>(lakeCy + lakeRy) + 3,
            [&](float x, float y) {
              const float dx = (x - lakeCx) / lakeRx, dy = (y - lakeCy) / lakeRy;
              // The normalised ellipse distance is scaled by lakeRy to roughly pixels, and noise
              // wobbles the shore.
              return (std::sqrt(dx * dx + dy * dy) - 1 + 0.08f * n2.At(x, y * 2)) * lakeRy;
            },
            [&](int x, int y) {
              const float t = Clamp((y - (lakeCy - lakeRy)) / (2 * lakeRy), 0, 1);
              // Reflects about the lake's top edge: a row k below it reads the row k above it,
              // jittered by noise. Those rows were painted by the earlier layers.
              const int my = Clamp(static_cast<int>(2 * (lakeCy - lakeRy) - y + 6 * n3.At(x * 1.f, y * 4.f)), 0, H - 1);
              Rgb c = Lerp(img.At(x, my), C(40, 86, 128), 0.35f + 0.45f * t);
              const float ripple = std::sin(y * 1.7f + 4 * n2.At(x * 1.f, y * 3.f));
              c = c + C(18, 20, 22) * Smooth(0.75f, 1.0f, ripple);
              // The glint is strongest near column sunX - 0.5 W and only shows on ripple crests.
              const float glint = std::exp(-std::fabs(x - (sunX - 0.5f * W)) / 40.0f) * Smooth(0.6f, 1, ripple);
              return c + C(90, 80, 50) * glint;
            },
            1, 1.5f);

  // The meadow in front.
  const float meadowTop = 0.60f * H;
  for (int y = static_cast<int>(meadowTop) - 2; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Sampling the noise at a fixed y makes the meadow edge depend on x alone.
      const float edge = meadowTop + 10 * n1.At(x * 1.f, 900) + 4 * n2.At(x * 1.f, 900);
      const float a = Clamp(y + 1 - edge, 0, 1);
      if (a <= 0) continue;
      const float t = Clamp((y - meadowTop) / (H - meadowTop), 0, 1);
      Rgb c = Lerp(C(118, 164, 58), C(56, 104, 30), t);
      c = c + C(16, 18, 6) * fbm(x * 1.5f, y * 1.5f) + C(10, 12, 4) * n4.At(x * 1.f, y * 1.f);
      img.Blend(x, y, c, a);
    }
  // A sandy path winding towards the house.
  auto pathCentre = [&](float y) { return 0.55f * W + 0.12f * W * std::sin((y - meadowTop) * 0.012f) - 0.06f * W * (y - meadowTop) / (H - meadowTop); };
  for (int y = static_cast<int>(0.565f * H); y < H; ++y) {
    const float t = Clamp((y - 0.565f * H) / (H - 0.565f * H), 0, 1);
    // The half width grows from 5 pixels at the top of the path to 108 at the bottom.
    const float half = 5 + 95 * t * t + 8 * t, cx = pathCentre(static_cast<float>(y));
    for (int x = static_cast<int>(cx - half - 3); x <= cx + half + 3; ++x) {
      if (x < 0 || x >= W) continue;
      // This is the signed horizontal distance to the path's edge, which is rough with noise and
      // anti-aliased over 1.5 pixels.
      const float d = std::fabs(x + 0.5f - cx) - half * (1 + 0.06f * n3.At(x * 1.f, y * 1.f));
      const float a = Clamp(0.5f - d / 1.5f, 0, 1);
      const float pebble = Smooth(0.35f, 0.6f, n4.At(x * 2.f, y * 2.f));
      Rgb c = Lerp(C(214, 188, 138), C(176, 148, 104), 0.5f + 0.5f * n3.At(x * 1.5f, y * 1.5f));
      c = Lerp(c, C(232, 214, 176), pebble * 0.6f);
      img.Blend(x, y, c, a);
    }
  }
  // The house: cream walls, a red tiled roof, windows and a door.
  const float hx = 0.64f * W, hy = 0.565f * H, hw = 0.14f * W, hh = 0.085f * H, sw = 0.05f * W;
  Polygon(img, {{{hx + hw, hy - hh}, {hx + hw + sw, hy - hh - 0.012f * H}, {hx + hw + sw, hy - 0.01f * H}, {hx + hw, hy}}},
          [&](int x, int y) { return C(196, 176, 146) + C(6, 6, 6) * n3.At(x * 2.f, y * 2.f); });
  Polygon(img, {{{hx, hy - hh}, {hx + hw, hy - hh}, {hx + hw, hy}, {hx, hy}}},
          [&](int x, int y) { return C(238, 224, 190) + C(6, 6, 5) * n3.At(x * 2.f, y * 2.f); });
  const float roofTop = hy - hh - 0.075f * H;
  // The front gable overhangs the walls by 12 pixels. Tile rows repeat every 9 pixels, each with a
  // darker 1.6-pixel line.
  Polygon(img, {{{hx - 12, hy - hh + 2}, {hx + hw * 0.5f, roofTop}, {hx + hw + 12, hy - hh + 2}}},
          [&](int x, int y) {
            const float rowLine = std::fmod(y - roofTop, 9.0f);
            return (rowLine < 1.6f ? C(120, 36, 28) : C(184, 62, 44)) + C(10, 6, 4) * n3.At(x * 3.f, y * 3.f);
          });
  Polygon(img, {{{hx + hw * 0.5f, roofTop}, {hx + hw * 0.5f + sw, roofTop - 0.012f * H}, {hx + hw + sw + 10, hy - hh - 0.01f * H}, {hx + hw + 12, hy - hh + 2}}},
          [&](int x, int y) {
            const float rowLine = std::fmod(y - roofTop, 9.0f);
            return (rowLine < 1.6f ? C(96, 28, 22) : C(150, 48, 36)) + C(8, 5, 3) * n3.At(x * 3.f, y * 3.f);
          });
  Polygon(img, {{{hx + hw * 0.72f, roofTop + 10}, {hx + hw * 0.82f, roofTop + 10}, {hx + hw * 0.82f, roofTop + 34}, {hx + hw * 0.72f, roofTop + 34}}},
          [&](int, int) { return C(150, 90, 70); });
  // Of the three openings, the middle one becomes a door reaching the ground, not a framed window.
  for (int i = 0; i < 3; ++i) {
    const float wx = hx + hw * (0.12f + 0.3f * i), wy = hy - hh * 0.78f, ww = hw * 0.16f, wh = hh * 0.38f;
    if (i == 1) {
      Polygon(img, {{{wx, hy - hh * 0.62f}, {wx + ww, hy - hh * 0.62f}, {wx + ww, hy}, {wx, hy}}},
              [&](int x, int) { return C(112, 66, 36) * (0.9f + 0.1f * std::sin(x * 1.3f)); });
      continue;
    }
    // Each window is drawn as a white frame 3 pixels wider all round, then the glass gradient,
    // then the two crossing bars.
    Polygon(img, {{{wx - 3, wy - 3}, {wx + ww + 3, wy - 3}, {wx + ww + 3, wy + wh + 3}, {wx - 3, wy + wh + 3}}},
            [&](int, int) { return C(250, 250, 246); });
    Polygon(img, {{{wx, wy}, {wx + ww, wy}, {wx + ww, wy + wh}, {wx, wy + wh}}},
            [&](int x, int y) { return Lerp(C(120, 160, 200), C(34, 52, 82), Clamp((y - wy) / wh + 0.2f * (x - wx) / ww, 0, 1)); });
    Line(img, wx + ww / 2, wy, wx + ww / 2, wy + wh, 1.2f, C(250, 250, 246));
    Line(img, wx, wy + wh / 2, wx + ww, wy + wh / 2, 1.2f, C(250, 250, 246));
  }
  // Cypresses and round trees round the house.
  const PeriodicNoise leaf(180, 120, W, H, rng);
  for (int i = 0; i < 3; ++i) {
    // Each cypress stands 22 pixels further left and 18 pixels shorter than the one before.
    const float cx = hx - 30 - 22 * i, base = hy + 4, top = base - 0.17f * H + 18 * i;
    FillShape(img, static_cast<int>(cx - 20), static_cast<int>(top) - 2, static_cast<int>(cx + 20), static_cast<int>(base) + 2,
              [&](float x, float y) {
                const float t = Clamp((y - top) / (base - top), 0, 1);
                // The radius is zero at the top, and again for t past 1/1.05, which tapers the
                // foot as well as the tip.
                const float r = 14 * std::sqrt(std::sin(kPi * std::min(t * 1.05f, 1.0f))) * (1 + 0.15f * leaf.At(x * 2, y * 2));
                return std::fabs(x - cx) - r;
              },
              [&](int x, int y) { return Lerp(C(26, 60, 34), C(70, 110, 54), Clamp(0.5f + (x - cx) / 20 + 0.3f * leaf.At(x * 3.f, y * 3.f), 0, 1)); });
  }
  {
    const float tx = hx + hw + sw + 45, ty = hy - 0.06f * H;
    Line(img, tx, hy + 4, tx, ty + 10, 4, C(90, 64, 40));
    Crown(img, tx, ty, 50, 44, rng, C(140, 184, 70), C(36, 76, 32), leaf);
  }
  // The big tree on the left of the meadow.
  {
    const float tx = 0.13f * W, ground = 0.74f * H, top = 0.42f * H;
    FillShape(img, static_cast<int>(tx - 30), static_cast<int>(top), static_cast<int>(tx + 30), static_cast<int>(ground) + 4,
              [&](float x, float y) {
                const float t = Clamp((y - top) / (ground - top), 0, 1);
                const float r = 7 + 12 * t * t + 2 * n3.At(x, y);
                // The trunk thickens quadratically from radius 7 to 19 towards the ground, and its
                // centre sways by 8 sin(3t).
                return std::fabs(x - tx - 8 * std::sin(t * 3)) - r;
              },
              [&](int x, int y) {
                const float bark = 0.5f + 0.5f * std::sin(x * 1.1f + 3 * n3.At(x * 2.f, y * 0.5f));
                return Lerp(C(70, 48, 30), C(120, 88, 58), Clamp(bark * 0.7f + (x - tx + 10) / 40, 0, 1));
              });
    Line(img, tx, 0.56f * H, tx - 70, 0.45f * H, 5, C(82, 58, 36));
    Line(img, tx + 4, 0.53f * H, tx + 80, 0.43f * H, 5, C(82, 58, 36));
    // Ground shadow: an ellipse 130 by 14 pixels, centred 20 pixels right of the trunk, at up to
    // 45% opacity.
    for (int y = static_cast<int>(ground) - 6; y < ground + 18; ++y)
      for (int x = static_cast<int>(tx - 120); x < tx + 160; ++x) {
        const float d = std::hypot((x - tx - 20) / 130.0f, (y - ground - 6) / 14.0f);
        if (x >= 0) img.Blend(x, y, C(40, 70, 26), 0.45f * Smooth(1, 0.6f, d));
      }
    // The crown is drawn after the branches so it covers their upper ends.
    Crown(img, tx, 0.38f * H, 160, 140, rng, C(150, 196, 74), C(28, 64, 26), leaf);
  }
  // Grass blades and flowers, larger towards the front.
  for (int i = 0; i < 5200; ++i) {
    // The square root of a uniform value puts more blades towards the bottom, the front of the
    // meadow.
    const float y = meadowTop + (H - meadowTop) * std::sqrt(rng.Uniform()) + 4;
    const float x = rng.Range(0, W);
    const float t = (y - meadowTop) / (H - meadowTop);
    // Blades on the path are skipped, using a margin close to the path's own half width.
    if (std::fabs(x - pathCentre(y)) < 5 + 100 * t * t) continue;
    const float len = 4 + 16 * t, lean = rng.Range(-0.4f, 0.4f);
    Line(img, x, y, x + lean * len, y - len, 0.5f + 0.5f * t,
         rng.Uniform() < 0.5f ? C(40, 88, 24) : C(150, 190, 80), 0.75f);
  }
  const PeriodicNoise patches(10, 6, W, H, rng);
  for (int i = 0; i < 1400; ++i) {
    // The power 0.7 pushes flowers a little towards the front.
    const float y = meadowTop + 20 + (H - meadowTop - 20) * std::pow(rng.Uniform(), 0.7f);
    const float x = rng.Range(0, W);
    // Flowers grow in patches.
    if (patches.At(x, y) < 0.15f) continue;
    const float t = (y - meadowTop) / (H - meadowTop);
    if (std::fabs(x - pathCentre(y)) < 10 + 100 * t * t) continue;
    static const Rgb petals[5] = {C(226, 40, 30), C(244, 208, 40), C(250, 250, 245), C(160, 90, 196), C(240, 120, 40)};
    const Rgb c = petals[rng.Int(5)];
    const float r = 1.2f + 4.5f * t * rng.Range(0.6f, 1.2f);
    Disc(img, x, y, r, c, 1, 1);
    // Larger flowers get a centre, fully yellow on white petals and dimmed to 60% otherwise.
    if (r > 3) Disc(img, x, y, r * 0.35f, C(230, 180, 40) * (c.R > 240 && c.G > 240 ? 1.0f : 0.6f), 1, 1);
  }
  // A wooden fence in front, on the right.
  const float fenceY = 0.82f * H;
  for (int i = 0; i < 9; ++i) {
    // Posts are spaced 0.052 W apart, with tops that vary by up to 3 pixels.
    const float px = 0.60f * W + i * 0.052f * W, top = fenceY - 70 + 3 * std::sin(i * 1.7f);
    Polygon(img, {{{px - 6, top + 4}, {px, top - 3}, {px + 6, top + 4}, {px + 6, fenceY + 20}, {px - 6, fenceY + 20}}},
            [&](int x, int y) {
              const float grain = std::sin(y * 0.35f + 5 * n3.At(x * 4.f, y * 0.5f));
              return Lerp(C(200, 190, 170), C(120, 104, 84), Clamp(0.5f + (x - px) / 12 + 0.15f * grain, 0, 1));
            });
  }
  for (int r = 0; r < 2; ++r) {
    const float ry = fenceY - 50 + 34 * r;
    Polygon(img, {{{0.60f * W - 14, ry}, {float(W) + 4, ry + 2}, {float(W) + 4, ry + 10}, {0.60f * W - 14, ry + 8}}},
            [&](int x, int y) {
              return Lerp(C(190, 176, 150), C(124, 106, 86), Clamp((y - ry) / 10 + 0.1f * std::sin(x * 0.2f), 0, 1));
            });
  }
  // Birds.
  for (int i = 0; i < 5; ++i) {
    const float bx = 0.35f * W + i * 38 + rng.Range(-10, 10), by = 0.13f * H + rng.Range(-20, 25), s = rng.Range(6, 10);
    Line(img, bx - s, by - s * 0.4f, bx, by, 1.1f, C(40, 44, 56));
    Line(img, bx, by, bx + s, by - s * 0.5f, 1.1f, C(40, 44, 56));
  }
  return img;
}

// Works from luminance with weights 0.3, 0.59 and 0.11. Edge strength comes from central
// differences of a blurred copy, clamped at the borders.
Image DesignResult(const Image& src) {
  const int W = src.W, H = src.H;
  Field lum(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgb& p = src.At(x, y);
      lum.At(x, y) = 0.3f * p.R + 0.59f * p.G + 0.11f * p.B;
    }
  Field soft = lum;
  BoxBlurWrap(soft, 1);
  Rng rng(0x5E7C4u);
  const PeriodicNoise grain(400, 260, W, H, rng), wob(40, 26, W, H, rng);
  Image out(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int xl = std::max(x - 1, 0), xr = std::min(x + 1, W - 1), yu = std::max(y - 1, 0), yd = std::min(y + 1, H - 1);
      const float gx = soft.At(xr, y) - soft.At(xl, y), gy = soft.At(x, yd) - soft.At(x, yu);
      // Gradient magnitudes below 6 give no edge ink; magnitudes of 40 and above give full edge
      // ink.
      const float edge = Smooth(6, 40, std::hypot(gx, gy));
      const float dark = 1 - lum.At(x, y) / 255;
      // Two layers of slanted hatching for the darker tones.
      const float s1 = std::sin((x + y + 3 * wob.At(x * 1.f, y * 1.f)) * 2 * kPi / 7);
      const float s2 = std::sin((x - y + 3 * wob.At(y * 1.f, x * 1.f)) * 2 * kPi / 9);
      // The first layer starts at dark 0.25 (luminance about 191). The cross layer starts at dark
      // 0.5 (about 127), so only darker tones are cross-hatched.
      float hatch = Smooth(0.25f, 0.55f, dark) * Smooth(0.3f, 0.9f, s1) * 0.55f +
                    Smooth(0.5f, 0.8f, dark) * Smooth(0.4f, 0.95f, s2) * 0.5f;
      hatch *= 0.75f + 0.25f * grain.At(x * 1.f, y * 1.f);
      // An ink value of 0 leaves the wash; 1 gives the graphite grey.
      const float ink = Clamp(edge * 0.85f + hatch + 0.15f * dark, 0, 1);
      const Rgb paper = C(250, 246, 236) + C(3, 3, 3) * grain.At(x * 0.5f, y * 0.5f);
      // A light wash of the scene's colours under the pencil.
      const Rgb wash = Lerp(paper, src.At(x, y), 0.22f);
      out.At(x, y) = Lerp(wash, C(52, 50, 54), ink);
    }
  return out;
}

}  // namespace gen
