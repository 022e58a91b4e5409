#include "imaging/effects/colour_ink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/random.h"
#include "imaging/core/vector_targets.h"
#include "imaging/filters/tone_filters.h"

namespace {

void LayPaper(Bitmap24& picture, const TEffectParameters& params, RenderHost& host) {
  const Bitmap24* tile = host.PaperTile();
  if (!params.UseTexture || tile == nullptr) return;
  ApplyPaperTexture(picture, TextureStrengthValue(params.TextureStrength), *tile, tile->Width() - 1,
                    tile->Height() - 1);
}

// Per byte of a row from column 2 on: the mean of the 14 other bytes of its
// channel in the 3 x 5 block (column holds the three-row sums) and how far
// the byte is from it.
VELLUMINE_CLONES void BlockMeans(const uint16_t* __restrict column, const uint8_t* __restrict mid,
                                 uint8_t* __restrict mean, uint8_t* __restrict distance, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    const uint16_t box = static_cast<uint16_t>(column[i - 6] + column[i - 3] + column[i] + column[i + 3] + column[i + 6]);
    const uint8_t m = static_cast<uint8_t>(static_cast<uint16_t>(box - mid[i]) / 14);
    mean[i] = m;
    distance[i] = static_cast<uint8_t>(m > mid[i] ? m - mid[i] : mid[i] - m);
  }
}

VELLUMINE_CLONES void ThreeRowSums(const uint8_t* __restrict up, const uint8_t* __restrict mid,
                                   const uint8_t* __restrict down, uint16_t* __restrict column, size_t n) {
  for (size_t i = 0; i < n; ++i) column[i] = static_cast<uint16_t>(up[i] + mid[i] + down[i]);
}

// Per pixel the mean, or the kept colour where a channel is further from the
// mean than the tolerance; chosen by a mask, as the choice follows the picture.
VELLUMINE_CLONES void ChooseColours(const uint8_t* __restrict kept, const uint8_t* __restrict mean,
                                    const uint8_t* __restrict distance, uint8_t* __restrict out, size_t pixels,
                                    int tolerance) {
  for (size_t x = 0; x < pixels; ++x) {
    const size_t i = 3 * x;
    const int diff = std::max({distance[i], distance[i + 1], distance[i + 2]});
    const uint8_t keep = static_cast<uint8_t>(-static_cast<int>(diff > tolerance));
    out[i] = static_cast<uint8_t>((kept[i] & keep) | (mean[i] & ~keep));
    out[i + 1] = static_cast<uint8_t>((kept[i + 1] & keep) | (mean[i + 1] & ~keep));
    out[i + 2] = static_cast<uint8_t>((kept[i + 2] & keep) | (mean[i + 2] & ~keep));
  }
}

// One averaging iteration: each interior pixel of dst becomes the mean of
// the 14 pixels of p around it in a 3 x 5 block, or keeps k's colour when it
// differs from that mean by more than the tolerance in some channel.
void AverageIteration(const Bitmap24& p, const Bitmap24& k, Bitmap24& dst, int tolerance) {
  const int w = p.Width(), h = p.Height();
  if (w < 5 || h < 5) return;
  const size_t bytes = static_cast<size_t>(3 * w);
  std::vector<uint16_t> column(bytes);
  std::vector<uint8_t> mean(bytes), distance(bytes);
  for (int y = 2; y <= h - 3; ++y) {
    const uint8_t* mid = p.Row(y);
    ThreeRowSums(p.Row(y - 1), mid, p.Row(y + 1), column.data(), bytes);
    BlockMeans(column.data(), mid, mean.data(), distance.data(), 6, bytes - 6);
    ChooseColours(k.Row(y) + 6, mean.data() + 6, distance.data() + 6, dst.Row(y) + 6, static_cast<size_t>(w - 4),
                  tolerance);
  }
}

// Coloured outlines where p changes sharply, the brightness shift elsewhere.
void OutlinesAndBrightness(const Bitmap24& p, Bitmap24& dst, int threshold, int shift) {
  for (int y = 1; y < p.Height(); ++y) {
    const uint8_t* row = p.Row(y);
    const uint8_t* above = p.Row(y - 1);
    uint8_t* d = dst.Row(y);
    for (int x = 1; x < p.Width(); ++x) {
      const uint8_t* s = row + 3 * x;
      int dh = 0, dv = 0;
      for (int c = 0; c < 3; ++c) {
        dh += std::abs(s[c - 3] - s[c]);
        dv += std::abs(s[c] - above[3 * x + c]);
      }
      uint8_t* o = d + 3 * x;
      if (dh >= threshold || dv >= threshold) {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(s[c] * 98 / 100);
      } else {
        for (int c = 0; c < 3; ++c) o[c] = ClampByte(o[c] + shift);
      }
    }
  }
}

// Black ink where the 5 x 5 edge kernel (30 at the centre, -5 two rows below
// it, -1 elsewhere) answers below the threshold on the softened source, and
// the lightness lift on every other interior pixel.
void InkAndLightness(const Bitmap24& softened, Bitmap24& dst, int threshold) {
  const int w = softened.Width(), h = softened.Height();
  if (w < 5 || h < 5) return;
  // Channel sums R + G + B, and their five-row column sums.
  std::vector<int> sums(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = softened.Row(y);
    int* out = &sums[static_cast<size_t>(y) * static_cast<size_t>(w)];
    for (int x = 0; x < w; ++x) out[x] = s[3 * x] + s[3 * x + 1] + s[3 * x + 2];
  }
  auto sumAt = [&](int x, int y) { return sums[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
  std::vector<int> column(static_cast<size_t>(w), 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < w; ++x) column[static_cast<size_t>(x)] += sumAt(x, y);

  for (int y = 2; y <= h - 3; ++y) {
    if (y > 2)
      for (int x = 0; x < w; ++x) column[static_cast<size_t>(x)] += sumAt(x, y + 2) - sumAt(x, y - 3);
    int box = 0;
    for (int x = 0; x < 5; ++x) box += column[static_cast<size_t>(x)];
    uint8_t* d = dst.Row(y);
    for (int x = 2; x <= w - 3; ++x) {
      if (x > 2) box += column[static_cast<size_t>(x + 2)] - column[static_cast<size_t>(x - 3)];
      const int response = (31 * sumAt(x, y) - 4 * sumAt(x, y + 2) - box) / 3;
      uint8_t* p = d + 3 * x;
      if (response < threshold) {
        p[0] = p[1] = p[2] = 0;
        continue;
      }
      int hue = 0, light = 0, sat = 0;
      ColorRGBToHLS(RGB(p[2], p[1], p[0]), hue, light, sat);
      // The conversion back clamps the lightness at 240, so a lift past it
      // gives white rather than overflowing channels.
      const TColor c = ColorHLSToRGB(hue, std::clamp(light + 25 - sat / 10, 10, 255), sat);
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
}

}  // namespace

void ColourInkPass(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  RandSeed = 1969;
  Soften3x3(source);
  const Bitmap24 k = source;
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(w, h);
  CopyRect(dst, {0, 0, w, h}, source, {0, 0, w, h});

  Soften3x3(source);
  AdjustSaturation(source, 15, host);
  AdjustSaturation(source, 15, host);
  EnhanceLocalContrast(source, 100, host);
  AdjustBrightness(source, 25);

  const int iterations = params.SliderValues[2];
  for (int r = 0; r <= iterations; ++r) {
    if (!IsPreviewRender(host)) {
      host.ShowProgress(r, iterations, 1, 1);
      host.ProcessMessages();
    }
    if (host.AbortRendering()) return;
    AverageIteration(source, k, dst, params.SliderValues[0] / 2);
    CopyRect(source, {0, 0, w, h}, dst, {0, 0, w, h});
  }

  CopyRect(source, {0, 0, w, h}, k, {0, 0, w, h});
  Soften3x3(source);
  OutlinesAndBrightness(source, dst, 255 - params.SliderValues[1], params.SliderValues[3] - 127);
  Soften3x3(dst);
  LayPaper(dst, params, host);
}

void ApplyColourInk(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  RandSeed = 1969;
  Soften3x3(source);
  Bitmap24 work = source;
  dst.SetSize(w, h);
  CopyRect(dst, {0, 0, w, h}, source, {0, 0, w, h});
  ColourInkPass(work, dst, params, host);
  AdjustBrightness(dst, params.SliderValues[3] - 127);
  InkAndLightness(source, dst, params.SliderValues[1] - 64);
  LayPaper(dst, params, host);
}

void RenderColourInk(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = source, out(source.Width(), source.Height());
  ApplyColourInk(in, out, params, host);
  result = std::move(out);
}

void PreviewColourInk(Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  host.SetBusy(true);
  crop.Canvas.Brush.Color = clWhite;
  ApplyColourInk(source, crop, params, host);
}

void PatchColourInk(Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplyColourInk(p, q, params, host);
}
