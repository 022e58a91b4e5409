// The 3-D brush's per-row arithmetic: a row of a dab's lanes (its brush
// offsets, each with the paint it lays) against the source and the canvas
// under them. A plain build and, on x86-64, an AVX2 build that gives the same
// bytes; the brush takes the widest one the processor runs, chosen once, and
// the tests hold the vector build to the plain one.
#pragma once

#include <cstdint>

namespace brush3d_rows {

// How a dab fades its paint where it strays from the source: a small
// stroke by delta x 10 div 22, else a calm spot (delta below Calm, or every
// spot of a tiny stroke) by div 18 and the rest by div 12.
struct TFadeRule {
  int16_t Calm;
  bool CalmAlways, Small;
};

// The vector builds read this many lanes past a row's last (the per-lane
// arrays; three times as many entries for the per-byte ones) and store as
// many fades past it, so every lane array ends with this much spare room.
inline constexpr int LanePadding = 16;

// n lanes against the source pixels under them (src: n BGR pixels). delta
// = |B - mixB| + |G - mixG| + |R - mixR| + 1; each lane's fade, weight less
// delta's fade, clamped to 0..255 and 0 when below 5, goes to fade; painting
// is set non-zero when any lane lays something. Returns the lanes in conflict
// (valid 1 and delta at least 500). A lane that is not valid has a weight
// far below any fade's reach, so it fades to 0.
using FadeRowFn = int (*)(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                          const int16_t* weight, const int16_t* valid, int16_t* fade, int n, TFadeRule rule,
                          int& painting);
// The lanes in conflict among n lanes, as FadeRowFn counts them, without
// their fades.
using ConflictRowFn = int (*)(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                              const int16_t* valid, int n);
// Lays n lanes of paint with their fades on the canvas pixels dst: per
// byte, with paint = inv x fade and keep = 256 - fade,
//   dst = (keep x dst + ((paint x mix) >> 8)) >> 8.
// inv3 and mix3 hold each lane's value three times, once per byte, mix3 as
// mix << 8 (so the product's top half is (paint x mix) >> 8). A fade of 0
// leaves the pixel as it is.
using BlendRowFn = void (*)(uint8_t* dst, const int16_t* fade, const uint16_t* inv3, const uint16_t* mix3, int n);

int FadeRowPlain(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                 const int16_t* weight, const int16_t* valid, int16_t* fade, int n, TFadeRule rule, int& painting);
int ConflictRowPlain(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                     const int16_t* valid, int n);
void BlendRowPlain(uint8_t* dst, const int16_t* fade, const uint16_t* inv3, const uint16_t* mix3, int n);
#if defined(__x86_64__)
// Sixteen lanes a step; only where resample_rows::HasAvx2().
int FadeRowAvx2(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                const int16_t* weight, const int16_t* valid, int16_t* fade, int n, TFadeRule rule, int& painting);
int ConflictRowAvx2(const uint8_t* src, const int16_t* mixB, const int16_t* mixG, const int16_t* mixR,
                    const int16_t* valid, int n);
void BlendRowAvx2(uint8_t* dst, const int16_t* fade, const uint16_t* inv3, const uint16_t* mix3, int n);
#endif

// The widest builds this processor runs.
FadeRowFn WidestFadeRow();
ConflictRowFn WidestConflictRow();
BlendRowFn WidestBlendRow();

}  // namespace brush3d_rows
