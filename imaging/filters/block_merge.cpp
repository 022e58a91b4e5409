#include "imaging/filters/block_merge.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/core/vector_targets.h"

namespace {

inline bool Joins(const uint8_t* p0, const uint8_t* q, int threshold) {
  return threshold > std::max({2 * std::abs(q[2] - p0[2]), std::abs(q[1] - p0[1]), std::abs(q[0] - p0[0])});
}

// |a - b| of two bytes.
inline VELLUMINE_INLINE int16_t ByteDistance(uint8_t a, uint8_t b) {
  return static_cast<int16_t>(a > b ? a - b : b - a);
}

// The blocks of one row pair in planes: f (first) and s (second) are the
// blocks' left and right columns, 0 the upper row and 1 the lower, count
// blocks side by side. The arithmetic of MergeBlocksByPixel in 16-bit lanes:
// the threshold lies within -MaxBias .. 25 + MaxBias and every distance
// within 0..510. A pixel that does not join keeps its value, so nothing
// branches on the pixels.
VELLUMINE_CLONES void MergeBlockRow(uint8_t* __restrict f0b, uint8_t* __restrict f0g, uint8_t* __restrict f0r,
                                    uint8_t* __restrict s0b, uint8_t* __restrict s0g, uint8_t* __restrict s0r,
                                    uint8_t* __restrict f1b, uint8_t* __restrict f1g, uint8_t* __restrict f1r,
                                    uint8_t* __restrict s1b, uint8_t* __restrict s1g, uint8_t* __restrict s1r,
                                    int count, int16_t bias) {
  for (int a = 0; a < count; ++a) {
    const uint8_t b0 = f0b[a], g0 = f0g[a], r0 = f0r[a];
    const uint8_t b1 = s0b[a], g1 = s0g[a], r1 = s0r[a];
    const uint8_t b2 = f1b[a], g2 = f1g[a], r2 = f1r[a];
    const uint8_t b3 = s1b[a], g3 = s1g[a], r3 = s1r[a];
    const int16_t threshold = static_cast<int16_t>(static_cast<uint16_t>(b0 + g0 + r0) / 30 + bias);
    auto joins = [&](uint8_t b, uint8_t g, uint8_t r) {
      const int16_t d = std::max({static_cast<int16_t>(2 * ByteDistance(r, r0)), ByteDistance(g, g0), ByteDistance(b, b0)});
      return static_cast<int16_t>(threshold > d ? 1 : 0);
    };
    const int16_t j1 = joins(b1, g1, r1), j2 = joins(b2, g2, r2), j3 = joins(b3, g3, r3);
    const int16_t n = static_cast<int16_t>(1 + j1 + j2 + j3);
    // The rounded mean of n values is (sum + (n >= 3)) div n: a remainder
    // above half of n occurs only for n = 3 and 4.
    auto mean = [&](uint8_t v0, uint8_t v1, uint8_t v2, uint8_t v3) {
      const uint16_t sum = static_cast<uint16_t>(v0 + (j1 ? v1 : 0) + (j2 ? v2 : 0) + (j3 ? v3 : 0));
      const uint16_t m = n == 1 ? sum
                         : n == 2 ? static_cast<uint16_t>(sum >> 1)
                         : n == 3 ? static_cast<uint16_t>(static_cast<uint16_t>(sum + 1) / 3)
                                  : static_cast<uint16_t>((sum + 1) >> 2);
      return static_cast<uint8_t>(m);
    };
    const uint8_t mb = mean(b0, b1, b2, b3), mg = mean(g0, g1, g2, g3), mr = mean(r0, r1, r2, r3);
    f0b[a] = mb;
    f0g[a] = mg;
    f0r[a] = mr;
    s0b[a] = j1 ? mb : b1;
    s0g[a] = j1 ? mg : g1;
    s0r[a] = j1 ? mr : r1;
    f1b[a] = j2 ? mb : b2;
    f1g[a] = j2 ? mg : g2;
    f1r[a] = j2 ? mr : r2;
    s1b[a] = j3 ? mb : b3;
    s1g[a] = j3 ? mg : g3;
    s1r[a] = j3 ? mr : r3;
  }
}

}  // namespace

void MergeBlocksByPixel(Bitmap24& picture, int offset, int bias) {
  const int blockRows = picture.Height() / 2 - 1;
  const int blockColumns = picture.Width() / 2 - 1;
  for (int b = 0; b < blockRows; ++b) {
    uint8_t* top = picture.Row(2 * b + offset) + 3 * offset;
    uint8_t* bottom = picture.Row(2 * b + offset + 1) + 3 * offset;
    for (int a = 0; a < blockColumns; ++a, top += 6, bottom += 6) {
      uint8_t* const p[4] = {top, top + 3, bottom, bottom + 3};
      const int threshold = (p[0][0] + p[0][1] + p[0][2]) / 30 + bias;
      const bool joined[4] = {true, Joins(p[0], p[1], threshold), Joins(p[0], p[2], threshold),
                              Joins(p[0], p[3], threshold)};
      const int n = joined[0] + joined[1] + joined[2] + joined[3];
      if (n == 1) continue;
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int i = 0; i < 4; ++i)
          if (joined[i]) sum += p[i][c];
        const int mean = std::min(sum / n + (sum % n > (n >> 1) ? 1 : 0), 255);
        for (int i = 0; i < 4; ++i)
          if (joined[i]) p[i][c] = static_cast<uint8_t>(mean);
      }
    }
  }
}

// At offset 0 a block's left pixels are even column a and its right odd
// column a; at offset 1 its left are odd column a and its right even
// column a + 1.
TBlockMergePlanes::TBlockMergePlanes(const Bitmap24& picture)
    : width_(picture.Width()), height_(picture.Height()), stride_(static_cast<size_t>((std::max(width_, 0) + 1) / 2)),
      planes_(6 * stride_ * static_cast<size_t>(std::max(height_, 0))) {
  for (int y = 0; y < height_; ++y) {
    const uint8_t* p = picture.Row(y);
    for (int x = 0; x < width_; ++x, p += 3)
      for (int c = 0; c < 3; ++c) At(c, x % 2, y)[x / 2] = p[c];
  }
}

void TBlockMergePlanes::WriteTo(Bitmap24& picture) const {
  for (int y = 0; y < height_; ++y) {
    uint8_t* p = picture.Row(y);
    for (int x = 0; x < width_; ++x, p += 3)
      for (int c = 0; c < 3; ++c) p[c] = At(c, x % 2, y)[x / 2];
  }
}

void TBlockMergePlanes::Pass(int offset, int bias, const std::function<void()>& beforeRowPair) {
  const int count = width_ / 2 - 1;
  const int first = offset, second = 1 - offset, shift = offset;
  for (int b = 0; b < height_ / 2 - 1; ++b) {
    if (beforeRowPair) beforeRowPair();
    if (count <= 0) continue;
    const int y0 = 2 * b + offset, y1 = y0 + 1;
    MergeBlockRow(At(0, first, y0), At(1, first, y0), At(2, first, y0), At(0, second, y0) + shift,
                  At(1, second, y0) + shift, At(2, second, y0) + shift, At(0, first, y1), At(1, first, y1),
                  At(2, first, y1), At(0, second, y1) + shift, At(1, second, y1) + shift, At(2, second, y1) + shift,
                  count, static_cast<int16_t>(bias));
  }
}
