#include "imaging/filters/block_merge.h"

#include "imaging/core/parallel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/core/vector_targets.h"

namespace {

inline bool Joins(const uint8_t* p0, const uint8_t* q, int threshold) {
  return threshold > std::max({2 * std::abs(q[2] - p0[2]), std::abs(q[1] - p0[1]), std::abs(q[0] - p0[0])});
}

// The blocks of one row pair in planes: f (first) and s (second) are the
// blocks' left and right columns, 0 the upper row and 1 the lower, twelve
// planes in the order f0 b g r, s0 b g r, f1 b g r, s1 b g r.
using BlockPlanes = uint8_t* const[12];

// The arithmetic of MergeBlocksByPixel on 16 blocks at once in 16-bit lanes:
// the threshold lies within -MaxBias .. 25 + MaxBias and every distance
// within 0..510. A pixel that does not join keeps its value, so nothing
// branches on the pixels. The lanes are true vector values, so this is a
// few dozen vector operations at any optimisation level; forced inline so
// that it lands in each target clone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef int16_t WordLanes __attribute__((vector_size(32)));
typedef uint16_t UnsignedWordLanes __attribute__((vector_size(32)));
typedef uint8_t ByteLanes16 __attribute__((vector_size(16)));
constexpr size_t kBlockLanes = 16;

inline VELLUMINE_INLINE WordLanes LoadWords(const uint8_t* p) {
  ByteLanes16 v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, WordLanes);
}
inline VELLUMINE_INLINE void StoreWords(uint8_t* p, WordLanes v) {
  const ByteLanes16 bytes = __builtin_convertvector(v, ByteLanes16);
  std::memcpy(p, &bytes, sizeof bytes);
}
inline VELLUMINE_INLINE WordLanes Larger(WordLanes a, WordLanes b) { return a > b ? a : b; }

inline VELLUMINE_INLINE void MergeBlockLanes(BlockPlanes planes, size_t a, int16_t bias) {
  WordLanes v[4][3];
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p)
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) v[p][c] = LoadWords(planes[3 * p + c] + a);
  const WordLanes sum0 = v[0][0] + v[0][1] + v[0][2];
  const WordLanes threshold = reinterpret_cast<WordLanes>(reinterpret_cast<UnsignedWordLanes>(sum0) / 30) + bias;
  WordLanes joined[4];
  joined[0] = WordLanes{} - 1;
#pragma GCC unroll 3
  for (int p = 1; p < 4; ++p) {
    const WordLanes db = Larger(v[p][0] - v[0][0], v[0][0] - v[p][0]);
    const WordLanes dg = Larger(v[p][1] - v[0][1], v[0][1] - v[p][1]);
    const WordLanes dr = Larger(v[p][2] - v[0][2], v[0][2] - v[p][2]);
    joined[p] = threshold > Larger(2 * dr, Larger(dg, db));
  }
  // Lanes of -1 per joined pixel: n - 1 = -(sum of the masks).
  const WordLanes others = -(joined[1] + joined[2] + joined[3]);
  const WordLanes two = others == 1, three = others == 2, four = others == 3;
  WordLanes mean[3];
#pragma GCC unroll 3
  for (int c = 0; c < 3; ++c) {
    const WordLanes sum = v[0][c] + (v[1][c] & joined[1]) + (v[2][c] & joined[2]) + (v[3][c] & joined[3]);
    // The rounded mean of n values is (sum + (n >= 3)) div n: a remainder
    // above half of n occurs only for n = 3 and 4.
    const WordLanes up = sum + 1;
    const WordLanes third = reinterpret_cast<WordLanes>(reinterpret_cast<UnsignedWordLanes>(up) / 3);
    mean[c] = two ? sum >> 1 : three ? third : four ? up >> 2 : sum;
  }
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p)
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) StoreWords(planes[3 * p + c] + a, joined[p] ? mean[c] : v[p][c]);
}
#pragma GCC diagnostic pop

// count blocks side by side; whole runs of lanes in place, the last few
// through a scratch run so that they go through the same lanes.
VELLUMINE_CLONES void MergeBlockRow(BlockPlanes planes, size_t count, int16_t bias) {
  size_t a = 0;
  for (; a + kBlockLanes <= count; a += kBlockLanes) MergeBlockLanes(planes, a, bias);
  if (a == count) return;
  const size_t rest = count - a;
  uint8_t scratch[12][kBlockLanes] = {};
  uint8_t* const run[12] = {scratch[0], scratch[1], scratch[2], scratch[3], scratch[4],  scratch[5],
                            scratch[6], scratch[7], scratch[8], scratch[9], scratch[10], scratch[11]};
  for (int k = 0; k < 12; ++k) std::memcpy(scratch[k], planes[k] + a, rest);
  MergeBlockLanes(run, 0, bias);
  for (int k = 0; k < 12; ++k) std::memcpy(planes[k] + a, scratch[k], rest);
}

}  // namespace

void MergeBlocksByPixel(Bitmap24& picture, int offset, int bias) {
  const int blockRows = picture.Height() / 2 - 1;
  const int blockColumns = picture.Width() / 2 - 1;
  // Each block row is two picture rows of its own.
  ParallelFor(0, blockRows, GrainRows(picture.Width(), 4096) / 2 + 1, [&](int firstRow, int lastRow) {
    for (int b = firstRow; b < lastRow; ++b) {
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
  });
}

// At offset 0 a block's left pixels are even column a and its right odd
// column a; at offset 1 its left are odd column a and its right even
// column a + 1.
TBlockMergePlanes::TBlockMergePlanes(const Bitmap24& picture)
    : width_(picture.Width()), height_(picture.Height()), stride_(static_cast<size_t>((std::max(width_, 0) + 1) / 2)),
      planes_(6 * stride_ * static_cast<size_t>(std::max(height_, 0))) {
  const size_t pairs = static_cast<size_t>(std::max(width_, 0) / 2);
  ParallelFor(0, height_, GrainRows(width_), [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      const uint8_t* p = picture.Row(y);
      uint8_t *b0 = At(0, 0, y), *g0 = At(1, 0, y), *r0 = At(2, 0, y);
      uint8_t *b1 = At(0, 1, y), *g1 = At(1, 1, y), *r1 = At(2, 1, y);
      for (size_t a = 0; a < pairs; ++a, p += 6) {
        b0[a] = p[0];
        g0[a] = p[1];
        r0[a] = p[2];
        b1[a] = p[3];
        g1[a] = p[4];
        r1[a] = p[5];
      }
      if (width_ % 2) {
        b0[pairs] = p[0];
        g0[pairs] = p[1];
        r0[pairs] = p[2];
      }
    }
  });
}

void TBlockMergePlanes::WriteTo(Bitmap24& picture) const {
  const size_t pairs = static_cast<size_t>(std::max(width_, 0) / 2);
  ParallelFor(0, height_, GrainRows(width_), [&](int firstRow, int lastRow) {
    for (int y = firstRow; y < lastRow; ++y) {
      uint8_t* p = picture.Row(y);
      const uint8_t *b0 = At(0, 0, y), *g0 = At(1, 0, y), *r0 = At(2, 0, y);
      const uint8_t *b1 = At(0, 1, y), *g1 = At(1, 1, y), *r1 = At(2, 1, y);
      for (size_t a = 0; a < pairs; ++a, p += 6) {
        p[0] = b0[a];
        p[1] = g0[a];
        p[2] = r0[a];
        p[3] = b1[a];
        p[4] = g1[a];
        p[5] = r1[a];
      }
      if (width_ % 2) {
        p[0] = b0[pairs];
        p[1] = g0[pairs];
        p[2] = r0[pairs];
      }
    }
  });
}

void TBlockMergePlanes::Pass(int offset, int bias, const std::function<void()>& beforeRowPair) {
  const int count = width_ / 2 - 1;
  const int first = offset, second = 1 - offset, shift = offset;
  // Each row pair is rows of its own; the step before a row pair runs on
  // the calling thread ahead of the pairs it lets through.
  auto pairs = [&](int b0, int b1) {
    if (count <= 0) return;
    for (int b = b0; b < b1; ++b) {
      const int y0 = 2 * b + offset, y1 = y0 + 1;
      uint8_t* const planes[12] = {At(0, first, y0),          At(1, first, y0),          At(2, first, y0),
                                   At(0, second, y0) + shift, At(1, second, y0) + shift, At(2, second, y0) + shift,
                                   At(0, first, y1),          At(1, first, y1),          At(2, first, y1),
                                   At(0, second, y1) + shift, At(1, second, y1) + shift, At(2, second, y1) + shift};
      MergeBlockRow(planes, static_cast<size_t>(count), static_cast<int16_t>(bias));
    }
  };
  const int grain = GrainRows(width_, 8192) / 2 + 1;
  ParallelPolledRows(0, height_ / 2 - 1, RowsPerBatch(width_, 1.0) / 2 + 1, grain,
                     [&](int) {
                       if (beforeRowPair) beforeRowPair();
                       return true;
                     },
                     pairs);
}
