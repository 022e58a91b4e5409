/*
 * Works one row of a dab's lanes at a time: each lane's delta is the sum of absolute blue, green
 * and red differences between the source pixel and the lane's mix, plus one. The fade and conflict
 * routines read their inputs and return counts, while the blend writes the canvas bytes in place.
 * The plain loops give the reference bytes. On x86-64 the AVX2 routines do sixteen 16-bit lanes a
 * step: a row under sixteen lanes goes through a zero-filled 48-byte copy, and a longer row's tail
 * is a step over its last sixteen lanes. The Widest functions return the AVX2 routines when the
 * processor has AVX2 and the single-target flag is unset, else the plain ones.
 */
#include "imaging/effects/brush3d_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/core/resample_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace brush3d_rows {

// Delta runs from 1 to 766. Example: source (100,100,100) against mix (80,90,100) gives 20+10+0+1
// = 31; with Small off and Calm 200, q = 310/18 = 17, so a weight of 200 fades to 183. painting is
// the OR of the kept fades, so it is non-zero only where some lane keeps 5 or more.
int FadeRowPlain(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                 const int16_t* weight, const int16_t* valid, int16_t* fade, int n, TFadeRule rule, int& painting) {
  int conflicts = 0, any = 0;
  // 1000 exceeds the largest delta, 766, so CalmAlways sends every lane to the divide-by-18
  // branch.
  const int calm = rule.CalmAlways ? 1000 : rule.Calm;
  for (int k = 0; k < n; ++k) {
    const int delta = std::abs(src[3 * k] - mixB[k]) + std::abs(src[3 * k + 1] - mixG[k]) +
                      std::abs(src[3 * k + 2] - mixR[k]) + 1;
    // The AVX2 build adds valid's own value to its count, so both builds agree only while valid
    // holds 0 or 1.
    conflicts += valid[k] & (delta >= 500 ? 1 : 0);
    const int q = rule.Small ? delta * 10 / 22 : delta < calm ? delta * 10 / 18 : delta * 10 / 12;
    const int e = std::min(std::max(weight[k] - q, 0), 255);
    // Fades of 1 to 4 are dropped to 0, and so is their share of painting.
    fade[k] = static_cast<int16_t>(e >= 5 ? e : 0);
    any |= e >= 5 ? e : 0;
  }
  painting = any;
  return conflicts;
}

int ConflictRowPlain(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                     const int16_t* valid, int n) {
  int conflicts = 0;
  for (int k = 0; k < n; ++k) {
    const int delta = std::abs(src[3 * k] - mixB[k]) + std::abs(src[3 * k + 1] - mixG[k]) +
                      std::abs(src[3 * k + 2] - mixR[k]) + 1;
    conflicts += valid[k] & (delta >= 500 ? 1 : 0);
  }
  return conflicts;
}

void BlendRowPlain(uint8_t* dst, const int16_t* fade, const uint16_t* inv3, const uint16_t* mix3, int n) {
  for (int k = 0; k < n; ++k) {
    // inv3 holds each lane's inv three times, and only the first copy is read here. mix3 >> 8
    // recovers mix. With fade 0, keep is 256 and paint is 0, so (256 x dst) >> 8 gives the byte
    // back unchanged.
    const int e = fade[k], keep = 256 - e, paint = inv3[3 * k] * e;
    for (int c = 0; c < 3; ++c)
      dst[3 * k + c] = static_cast<uint8_t>((keep * dst[3 * k + c] + ((paint * (mix3[3 * k + c] >> 8)) >> 8)) >> 8);
  }
}

#if defined(__x86_64__)
namespace {

// In 16-bit lanes throughout: delta <= 766, so delta x 10 div d is the top
// half of delta times a constant (checked over every delta in the tests),
// and the blend's sums stay below 65536 (keep x dst + paint x mix / 256 <=
// 255 x 256).
constexpr uint16_t Div22 = 29790, Div18 = 36409, Div12 = 54614;

// Forces AVX2 code generation and inlining, so the helpers fold into the target("avx2") row
// functions.
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Each mask takes every third byte from one of the three loads and zeroes the other positions with
// -1. OR-ing the three gives one channel's sixteen bytes in order, which are then widened to 16
// bits.
AVX2_INLINE __m256i Plane(__m128i a, __m128i b, __m128i c, __m128i ma, __m128i mb, __m128i mc) {
  return _mm256_cvtepu8_epi16(
      _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ma), _mm_shuffle_epi8(b, mb)), _mm_shuffle_epi8(c, mc)));
}

AVX2_INLINE __m256i Load16(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Sixteen lanes' delta against the pixels under them.
AVX2_INLINE __m256i Delta(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR) {
    // The sixteen pixels' blues, greens and reds apart.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    // Always reads 48 source bytes, so the callers hand a row of fewer than sixteen pixels a
    // padded copy.
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m256i sb = Plane(a, b, c, _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13));
    const __m256i sg = Plane(a, b, c, _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14));
    const __m256i sr = Plane(a, b, c, _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15));
    // Each absolute difference is at most 255, so the sum plus one stays within a signed 16-bit
    // lane.
    return _mm256_add_epi16(
        _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(sb, Load16(mixB))),
                         _mm256_abs_epi16(_mm256_sub_epi16(sg, Load16(mixG)))),
        _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(sr, Load16(mixR))), _mm256_set1_epi16(1)));
}

// The lanes in conflict among sixteen: valid, counted and delta 500 or more.
AVX2_INLINE __m256i Conflicting(__m256i delta, const int16_t* valid, __m256i counted) {
  // Compares against 499 because the instruction only tests greater-than; the all-ones result is
  // then narrowed to 1 by valid.
  return _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi16(delta, _mm256_set1_epi16(499)), counted),
                          Load16(valid));
}

// The sum of sixteen lane counts, each counted at most once per step of a
// row, so well within 16 bits.
AVX2_INLINE int LaneSum(__m256i v) {
  // madd with ones sums neighbouring lanes into eight 32-bit sums. The two halves are then folded,
  // and the 0x4E and 0xB1 shuffles swap 64-bit and 32-bit neighbours so the last lane holds the
  // total.
  const __m256i sums = _mm256_madd_epi16(v, _mm256_set1_epi16(1));
  const __m128i s4 = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  const __m128i s2 = _mm_add_epi32(s4, _mm_shuffle_epi32(s4, 0x4E));
  return _mm_cvtsi128_si32(_mm_add_epi32(s2, _mm_shuffle_epi32(s2, 0xB1)));
}

// Conflicts adds each step's per-lane counts, and Any ORs the counted fades; both start at zero in
// the caller.
struct Avx2Fade {
  __m256i MulCalm, MulStrong, Calm, Conflicts, Any;

  // Lanes k .. k + 15; counted marks the lanes whose conflicts and paint
  // count (all ones but in a row's last, partial step).
  AVX2_INLINE void Step(const uint8_t* src, const int16_t* mixB, const int16_t* mixG,
                                                   const int16_t* mixR, const int16_t* weight, const int16_t* valid,
                                                   int16_t* fade, __m256i counted) {
    const __m256i delta = Delta(src, mixB, mixG, mixR);
    Conflicts = _mm256_add_epi16(Conflicts, Conflicting(delta, valid, counted));
    // delta < calm: the calm divisor.
    const __m256i calm = _mm256_cmpgt_epi16(Calm, delta);
    // mulhi_epu16 gives (delta x multiplier) >> 16. Example: delta 31 with Div22 gives 31 x 29790
    // >> 16 = 14, the same as 310 / 22. The calm mask picks the calm product.
    const __m256i q = _mm256_blendv_epi8(_mm256_mulhi_epu16(delta, MulStrong), _mm256_mulhi_epu16(delta, MulCalm), calm);
    __m256i e = _mm256_sub_epi16(Load16(weight), q);
    e = _mm256_min_epi16(_mm256_max_epi16(e, _mm256_setzero_si256()), _mm256_set1_epi16(255));
    // Zeroes lanes of 4 or less, matching the plain build's below-5 rule.
    e = _mm256_and_si256(e, _mm256_cmpgt_epi16(e, _mm256_set1_epi16(4)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fade), e);
    // Fades are stored for every lane, but only counted lanes reach Any, so a tail step's repeated
    // lanes cannot set painting again.
    Any = _mm256_or_si256(Any, _mm256_and_si256(e, counted));
  }
};

// Lanes 0 .. 15 of a step's bytes: each 16-bit value three times, for the
// bytes of lanes 0-2 (and a third of 2), 2-5 and 5-7 of an 8-lane half.
AVX2_INLINE void Triple(__m256i v, __m256i& b0, __m256i& b1, __m256i& b2) {
  const __m128i m0 = _mm_setr_epi8(0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5);
  const __m128i m1 = _mm_setr_epi8(4, 5, 6, 7, 6, 7, 6, 7, 8, 9, 8, 9, 8, 9, 10, 11);
  const __m128i m2 = _mm_setr_epi8(10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15);
  const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
  // Each half of a 16-lane vector covers 24 bytes, so b1 joins the low half's last third with the
  // high half's first.
  b0 = _mm256_set_m128i(_mm_shuffle_epi8(lo, m1), _mm_shuffle_epi8(lo, m0));
  b1 = _mm256_set_m128i(_mm_shuffle_epi8(hi, m0), _mm_shuffle_epi8(lo, m2));
  b2 = _mm256_set_m128i(_mm_shuffle_epi8(hi, m2), _mm_shuffle_epi8(hi, m1));
}

// Sixteen lanes' 48 bytes from in to out (the same place, or a scratch run).
AVX2_INLINE __m256i BlendBytes(const uint8_t* in, const uint16_t* inv3, const uint16_t* mix3, __m256i e) {
  const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const __m256i inv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inv3));
  const __m256i mix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mix3));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), e);
  // mullo gives inv x fade. mulhi against mix << 8 then yields (paint x mix) >> 8, as the plain
  // build's (paint x (mix3 >> 8)) >> 8.
  const __m256i paint = _mm256_mulhi_epu16(_mm256_mullo_epi16(inv, e), mix);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(keep, d), paint), 8);
}

AVX2_INLINE void BlendStep(const uint8_t* in, uint8_t* out, const int16_t* fade,
                                                      const uint16_t* inv3, const uint16_t* mix3) {
  __m256i e0, e1, e2;
  Triple(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fade)), e0, e1, e2);
  const __m256i r0 = BlendBytes(in, inv3, mix3, e0), r1 = BlendBytes(in + 16, inv3 + 16, mix3 + 16, e1),
                r2 = BlendBytes(in + 32, inv3 + 32, mix3 + 32, e2);
  // packus interleaves within 128-bit halves, and permute 0xD8 puts the four 64-bit quarters back
  // in byte order.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                   _mm_packus_epi16(_mm256_castsi256_si128(r2), _mm256_extracti128_si256(r2, 1)));
}

}  // namespace

// A row of fewer than 16 lanes works on a copy of its pixels; a longer one
// ends with a step over its last 16 lanes, whose lanes already done come out
// the same again and count nothing.
__attribute__((target("avx2"))) int FadeRowAvx2(const uint8_t* src, const int16_t* mixB, const int16_t* mixG,
                                                const int16_t* mixR, const int16_t* weight, const int16_t* valid,
                                                int16_t* fade, int n, TFadeRule rule, int& painting) {
  if (n <= 0) {
    painting = 0;
    return 0;
  }
  Avx2Fade f;
  f.MulCalm = _mm256_set1_epi16(static_cast<int16_t>(rule.Small ? Div22 : Div18));
  f.MulStrong = _mm256_set1_epi16(static_cast<int16_t>(rule.Small ? Div22 : Div12));
  f.Calm = _mm256_set1_epi16(rule.CalmAlways ? int16_t{1000} : rule.Calm);
  f.Conflicts = f.Any = _mm256_setzero_si256();
  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // The per-lane arrays are still read sixteen wide, relying on their LanePadding room. The mask n
  // > lane counts only the first n lanes.
  if (n < 16) {
    uint8_t pixels[48] = {};
    std::memcpy(pixels, src, 3 * static_cast<size_t>(n));
    f.Step(pixels, mixB, mixG, mixR, weight, valid, fade, _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(n)), lane));
  } else {
    const __m256i all = _mm256_set1_epi16(-1);
    int k = 0;
    for (; k + 16 <= n; k += 16)
      f.Step(src + 3 * k, mixB + k, mixG + k, mixR + k, weight + k, valid + k, fade + k, all);
    // The mask lane > k - last - 1 counts only lanes not yet stepped. Example: n = 20 gives k = 16
    // and last = 4, so lanes 12..15 of the step, pixels 16..19, count.
    if (k < n) {
      const int last = n - 16;
      f.Step(src + 3 * last, mixB + last, mixG + last, mixR + last, weight + last, valid + last, fade + last,
             _mm256_cmpgt_epi16(lane, _mm256_set1_epi16(static_cast<int16_t>(k - last - 1))));
    }
  }
  // testz is true only when Any is all zero.
  painting = _mm256_testz_si256(f.Any, f.Any) ? 0 : 1;
  return LaneSum(f.Conflicts);
}

__attribute__((target("avx2"))) int ConflictRowAvx2(const uint8_t* src, const int16_t* mixB, const int16_t* mixG,
                                                    const int16_t* mixR, const int16_t* valid, int n) {
  if (n <= 0) return 0;
  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m256i conflicts = _mm256_setzero_si256();
  if (n < 16) {
    uint8_t pixels[48] = {};
    std::memcpy(pixels, src, 3 * static_cast<size_t>(n));
    conflicts = Conflicting(Delta(pixels, mixB, mixG, mixR), valid,
                            _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(n)), lane));
    return LaneSum(conflicts);
  }
  const __m256i all = _mm256_set1_epi16(-1);
  int k = 0;
  for (; k + 16 <= n; k += 16)
    conflicts = _mm256_add_epi16(conflicts,
                                 Conflicting(Delta(src + 3 * k, mixB + k, mixG + k, mixR + k), valid + k, all));
  if (k < n) {
    const int last = n - 16;
    conflicts = _mm256_add_epi16(
        conflicts, Conflicting(Delta(src + 3 * last, mixB + last, mixG + last, mixR + last), valid + last,
                               _mm256_cmpgt_epi16(lane, _mm256_set1_epi16(static_cast<int16_t>(k - last - 1)))));
  }
  return LaneSum(conflicts);
}

// Each byte's result depends on that byte alone, so a longer row works its
// last 16 lanes first from the bytes as they were, and stores them after the
// rest: the lanes both cover come out the same.
__attribute__((target("avx2"))) void BlendRowAvx2(uint8_t* dst, const int16_t* fade, const uint16_t* inv3,
                                                  const uint16_t* mix3, int n) {
  if (n <= 0) return;
  uint8_t pixels[48];
  const size_t bytes = 3 * static_cast<size_t>(n);
  if (n < 16) {
    std::memcpy(pixels, dst, bytes);
    BlendStep(pixels, pixels, fade, inv3, mix3);
    std::memcpy(dst, pixels, bytes);
    return;
  }
  const int last = n - 16;
  const bool partial = n % 16 != 0;
  // The tail is blended from the bytes as they were, before the full steps change the lanes both
  // cover. Example: n = 20 holds lanes 4..19 in the scratch, the loop blends lanes 0..15, and the
  // copy writes lanes 4..19 blended once. Blending the tail in place after the loop would blend
  // lanes 4..15 twice.
  if (partial) BlendStep(dst + 3 * last, pixels, fade + last, inv3 + 3 * last, mix3 + 3 * last);
  for (int k = 0; k + 16 <= n; k += 16) BlendStep(dst + 3 * k, dst + 3 * k, fade + k, inv3 + 3 * k, mix3 + 3 * k);
  if (partial) std::memcpy(dst + 3 * last, pixels, sizeof pixels);
}
#endif

// Checked at each call, and the AVX2 routine is returned only on x86-64 builds without
// VELLUMINE_SINGLE_TARGET.
FadeRowFn WidestFadeRow() {
#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
  if (resample_rows::HasAvx2()) return FadeRowAvx2;
#endif
  return FadeRowPlain;
}

ConflictRowFn WidestConflictRow() {
#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
  if (resample_rows::HasAvx2()) return ConflictRowAvx2;
#endif
  return ConflictRowPlain;
}

BlendRowFn WidestBlendRow() {
#if defined(__x86_64__) && !defined(VELLUMINE_SINGLE_TARGET)
  if (resample_rows::HasAvx2()) return BlendRowAvx2;
#endif
  return BlendRowPlain;
}

}  // namespace brush3d_rows
