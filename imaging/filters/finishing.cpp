#include "imaging/filters/finishing.h"

#include <algorithm>
#include <array>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/numeric.h"

int TextureStrengthValue(int item) {
  switch (item) {
    case 1: return 128;
    case 2: return 256;
    default: return 64;
  }
}

void ApplyPaperTexture(Bitmap24& picture, int strength, const Bitmap24& tile, int periodX, int periodY) {
  periodX = std::min(periodX, tile.Width());
  periodY = std::min(periodY, tile.Height());
  if (periodX <= 0 || periodY <= 0) return;
  CheckColumns(picture.Width());
  // What each tile value adds to a channel.
  const int k = (10 * strength) / 128;
  std::array<int, 256> offset{};
  for (int t = 0; t < 256; ++t) offset[static_cast<size_t>(t)] = strength - (t * k) / 10;

  const int w = picture.Width(), h = picture.Height();
  for (int y = 1; y < h; ++y) {
    uint8_t* row = picture.Row(y);
    const uint8_t* tileRow = tile.Row(y % periodY);
    int tx = 1 % periodX;
    for (int x = 1; x < w; ++x) {
      const uint8_t* t = tileRow + 3 * tx;
      uint8_t* p = row + 3 * x;
      for (int c = 0; c < 3; ++c) p[c] = ClampByte(p[c] + offset[t[c]]);
      if (++tx == periodX) tx = 0;
    }
  }
}

void ApplyFinishingOptions(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  if (&src != &dst) dst = src;
  if (params.SoftenEdges) Soften3x3(dst);
  const Bitmap24* tile = host.PaperTile();
  if (params.UseTexture && tile != nullptr)
    ApplyPaperTexture(dst, TextureStrengthValue(params.TextureStrength), *tile, tile->Width() - 1, tile->Height() - 1);
}

void PatchNoFilter(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplyFinishingOptions(p, q, params, host);
}
