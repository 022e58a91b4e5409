/*
 * Builds effect 18's colour-ink picture. ApplyColourInk softens the source, then ColourInkPass
 * makes flat colour areas on a copy by repeatedly averaging each pixel over a 3 x 5 block unless
 * it strays too far from a kept, once-softened copy, and then adds coloured outlines. Back in
 * ApplyColourInk, the whole result gets a brightness shift, black ink where a 5 x 5 kernel answers
 * low, a lightness lift elsewhere and the paper texture. Each averaging row is split into
 * three-row sums, block means and a per-pixel pick, and the pick has plain, SSE2 and AVX2 builds.
 * The Render, Preview and Patch chains run ApplyColourInk on a copy of their input.
 */
#include "imaging/effects/colour_ink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "imaging/filters/blur_filters.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/hls.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/core/resample_rows.h"
#include "imaging/core/vector_targets.h"
#include "imaging/filters/tone_filters.h"

namespace {

// Does nothing when the texture is switched off or the host has no paper tile; otherwise it hands
// over the tile's last column and last row indices.
void LayPaper(Bitmap24& picture, const TEffectParameters& params, RenderHost& host) {
  const Bitmap24* tile = host.PaperTile();
  if (!params.UseTexture || tile == nullptr) return;
  ApplyPaperTexture(picture, TextureStrengthValue(params.TextureStrength), *tile, tile->Width() - 1,
                    tile->Height() - 1);
}

// Per byte of a row from column 2 on: the mean of the 14 other bytes of its
// channel in the 3 x 5 block (column holds the three-row sums) and how far
// the byte is from it.
VELLUMINE_CLONES void BlockMeans(const uint16_t* __restrict column, const uint8_t* __restrict mid,
                                 uint8_t* __restrict mean, uint8_t* __restrict distance, size_t from, size_t to) {
  // A stride of 3 bytes keeps to one channel, so i-6..i+6 spans five pixels and the box sums 15
  // bytes (at most 3825, which fits in 16 bits). Taking off the centre leaves 14: with rows of 10
  // everywhere, box 150 gives mean (150-10)/14 = 10 and distance 0.
  for (size_t i = from; i < to; ++i) {
    const uint16_t box = static_cast<uint16_t>(column[i - 6] + column[i - 3] + column[i] + column[i + 3] + column[i + 6]);
    const uint8_t m = static_cast<uint8_t>(static_cast<uint16_t>(box - mid[i]) / 14);
    mean[i] = m;
    distance[i] = static_cast<uint8_t>(m > mid[i] ? m - mid[i] : mid[i] - m);
  }
}

// Each byte's sum over the row above, its own row and the row below is at most 765.
VELLUMINE_CLONES void ThreeRowSums(const uint8_t* __restrict up, const uint8_t* __restrict mid,
                                   const uint8_t* __restrict down, uint16_t* __restrict column, size_t n) {
  for (size_t i = 0; i < n; ++i) column[i] = static_cast<uint16_t>(up[i] + mid[i] + down[i]);
}

// The vector build does whole blocks of 16 or 32 pixels from the start and the plain build
// finishes from done. Its SIMD width is picked once, in the function-local static. It runs only
// for a tolerance of 0..254, which its byte compare can hold; any other tolerance goes all plain.
void ChooseColours(const uint8_t* kept, const uint8_t* mean, const uint8_t* distance, uint8_t* out, size_t pixels,
                   int tolerance) {
  using namespace colour_ink_rows;
  size_t done = 0;
#if defined(__x86_64__)
  static const auto vectors = [] {
#if !defined(VELLUMINE_SINGLE_TARGET)
    if (resample_rows::HasAvx2()) return ChooseColoursAvx2;
#endif
    return ChooseColoursSse2;
  }();
  if (tolerance >= 0 && tolerance < 255) done = vectors(kept, mean, distance, out, pixels, tolerance);
#endif
  ChooseColoursPlain(kept, mean, distance, out, done, pixels, tolerance);
}

// One averaging iteration: each interior pixel of dst becomes the mean of
// the 14 pixels of p around it in a 3 x 5 block, or keeps k's colour when it
// differs from that mean by more than the tolerance in some channel.
void AverageIteration(const Bitmap24& p, const Bitmap24& k, Bitmap24& dst, int tolerance) {
  // Pictures under 5 pixels in either side are left untouched. Only rows 2..h-3 and pixels 2..w-3
  // are written, so dst's two-pixel border keeps what it held. Each task makes its own buffers.
  const int w = p.Width(), h = p.Height();
  if (w < 5 || h < 5) return;
  const size_t bytes = static_cast<size_t>(3 * w);
  ParallelFor(2, h - 2, GrainRows(w, 2048), [&](int first, int last) {
    std::vector<uint16_t> column(bytes);
    std::vector<uint8_t> mean(bytes), distance(bytes);
    for (int y = first; y < last; ++y) {
      const uint8_t* mid = p.Row(y);
      ThreeRowSums(p.Row(y - 1), mid, p.Row(y + 1), column.data(), bytes);
      // Bytes 6..bytes-7 are pixels 2..w-3, where the five-pixel span stays inside the row. The +6
      // offsets line up the four rows at pixel 2, and w-4 pixels reach through w-3.
      BlockMeans(column.data(), mid, mean.data(), distance.data(), 6, bytes - 6);
      ChooseColours(k.Row(y) + 6, mean.data() + 6, distance.data() + 6, dst.Row(y) + 6, static_cast<size_t>(w - 4),
                    tolerance);
    }
  });
}

// Coloured outlines where p changes sharply, the brightness shift elsewhere.
void OutlinesAndBrightness(const Bitmap24& p, Bitmap24& dst, int threshold, int shift) {
  // Starts at row 1 and column 1 because each pixel is compared with the one above and the one to
  // its left; row 0 and column 0 of dst stay as they are.
  ParallelFor(1, p.Height(), GrainRows(p.Width(), 2048), [&](int first, int last) {
  for (int y = first; y < last; ++y) {
    const uint8_t* row = p.Row(y);
    const uint8_t* above = p.Row(y - 1);
    uint8_t* d = dst.Row(y);
    for (int x = 1; x < p.Width(); ++x) {
      const uint8_t* s = row + 3 * x;
      int dh = 0, dv = 0;
      for (int c = 0; c < 3; ++c) {
        dh += std::abs(s[c - 3] - s[c]);
        dv += std::abs(s[c] - above[3 * x + c]);
      }
      uint8_t* o = d + 3 * x;
      // dh and dv add up the three channel differences (0..765). On an edge, dst takes p's colour
      // at 98% (200 becomes 196). Elsewhere, dst's own colour is shifted and clamped.
      if (dh >= threshold || dv >= threshold) {
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>(s[c] * 98 / 100);
      } else {
        for (int c = 0; c < 3; ++c) o[c] = ClampByte(o[c] + shift);
      }
    }
  }
  });
}

// Black ink where the 5 x 5 edge kernel (30 at the centre, -5 two rows below
// it, -1 elsewhere) answers below the threshold on the softened source, and
// the lightness lift on every other interior pixel.
void InkAndLightness(const Bitmap24& softened, Bitmap24& dst, int threshold) {
  // Pictures under 5 pixels in either side are left untouched.
  const int w = softened.Width(), h = softened.Height();
  if (w < 5 || h < 5) return;
  // Channel sums R + G + B, and their five-row column sums.
  std::vector<int> sums(static_cast<size_t>(w) * static_cast<size_t>(h));
  ParallelFor(0, h, GrainRows(w), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* s = softened.Row(y);
      int* out = &sums[static_cast<size_t>(y) * static_cast<size_t>(w)];
      for (int x = 0; x < w; ++x) out[x] = s[3 * x] + s[3 * x + 1] + s[3 * x + 2];
    }
  });
  auto sumAt = [&](int x, int y) { return sums[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
  // Rows among threads, each task with the column sums of its first row.
  ParallelFor(2, h - 2, GrainRows(w, 1024), [&](int first, int last) {
  // Each task rebuilds its column sums for rows first-2..first+2, so the result does not depend on
  // how the rows are shared out.
  std::vector<int> column(static_cast<size_t>(w), 0);
  for (int y = first - 2; y < first + 3; ++y)
    for (int x = 0; x < w; ++x) column[static_cast<size_t>(x)] += sumAt(x, y);

  for (int y = first; y < last; ++y) {
    // Slides the five-row window down one row: adds the row two below and drops the row three
    // above.
    if (y > first)
      for (int x = 0; x < w; ++x) column[static_cast<size_t>(x)] += sumAt(x, y + 2) - sumAt(x, y - 3);
    int box = 0;
    // The box starts with columns 0..4, the window of pixel 2, and then slides right one column
    // per pixel.
    for (int x = 0; x < 5; ++x) box += column[static_cast<size_t>(x)];
    uint8_t* d = dst.Row(y);
    for (int x = 2; x <= w - 3; ++x) {
      if (x > 2) box += column[static_cast<size_t>(x + 2)] - column[static_cast<size_t>(x - 3)];
      // box already holds the centre and the pixel two rows below once each, so 31 and 4 leave
      // weights of 30 and -5. Dividing by 3 brings channel sums to channel scale. On a flat area
      // of sum S the answer is (31S-4S-25S)/3 = 2S/3, so flat white gives 510 and flat black gives
      // 0.
      const int response = (31 * sumAt(x, y) - 4 * sumAt(x, y + 2) - box) / 3;
      uint8_t* p = d + 3 * x;
      // The threshold is the edge slider minus 64, so a slider of 30 gives -34, below any flat
      // area's answer.
      if (response < threshold) {
        p[0] = p[1] = p[2] = 0;
        continue;
      }
      int hue = 0, light = 0, sat = 0;
      // Bytes are stored blue first, so p[2] goes in as red. The lift is 25 minus a tenth of the
      // saturation: saturation 120 lightens by 13, and the result never falls below 10.
      hls::FromRgb(p[2], p[1], p[0], hue, light, sat);
      // The lightness stops at 240, so a lift past it gives white rather
      // than overflowing channels.
      hls::ToBgr(hue, std::clamp(light + 25 - sat / 10, 10, hls::HlsMax), sat, p);
    }
  }
  });
}

}  // namespace

void ColourInkPass(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  // From here, source is softened once more and strengthened; k keeps the once-softened colours
  // that the averaging falls back to.
  RandSeed = 1969;
  Soften3x3(source);
  const Bitmap24 k = source;
  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(w, h);
  CopyRect(dst, {0, 0, w, h}, source, {0, 0, w, h});

  Soften3x3(source);
  AdjustSaturation(source, 15, host);
  AdjustSaturation(source, 15, host);
  EnhanceLocalContrast(source, 100, host);
  AdjustBrightness(source, 25);

  // r runs 0..iterations, giving iterations + 1 averaging passes (a slider of 10 gives 11).
  // Progress is shown only outside a preview render.
  const int iterations = params.SliderValues[kInkIterations];
  for (int r = 0; r <= iterations; ++r) {
    if (!IsPreviewRender(host)) {
      host.ShowProgress(r, iterations, 1, 1);
      host.ProcessMessages();
    }
    // The check comes before each pass, so an abort leaves dst at the last finished pass, without
    // outlines, soften or texture.
    if (host.AbortRendering()) return;
    // The tolerance is half the blending slider: 90 gives 45.
    AverageIteration(source, k, dst, params.SliderValues[kInkColourBlending] / 2);
    // Copying dst back makes the next pass average the previous result; the untouched border goes
    // back too.
    CopyRect(source, {0, 0, w, h}, dst, {0, 0, w, h});
  }

  // The outlines are found on k softened again, not on the averaged picture.
  CopyRect(source, {0, 0, w, h}, k, {0, 0, w, h});
  Soften3x3(source);
  // The edge threshold is 255 minus the edge slider (110 gives 145); the shift is the darken
  // slider minus 127 (140 gives +13).
  OutlinesAndBrightness(source, dst, 255 - params.SliderValues[kInkEdgeIntensity],
                        params.SliderValues[kInkDarken] - 127);
  Soften3x3(dst);
  LayPaper(dst, params, host);
}

// source is softened here and kept for the ink kernel. The pass works on its own copy, which it
// softens again, and writes dst. After the pass, the same brightness shift goes over all of dst,
// then come the ink and the texture.
void ApplyColourInk(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  RandSeed = 1969;
  Soften3x3(source);
  Bitmap24 work = source;
  dst.SetSize(w, h);
  CopyRect(dst, {0, 0, w, h}, source, {0, 0, w, h});
  ColourInkPass(work, dst, params, host);
  AdjustBrightness(dst, params.SliderValues[kInkDarken] - 127);
  InkAndLightness(source, dst, params.SliderValues[kInkEdgeIntensity] - 64);
  LayPaper(dst, params, host);
}

// Works on a copy so that source stays const; out then replaces result by move.
void RenderColourInk(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = source, out(source.Width(), source.Height());
  ApplyColourInk(in, out, params, host);
  result = std::move(out);
}

void PreviewColourInk(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = source;
  // Sets Busy and crop's white brush before rendering into crop.
  host.SetBusy(true);
  crop.Canvas.Brush.Color = clWhite;
  ApplyColourInk(in, crop, params, host);
}

void PatchColourInk(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  // Works on a copy because the routine softens its input.
  Bitmap24 in = p;
  ApplyColourInk(in, q, params, host);
}

namespace colour_ink_rows {

void ChooseColoursPlain(const uint8_t* __restrict kept, const uint8_t* __restrict mean,
                        const uint8_t* __restrict distance, uint8_t* __restrict out, size_t from, size_t pixels,
                        int tolerance) {
  // keep is 0xFF when some channel's distance exceeds the tolerance and 0 otherwise, so the masks
  // pick kept or mean without a branch. With tolerance 45, distances (10, 50, 3) keep the kept
  // colour.
  for (size_t x = from; x < pixels; ++x) {
    const size_t i = 3 * x;
    const int diff = std::max({distance[i], distance[i + 1], distance[i + 2]});
    const uint8_t keep = static_cast<uint8_t>(-static_cast<int>(diff > tolerance));
    out[i] = static_cast<uint8_t>((kept[i] & keep) | (mean[i] & ~keep));
    out[i + 1] = static_cast<uint8_t>((kept[i + 1] & keep) | (mean[i + 1] & ~keep));
    out[i + 2] = static_cast<uint8_t>((kept[i + 2] & keep) | (mean[i + 2] & ~keep));
  }
}

#if defined(__x86_64__)
namespace {
// Which bytes of three successive vectors of Lanes bytes are a pixel's first
// and second channel; the rest are its third.
template <int Lanes>
struct ChannelPhases {
  // Three vectors hold 48 or 96 bytes, a multiple of 3, so the pattern repeats every block; part
  // p's masks start at byte 16p or 32p. Part 1 of 16 lanes starts at byte 16, and 16 mod 3 = 1
  // makes its first lane a second channel.
  alignas(32) uint8_t first[3 * Lanes], second[3 * Lanes];
  constexpr ChannelPhases() : first{}, second{} {
    for (int i = 0; i < 3 * Lanes; ++i) {
      first[i] = i % 3 == 0 ? 0xFF : 0;
      second[i] = i % 3 == 1 ? 0xFF : 0;
    }
  }
};
constexpr ChannelPhases<16> Phases16;
constexpr ChannelPhases<32> Phases32;
}  // namespace

// Each byte takes the largest distance of its pixel from the bytes up to two
// either side, so the pixel's three bytes are chosen alike.
size_t ChooseColoursSse2(const uint8_t* kept, const uint8_t* mean, const uint8_t* distance, uint8_t* out,
                         size_t pixels, int tolerance) {
  const __m128i t = _mm_set1_epi8(static_cast<char>(tolerance)), zero = _mm_setzero_si128();
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  // Each block is 48 bytes, which is 16 whole pixels; the count returned is in pixels.
  const size_t blocks = 3 * pixels / 48;
  for (size_t k = 0; k < blocks; ++k)
    for (int part = 0; part < 3; ++part) {
      const size_t i = 48 * k + 16 * static_cast<size_t>(part);
      // Loads run from i-2 to i+17, two bytes past the block on each side.
      const __m128i d = load(distance + i), before1 = load(distance + i - 1), before2 = load(distance + i - 2);
      const __m128i after1 = load(distance + i + 1), after2 = load(distance + i + 2);
      const __m128i first = load(Phases16.first + 16 * part), second = load(Phases16.second + 16 * part);
      const __m128i third = _mm_andnot_si128(_mm_or_si128(first, second), _mm_cmpeq_epi8(zero, zero));
      // others is the larger distance of the pixel's other two bytes: a first channel looks at the
      // two bytes after it, a second at one before and one after, and a third at the two before.
      const __m128i others = _mm_or_si128(
          _mm_or_si128(_mm_and_si128(first, _mm_max_epu8(after1, after2)),
                       _mm_and_si128(second, _mm_max_epu8(before1, after1))),
          _mm_and_si128(third, _mm_max_epu8(before2, before1)));
      // The saturating subtract gives zero exactly when the pixel's largest distance is at most t.
      // So within picks the mean, which matches the plain rule of keeping only when diff >
      // tolerance.
      const __m128i within = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_max_epu8(d, others), t), zero);
      const __m128i picked = _mm_or_si128(_mm_andnot_si128(within, load(kept + i)), _mm_and_si128(within, load(mean + i)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), picked);
    }
  return blocks * 16;
}

#if !defined(VELLUMINE_SINGLE_TARGET)
__attribute__((target("avx2"))) static inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) size_t ChooseColoursAvx2(const uint8_t* kept, const uint8_t* mean,
                                                          const uint8_t* distance, uint8_t* out, size_t pixels,
                                                          int tolerance) {
  const __m256i t = _mm256_set1_epi8(static_cast<char>(tolerance)), zero = _mm256_setzero_si256();
  // The same scheme on 96-byte blocks of 32 pixels. blendv takes the mean where within's bytes are
  // set.
  const size_t blocks = 3 * pixels / 96;
  for (size_t k = 0; k < blocks; ++k)
    for (int part = 0; part < 3; ++part) {
      const size_t i = 96 * k + 32 * static_cast<size_t>(part);
      const __m256i d = Load32(distance + i), before1 = Load32(distance + i - 1), before2 = Load32(distance + i - 2);
      const __m256i after1 = Load32(distance + i + 1), after2 = Load32(distance + i + 2);
      const __m256i first = Load32(Phases32.first + 32 * part), second = Load32(Phases32.second + 32 * part);
      const __m256i third = _mm256_andnot_si256(_mm256_or_si256(first, second), _mm256_cmpeq_epi8(zero, zero));
      const __m256i others = _mm256_or_si256(
          _mm256_or_si256(_mm256_and_si256(first, _mm256_max_epu8(after1, after2)),
                          _mm256_and_si256(second, _mm256_max_epu8(before1, after1))),
          _mm256_and_si256(third, _mm256_max_epu8(before2, before1)));
      const __m256i within = _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_max_epu8(d, others), t), zero);
      const __m256i picked = _mm256_blendv_epi8(Load32(kept + i), Load32(mean + i), within);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), picked);
    }
  return blocks * 32;
}
#endif

#endif

}  // namespace colour_ink_rows
