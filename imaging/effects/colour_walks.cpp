#include "imaging/effects/colour_walks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <emmintrin.h>

#include "imaging/core/drawing.h"
#include "imaging/core/progress.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush_strokes.h"

namespace {

// The generator's affine steps: seed after k steps = A[k] * seed + C[k].
struct TSeedSteps {
  std::array<uint32_t, 11> A{}, C{};
  constexpr TSeedSteps() {
    A[0] = 1;
    for (size_t k = 1; k < A.size(); ++k) {
      A[k] = A[k - 1] * RandomMultiplier;
      C[k] = C[k - 1] * RandomMultiplier + RandomIncrement;
    }
  }
};
constexpr TSeedSteps Steps;

// The multipliers and increments of the draws for the neighbours 0, 2, 4, 6
// and 1, 3, 5, 7, lowest lane first (a neighbour k draws after k + 1 steps).
const __m128i MulEven = _mm_set_epi32(static_cast<int>(Steps.A[7]), static_cast<int>(Steps.A[5]),
                                      static_cast<int>(Steps.A[3]), static_cast<int>(Steps.A[1]));
const __m128i AddEven = _mm_set_epi32(static_cast<int>(Steps.C[7]), static_cast<int>(Steps.C[5]),
                                      static_cast<int>(Steps.C[3]), static_cast<int>(Steps.C[1]));
const __m128i MulOdd = _mm_set_epi32(static_cast<int>(Steps.A[8]), static_cast<int>(Steps.A[6]),
                                     static_cast<int>(Steps.A[4]), static_cast<int>(Steps.A[2]));
const __m128i AddOdd = _mm_set_epi32(static_cast<int>(Steps.C[8]), static_cast<int>(Steps.C[6]),
                                     static_cast<int>(Steps.C[4]), static_cast<int>(Steps.C[2]));
// The neighbours' numbers in the same order.
const __m128i NeighbourNumbers = _mm_set_epi16(7, 5, 3, 1, 6, 4, 2, 0);

// c ? a : b as a conditional move, never a branch.
template <class T>
inline T Pick(bool c, T a, T b) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  asm("testb %[c], %[c]\n\tcmovne %[a], %[b]" : [b] "+r"(b) : [c] "q"(c), [a] "rm"(a) : "cc");
  return b;
}

// The search's scan: for the neighbours in order, when test <= d the
// candidate (d, and the neighbour's number above it) is taken; d starts at
// 500, the number at 8 (none). A comparison and a conditional move each,
// straight from memory (the words in the order 0, 2, 4, 6, 1, 3, 5, 7):
// which neighbours pass follows the picture, so branches would be
// mispredicted about every other time.
inline uint32_t Choose(const int16_t* test, const uint32_t* candidate) {
  uint32_t chosen = 500u | 8u << 16;
  // Two base registers and fixed offsets: sixteen memory operands of their
  // own would each want an address register in an unoptimised build.
  asm("cmpw %w[c], 0(%[t])\n\tcmovle 0(%[k]), %[c]\n\t"
      "cmpw %w[c], 8(%[t])\n\tcmovle 16(%[k]), %[c]\n\t"
      "cmpw %w[c], 2(%[t])\n\tcmovle 4(%[k]), %[c]\n\t"
      "cmpw %w[c], 10(%[t])\n\tcmovle 20(%[k]), %[c]\n\t"
      "cmpw %w[c], 4(%[t])\n\tcmovle 8(%[k]), %[c]\n\t"
      "cmpw %w[c], 12(%[t])\n\tcmovle 24(%[k]), %[c]\n\t"
      "cmpw %w[c], 6(%[t])\n\tcmovle 12(%[k]), %[c]\n\t"
      "cmpw %w[c], 14(%[t])\n\tcmovle 28(%[k]), %[c]"
      : [c] "+r"(chosen)
      : [t] "r"(test), [k] "r"(candidate), "m"(*reinterpret_cast<const int16_t(*)[8]>(test)),
        "m"(*reinterpret_cast<const uint32_t(*)[8]>(candidate))
      : "cc");
  return chosen;
}

// A pixel's three bytes in one word, blue lowest.
inline uint32_t LoadPixel(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}
inline void StorePixel(uint8_t* p, uint32_t c) {
  p[0] = static_cast<uint8_t>(c);
  p[1] = static_cast<uint8_t>(c >> 8);
  p[2] = static_cast<uint8_t>(c >> 16);
}

// Per byte of two packed pixels: min(v + (a + b) div 2, 255), v 0 or 1.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t v) {
  const uint32_t half = (a & b) + (((a ^ b) >> 1) & 0x7F7F7Fu);
  // A byte below 255 takes v; a byte at 255 stays.
  const uint32_t notFull = ((((~half & 0x7F7F7Fu) + 0x7F7F7Fu) | ~half) >> 7) & 0x010101u;
  return half + (notFull & (0u - v));
}

// The carried colour with its saturation raised by 2 %.
[[gnu::noinline]] uint32_t Saturated(uint32_t c) {
  int hue = 0, lum = 0, sat = 0;
  ColorRGBToHLS(RGB(static_cast<int>(c >> 16), static_cast<int>(c >> 8 & 255), static_cast<int>(c & 255)), hue, lum,
                sat);
  sat = std::min(sat * 102 / 100, 240);
  const TColor out = ColorHLSToRGB(hue, lum, sat);
  return static_cast<uint32_t>(GetBValue(out)) | static_cast<uint32_t>(GetGValue(out)) << 8 |
         static_cast<uint32_t>(GetRValue(out)) << 16;
}

}  // namespace

bool ColourWalks(Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = dst.Width(), h = dst.Height();
  const int tolerance = params.SliderValues[kPainting1Blending];
  const int passes = params.SliderValues[kPainting1Passes];
  // A walk needs a pixel with neighbours on every side.
  if (w < 3 || h < 3) return !host.AbortRendering();
  const int64_t steps = static_cast<int64_t>(w) * h + 1;
  const int saturateEvery = passes / 2 + 210 - tolerance / 2;
  const int copyLimit = tolerance / 5 + 5, daubLimit = tolerance + 15;
  uint8_t* const base = dst.Row(0);
  const ptrdiff_t stride = dst.Stride();
  const uint32_t spanX = static_cast<uint32_t>(w - 2), spanY = static_cast<uint32_t>(h - 2);
  // The eight neighbours in search order: columns -1, 0, 1, rows -1, 0, 1 within each.
  // A ninth entry for no neighbour: the walk stops there.
  ptrdiff_t offsets[9] = {};
  int dxs[9] = {}, dys[9] = {};
  dxs[8] = -100;
  {
    int k = 0;
    for (int ddx = -1; ddx <= 1; ++ddx)
      for (int ddy = -1; ddy <= 1; ++ddy) {
        if (ddx == 0 && ddy == 0) continue;
        offsets[k] = ddy * stride + 3 * ddx;
        dxs[k] = ddx;
        dys[k] = ddy;
        ++k;
      }
  }
  // Which word of the distance vector holds each neighbour (0, 2, 4, 6 low,
  // 1, 3, 5, 7 high), and a mask of that word; the ninth mask is empty.
  __m128i wordMask[9];
  for (int k = 0; k < 9; ++k) {
    alignas(16) int16_t m[8] = {};
    if (k < 8) m[(k & 1) * 4 + k / 2] = -1;
    wordMask[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
  }
  // The walk: position, the last step's direction and best distance, the
  // pixel the direction leads to and its colour.
  int x = 1, y = 1, dx = 0, dy = 0, d = 10000, from = 8;
  ptrdiff_t off = 0;
  uint8_t* here = base + stride + 3;
  uint32_t next = 0;
  // The last step's two pixels are written by the step after it, once that
  // step has read its rows, so that no wide read waits for a narrow write
  // still on its way; a step reads the two from its registers instead.
  uint8_t *pendA = here, *pendB = here;
  uint32_t colourA = LoadPixel(here), colourB = colourA;
  int pendAx = 1, pendAy = 1;
  const auto flush = [&] {
    StorePixel(pendA, colourA);
    StorePixel(pendB, colourB);
  };
  const bool preview = IsPreviewRender(host);
  for (int p = 0; p <= passes; ++p) {
    if (preview && passes > 0) {
      ShowInPreview(dst, host);
      PreviewProgressLine(host, (200 / passes) * p);
    } else {
      host.ShowProgress((passes + p) / 2, passes, 4, 4);
    }
    host.ProcessMessages();
    dx = -100;
    off = dy * stride - 300;
    from = 8;
    // A walk carried over jumps 100 pixels left: where it lands is read.
    if (static_cast<uint32_t>(x + dx - 1) < spanX && static_cast<uint32_t>(y + dy - 1) < spanY)
      next = LoadPixel(here + off);
    // Nothing is pending: the last pass wrote its pixels out.
    pendA = pendB = here;
    colourA = colourB = LoadPixel(here);
    pendAx = x;
    pendAy = y;
    // Between the passes' own reports the bar moves on with the pass's share
    // of the way to the next one, in thousandths, reported at a pump when
    // the shown percentage would change: never past the next report, never
    // 100 % before the end.
    const bool finer = !(preview && passes > 0) && p < passes;
    const int64_t finerTotal = 2 * int64_t{passes} * 1000;
    const int64_t finerCap = std::min<int64_t>((passes + p + 1) / 2 * 2000, finerTotal - 1);
    int shown = finer ? ProgressPercent((passes + p) / 2, passes, 4, 4) : 100;
    uint32_t seed = RandSeed;
    // Countdowns in place of n mod saturateEvery and (n + 1) mod 100.
    int toSaturate = 0, toPump = 100;
    for (int64_t n = 0; n < steps; ++n) {
      // Go on along the last direction, or start afresh. Both are worked
      // out and one is taken, as the walk's turns cannot be foreseen.
      const bool walking = tolerance > d && d > 3;
      const int wx = x + dx, wy = y + dy;
      const bool restart = !walking || static_cast<uint32_t>(wx - 1) >= spanX || static_cast<uint32_t>(wy - 1) >= spanY;
      const uint32_t s1 = seed * Steps.A[1] + Steps.C[1], s2 = seed * Steps.A[2] + Steps.C[2];
      const int rx = static_cast<int>((static_cast<uint64_t>(s1) * spanX) >> 32) + 1;
      const int ry = static_cast<int>((static_cast<uint64_t>(s2) * spanY) >> 32) + 1;
      x = restart ? rx : wx;
      y = restart ? ry : wy;
      seed = restart ? s2 : seed;
      uint8_t* const jump = base + ry * stride + 3 * rx;
      here = restart ? jump : here + off;
      // A fresh start next to the pending pixels reads them from memory.
      if (restart && ((static_cast<uint32_t>(pendAx - x + 1) <= 2 && static_cast<uint32_t>(pendAy - y + 1) <= 2) ||
                      (static_cast<uint32_t>(wx - x + 1) <= 2 && static_cast<uint32_t>(wy - y + 1) <= 2)))
        [[unlikely]] flush();
      const __m128i row0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here - stride - 3));
      const __m128i row1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here - 3));
      // The row below in two overlapping halves, so that no read passes the
      // picture's last byte.
      const uint8_t* const below = here + stride - 3;
      const __m128i row2 =
          _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(below)),
                             _mm_srli_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(below + 1)), 56));
      flush();
      // A walk that goes on stands on the pixel the last step painted.
      const uint32_t centre = restart ? LoadPixel(here) : next;
      // A neighbour is taken when dist <= d - r and dist > 3, in order: the
      // eight tests are worked out together (an unusable neighbour's never
      // passes), then one comparison and one choice per neighbour carry d.
      const __m128i mask = _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF);
      const __m128i c = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(centre)), 0x44);
      const __m128i n01 = _mm_and_si128(_mm_unpacklo_epi64(row0, row1), mask);
      const __m128i n23 = _mm_and_si128(_mm_unpacklo_epi64(row2, _mm_srli_si128(row0, 3)), mask);
      const __m128i n45 = _mm_and_si128(_mm_unpacklo_epi64(_mm_srli_si128(row2, 3), _mm_srli_si128(row0, 6)), mask);
      const __m128i n67 = _mm_and_si128(_mm_unpacklo_epi64(_mm_srli_si128(row1, 6), _mm_srli_si128(row2, 6)), mask);
      __m128i dists = _mm_or_si128(
          _mm_or_si128(_mm_sad_epu8(n01, c), _mm_slli_epi64(_mm_sad_epu8(n23, c), 16)),
          _mm_or_si128(_mm_slli_epi64(_mm_sad_epu8(n45, c), 32), _mm_slli_epi64(_mm_sad_epu8(n67, c), 48)));
      // The pixel the walk came from is still pending when it goes on.
      {
        const __m128i a = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(colourA)), 0x44);
        const __m128i sad = _mm_sad_epu8(a, c);
        const __m128i all = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sad, 0), 0);
        // Neighbour 7 - k is the way back along k; a pass's first jump has none.
        const __m128i m = wordMask[Pick(restart || from == 8, 8, 7 - from)];
        dists = _mm_or_si128(_mm_andnot_si128(m, dists), _mm_and_si128(m, all));
      }
      // The draws: seed after k + 1 steps, Random(3) as two unsigned thresholds.
      const __m128i sv = _mm_set1_epi32(static_cast<int>(seed));
      const auto seeds = [&](const __m128i mul, const __m128i add) {
        const __m128i even = _mm_mul_epu32(sv, mul), odd = _mm_mul_epu32(sv, _mm_srli_epi64(mul, 32));
        const __m128i lo = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
        return _mm_xor_si128(_mm_add_epi32(lo, add), _mm_set1_epi32(INT_MIN));
      };
      const auto draws = [&](const __m128i flipped) {
        // 0x55555556 and 0xAAAAAAAB, less one, with the sign bit flipped.
        return _mm_add_epi32(_mm_cmpgt_epi32(flipped, _mm_set1_epi32(static_cast<int>(0xD5555555u))),
                             _mm_cmpgt_epi32(flipped, _mm_set1_epi32(static_cast<int>(0x2AAAAAAAu))));
      };
      const __m128i negR = _mm_packs_epi32(draws(seeds(MulEven, AddEven)), draws(seeds(MulOdd, AddOdd)));
      const __m128i usable = _mm_cmpgt_epi16(dists, _mm_set1_epi16(3));
      const __m128i tests = _mm_or_si128(_mm_and_si128(usable, _mm_sub_epi16(dists, negR)),
                                         _mm_andnot_si128(usable, _mm_set1_epi16(0x7FFF)));
      // Each neighbour's candidate: its distance, and its number above it.
      alignas(16) int16_t test[8];
      alignas(16) uint32_t candidate[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(test), tests);
      _mm_store_si128(reinterpret_cast<__m128i*>(candidate), _mm_unpacklo_epi16(dists, NeighbourNumbers));
      _mm_store_si128(reinterpret_cast<__m128i*>(candidate + 4), _mm_unpackhi_epi16(dists, NeighbourNumbers));
      const uint32_t chosen = Choose(test, candidate);
      const int best = static_cast<int>(chosen & 0xFFFF), found = static_cast<int>(chosen >> 16);
      seed = seed * Steps.A[8] + Steps.C[8];
      d = best;
      from = found;
      dx = dxs[found];
      dy = Pick(found == 8, dy, dys[found]);
      off = offsets[found];
      // The carried colour (worked out here, so that no vector waits in
      // memory across the rare call).
      uint32_t carried = centre;
      if (toSaturate == 0) [[unlikely]]
        carried = Saturated(centre);
      if (--toSaturate < 0) toSaturate = saturateEvery - 1;
      // Written out above, so read as it is now.
      const uint32_t bestPixel = LoadPixel(here + off);
      // The daub: a close neighbour takes the carried colour, a farther one
      // shares a mix with this pixel, a far one (or none) is left alone;
      // the writes of a daub that paints nothing put back what was there.
      const bool daub = d <= daubLimit, copy = d <= copyLimit;
      const uint32_t mixed = Mix(bestPixel, carried, static_cast<uint32_t>((n & 7) >= 5));
      next = copy ? carried : (daub ? mixed : bestPixel);
      pendA = here;
      colourA = daub && !copy ? mixed : centre;
      pendAx = x;
      pendAy = y;
      pendB = here + off;
      colourB = next;
      // A stop can only be set by the host's own calls, so the one test
      // after the first step past each pump sees what a test every step would.
      if (toPump == 100 && host.AbortRendering()) {
        flush();
        RandSeed = seed;
        host.ShowProgress(101, 100, 4, 4);
        return false;
      }
      if (--toPump == 0) {
        toPump = 100;
        flush();
        RandSeed = seed;
        if (finer) {
          const int64_t cur = std::min(int64_t{passes + p} * 1000 + n * 1000 / steps, finerCap);
          const int percent = ProgressPercent(static_cast<int>(cur), static_cast<int>(finerTotal), 4, 4);
          if (percent > shown && percent < 100) {
            shown = percent;
            host.ShowProgress(static_cast<int>(cur), static_cast<int>(finerTotal), 4, 4);
          }
        }
        host.ProcessMessages();
        seed = RandSeed;
      }
    }
    flush();
    RandSeed = seed;
    if (p >= 3 && !host.BrushMode()) {
      if (preview && !host.Busy()) {
        ShowInPreview(dst, host);
      } else if (host.Busy() && dst.Width() != 200 && dst.Height() != 200) {
        if (Bitmap24* pane = host.ResultPicture()) Draw(*pane, 0, 0, dst);
      }
      host.RepaintResultPane();
      host.ProcessMessages();
    }
  }
  return true;
}
