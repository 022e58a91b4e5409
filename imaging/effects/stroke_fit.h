// The brush-stroke engine's fit over a dense block: the source split into
// one byte plane per channel and each tip held as row masks and weights, so
// that the ink sums and the score run over whole rows in vector steps. Only
// where the processor has AVX2 (Available); the engine keeps its ink-list
// fit otherwise. Both give the same numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/core/bitmap24.h"

namespace stroke_fit {

bool Available();

// The source's channels as planes with room to read 32 bytes past any
// column of a row.
struct TPlanes {
  int Width = 0, Height = 0;
  ptrdiff_t Stride = 0;
  // Written whole by MakePlanes, rows at once, so not cleared first.
  std::unique_ptr<uint8_t[]> Blue, Green, Red;
};
void MakePlanes(const Bitmap24& src, TPlanes& planes);

// One tip of size x size: per row, 32 * Chunks bytes of mask (255 on an ink)
// and as many 16-bit weights (ink << 5, 0 off the inks) in the order the
// score's byte-to-word widening visits the pixels.
struct TTipRows {
  int Size = 0, Chunks = 0;
  std::vector<uint8_t> Mask;
  std::vector<uint16_t> Weight;
};
// red: the tip's red bytes, size x size, row after row; an ink where below 245.
void MakeTipRows(const uint8_t* red, int size, TTipRows& rows);

// The channel sums (blue, green, red) over the tip's inks with the tip's
// top-left pixel at the planes' (left, top); the block lies inside.
void InkSums(const TPlanes& planes, const TTipRows& tip, int left, int top, int64_t sums[3]);

// The tip's score against the mean colour: the sum over its inks of
// ((|R - mr| + |G - mg| + |B - mb|) * ink) shr 5. Once the sum passes bound
// it may stop adding and return any value above bound.
int64_t Score(const TPlanes& planes, const TTipRows& tip, int left, int top, int mr, int mg, int mb, int64_t bound);

}  // namespace stroke_fit
