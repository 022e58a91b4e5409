/*
 * Prepares and runs the AVX2 form of the stroke fit. MakePlanes splits a 24-bit bitmap into blue,
 * green and red byte planes, each row followed by 32 zero bytes. MakeTipRows turns a tip's red
 * bytes into per-row masks and 16-bit weights, each row padded out to whole 32-byte chunks.
 * InkSums and Score then step a tip's rows over the planes 32 pixels at a time, reading up to 31
 * bytes past the tip's width; those reads land in the plane padding and meet zero mask and weight
 * entries. Available must report true before InkSums or Score is called.
 */
#include "imaging/effects/stroke_fit.h"

#include <immintrin.h>

#include <algorithm>

#include "imaging/core/parallel.h"
#include "imaging/core/resample_rows.h"

namespace stroke_fit {

// True only on x86-64 when resample_rows reports AVX2; on every other build it is false.
bool Available() {
#if defined(__x86_64__)
  return resample_rows::HasAvx2();
#else
  return false;
#endif
}

void MakePlanes(const Bitmap24& src, TPlanes& planes) {
  const int w = src.Width(), h = src.Height();
  planes.Width = w;
  planes.Height = h;
  // A 32-byte load starting inside a row can run up to 31 bytes past its last pixel, so those
  // bytes lie in this row's zeroed padding rather than the next row.
  planes.Stride = w + 32;
  // The final 32 bytes come after the last row's padding and are zeroed here, since no row loop
  // writes them.
  const size_t bytes = static_cast<size_t>(planes.Stride) * static_cast<size_t>(h) + 32;
  for (std::unique_ptr<uint8_t[]>* p : {&planes.Blue, &planes.Green, &planes.Red}) {
    p->reset(new uint8_t[bytes]);
    std::fill_n(p->get() + bytes - 32, 32, uint8_t{0});
  }
  // Rows are independent, so threads can split them freely; each row's padding is zeroed with it.
  ParallelFor(0, h, GrainRows(w, 16384), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* row = src.Row(y);
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(planes.Stride);
      uint8_t* b = planes.Blue.get() + at;
      uint8_t* g = planes.Green.get() + at;
      uint8_t* r = planes.Red.get() + at;
      for (int x = 0; x < w; ++x) {
        b[x] = row[3 * x];
        g[x] = row[3 * x + 1];
        r[x] = row[3 * x + 2];
      }
      std::fill_n(b + w, 32, uint8_t{0});
      std::fill_n(g + w, 32, uint8_t{0});
      std::fill_n(r + w, 32, uint8_t{0});
    }
  });
}

void MakeTipRows(const uint8_t* red, int size, TTipRows& rows) {
  rows.Size = size;
  // Rounds up to whole chunks: size 40 gives 2 chunks and span 64, so entries 40..63 of each row
  // stay 0 in both Mask and Weight.
  rows.Chunks = (size + 31) / 32;
  const int span = 32 * rows.Chunks;
  rows.Mask.assign(static_cast<size_t>(span) * size, 0);
  rows.Weight.assign(static_cast<size_t>(span) * size, 0);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const int v = red[static_cast<size_t>(j) * size + i];
      // Red 245 or above is not ink, and both its mask and weight stay 0.
      if (v >= 245) continue;
      rows.Mask[static_cast<size_t>(j) * span + i] = 255;
      // Widening bytes to words within each 128-bit half: bytes 0-7 and
      // 16-23 of a 32-byte chunk form the low vector, 8-15 and 24-31 the high.
      const int chunk = i / 32, b = i % 32;
      // Example: i = 21 gives chunk 0, b 21, half 1, inHalf 5, vec 0, lane 13, which is the word
      // that unpacklo fills from byte 21.
      const int half = b / 16, inHalf = b % 16;
      const int vec = inHalf / 8, lane = half * 8 + inHalf % 8;
      // The ink is 255 - v, in 11..255 since v < 245, so the weight is at most 8160 and fits 16
      // bits.
      rows.Weight[static_cast<size_t>(j) * span + 32 * chunk + 16 * vec + lane] = static_cast<uint16_t>((255 - v) << 5);
    }
}

namespace {

__attribute__((target("avx2"))) inline __m256i AbsDiff(__m256i a, __m256i b) {
  // Saturating subtraction gives 0 in one direction, so the OR leaves |a - b| for each byte.
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

__attribute__((target("avx2"))) inline int64_t SumLanes32(__m256i v) {
  alignas(32) int32_t t[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(t), v);
  int64_t s = 0;
  // Adds in 64 bits so that the eight 32-bit lanes cannot overflow together.
  for (int k = 0; k < 8; ++k) s += t[k];
  return s;
}

__attribute__((target("avx2"))) inline int64_t SumLanes64(__m256i v) {
  alignas(32) int64_t t[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(t), v);
  return t[0] + t[1] + t[2] + t[3];
}

__attribute__((target("avx2"))) inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i MaskedLoad(const uint8_t* p, __m256i mask) {
  return _mm256_and_si256(Load(p), mask);
}

}  // namespace

__attribute__((target("avx2"))) void InkSums(const TPlanes& planes, const TTipRows& tip, int left, int top,
                                             int64_t sums[3]) {
  const int span = 32 * tip.Chunks;
  const size_t origin = static_cast<size_t>(top) * static_cast<size_t>(planes.Stride) + static_cast<size_t>(left);
  const uint8_t* b = planes.Blue.get() + origin;
  const uint8_t* g = planes.Green.get() + origin;
  const uint8_t* r = planes.Red.get() + origin;
  __m256i sb = _mm256_setzero_si256(), sg = sb, sr = sb;
  const __m256i zero = _mm256_setzero_si256();
  for (int j = 0; j < tip.Size; ++j) {
    const uint8_t* mask = tip.Mask.data() + static_cast<size_t>(j) * span;
    const ptrdiff_t row = j * planes.Stride;
    for (int c = 0; c < span; c += 32) {
      // A mask byte of 255 keeps the pixel and 0 clears it; sad against zero then sums each 8 kept
      // bytes into one 64-bit lane.
      const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + c));
      sb = _mm256_add_epi64(sb, _mm256_sad_epu8(MaskedLoad(b + row + c, m), zero));
      sg = _mm256_add_epi64(sg, _mm256_sad_epu8(MaskedLoad(g + row + c, m), zero));
      sr = _mm256_add_epi64(sr, _mm256_sad_epu8(MaskedLoad(r + row + c, m), zero));
    }
  }
  sums[0] = SumLanes64(sb);
  sums[1] = SumLanes64(sg);
  sums[2] = SumLanes64(sr);
}

__attribute__((target("avx2"))) int64_t Score(const TPlanes& planes, const TTipRows& tip, int left, int top, int mr,
                                              int mg, int mb, int64_t bound) {
  const int span = 32 * tip.Chunks;
  const size_t origin = static_cast<size_t>(top) * static_cast<size_t>(planes.Stride) + static_cast<size_t>(left);
  const uint8_t* b = planes.Blue.get() + origin;
  const uint8_t* g = planes.Green.get() + origin;
  const uint8_t* r = planes.Red.get() + origin;
  // Each mean is broadcast to all 32 bytes; the char cast keeps the low byte, so means are taken
  // as 0..255.
  const __m256i vb = _mm256_set1_epi8(static_cast<char>(mb)), vg = _mm256_set1_epi8(static_cast<char>(mg)),
                vr = _mm256_set1_epi8(static_cast<char>(mr));
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi16(1);
  int64_t done = 0;
  __m256i acc = zero;
  for (int j = 0; j < tip.Size; ++j) {
    const uint16_t* weight = tip.Weight.data() + static_cast<size_t>(j) * span;
    const ptrdiff_t row = j * planes.Stride;
    for (int c = 0; c < span; c += 32) {
      const __m256i db = AbsDiff(Load(b + row + c), vb), dg = AbsDiff(Load(g + row + c), vg),
                    dr = AbsDiff(Load(r + row + c), vr);
      // Per pixel |dB| + |dG| + |dR| (at most 765) as words, times 64, so that
      // the high word of its product with ink << 5 is (d * ink) shr 5.
      const __m256i lo = _mm256_slli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(db, zero), _mm256_unpacklo_epi8(dg, zero)),
                           _mm256_unpacklo_epi8(dr, zero)),
          6);
      const __m256i hi = _mm256_slli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(db, zero), _mm256_unpackhi_epi8(dg, zero)),
                           _mm256_unpackhi_epi8(dr, zero)),
          6);
      const __m256i wl = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + c));
      const __m256i wh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + c + 16));
      // Terms are at most 6096: the pairs' sums fit 32 bits, and so does a
      // block of 8 rows of 256 pixels.
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_mulhi_epu16(lo, wl), ones));
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_mulhi_epu16(hi, wh), ones));
    }
    // Tested every four rows: most tips that cannot win pass the bound
    // within their first rows.
    if ((j & 3) == 3 || j + 1 == tip.Size) {
      // Flushing acc into the 64-bit total every four rows keeps its 32-bit lanes within the limit
      // given above.
      done += SumLanes32(acc);
      acc = zero;
      // The partial sum already passes bound, and any value above bound meets Score's contract, so
      // the rest is skipped.
      if (done > bound) return done;
    }
  }
  // When this line is reached, every row has been added, so the result is the exact sum.
  return done;
}

}  // namespace stroke_fit
