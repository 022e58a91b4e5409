#include "imaging/effects/painting9.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/core/hls.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/filters/finishing.h"

namespace {

using i64 = int64_t;

constexpr int Directions = 150;
constexpr double DirectionStep = 0.0419;
// Past this squared distance every blend weight is at its cap of 90.
constexpr int FarDistanceSquared = (85 * 6) * (85 * 6);

inline const uint8_t* PixelAt(const Bitmap24& b, int x, int y) { return b.Row(y) + 3 * static_cast<size_t>(x); }
inline uint8_t* PixelAt(Bitmap24& b, int x, int y) { return b.Row(y) + 3 * static_cast<size_t>(x); }

inline int DistanceTo(const uint8_t* p, const uint8_t c[3]) {
  return std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
}
inline bool IsWhite(const uint8_t* p) { return p[0] + p[1] + p[2] == 765; }
inline bool SameColour(const uint8_t* p, const uint8_t* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

inline int FloorTimes(int s, float f) { return static_cast<int>(std::floor(static_cast<double>(s) * f)); }

// floor(sqrt(v)) div 6 for every v below FarDistanceSquared.
const std::vector<uint8_t>& DistanceSixths() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(FarDistanceSquared);
    int r = 0;
    for (int v = 0; v < FarDistanceSquared; ++v) {
      while ((r + 1) * (r + 1) <= v) ++r;
      t[static_cast<size_t>(v)] = static_cast<uint8_t>(r / 6);
    }
    return t;
  }();
  return table;
}

void PreviewFrame(Bitmap24& image) {
  image.Canvas.Pen.Color = clBlack;
  image.Canvas.Pen.Width = 1;
  image.Canvas.Pen.Style = TPenStyle::psSolid;
  MoveTo(image, 0, 0);
  LineTo(image, 199, 0);
  LineTo(image, 199, 199);
  LineTo(image, 0, 199);
  LineTo(image, 0, 0);
  MoveTo(image, 1, 1);
  LineTo(image, 198, 1);
  LineTo(image, 198, 198);
  LineTo(image, 1, 198);
  LineTo(image, 1, 1);
}

void Unite(TRect& r, const TRect& add) {
  if (add.Left >= add.Right || add.Top >= add.Bottom) return;
  if (r.Left >= r.Right || r.Top >= r.Bottom) {
    r = add;
    return;
  }
  r = {std::min(r.Left, add.Left), std::min(r.Top, add.Top), std::max(r.Right, add.Right),
       std::max(r.Bottom, add.Bottom)};
}

}  // namespace

int Painting9RayCost(int a1) { return (255 - a1) / 20 + 1; }

int Painting9Attempts(int width, int height) {
  return static_cast<int>(std::clamp<i64>(static_cast<i64>(width) * height / 40000, 1, 100));
}

void ApplyPainting9(const Bitmap24& src, Bitmap24& dst, int a0, int a1, int a2, int a3, int a4,
                    const TEffectParameters& params, RenderHost& host) {
  const bool preview = IsPreviewRender(host);
  const bool brush = host.BrushMode();
  const int k = Painting9RayCost(a1);
  dst.Canvas.Brush.Color = clWhite;
  dst.Fill(clWhite);
  {
    Bitmap24& image = host.PreviewImage();
    StartPreviewProgress(host);
    image.Canvas.Brush.Color = clWhite;
    image.Canvas.Brush.Style = TBrushStyle::bsSolid;
    if (preview) {
      FillRect(image, {1, 1, 199, 199});
      host.RepaintPreview();
      host.ProcessMessages();
    }
  }
  EnsurePaintTextures(host);
  RandSeed = 1969;
  const int mean = WatercolorTextureMean;
  std::array<float, Directions> cosines{}, sines{};
  for (int i = 0; i < Directions; ++i) {
    cosines[static_cast<size_t>(i)] = static_cast<float>(std::cos(i * DirectionStep));
    sines[static_cast<size_t>(i)] = static_cast<float>(std::sin(i * DirectionStep));
  }
  const int w = src.Width(), h = src.Height();
  if (w <= 0 || h <= 0 || dst.Width() != w || dst.Height() != h) return;

  Bitmap24 work(dst);
  host.ShowProgress(0, 100, 1, 2);
  Bitmap24 edges(w, h);
  edges.Fill(clWhite);
  if (a3 > 0) DrawEdgeStrokes(src, edges, 50 - a3 / 8, 210, 15, params, host);
  host.ProcessMessages();

  const std::vector<uint8_t>& sixths = DistanceSixths();
  // The texture's grain, (mean - texture) x 64 div 255, for columns 0 ..
  // 1022 of texture row r at grains[1023 r], each row worked out the first
  // time a daub needs it.
  std::vector<int8_t> grains;
  std::vector<bool> grainRowReady;
  auto GrainRow = [&](int r) {
    if (grains.empty()) {
      grains.resize(size_t{1023} * 767);
      grainRowReady.assign(767, false);
    }
    int8_t* row = grains.data() + size_t{1023} * static_cast<size_t>(r);
    if (!grainRowReady[static_cast<size_t>(r)]) {
      for (int x = 0; x < 1023; ++x)
        row[x] = static_cast<int8_t>((mean - WatercolorTextureTable[PaintTextureIndex(x, r)]) * 64 / 255);
      grainRowReady[static_cast<size_t>(r)] = true;
    }
    return static_cast<const int8_t*>(row);
  };
  const int attempts = Painting9Attempts(w, h);
  const int b = 105 - a2;
  const int iterations = 75 * a0;
  std::array<TPoint, Directions> vertices;
  // Each direction's ray offsets by step (floor of step x cosine and sine),
  // worked out once as far as any ray has reached; entry 0 is unused.
  std::array<std::vector<TPoint>, Directions> raySteps;
  for (auto& steps : raySteps) steps.assign(1, TPoint{0, 0});
  // The part of dst the result pane has not been shown yet.
  TRect unshown{0, 0, w, h};

  for (int t = 0; t <= iterations; ++t) {
    const int reach = (185000 - 2 * t) / 100;
    for (int j = 0; j <= attempts; ++j) {
      const int budget = Random(6 * b) + 2 * b;
      int failures = 0;
      int x0 = 0, y0 = 0;
      uint8_t c[3] = {0, 0, 0};
      int diff = 0;
      bool taken = false;
      for (;;) {
        x0 = Random(w - 1);
        y0 = Random(h - 1);
        if (t < 12 * a0) {
          for (int again = 0; again < 4 && !IsWhite(PixelAt(dst, x0, y0)); ++again) {
            x0 = Random(w - 1);
            y0 = Random(h - 1);
          }
        }
        const uint8_t* s = PixelAt(src, x0, y0);
        c[0] = s[0];
        c[1] = s[1];
        c[2] = s[2];
        const uint8_t* d = PixelAt(dst, x0, y0);
        diff = DistanceTo(d, c);
        if (IsWhite(d) && c[0] + c[1] + c[2] < 700) {
          taken = true;
          break;
        }
        if (++failures >= 10) break;
        if (diff > budget) {
          taken = true;
          break;
        }
      }

      if (taken) {
        // Rays.
        int minX = w, minY = h, maxX = 0, maxY = 0;
        int prev = 0;
        for (int i = 0; i < Directions; ++i) {
          const float cs = cosines[static_cast<size_t>(i)], sn = sines[static_cast<size_t>(i)];
          int s = 1;
          i64 energy = reach;
          std::vector<TPoint>& steps = raySteps[static_cast<size_t>(i)];
          while (energy > 0) {
            if (static_cast<size_t>(s) >= steps.size()) steps.push_back({FloorTimes(s, cs), FloorTimes(s, sn)});
            const int px = x0 + steps[static_cast<size_t>(s)].X, py = y0 + steps[static_cast<size_t>(s)].Y;
            if (px < 0 || py < 0 || px >= w || py >= h) break;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
            i64 dd = DistanceTo(PixelAt(src, px, py), c) - DistanceTo(PixelAt(dst, px, py), c) / 19;
            if (dd > 300)
              dd *= 4;
            else if (dd > 120)
              dd *= 2;
            energy -= dd * k;
            ++s;
          }
          if (prev > 0) s = (4 * s + 7 * prev) / 11;
          const int len = (100 - Random(6)) * s / 100;
          prev = len;
          vertices[static_cast<size_t>(i)] = {x0 + FloorTimes(len, cs), y0 + FloorTimes(len, sn)};
        }

        // The daub on the work copy.
        const TRect box{minX, minY, maxX + 1, maxY + 1};
        CopyRect(work, box, dst, box);
        const TColor colour = RGB(c[2], c[1], c[0]);
        work.Canvas.Pen = TPen{colour, 1, TPenStyle::psSolid};
        work.Canvas.Brush = TBrush{colour, TBrushStyle::bsSolid};
        Polygon(work, vertices);

        if (std::abs(minX - maxX) + std::abs(minY - maxY) >= 20) {
          for (int y = minY; y <= maxY; ++y) {
            const int8_t* grains = GrainRow(y % 767);
            uint8_t* p = PixelAt(work, minX, y);
            int column = (minX + c[2]) % 1023;
            for (int x = minX; x <= maxX; ++x, p += 3) {
              if (SameColour(p, c)) {
                const int grain = grains[column];
                for (int ch = 0; ch < 3; ++ch) p[ch] = ClampByte(c[ch] + grain);
              }
              if (++column == 1023) column = 0;
            }
          }
        }

        // Blend, column by column; pixels the daub left as they were keep
        // their colour, and their weight draws are jumped.
        const int m = Random(30 - diff * 30 / 765) + 5;
        uint64_t pendingDraws = 0;
        for (int x = minX; x <= maxX; ++x) {
          const int dx = x - x0;
          for (int y = minY; y <= maxY; ++y) {
            uint8_t* pd = PixelAt(dst, x, y);
            const uint8_t* pw = PixelAt(work, x, y);
            if (SameColour(pd, pw)) {
              ++pendingDraws;
              continue;
            }
            if (pendingDraws) {
              RandomSkip(pendingDraws);
              pendingDraws = 0;
            }
            const int dy = y - y0;
            const int v = dx * dx + dy * dy;
            const int near = v < FarDistanceSquared ? sixths[static_cast<size_t>(v)] : 90;
            const int weight = std::min(near + m + Random(5), 90);
            for (int ch = 0; ch < 3; ++ch) pd[ch] = static_cast<uint8_t>((pd[ch] * weight + pw[ch] * (100 - weight)) / 100);
          }
        }
        if (pendingDraws) RandomSkip(pendingDraws);
        Unite(unshown, box);
      }

      if (t % 25 == 0) {
        host.ShowProgress(t, 100 * a0, 2, 2);
        host.ProcessMessages();
        if (t % 50 == 0 && !brush) {
          if (!preview) {
            Bitmap24* pane = host.ResultPicture();
            if (host.Busy() && pane) {
              if (unshown.Left < unshown.Right && unshown.Top < unshown.Bottom)
                CopyRect(*pane, unshown, dst, unshown);
              unshown = {};
              host.RepaintResultPane();
            }
          } else {
            ShowInPreview(dst, host);
            PreviewFrame(host.PreviewImage());
          }
        }
      }
      if (host.AbortRendering()) {
        host.ShowProgress(101, 100, 2, 2);
        return;
      }
    }
  }
  work = Bitmap24();

  // Lightness raised on pale, unsaturated pixels, then the offset.
  const int offset = a4 / 5;
  const i64 lightDivisor = static_cast<i64>(255 - a4) * 32 + 2;
  ParallelFor(0, h, RowsPerBatch(w, 20.0) / 4 + 1, [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      uint8_t* p = dst.Row(y);
      for (int x = 0; x < w; ++x, p += 3) {
        int hue = 0, light = 0, sat = 0;
        // ColorRGBToHLS and ColorHLSToRGB, inline.
        hls::FromRgb(p[2], p[1], p[0], hue, light, sat);
        if (a4 > 0) {
          const i64 u = (static_cast<i64>(240 - sat) * 2 + (light - 128) / 2) * 255 / lightDivisor;
          if (u > 0) light = static_cast<int>(std::min<i64>(light + u, 240));
        }
        hue %= hls::HlsMax;
        if (hue < 0) hue += hls::HlsMax;
        uint8_t toned[3];
        hls::ToBgr(hue, std::clamp(light, 0, hls::HlsMax), std::clamp(sat, 0, hls::HlsMax), toned);
        for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(std::min(toned[ch] + offset, 255));
      }
    }
  });

  // Multiply with the edge layer; the last column and row stay.
  ParallelFor(0, h - 1, RowsPerBatch(w, 4.0) / 4 + 1, [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      uint8_t* p = dst.Row(y);
      const uint8_t* e = edges.Row(y);
      for (int x = 0; x <= w - 2; ++x, p += 3, e += 3) {
        const int g = (std::max<int>(e[0], 20) + std::max<int>(e[1], 20) + std::max<int>(e[2], 20)) / 3;
        for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(((p[ch] * g / 255) * a3 + p[ch] * (255 - a3)) / 255);
      }
    }
  });
  host.ShowProgress(101, 100, 2, 2);
  host.RepaintResultPane();
}

namespace {

void Painting9Of(const Bitmap24& in, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  const auto& s = params.SliderValues;
  ApplyPainting9(in, out, s[0], s[1], s[2], s[3], s[4], params, host);
}

}  // namespace

void RenderPainting9(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 a(source);
  Bitmap24 b(source);
  host.ShowProgress(0, 100, 1, 1);
  Painting9Of(a, b, params, host);
  ApplyFinishingOptions(b, a, params, host);
  result = std::move(a);
  host.ShowProgress(101, 100, 1, 1);
}

void PreviewPainting9(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  const Bitmap24 t(source);
  Bitmap24 e(source);
  Painting9Of(t, e, params, host);
  ApplyFinishingOptions(e, crop, params, host);
}

void PatchPainting9(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host) {
  out.SetSize(patch.Width(), patch.Height());
  Painting9Of(patch, out, params, host);
  ApplyFinishingOptions(out, out, params, host);
}
