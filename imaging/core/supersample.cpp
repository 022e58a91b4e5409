/*
 * Shrinks double-size drawing by averaging 2 x 2 blocks: AverageDown2x2 from a separate big
 * bitmap, InkMean2x2 from a doubled ink mask blended over the picture in place.
 */
#include "imaging/core/supersample.h"

#include <algorithm>

void AverageDown2x2(const Bitmap24& big, Bitmap24& small) {
  // Halving rounds down, so an odd last row or column of big is never read.
  const int w = std::min(small.Width(), big.Width() / 2);
  const int h = std::min(small.Height(), big.Height() / 2);
  for (int r = 0; r < h; ++r) {
    const uint8_t* a = big.Row(2 * r);
    const uint8_t* b = big.Row(2 * r + 1);
    uint8_t* d = small.Row(r);
    for (int i = 0; i < 3 * w; i += 3) {
      // Bytes 2i*3 .. and the next pixel's, on both rows.
      const int k = 2 * i;
      for (int c = 0; c < 3; ++c)
        d[i + c] = static_cast<uint8_t>((a[k + c] + a[k + 3 + c] + b[k + c] + b[k + 3 + c]) >> 2);
    }
  }
}

void InkMean2x2(Bitmap24& picture, const TRect& part, const uint8_t* ink, ptrdiff_t inkStride, int inkX, int inkY,
                TColor colour) {
  const int c[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  for (int r = 0; r < part.Height(); ++r) {
    const uint8_t* m0 = ink + (inkY + 2 * r) * inkStride + inkX;
    const uint8_t* m1 = m0 + inkStride;
    uint8_t* d = picture.Row(part.Top + r) + 3 * part.Left;
    for (int i = 0; i < part.Width(); ++i, d += 3) {
      const int k = (m0[2 * i] != 0) + (m0[2 * i + 1] != 0) + (m1[2 * i] != 0) + (m1[2 * i + 1] != 0);
      if (k == 0) continue;
      // k set ink bytes give the colour k quarters against the old value, e.g. k = 1, colour 255,
      // old 0 gives 255 >> 2 = 63.
      for (int ch = 0; ch < 3; ++ch) d[ch] = static_cast<uint8_t>((k * c[ch] + (4 - k) * d[ch]) >> 2);
    }
  }
}
