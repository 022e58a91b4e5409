#pragma once
// Sums over runs of bytes that the hot loops of several effects share.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The sum of |a - b| over n bytes, sixteen (then eight) at a time where the
// processor sums absolute differences: the plain loop does not vectorise.
inline int64_t SumOfAbsoluteDifferences(const uint8_t* a, const uint8_t* b, size_t n) {
  int64_t sum = 0;
  size_t k = 0;
#if defined(__SSE2__)
  __m128i acc = _mm_setzero_si128();
  for (; k + 16 <= n; k += 16)
    acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k))));
  if (k + 8 <= n) {
    acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + k)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + k))));
    k += 8;
  }
  sum = _mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc));
#endif
  for (; k < n; ++k) sum += std::abs(a[k] - b[k]);
  return sum;
}
