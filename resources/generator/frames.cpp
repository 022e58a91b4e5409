#include "resources/generator/frames.h"

#include <cmath>
#include <stdexcept>

#include "resources/generator/toolkit.h"

namespace gen {
namespace {

// --- Noise --------------------------------------------------------------------

float Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// Smooth value noise, 0..1.
float ValueNoise(float x, float y, uint32_t seed) {
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const int xi = static_cast<int>(fx0), yi = static_cast<int>(fy0);
  float fx = x - fx0, fy = y - fy0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
  const float c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
  return Mix(Mix(a, b, fx), Mix(c, d, fx), fy);
}

float Fbm(float x, float y, uint32_t seed, int octaves = 4) {
  float sum = 0, amp = 1, norm = 0;
  for (int k = 0; k < octaves; ++k) {
    sum += amp * ValueNoise(x, y, seed + 101u * k);
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f;
    y *= 2.03f;
  }
  return sum / norm;
}

// --- Styles -------------------------------------------------------------------

enum class Material { Wood, Gilt, Lacquer, Metal, Mat };
enum class OrnamentKind { Beads, EggAndDart, Leaves, Reeds };

struct Ornament {
  OrnamentKind Kind;
  float From, To;  // across the moulding, 0 outer edge .. 1 sight edge
  float Period;    // along the side, in border widths
  float Height;    // in border widths
};

struct Point {
  float U, H;
};

struct Style {
  float Border;  // width of the moulding as a part of the picture's height
  Material Kind;
  Rgb Dark, Light, Accent;
  float Gloss, Shininess;
  float Relief;  // profile height in border widths
  std::vector<Point> Profile;
  std::vector<Ornament> Ornaments;
  float GrainFrequency = 0.45f;
  float MatFrom = 0;  // the mat begins here (Material::Mat)
  Rgb MatColour{};
  Material Inner = Material::Wood;  // the mat's moulding, or a gilt slip
  float SlipFrom = 2, SlipTo = 2;   // a gilt or silver slip inside the moulding
  Rgb SlipColour{};
  uint32_t Seed = 1;
};

// The height of the profile at u (0..1), Catmull-Rom through its points.
float ProfileAt(const std::vector<Point>& p, float u) {
  if (u <= p.front().U) return p.front().H;
  if (u >= p.back().U) return p.back().H;
  size_t i = 0;
  while (i + 2 < p.size() && p[i + 1].U < u) ++i;
  const Point& a = p[i];
  const Point& b = p[i + 1];
  const float h0 = i > 0 ? p[i - 1].H : a.H, h3 = i + 2 < p.size() ? p[i + 2].H : b.H;
  const float t = (u - a.U) / (b.U - a.U);
  const float m1 = (b.H - h0) * 0.5f, m2 = (h3 - a.H) * 0.5f;
  const float t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * a.H + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * b.H + (t3 - t2) * m2;
}

// Relief of the carved and cast ornaments at (s along the side, u across),
// both in border widths.
float OrnamentAt(const Ornament& o, float s, float u) {
  if (u < o.From || u > o.To) return 0;
  const float band = o.To - o.From;
  const float v = (u - o.From) / band;  // 0..1 across the band
  float q = std::fmod(s, o.Period);
  if (q < 0) q += o.Period;
  const float c = q / o.Period - 0.5f;  // -0.5..0.5 along one repeat
  switch (o.Kind) {
    case OrnamentKind::Beads: {
      const float dx = c * o.Period / (band * 0.5f), dy = v * 2 - 1;
      const float r2 = dx * dx + dy * dy;
      return r2 < 1 ? o.Height * std::sqrt(1 - r2) : 0;
    }
    case OrnamentKind::EggAndDart: {
      const float ex = c / 0.34f, ey = (v - 0.52f) / 0.42f;
      const float e2 = ex * ex + ey * ey;
      float h = e2 < 1 ? o.Height * std::sqrt(1 - e2) : 0;
      // The groove round each egg and the dart between two.
      if (e2 >= 1 && e2 < 1.35f) h -= o.Height * 0.25f * std::sin((e2 - 1) / 0.35f * kPi);
      const float dart = 1 - std::fabs(std::fabs(c) - 0.5f) / 0.05f;
      if (dart > 0 && v > 0.1f && v < 0.9f) h += o.Height * 0.7f * dart * (1 - v);
      return h;
    }
    case OrnamentKind::Leaves: {
      const float width = 0.46f * (1 - 0.7f * v);
      const float l = 1 - (c / width) * (c / width);
      if (l <= 0) return 0;
      const float vein = 0.8f + 0.2f * std::cos(c * 40.0f);
      return o.Height * std::sqrt(l) * std::sin(kPi * std::min(1.0f, v * 1.15f)) * vein;
    }
    case OrnamentKind::Reeds: {
      // Parallel rounded reeds running along the side.
      const float r = std::fmod(v * 4, 1.0f) * 2 - 1;
      return o.Height * std::sqrt(std::max(0.0f, 1 - r * r));
    }
  }
  return 0;
}

const Style& StyleOf(const std::string& name) {
  static const std::vector<std::pair<std::string, Style>> styles = [] {
    std::vector<std::pair<std::string, Style>> s;
    // Carved walnut with an egg-and-dart band.
    s.push_back({"Frame1",
                 {0.17f, Material::Wood, {62, 36, 20}, {138, 88, 52}, {40, 22, 12}, 0.22f, 18, 0.16f,
                  {{0, 0.15f}, {0.05f, 0.7f}, {0.12f, 0.9f}, {0.2f, 0.62f}, {0.28f, 0.35f}, {0.45f, 0.42f},
                   {0.62f, 0.38f}, {0.7f, 0.3f}, {0.8f, 0.62f}, {0.88f, 0.5f}, {0.94f, 0.22f}, {1, 0.12f}},
                  {{OrnamentKind::EggAndDart, 0.3f, 0.64f, 0.42f, 0.16f}}, 0.4f, 0, {}, Material::Wood, 2, 2, {}, 11}});
    // Gilt with leaves and a row of beads.
    s.push_back({"Frame2",
                 {0.19f, Material::Gilt, {120, 84, 30}, {232, 192, 96}, {128, 52, 34}, 0.75f, 26, 0.16f,
                  {{0, 0.1f}, {0.05f, 0.55f}, {0.12f, 0.95f}, {0.22f, 0.85f}, {0.32f, 0.4f}, {0.5f, 0.22f},
                   {0.62f, 0.32f}, {0.72f, 0.68f}, {0.8f, 0.52f}, {0.9f, 0.3f}, {0.96f, 0.24f}, {1, 0.1f}},
                  {{OrnamentKind::Leaves, 0.06f, 0.3f, 0.5f, 0.22f}, {OrnamentKind::Beads, 0.8f, 0.9f, 0.1f, 0.06f}},
                  0.45f, 0, {}, Material::Wood, 2, 2, {}, 12}});
    // Black lacquer with a thin gilt slip.
    s.push_back({"Frame3",
                 {0.14f, Material::Lacquer, {14, 13, 14}, {40, 38, 40}, {0, 0, 0}, 0.9f, 70, 0.16f,
                  {{0, 0.1f}, {0.1f, 0.7f}, {0.3f, 0.95f}, {0.55f, 0.8f}, {0.8f, 0.45f}, {0.86f, 0.36f},
                   {0.9f, 0.5f}, {0.95f, 0.3f}, {1, 0.1f}},
                  {}, 0.45f, 0, {}, Material::Wood, 0.86f, 0.93f, {214, 170, 82}, 13}});
    // Brushed silver, slim and stepped.
    s.push_back({"Frame4",
                 {0.12f, Material::Metal, {70, 74, 80}, {210, 212, 214}, {0, 0, 0}, 0.7f, 40, 0.18f,
                  {{0, 0.2f}, {0.15f, 0.8f}, {0.3f, 0.9f}, {0.6f, 0.7f}, {0.85f, 0.55f}, {0.92f, 0.8f},
                   {0.97f, 0.3f}, {1, 0.1f}},
                  {}, 0.45f, 0, {}, Material::Wood, 2, 2, {}, 14}});
    // A cream mat with a bevelled cut in a thin oak moulding.
    s.push_back({"Frame5",
                 {0.22f, Material::Mat, {112, 80, 48}, {178, 136, 88}, {0, 0, 0}, 0.2f, 16, 0.16f,
                  {{0, 0.3f}, {0.04f, 0.9f}, {0.12f, 0.85f}, {0.2f, 0.55f}, {0.26f, 0.45f}},
                  {}, 0.55f, 0.27f, {236, 226, 200}, Material::Wood, 2, 2, {}, 15}});
    // A wide museum gilt frame.
    s.push_back({"Frame6",
                 {0.21f, Material::Gilt, {110, 76, 26}, {226, 184, 88}, {118, 48, 30}, 0.8f, 30, 0.18f,
                  {{0, 0.1f}, {0.04f, 0.5f}, {0.1f, 0.9f}, {0.16f, 1.0f}, {0.24f, 0.7f}, {0.34f, 0.32f},
                   {0.5f, 0.2f}, {0.66f, 0.3f}, {0.74f, 0.7f}, {0.84f, 0.5f}, {0.92f, 0.35f}, {1, 0.1f}},
                  {{OrnamentKind::Leaves, 0.05f, 0.26f, 0.45f, 0.2f},
                   {OrnamentKind::EggAndDart, 0.7f, 0.86f, 0.16f, 0.08f},
                   {OrnamentKind::Beads, 0.88f, 0.95f, 0.07f, 0.04f}},
                  0.45f, 0, {}, Material::Wood, 2, 2, {}, 16}});
    // Cinnabar lacquer.
    s.push_back({"Frame7",
                 {0.15f, Material::Lacquer, {120, 18, 14}, {176, 34, 24}, {0, 0, 0}, 0.85f, 60, 0.16f,
                  {{0, 0.15f}, {0.12f, 0.8f}, {0.35f, 0.95f}, {0.6f, 0.75f}, {0.85f, 0.5f}, {0.94f, 0.3f},
                   {1, 0.1f}},
                  {{OrnamentKind::Reeds, 0.62f, 0.84f, 1, 0.03f}}, 0.45f, 0, {}, Material::Wood, 0.88f, 0.93f,
                  {206, 160, 70}, 17}});
    // Pale maple, plain: takes colour offsets well.
    s.push_back({"Frame8",
                 {0.16f, Material::Wood, {176, 140, 100}, {222, 192, 150}, {150, 110, 70}, 0.25f, 20, 0.12f,
                  {{0, 0.2f}, {0.08f, 0.75f}, {0.3f, 0.9f}, {0.6f, 0.8f}, {0.85f, 0.55f}, {0.95f, 0.25f},
                   {1, 0.12f}},
                  {}, 0.3f, 0, {}, Material::Wood, 2, 2, {}, 18}});
    // Rustic dark oak with a strong grain.
    s.push_back({"Frame10",
                 {0.18f, Material::Wood, {46, 32, 22}, {120, 84, 52}, {30, 20, 12}, 0.18f, 14, 0.14f,
                  {{0, 0.2f}, {0.1f, 0.85f}, {0.4f, 0.95f}, {0.7f, 0.8f}, {0.86f, 0.62f}, {0.92f, 0.3f},
                   {1, 0.1f}},
                  {}, 0.55f, 0, {}, Material::Wood, 2, 2, {}, 19}});
    // Pewter with a beaded lip.
    s.push_back({"Frame11",
                 {0.16f, Material::Metal, {62, 62, 60}, {168, 166, 160}, {0, 0, 0}, 0.55f, 30, 0.18f,
                  {{0, 0.2f}, {0.1f, 0.75f}, {0.25f, 0.85f}, {0.5f, 0.5f}, {0.75f, 0.55f}, {0.9f, 0.4f},
                   {1, 0.1f}},
                  {{OrnamentKind::Beads, 0.78f, 0.9f, 0.12f, 0.06f}}, 0.45f, 0, {}, Material::Wood, 2, 2, {},
                  20}});
    // Ebony with a silver slip.
    s.push_back({"frame12",
                 {0.17f, Material::Wood, {18, 14, 12}, {58, 44, 36}, {10, 8, 6}, 0.5f, 40, 0.16f,
                  {{0, 0.15f}, {0.1f, 0.8f}, {0.3f, 0.9f}, {0.55f, 0.6f}, {0.8f, 0.5f}, {0.84f, 0.42f},
                   {0.9f, 0.55f}, {0.95f, 0.3f}, {1, 0.1f}},
                  {}, 0.7f, 0, {}, Material::Wood, 0.84f, 0.94f, {186, 188, 190}, 21}});
    // A grey mat in a black moulding.
    s.push_back({"frame13",
                 {0.22f, Material::Mat, {16, 16, 18}, {50, 50, 54}, {0, 0, 0}, 0.6f, 40, 0.16f,
                  {{0, 0.3f}, {0.05f, 0.9f}, {0.14f, 0.8f}, {0.2f, 0.5f}, {0.24f, 0.42f}},
                  {}, 0.45f, 0.25f, {168, 168, 164}, Material::Lacquer, 2, 2, {}, 22}});
    // Distressed bronze gilt with reeds.
    s.push_back({"frame14",
                 {0.18f, Material::Gilt, {86, 60, 30}, {188, 148, 78}, {60, 40, 26}, 0.6f, 20, 0.16f,
                  {{0, 0.12f}, {0.06f, 0.7f}, {0.16f, 0.9f}, {0.3f, 0.55f}, {0.62f, 0.5f}, {0.75f, 0.7f},
                   {0.88f, 0.4f}, {0.95f, 0.3f}, {1, 0.1f}},
                  {{OrnamentKind::Reeds, 0.32f, 0.6f, 1, 0.04f}}, 0.45f, 0, {}, Material::Wood, 2, 2, {}, 23}});
    return s;
  }();
  for (const auto& [n, st] : styles)
    if (n == name) return st;
  throw std::runtime_error("No frame style " + name);
}

// The moulding's colour at one pixel: d pixels in from the outer edge of a
// side of width bw, s pixels along it; (nx, ny) points into the opening and
// (tx, ty) along the side.
Rgb MouldingAt(const Style& st, float bw, float s, float d, float nx, float ny, float tx, float ty) {
  const float u = d / bw;
  const bool inMat = st.Kind == Material::Mat && u >= st.MatFrom;
  auto height = [&](float ss, float dd) {
    const float uu = dd / bw, su = ss / bw;
    float h;
    if (st.Kind == Material::Mat && uu >= st.MatFrom) {
      // Flat mat, then the bevel falls to the opening over the last 4.5 %.
      h = 0.12f - std::max(0.0f, uu - 0.955f) / 0.045f * 0.12f;
    } else {
      h = ProfileAt(st.Profile, uu);
    }
    h *= st.Relief;
    for (const Ornament& o : st.Ornaments) h += OrnamentAt(o, su, uu);
    return h * bw;
  };
  const float gd = (height(s, d + 1) - height(s, d - 1)) * 0.5f;
  const float gs = (height(s + 1, d) - height(s - 1, d)) * 0.5f;
  const float gx = gd * nx + gs * tx, gy = gd * ny + gs * ty;
  float Nx = -gx, Ny = -gy, Nz = 1;
  const float nl = std::sqrt(Nx * Nx + Ny * Ny + Nz * Nz);
  Nx /= nl, Ny /= nl, Nz /= nl;
  // Light from the upper left and in front.
  const float Lx = -0.48f, Ly = -0.62f, Lz = 0.62f;
  const float diffuse = std::max(0.0f, Nx * Lx + Ny * Ly + Nz * Lz);
  float Hx = Lx, Hy = Ly, Hz = Lz + 1;
  const float hl = std::sqrt(Hx * Hx + Hy * Hy + Hz * Hz);
  Hx /= hl, Hy /= hl, Hz /= hl;
  const float nh = std::max(0.0f, Nx * Hx + Ny * Hy + Nz * Hz);

  Material kind = st.Kind;
  if (kind == Material::Mat && !inMat) kind = st.Inner;
  const bool slip = u >= st.SlipFrom && u <= st.SlipTo;
  const uint32_t seed = st.Seed * 7919u;
  Rgb albedo;
  Rgb specular{255, 250, 240};
  float gloss = st.Gloss, shininess = st.Shininess;
  if (slip) {
    albedo = st.SlipColour * (0.9f + 0.2f * Fbm(s * 0.03f, d * 0.03f, seed + 5));
    specular = st.SlipColour * 1.2f;
    gloss = 0.8f;
    shininess = 30;
  } else if (inMat) {
    const float fibre = Fbm(s * 0.25f, d * 0.25f, seed + 9, 3) - 0.5f;
    albedo = st.MatColour * (1 + 0.05f * fibre);
    if (u > 0.955f) albedo = st.MatColour * 1.06f;  // the cut core is lighter
    gloss = 0.03f;
    shininess = 4;
    // The moulding shades the mat next to it.
    albedo = albedo * (1 - 0.4f * std::exp(-(u - st.MatFrom) * bw / (0.03f * bw + 2)));
  } else {
    switch (kind) {
      case Material::Wood: {
        const float warp = Fbm(s * 0.0035f, d * 0.02f, seed);
        const float rings = 0.5f + 0.5f * std::sin(d * st.GrainFrequency + warp * 14);
        const float fibre = Fbm(s * 0.04f, d * 0.7f, seed + 1, 3);
        const float patch = Fbm(s * 0.006f, d * 0.01f, seed + 2, 3);
        const float v = Clamp(0.45f * rings + 0.4f * fibre + 0.3f * (patch - 0.5f), 0, 1);
        albedo = Lerp(st.Dark, st.Light, v);
        if (Fbm(s * 0.01f, d * 0.05f, seed + 3) > 0.7f) albedo = Lerp(albedo, st.Accent, 0.5f);
        specular = {240, 220, 190};
        break;
      }
      case Material::Gilt: {
        const float v = Fbm(s * 0.02f, d * 0.02f, seed, 4);
        albedo = Lerp(st.Dark, st.Light, 0.35f + 0.65f * v);
        // Worn high spots show the red bole under the gold.
        const float wear = Fbm(s * 0.012f, d * 0.05f, seed + 3);
        const float top = ProfileAt(st.Profile, u);
        if (wear > 0.6f && top > 0.6f) albedo = Lerp(albedo, st.Accent, Clamp((wear - 0.6f) * 5, 0, 0.8f));
        specular = st.Light * 1.15f;
        break;
      }
      case Material::Lacquer: {
        const float v = Fbm(s * 0.008f, d * 0.03f, seed, 3);
        albedo = Lerp(st.Dark, st.Light, v);
        break;
      }
      case Material::Metal:
      case Material::Mat: {
        // Brushed along the side; the brightness follows the surface's tilt
        // as a reflection of a bright sky above and a dark floor below.
        const float brushed = 0.93f + 0.14f * ValueNoise(s * 0.01f, d * 2.5f, seed);
        const float tilt = Clamp(0.55f - Ny * 1.8f - Nx * 0.7f, 0, 1);
        albedo = Lerp(st.Dark, st.Light, tilt) * brushed;
        specular = {250, 250, 250};
        break;
      }
    }
  }
  Rgb c = albedo * (0.32f + 0.9f * diffuse) + specular * (gloss * std::pow(nh, shininess));
  // The outer edge and the sight edge fall into shadow.
  if (u < 0.012f) c = c * 0.55f;
  const float lip = std::max(3.0f, bw * 0.018f);
  if (d > bw - lip) c = c * 0.28f;
  return c;
}

}  // namespace

const std::vector<FramePictureSpec>& FramePictureSpecs() {
  static const std::vector<FramePictureSpec> specs = {
      {"Frame1", 1500, 1125},  {"Frame2", 1500, 1125},  {"Frame3", 1500, 1125},  {"Frame4", 1500, 1125},
      {"Frame5", 1500, 1125},  {"Frame6", 2551, 1945},  {"Frame7", 892, 600},    {"Frame8", 799, 598},
      {"Frame10", 1800, 1453}, {"Frame11", 1796, 1496}, {"frame12", 1800, 1475}, {"frame13", 1800, 1514},
      {"frame14", 1800, 1466},
  };
  return specs;
}

Bitmap24 FramePicture(const std::string& name) {
  int w = 0, h = 0;
  for (const FramePictureSpec& s : FramePictureSpecs())
    if (s.Name == name) w = s.Width, h = s.Height;
  if (w == 0) throw std::runtime_error("No frame picture " + name);
  const Style& st = StyleOf(name);
  const int bw = static_cast<int>(std::lround(st.Border * h));
  Bitmap24 out(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = out.Row(y);
    for (int x = 0; x < w; ++x) {
      uint8_t* p = row + 3 * x;
      const int dl = x, dr = w - 1 - x, dt = y, db = h - 1 - y;
      const int nearest = std::min(std::min(dl, dr), std::min(dt, db));
      if (nearest >= bw) {
        p[0] = p[1] = p[2] = 255;
        continue;
      }
      float nx = 0, ny = 0, tx = 0, ty = 0, s = 0;
      if (nearest == dt) {
        ny = 1, tx = 1, s = static_cast<float>(x);
      } else if (nearest == db) {
        ny = -1, tx = 1, s = static_cast<float>(x);
      } else if (nearest == dl) {
        nx = 1, ty = 1, s = static_cast<float>(y);
      } else {
        nx = -1, ty = 1, s = static_cast<float>(y);
      }
      Rgb c = MouldingAt(st, static_cast<float>(bw), s, static_cast<float>(nearest), nx, ny, tx, ty);
      // The mitre: where two sides meet, a fine dark joint.
      const int sideA = std::min(dt, db), sideB = std::min(dl, dr);
      const bool inMat = st.Kind == Material::Mat && nearest >= st.MatFrom * bw && nearest < 0.955f * bw;
      if (!inMat && std::abs(sideA - sideB) <= 0 && std::max(sideA, sideB) < bw) c = c * 0.6f;
      c.R = Clamp(c.R, 0, 255), c.G = Clamp(c.G, 0, 255), c.B = Clamp(c.B, 0, 255);
      // No frame pixel may read as the opening's white.
      if (c.B > 196) c = c * (196 / c.B);
      p[0] = static_cast<uint8_t>(std::lround(c.B));
      p[1] = static_cast<uint8_t>(std::lround(c.G));
      p[2] = static_cast<uint8_t>(std::lround(c.R));
    }
  }
  return out;
}

}  // namespace gen
