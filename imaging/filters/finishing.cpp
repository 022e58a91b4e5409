/*
 * Finishes a rendered picture. ApplyFinishingOptions copies the source into the destination,
 * optionally softens it, then lays the host's paper tile over it through ApplyPaperTexture. The
 * texture pass spreads rows from 1 on across ParallelFor. Strengths 0..1600 use a run-by-run byte
 * loop suited to vector lanes; other strengths use a table of offsets per tile value.
 */
#include "imaging/filters/finishing.h"

#include <algorithm>
#include <array>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/vector_targets.h"

int TextureStrengthValue(int item) {
  switch (item) {
    case 1: return 128;
    case 2: return 256;
    default: return 64;
  }
}

namespace {

// Strengths up to this keep t * k and every sum within 16-bit lanes.
constexpr int kMaxLaneStrength = 1600;

// c + strength - t * k div 10, clamped, for n bytes and their tile bytes.
VELLUMINE_CLONES void TextureBytes(uint8_t* __restrict p, const uint8_t* __restrict t, size_t n, int16_t strength,
                                   uint16_t k) {
  for (size_t i = 0; i < n; ++i) {
    // With strength 128, k = 10, so a tile value of 128 subtracts exactly 128 and the byte is
    // unchanged. The largest product is 255 * 125 = 31875, which stays within uint16.
    const int16_t v = static_cast<int16_t>(p[i] + strength - static_cast<uint16_t>(t[i] * k) / 10);
    p[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

}  // namespace

void ApplyPaperTexture(Bitmap24& picture, int strength, const Bitmap24& tile, int periodX, int periodY) {
  periodX = std::min(periodX, tile.Width());
  periodY = std::min(periodY, tile.Height());
  // A tile with no width or height, or a period of zero or less, leaves the picture as it is.
  if (periodX <= 0 || periodY <= 0) return;
  CheckColumns(picture.Width());
  // What each tile value adds to a channel.
  const int k = (10 * strength) / 128;
  const int w = picture.Width(), h = picture.Height();
  if (strength >= 0 && strength <= kMaxLaneStrength) {
    // Along a row the tile's bytes run on until the period wraps.
    ParallelFor(1, h, GrainRows(w), [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        uint8_t* row = picture.Row(y);
        const uint8_t* tileRow = tile.Row(y % periodY);
        // Each run stops where the tile wraps or the row ends. With periodX 4 and width 10, x 1..3
        // reads tx 1..3, then x 4..7 reads tx 0..3, then x 8..9 reads tx 0..1.
        for (int x = 1, tx = 1 % periodX; x < w; tx = 0) {
          const int run = std::min(periodX - tx, w - x);
          TextureBytes(row + 3 * x, tileRow + 3 * tx, 3 * static_cast<size_t>(run), static_cast<int16_t>(strength),
                       static_cast<uint16_t>(k));
          x += run;
        }
      }
    });
    return;
  }
  // Outside the lane range, one offset per tile value replaces the multiply, and ClampByte bounds
  // each channel.
  std::array<int, 256> offset{};
  for (int t = 0; t < 256; ++t) offset[static_cast<size_t>(t)] = strength - (t * k) / 10;
  ParallelFor(1, h, GrainRows(w), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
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
  });
}

void ApplyFinishingOptions(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  // Skipping the copy when src is dst lets finishing work in place.
  if (&src != &dst) dst = src;
  if (params.SoftenEdges) Soften3x3(dst);
  const Bitmap24* tile = host.PaperTile();
  if (params.UseTexture && tile != nullptr)
    ApplyPaperTexture(dst, TextureStrengthValue(params.TextureStrength), *tile, tile->Width() - 1, tile->Height() - 1);
}

void PatchNoFilter(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  ApplyFinishingOptions(p, q, params, host);
}
