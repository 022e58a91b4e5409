// The destination-row arithmetic of the two bilinear resamplers, each in a
// plain build and the vector builds for x86-64, all giving the same bytes.
// A resampler takes the widest build the processor runs, chosen once; the
// tests hold every build to the plain one.
//
// A row mixes four gathered planes of n bytes: the top-left, top-right,
// bottom-left and bottom-right taps of every destination byte, with the
// byte's column fraction fx and the row's fraction fy.
//
// StretchBilinear (16.16, fx and fy < 65536): wTR = round(fx wT / 65536)
// with wT = 65536 - fy, wBR = round(fx wB / 65536) with wB = fy + 1, and
//   out = ((TL << 16) + (BL - TL) fy + BL + (TR - TL) wTR + (BR - BL) wBR) >> 16.
// StretchBilinear15 (17.15, fx given doubled, 2 fx < 65536, fy < 32768): wTR
// = fx wT >> 15 and wBR = fx fy >> 15 with wT = 32768 - fy, the four weights
// summing to exactly 32768, and
//   out = ((TL << 15) + (BL - TL) fy + (TR - TL) wTR + (BR - BL) wBR) >> 15.
#pragma once

#include <cstddef>
#include <cstdint>

namespace resample_rows {

using MixRowFn = void (*)(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br,
                          const uint16_t* fraction, uint32_t fy, uint8_t* out, size_t n);

void MixRow16Plain(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* fraction,
                   uint32_t fy, uint8_t* out, size_t n);
void MixRow15Plain(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* doubled,
                   uint32_t fy, uint8_t* out, size_t n);
#if defined(__x86_64__)
// The SSE2 baseline, eight bytes a step.
void MixRow16Sse2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* fraction,
                  uint32_t fy, uint8_t* out, size_t n);
void MixRow15Sse2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* doubled,
                  uint32_t fy, uint8_t* out, size_t n);
// Sixteen bytes a step; only where HasAvx2().
void MixRow16Avx2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* fraction,
                  uint32_t fy, uint8_t* out, size_t n);
void MixRow15Avx2(const uint8_t* tl, const uint8_t* tr, const uint8_t* bl, const uint8_t* br, const uint16_t* doubled,
                  uint32_t fy, uint8_t* out, size_t n);
bool HasAvx2();

// Gathers the taps of `groups` groups of destination pixels from one source
// row: group g loads the 16 bytes at row + starts[g] and shuffles them by
// masks[32 g .. 32 g + 15] into left + g * groupBytes and by the next 16
// into right + g * groupBytes. Each store is 16 bytes wide, the bytes past
// groupBytes left for the next group (or the caller) to overwrite. AVX2 only.
void GatherGroupsAvx2(const uint8_t* row, const uint32_t* starts, const uint8_t* masks, size_t groups,
                      size_t groupBytes, uint8_t* left, uint8_t* right);
#endif

// The widest builds this processor runs.
MixRowFn WidestMixRow16();
MixRowFn WidestMixRow15();

}  // namespace resample_rows
