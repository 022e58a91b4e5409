#include "imaging/effects/edge_sketches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/core/parallel.h"
#include "imaging/core/angle_table.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"

namespace {

// The table is filled at start-up; a routine run before that (a test, a
// benchmark, a script host) fills it the same way rather than read zeros.
void EnsureAngleTable() {
  if (AngleAt(0, 0) != 3.14159) FillAngleTable();
}

inline int Luminance(const uint8_t* p) { return (30 * p[2] + 59 * p[1] + 11 * p[0]) / 100; }

void LuminanceRow(const Bitmap24& src, int y, std::vector<int>& out) {
  const uint8_t* p = src.Row(y);
  for (int x = 0; x < src.Width(); ++x, p += 3) out[x] = Luminance(p);
}

// The darkenable area: columns 0..W-2 and rows 0..H-2.
struct StrokeCanvas {
  uint8_t* base;
  ptrdiff_t stride;
  int maxX, maxY;

  void Darken(int x, int y, int amount) const {
    if (x < 0 || x > maxX || y < 0 || y > maxY) return;
    uint8_t* p = base + y * stride + 3 * static_cast<ptrdiff_t>(x);
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] > amount ? p[c] - amount : 0);
  }

  // A stroke whose offsets are given, steps k = 0..last; the darkening
  // i0 - k stays above 0 for every one. Strokes that cannot leave the
  // area skip the bounds test.
  void Stroke(int x, int y, const int8_t* dx, const int8_t* dy, int last, int i0) const {
    if (x - last < 0 || x + last > maxX || y - last < 0 || y + last > maxY) {
      for (int k = 0; k <= last; ++k) {
        Darken(x - dx[k], y - dy[k], i0 - k);
        Darken(x + dx[k], y + dy[k], i0 - k);
      }
      return;
    }
    for (int k = 0; k <= last; ++k) {
      const int amount = i0 - k;
      uint8_t* p = base + (y - dy[k]) * stride + 3 * static_cast<ptrdiff_t>(x - dx[k]);
      uint8_t* q = base + (y + dy[k]) * stride + 3 * static_cast<ptrdiff_t>(x + dx[k]);
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] > amount ? p[c] - amount : 0);
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(q[c] > amount ? q[c] - amount : 0);
    }
  }

  // The direction's cosine and sine are taken once per stroke.
  void Stroke(int x, int y, double cosA, double sinA, int n, int i0) const {
    for (int k = 0; k <= n; ++k) {
      const int amount = i0 - k;
      if (amount <= 0) return;
      const int dx = static_cast<int>(std::floor(cosA * k));
      const int dy = static_cast<int>(std::floor(sinA * k));
      Darken(x - dx, y - dy, amount);
      Darken(x + dx, y + dy, amount);
    }
  }
};

enum class StrokeStyle { Edges, BlackAndWhite, Colour };

struct StrokeRule {
  StrokeStyle style;
  int threshold;
  int length;    // the stroke-length slider or argument
  int tone;      // edge intensity or tone argument
  int darkness;  // "Darken/Lighten" of the hatching
};

int EdgeStrokeLength(const StrokeRule& r, int m) { return (m >> 2) * r.length / 50; }

int EdgeStrokeDarkness(const StrokeRule& r, int m) {
  switch (r.style) {
    case StrokeStyle::Edges:
      return r.length * (m >> 1) / 50 - (150 - r.tone) / 4;
    case StrokeStyle::BlackAndWhite:
      return r.length * m / 100 - (150 - r.tone) / 4;
    case StrokeStyle::Colour:
      return (m >> 1) * r.length / 50 - (130 - r.tone) / 4;
  }
  return 0;
}

// Hatch directions are whole radians 0..33 (Random(3) + L div 8), each
// with the offsets floor(cos a k), floor(sin a k) of its first steps.
struct HatchDirections {
  static constexpr int Steps = 16;
  double cosA[34], sinA[34];
  int8_t dx[34][Steps], dy[34][Steps];
  HatchDirections() {
    for (int a = 0; a < 34; ++a) {
      cosA[a] = std::cos(static_cast<double>(a));
      sinA[a] = std::sin(static_cast<double>(a));
      for (int k = 0; k < Steps; ++k) {
        dx[a][k] = static_cast<int8_t>(std::floor(cosA[a] * k));
        dy[a][k] = static_cast<int8_t>(std::floor(sinA[a] * k));
      }
    }
  }
};

// Draws the strokes of src into dst, which is white and of src's size.
// Returns false when an abort stopped it.
bool DrawStrokes(const Bitmap24& src, Bitmap24& dst, const StrokeRule& rule, RenderHost& host) {
  const int w = src.Width(), h = src.Height();
  if (w < 3 || h < 3) return true;
  CheckRowTable(h);
  CheckColumns(w);
  EnsureAngleTable();
  static const HatchDirections hatch;
  const bool hatching = rule.style != StrokeStyle::Edges;
  const bool finalRender = !IsPreviewRender(host);
  const StrokeCanvas canvas{dst.Row(0), dst.Stride(), w - 2, h - 2};

  std::vector<int> above(w), here(w), below(w);
  LuminanceRow(src, 0, here);
  LuminanceRow(src, 1, below);
  for (int y = 1; y <= h - 2; ++y) {
    above.swap(here);
    here.swap(below);
    LuminanceRow(src, y + 1, below);
    for (int x = 1; x <= w - 2; ++x) {
      const int tl = above[x - 1], t = above[x], tr = above[x + 1];
      const int l = here[x - 1], r = here[x + 1];
      const int bl = below[x - 1], b = below[x], br = below[x + 1];
      int g1 = (tl + 2 * l + bl - tr - 2 * r - br) / 4;
      int g2 = (tl + 2 * t + tr - bl - 2 * b - br) / 4;
      g1 = g1 < -255 ? -255 : (g1 > 255 ? 255 : g1);
      g2 = g2 < -255 ? -255 : (g2 > 255 ? 255 : g2);
      const int a1 = std::abs(g1), a2 = std::abs(g2);
      const int m = (a1 + a2) >> 1;
      if (m >= rule.threshold && std::abs(a1 - a2) >= 2) {
        const double angle = AngleAt(g1, g2);
        canvas.Stroke(x, y, std::cos(angle), std::sin(angle), EdgeStrokeLength(rule, m),
                      EdgeStrokeDarkness(rule, m));
      } else if (hatching) {
        const int lum = here[x];
        int d = 382 - rule.darkness - 2 * lum;
        if (d < 0) d = 0;
        const int a = Random(3) + lum / 8;
        // The steps whose darkening is above 0.
        const int last = std::min(d >> 5, d / 12 - 1);
        if (last < HatchDirections::Steps)
          canvas.Stroke(x, y, hatch.dx[a], hatch.dy[a], last, d / 12);
        else
          canvas.Stroke(x, y, hatch.cosA[a], hatch.sinA[a], d >> 5, d / 12);
      }
    }
    const int percent = y * 100 / h;
    switch (rule.style) {
      case StrokeStyle::Edges:
        if (finalRender) host.ShowProgress(percent, 99, 1, 2);
        break;
      case StrokeStyle::BlackAndWhite:
        host.ShowProgress(percent, 99, 1, 1);
        break;
      case StrokeStyle::Colour:
        if (finalRender) host.ShowProgress(percent, 99, 1, 1);
        break;
    }
    if (finalRender && y % 20 == 0) {
      host.ProcessMessages();
      host.RepaintResultPane();
      if (host.AbortRendering()) return false;
    }
  }
  return true;
}

// Screen and multiply of drawing and source, mixed by c5, interior only.
void MixSourceColours(const Bitmap24& src, Bitmap24& dst, int c5) {
  const int w = src.Width(), h = src.Height();
  ParallelFor(1, h - 1, GrainRows(w), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* s = src.Row(y) + 3;
      uint8_t* d = dst.Row(y) + 3;
      for (int i = 0; i < 3 * (w - 2); ++i) {
        const int sv = s[i], dv = d[i];
        const int screen = ((255 - sv) * (255 - dv)) / 256;
        const int product = (dv * sv) >> 8;
        d[i] = ClampByte((c5 * product + (255 - c5) * (255 - screen)) / 256);
      }
    }
  });
}

// dst becomes white at src's size; returns the picture to read, a copy when
// src and dst are one picture.
const Bitmap24& StartWhite(const Bitmap24& src, Bitmap24& dst, Bitmap24& holder, RenderHost& host) {
  const Bitmap24* from = &src;
  if (&src == &dst) {
    holder = src;
    from = &holder;
  }
  dst.SetSize(from->Width(), from->Height());
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.Fill(clWhite);
  host.CenterImages();
  return *from;
}

// The common frame of the three routines: a white start, the strokes, the
// colour stage of effect 2, the routine's own finish.
void RunStrokeRoutine(const Bitmap24& srcIn, Bitmap24& dst, const StrokeRule& rule, int colourIntensity,
                      const TEffectParameters& params, RenderHost& host) {
  Bitmap24 holder;
  const Bitmap24& src = StartWhite(srcIn, dst, holder, host);
  if (!DrawStrokes(src, dst, rule, host)) return;
  if (rule.style == StrokeStyle::Colour) {
    MixSourceColours(src, dst, colourIntensity);
    AdjustSaturation(dst, 25, host);
  }
  ApplyFinishingOptions(dst, dst, params, host);
}

}  // namespace

void DrawEdgeStrokes(const Bitmap24& src, Bitmap24& dst, int threshold, int tone, int length,
                     const TEffectParameters& params, RenderHost& host) {
  RunStrokeRoutine(src, dst, {StrokeStyle::Edges, threshold, length, tone, 0}, 0, params, host);
}

void ApplySobelSketch(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const auto& v = params.SliderValues;
  RunStrokeRoutine(src, dst,
                   {StrokeStyle::BlackAndWhite, v[kSobelThreshold], v[kSobelStrokeLength], v[kSobelIntensity],
                    v[kSobelDarken]},
                   0, params, host);
}

void ApplyColourSobel(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const auto& v = params.SliderValues;
  RunStrokeRoutine(src, dst,
                   {StrokeStyle::Colour, v[kSobelThreshold], v[kSobelStrokeLength], v[kSobelIntensity],
                    v[kSobelDarken]},
                   v[kSobelColourShare], params, host);
}

void RenderPencilSketch2(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host) {
  ApplySobelSketch(source, result, params, host);
}

void RenderPencilSketch3(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host) {
  ApplyColourSobel(source, result, params, host);
}

void PatchPencilSketch2(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplySobelSketch(p, q, params, host);
}

void PatchPencilSketch3(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplyColourSobel(p, q, params, host);
}
