#include "imaging/core/display_conversion.h"

#include <cstring>

#include "imaging/core/parallel.h"

void ConvertToDisplayWords(const Bitmap24& picture, int left, int top, int width, int height, uint8_t* display,
                           ptrdiff_t displayStride) {
  if (width <= 0 || height <= 0) return;
  ParallelFor(top, top + height, GrainRows(width, 16384), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* s = picture.Row(y) + 3 * static_cast<ptrdiff_t>(left);
      uint8_t* d = display + y * displayStride + 4 * static_cast<ptrdiff_t>(left);
      for (int x = 0; x < width; ++x, s += 3, d += 4) {
        const uint32_t word = 0xFF000000u | (uint32_t{s[2]} << 16) | (uint32_t{s[1]} << 8) | s[0];
        std::memcpy(d, &word, 4);
      }
    }
  });
}
