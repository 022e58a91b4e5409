// The reduced display conversion: each display pixel the rounded mean of
// its block of picture pixels, partial blocks at the edges, the same bytes
// at every thread count.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/core/display_conversion.h"
#include "imaging/core/parallel.h"
#include "tests/support/pictures.h"

namespace {

// The block of display pixels (left, top, width, height) as words, by a
// plain loop over each block.
std::vector<uint32_t> Reference(const Bitmap24& p, int factor, int left, int top, int width, int height) {
  std::vector<uint32_t> out;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      uint32_t sum[3] = {0, 0, 0}, count = 0;
      for (int sy = y * factor; sy < std::min((y + 1) * factor, p.Height()); ++sy)
        for (int sx = x * factor; sx < std::min((x + 1) * factor, p.Width()); ++sx, ++count) {
          const Bgr c = PixelAt(p, sx, sy);
          sum[0] += c.B, sum[1] += c.G, sum[2] += c.R;
        }
      const auto mean = [count](uint32_t v) { return (v + count / 2) / count; };
      out.push_back(0xFF000000u | (mean(sum[2]) << 16) | (mean(sum[1]) << 8) | mean(sum[0]));
    }
  return out;
}

std::vector<uint32_t> Converted(const Bitmap24& p, int factor, int left, int top, int width, int height) {
  const int dw = (p.Width() + factor - 1) / factor, dh = (p.Height() + factor - 1) / factor;
  std::vector<uint32_t> display(static_cast<size_t>(dw) * static_cast<size_t>(dh), 0);
  ConvertToReducedDisplayWords(p, factor, left, top, width, height, reinterpret_cast<uint8_t*>(display.data()),
                               static_cast<ptrdiff_t>(dw) * 4);
  std::vector<uint32_t> out;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) out.push_back(display[static_cast<size_t>(y) * dw + x]);
  return out;
}

}  // namespace

TEST(DisplayReduction, EachPixelIsTheMeanOfItsBlock) {
  const Bitmap24 picture = NoisePicture(203, 97, 5);  // partial blocks at both edges
  const int previous = PictureThreadCount();
  for (const int factor : {1, 2, 4, 8, 16}) {
    const int dw = (203 + factor - 1) / factor, dh = (97 + factor - 1) / factor;
    const std::vector<uint32_t> expected = Reference(picture, factor, 0, 0, dw, dh);
    for (const int threads : {1, 2, 3, 8}) {
      SetPictureThreadCount(threads);
      EXPECT_EQ(Converted(picture, factor, 0, 0, dw, dh), expected) << factor << " on " << threads;
    }
    // A block inside leaves the rest alone and matches the whole.
    if (dw > 4 && dh > 4) {
      const std::vector<uint32_t> part = Converted(picture, factor, 2, 1, dw - 3, dh - 2);
      EXPECT_EQ(part, Reference(picture, factor, 2, 1, dw - 3, dh - 2)) << factor;
    }
  }
  SetPictureThreadCount(previous);
}
