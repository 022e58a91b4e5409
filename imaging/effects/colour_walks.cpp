#include "imaging/effects/colour_walks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "imaging/core/drawing.h"
#include "imaging/core/random.h"

namespace {

// The program's generator with its seed in a register; Store puts it back
// before anything else draws.
class TLocalRandom {
 public:
  TLocalRandom() : seed_(RandSeed) {}
  int operator()(int n) { return RandomFrom(seed_, n); }
  void Store() const { RandSeed = seed_; }
  void Load() { seed_ = RandSeed; }
  // Eight draws of Random(3) at once: each seed from the first by its own
  // affine step, so the multiplications do not wait for one another.
  void EightOfThree(int* r) {
    static constexpr auto steps = [] {
      std::array<std::array<uint32_t, 2>, 8> t{};
      uint32_t a = 1, c = 0;
      for (auto& e : t) {
        a = a * RandomMultiplier;
        c = c * RandomMultiplier + RandomIncrement;
        e = {a, c};
      }
      return t;
    }();
    const uint32_t s = seed_;
    for (int k = 0; k < 8; ++k) {
      const uint32_t sk = s * steps[k][0] + steps[k][1];
      r[k] = static_cast<int>((static_cast<uint64_t>(sk) * 3u) >> 32);
    }
    seed_ = s * steps[7][0] + steps[7][1];
  }

 private:
  uint32_t seed_;
};

struct TPixel {
  int B, G, R;
};

TPixel Saturated(TPixel c) {
  int hue = 0, lum = 0, sat = 0;
  ColorRGBToHLS(RGB(c.R, c.G, c.B), hue, lum, sat);
  sat = std::min(sat * 102 / 100, 240);
  const TColor out = ColorHLSToRGB(hue, lum, sat);
  return {GetBValue(out), GetGValue(out), GetRValue(out)};
}

}  // namespace

bool ColourWalks(Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = dst.Width(), h = dst.Height();
  const int tolerance = params.SliderValues[0];
  const int passes = params.SliderValues[2];
  // A walk needs a pixel with neighbours on every side.
  if (w < 3 || h < 3) return !host.AbortRendering();
  const int64_t steps = static_cast<int64_t>(w) * h + 1;
  const int saturateEvery = passes / 2 + 210 - tolerance / 2;
  const int copyLimit = tolerance / 5 + 5, daubLimit = tolerance + 15;
  uint8_t* const base = dst.Row(0);
  const ptrdiff_t stride = dst.Stride();
  const auto at = [&](int x, int y) { return base + y * stride + 3 * x; };
  // The eight neighbours in search order: columns -1, 0, 1, rows -1, 0, 1 within each.
  ptrdiff_t offsets[8];
  int dxs[8], dys[8];
  {
    int k = 0;
    for (int ddx = -1; ddx <= 1; ++ddx)
      for (int ddy = -1; ddy <= 1; ++ddy) {
        if (ddx == 0 && ddy == 0) continue;
        offsets[k] = ddy * stride + 3 * ddx;
        dxs[k] = ddx;
        dys[k] = ddy;
        ++k;
      }
  }
  int x = 0, y = 0, dx = 0, dy = 0, d = 10000;
  const bool preview = IsPreviewRender(host);
  for (int p = 0; p <= passes; ++p) {
    if (preview && passes > 0) {
      ShowInPreview(dst, host);
      PreviewProgressLine(host, (200 / passes) * p);
    } else {
      host.ShowProgress((passes + p) / 2, passes, 4, 4);
    }
    host.ProcessMessages();
    dx = -100;
    TLocalRandom random;
    // Countdowns in place of n mod saturateEvery and (n + 1) mod 100.
    int toSaturate = 0, toPump = 100;
    for (int64_t n = 0; n < steps; ++n) {
      const bool walking = tolerance > d && d > 3;
      if (walking) {
        x += dx;
        y += dy;
      }
      if (!walking || x < 1 || x > w - 2 || y < 1 || y > h - 2) {
        x = random(w - 2) + 1;
        y = random(h - 2) + 1;
      }
      uint8_t* here = at(x, y);
      uint8_t carried[3] = {here[0], here[1], here[2]};
      if (toSaturate == 0) {
        const TPixel sat = Saturated({here[0], here[1], here[2]});
        carried[0] = static_cast<uint8_t>(sat.B);
        carried[1] = static_cast<uint8_t>(sat.G);
        carried[2] = static_cast<uint8_t>(sat.R);
      }
      if (--toSaturate < 0) toSaturate = saturateEvery - 1;
      d = 500;
      int found = -1;
      int draws[8];
      random.EightOfThree(draws);
      // A neighbour is taken when dist <= d - r and dist > 3, in order. Both
      // sides but d are known before the scan, so the tests are worked out
      // first (an unusable neighbour's test never passes) and the scan that
      // carries d is one comparison and one choice per neighbour.
      int dists[8], tests[8];
      for (int k = 0; k < 8; ++k) {
        const uint8_t* o = here + offsets[k];
        dists[k] = std::abs(o[0] - here[0]) + std::abs(o[1] - here[1]) + std::abs(o[2] - here[2]);
        tests[k] = dists[k] > 3 ? dists[k] + draws[k] : INT_MAX;
      }
      for (int k = 0; k < 8; ++k) {
        const bool better = tests[k] <= d;
        d = better ? dists[k] : d;
        found = better ? k : found;
      }
      if (found >= 0) {
        dx = dxs[found];
        dy = dys[found];
      } else {
        dx = -100;  // dy keeps its value
      }
      // Only a found neighbour (d < 500) is read.
      if (d <= daubLimit) {
        uint8_t* nb = here + offsets[found];
        if (d <= copyLimit) {
          nb[0] = carried[0];
          nb[1] = carried[1];
          nb[2] = carried[2];
        } else {
          const int v = static_cast<int>(n & 7) / 5;
          for (int c = 0; c < 3; ++c) {
            const uint8_t mixed = static_cast<uint8_t>(std::min(v + (nb[c] + carried[c]) / 2, 255));
            here[c] = mixed;
            nb[c] = mixed;
          }
        }
      }
      if (host.AbortRendering()) {
        random.Store();
        host.ShowProgress(101, 100, 4, 4);
        return false;
      }
      if (--toPump == 0) {
        toPump = 100;
        random.Store();
        host.ProcessMessages();
        random.Load();
      }
    }
    random.Store();
    if (p >= 3 && !host.BrushMode()) {
      if (preview && !host.Busy()) {
        ShowInPreview(dst, host);
      } else if (host.Busy() && dst.Width() != 200 && dst.Height() != 200) {
        if (Bitmap24* pane = host.ResultPicture()) Draw(*pane, 0, 0, dst);
      }
      host.RepaintResultPane();
      host.ProcessMessages();
    }
  }
  return true;
}
