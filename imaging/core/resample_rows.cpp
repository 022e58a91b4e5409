#include "imaging/core/resample_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace resample_rows {

namespace {

// Bytes k0 .. n - 1 as plainly written; the vector builds below give the same
// bytes and leave their tails to it.
void MixBytes15(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* doubled,
                uint32_t fy, uint8_t* out, size_t k0, size_t n) {
  const uint16_t wT = static_cast<uint16_t>(32768 - fy), wB = static_cast<uint16_t>(fy);
  for (size_t k = k0; k < n; ++k) {
    const uint16_t fx2 = doubled[k];
    const int32_t wTR = static_cast<uint16_t>((static_cast<uint32_t>(fx2) * wT) >> 16);
    const int32_t wBR = static_cast<uint16_t>((static_cast<uint32_t>(fx2) * wB) >> 16);
    const int32_t top = tl[k], bottom = bl[k];
    const int32_t v = (top << 15) + (bottom - top) * static_cast<int32_t>(fy) + (tr[k] - top) * wTR +
                      (br[k] - bottom) * wBR;
    out[k] = static_cast<uint8_t>(v >> 15);
  }
}

// StretchBilinear's bytes k0 .. n - 1 as plainly written.
void MixBytes16(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* fraction,
                uint32_t fy, uint8_t* out, size_t k0, size_t n) {
  const uint32_t wT = 65536 - fy, wB = fy + 1;
  for (size_t k = k0; k < n; ++k) {
    const uint32_t fx = fraction[k];
    // fx * wT <= 65535 * 65536, so the rounded product fits 32 bits.
    const int32_t wTR = static_cast<int32_t>((fx * wT + 32768) >> 16);
    const int32_t wBR = static_cast<int32_t>((fx * wB + 32768) >> 16);
    const int32_t top = tl[k], bottom = bl[k];
    // The row weights sum to 65537, and a full-weight byte still stays <= 255.
    const int32_t v = (top << 16) + (bottom - top) * static_cast<int32_t>(fy) + bottom + (tr[k] - top) * wTR +
                      (br[k] - bottom) * wBR;
    out[k] = static_cast<uint8_t>(v >> 16);
  }
}

}  // namespace

void MixRow16Plain(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* fraction,
                   uint32_t fy, uint8_t* out, size_t n) {
  MixBytes16(tl, tr, bl, br, fraction, fy, out, 0, n);
}

void MixRow15Plain(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* doubled,
                   uint32_t fy, uint8_t* out, size_t n) {
  MixBytes15(tl, tr, bl, br, doubled, fy, out, 0, n);
}

#if defined(__x86_64__)
// The same sum in 16-bit lanes: the weights are unsigned high-half products
// (below 32768, so also valid signed), and the three differences times their
// weights are added in 32-bit lanes by pairwise multiply-adds. With S that
// sum, ((top << 15) + S) >> 15 = top + (S >> 15) exactly, so top joins after
// the shift, in 16 bits. SSE2 is the x86-64 baseline: eight bytes a step.
void MixRow15Sse2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* doubled,
                  uint32_t fy, uint8_t* out, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wT = _mm_set1_epi16(static_cast<int16_t>(32768 - fy)), wB = _mm_set1_epi16(static_cast<int16_t>(fy));
  auto bytes = [&](const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m128i t = bytes(tl + k), r = bytes(tr + k), b = bytes(bl + k), s = bytes(br + k);
    const __m128i fx2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(doubled + k));
    const __m128i wTR = _mm_mulhi_epu16(fx2, wT), wBR = _mm_mulhi_epu16(fx2, wB);
    const __m128i down = _mm_sub_epi16(b, t), right = _mm_sub_epi16(r, t), across = _mm_sub_epi16(s, b);
    const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(down, right), _mm_unpacklo_epi16(wB, wTR)),
                                     _mm_madd_epi16(_mm_unpacklo_epi16(across, zero), _mm_unpacklo_epi16(wBR, zero)));
    const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(down, right), _mm_unpackhi_epi16(wB, wTR)),
                                     _mm_madd_epi16(_mm_unpackhi_epi16(across, zero), _mm_unpackhi_epi16(wBR, zero)));
    const __m128i v = _mm_add_epi16(t, _mm_packs_epi32(_mm_srai_epi32(lo, 15), _mm_srai_epi32(hi, 15)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(v, v));
  }
  MixBytes15(tl, tr, bl, br, doubled, fy, out, k, n);
}

__attribute__((target("avx2"))) inline __m256i WidenBytes(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The same in 256-bit lanes, sixteen bytes a step, where the processor has
// AVX2. The unpacks and packs both work within 128-bit halves, so the bytes
// come out in order.
__attribute__((target("avx2"))) void MixRow15Avx2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl,
                                                  const uint8_t* br, const uint16_t* doubled, uint32_t fy,
                                                  uint8_t* out, size_t n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wT = _mm256_set1_epi16(static_cast<int16_t>(32768 - fy));
  const __m256i wB = _mm256_set1_epi16(static_cast<int16_t>(fy));
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m256i t = WidenBytes(tl + k), r = WidenBytes(tr + k), b = WidenBytes(bl + k), s = WidenBytes(br + k);
    const __m256i fx2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(doubled + k));
    const __m256i wTR = _mm256_mulhi_epu16(fx2, wT), wBR = _mm256_mulhi_epu16(fx2, wB);
    const __m256i down = _mm256_sub_epi16(b, t), right = _mm256_sub_epi16(r, t), across = _mm256_sub_epi16(s, b);
    const __m256i lo =
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(down, right), _mm256_unpacklo_epi16(wB, wTR)),
                         _mm256_madd_epi16(_mm256_unpacklo_epi16(across, zero), _mm256_unpacklo_epi16(wBR, zero)));
    const __m256i hi =
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(down, right), _mm256_unpackhi_epi16(wB, wTR)),
                         _mm256_madd_epi16(_mm256_unpackhi_epi16(across, zero), _mm256_unpackhi_epi16(wBR, zero)));
    const __m256i v = _mm256_add_epi16(t, _mm256_packs_epi32(_mm256_srai_epi32(lo, 15), _mm256_srai_epi32(hi, 15)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
  }
  MixBytes15(tl, tr, bl, br, doubled, fy, out, k, n);
}
// StretchBilinear's sum in 16-bit lanes. With P = fx fy = hi:lo (two 16-bit
// halves), the rounded weights are wTR = fx - hi - [lo > 32768] and wBR = hi
// plus the carries of lo + fx + 32768, each below 65536. A difference d times
// an unsigned weight w is d (w - 32768) + 32768 d, so one multiply-add takes
// (BL - TL) fy + (TR - TL) wTR with both weights offset, and another (BR -
// BL) wBR' + 32768 D, D the sum of the three differences. With S the sum
// plus BL, ((TL << 16) + S) >> 16 = TL + (S >> 16).
void MixRow16Sse2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* fraction,
                  uint32_t fy, uint8_t* out, size_t n) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(-32768);
  const __m128i rowFraction = _mm_set1_epi16(static_cast<int16_t>(fy));
  const __m128i rowWeight = _mm_xor_si128(rowFraction, half);
  auto bytes = [&](const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m128i t = bytes(tl + k), r = bytes(tr + k), b = bytes(bl + k), s = bytes(br + k);
    const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fraction + k));
    const __m128i hi = _mm_mulhi_epu16(fx, rowFraction), lo = _mm_mullo_epi16(fx, rowFraction);
    // lo > 32768: lo - 32768 > 0 as a signed lane.
    const __m128i wTR = _mm_add_epi16(_mm_sub_epi16(fx, hi), _mm_cmpgt_epi16(_mm_xor_si128(lo, half), zero));
    // The carry of lo + fx (the saturating sum differs from the wrapped one),
    // then that of adding 32768 (the wrapped sum's top bit).
    const __m128i sum = _mm_add_epi16(lo, fx);
    const __m128i noCarry = _mm_cmpeq_epi16(_mm_adds_epu16(lo, fx), sum);
    const __m128i wBR =
        _mm_add_epi16(_mm_add_epi16(hi, _mm_set1_epi16(1)), _mm_add_epi16(noCarry, _mm_srli_epi16(sum, 15)));
    const __m128i down = _mm_sub_epi16(b, t), right = _mm_sub_epi16(r, t), across = _mm_sub_epi16(s, b);
    const __m128i minusAll = _mm_sub_epi16(zero, _mm_add_epi16(_mm_add_epi16(down, right), across));
    const __m128i wTRo = _mm_xor_si128(wTR, half), wBRo = _mm_xor_si128(wBR, half);
    const __m128i lo1 = _mm_madd_epi16(_mm_unpacklo_epi16(down, right), _mm_unpacklo_epi16(rowWeight, wTRo));
    const __m128i hi1 = _mm_madd_epi16(_mm_unpackhi_epi16(down, right), _mm_unpackhi_epi16(rowWeight, wTRo));
    const __m128i lo2 = _mm_madd_epi16(_mm_unpacklo_epi16(across, minusAll), _mm_unpacklo_epi16(wBRo, half));
    const __m128i hi2 = _mm_madd_epi16(_mm_unpackhi_epi16(across, minusAll), _mm_unpackhi_epi16(wBRo, half));
    const __m128i sumLo = _mm_add_epi32(_mm_add_epi32(lo1, lo2), _mm_unpacklo_epi16(b, zero));
    const __m128i sumHi = _mm_add_epi32(_mm_add_epi32(hi1, hi2), _mm_unpackhi_epi16(b, zero));
    const __m128i v = _mm_add_epi16(t, _mm_packs_epi32(_mm_srai_epi32(sumLo, 16), _mm_srai_epi32(sumHi, 16)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(v, v));
  }
  MixBytes16(tl, tr, bl, br, fraction, fy, out, k, n);
}

// The same in 256-bit lanes, sixteen bytes a step.
__attribute__((target("avx2"))) void MixRow16Avx2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl,
                                                  const uint8_t* br, const uint16_t* fraction, uint32_t fy,
                                                  uint8_t* out, size_t n) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(-32768);
  const __m256i rowFraction = _mm256_set1_epi16(static_cast<int16_t>(fy));
  const __m256i rowWeight = _mm256_xor_si256(rowFraction, half);
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m256i t = WidenBytes(tl + k), r = WidenBytes(tr + k), b = WidenBytes(bl + k), s = WidenBytes(br + k);
    const __m256i fx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fraction + k));
    const __m256i hi = _mm256_mulhi_epu16(fx, rowFraction), lo = _mm256_mullo_epi16(fx, rowFraction);
    const __m256i wTR =
        _mm256_add_epi16(_mm256_sub_epi16(fx, hi), _mm256_cmpgt_epi16(_mm256_xor_si256(lo, half), zero));
    const __m256i sum = _mm256_add_epi16(lo, fx);
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_adds_epu16(lo, fx), sum);
    const __m256i wBR = _mm256_add_epi16(_mm256_add_epi16(hi, _mm256_set1_epi16(1)),
                                         _mm256_add_epi16(noCarry, _mm256_srli_epi16(sum, 15)));
    const __m256i down = _mm256_sub_epi16(b, t), right = _mm256_sub_epi16(r, t), across = _mm256_sub_epi16(s, b);
    const __m256i minusAll = _mm256_sub_epi16(zero, _mm256_add_epi16(_mm256_add_epi16(down, right), across));
    const __m256i wTRo = _mm256_xor_si256(wTR, half), wBRo = _mm256_xor_si256(wBR, half);
    const __m256i lo1 = _mm256_madd_epi16(_mm256_unpacklo_epi16(down, right), _mm256_unpacklo_epi16(rowWeight, wTRo));
    const __m256i hi1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(down, right), _mm256_unpackhi_epi16(rowWeight, wTRo));
    const __m256i lo2 = _mm256_madd_epi16(_mm256_unpacklo_epi16(across, minusAll), _mm256_unpacklo_epi16(wBRo, half));
    const __m256i hi2 = _mm256_madd_epi16(_mm256_unpackhi_epi16(across, minusAll), _mm256_unpackhi_epi16(wBRo, half));
    const __m256i sumLo = _mm256_add_epi32(_mm256_add_epi32(lo1, lo2), _mm256_unpacklo_epi16(b, zero));
    const __m256i sumHi = _mm256_add_epi32(_mm256_add_epi32(hi1, hi2), _mm256_unpackhi_epi16(b, zero));
    const __m256i v =
        _mm256_add_epi16(t, _mm256_packs_epi32(_mm256_srai_epi32(sumLo, 16), _mm256_srai_epi32(sumHi, 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
  }
  MixBytes16(tl, tr, bl, br, fraction, fy, out, k, n);
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) void GatherGroupsAvx2(const uint8_t* row, const uint32_t* starts,
                                                      const uint8_t* masks, size_t groups, size_t groupBytes,
                                                      uint8_t* left, uint8_t* right) {
  for (size_t g = 0; g < groups; ++g, masks += 32, left += groupBytes, right += groupBytes) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + starts[g]));
    const __m128i toLeft = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks));
    const __m128i toRight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left), _mm_shuffle_epi8(bytes, toLeft));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right), _mm_shuffle_epi8(bytes, toRight));
  }
}
#endif

#if defined(__x86_64__)
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

MixRowFn WidestMixRow16() {
#if defined(__x86_64__)
#if !defined(VELLUMINE_SINGLE_TARGET)
  if (HasAvx2()) return MixRow16Avx2;
#endif
  return MixRow16Sse2;
#else
  return MixRow16Plain;
#endif
}

MixRowFn WidestMixRow15() {
#if defined(__x86_64__)
#if !defined(VELLUMINE_SINGLE_TARGET)
  if (HasAvx2()) return MixRow15Avx2;
#endif
  return MixRow15Sse2;
#else
  return MixRow15Plain;
#endif
}

}  // namespace resample_rows
