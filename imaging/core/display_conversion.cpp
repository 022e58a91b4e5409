/*
 * Writes picture pixels as 0xFFRRGGBB words into a display buffer, either one to one or as rounded
 * means of factor x factor blocks. Both split the block's rows among threads with ParallelFor, and
 * each call of the body writes only the display rows in its own range.
 */
#include "imaging/core/display_conversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/core/parallel.h"

void ConvertToDisplayWords(const Bitmap24& picture, int left, int top, int width, int height, uint8_t* display,
                           ptrdiff_t displayStride) {
  if (width <= 0 || height <= 0) return;
  ParallelFor(top, top + height, GrainRows(width, 16384), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* s = picture.Row(y) + 3 * static_cast<ptrdiff_t>(left);
      uint8_t* d = display + y * displayStride + 4 * static_cast<ptrdiff_t>(left);
      for (int x = 0; x < width; ++x, s += 3, d += 4) {
        // memcpy stores the word in the machine's byte order; on a little-endian machine that puts
        // blue, green, red, 0xFF in memory.
        const uint32_t word = 0xFF000000u | (uint32_t{s[2]} << 16) | (uint32_t{s[1]} << 8) | s[0];
        std::memcpy(d, &word, 4);
      }
    }
  });
}

void ConvertToReducedDisplayWords(const Bitmap24& picture, int factor, int left, int top, int width, int height,
                                  uint8_t* display, ptrdiff_t displayStride) {
  if (factor <= 1) {
    ConvertToDisplayWords(picture, left, top, width, height, display, displayStride);
    return;
  }
  if (width <= 0 || height <= 0) return;
  const int pictureWidth = picture.Width(), pictureHeight = picture.Height();
  ParallelFor(top, top + height, GrainRows(width * factor * factor, 1 << 16), [&](int first, int last) {
    // Each task keeps its own B, G, R sums for one display row, so tasks never write to the same
    // sums.
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
    for (int y = first; y < last; ++y) {
      std::fill(sums.begin(), sums.end(), 0u);
      // y1 is clipped to the picture, so the bottom display row may cover fewer than factor
      // picture rows.
      const int y0 = y * factor, y1 = std::min(y0 + factor, pictureHeight);
      const int x0 = left * factor, x1 = std::min((left + width) * factor, pictureWidth);
      // Block by block, so no pixel pays for a division: the panes
      // convert a whole 12 MP picture this way at every live refresh.
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* s = picture.Row(sy) + 3 * static_cast<ptrdiff_t>(x0);
        uint32_t* sum = sums.data();
        for (int bx = x0; bx < x1; bx += factor, sum += 3) {
          uint32_t b = 0, g = 0, r = 0;
          // The last block of a row takes only x1 - bx pixels: width 10 and factor 4 give a third
          // block of columns 8 and 9.
          for (const uint8_t* end = s + 3 * std::min(factor, x1 - bx); s < end; s += 3) {
            b += s[0];
            g += s[1];
            r += s[2];
          }
          sum[0] += b;
          sum[1] += g;
          sum[2] += r;
        }
      }
      uint8_t* d = display + y * displayStride + 4 * static_cast<ptrdiff_t>(left);
      for (int x = 0; x < width; ++x, d += 4) {
        const int bx0 = (left + x) * factor, bx1 = std::min(bx0 + factor, pictureWidth);
        // At that edge bx0 = 8 and bx1 = 10, so count is 2 times the block's rows, matching the
        // pixels summed.
        const uint32_t count = static_cast<uint32_t>((bx1 - bx0) * (y1 - y0));
        const uint32_t* sum = &sums[3 * static_cast<size_t>(x)];
        // Adding count / 2 rounds to nearest: a sum of 10 over count 4 gives (10 + 2) / 4 = 3.
        const auto mean = [count](uint32_t v) { return (v + count / 2) / count; };
        const uint32_t word = 0xFF000000u | (mean(sum[2]) << 16) | (mean(sum[1]) << 8) | mean(sum[0]);
        std::memcpy(d, &word, 4);
      }
    }
  });
}
