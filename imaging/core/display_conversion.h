// The panes draw a picture through a 32-bit display image (0xFFRRGGBB
// words, as the toolkit's RGB32 format holds them); this fills a block of
// one from the picture, the rows split among threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/core/bitmap24.h"

// Pixels (left .. left + width - 1, top .. top + height - 1) of the picture
// into the same pixels of the display image whose row y starts at
// display + y * displayStride bytes. The block must lie inside both.
void ConvertToDisplayWords(const Bitmap24& picture, int left, int top, int width, int height, uint8_t* display,
                           ptrdiff_t displayStride);

// The same for a picture shown at a fraction of its size: display pixel
// (x, y) of the block (in display coordinates) is the rounded mean of the
// picture's pixels (x * factor .. x * factor + factor - 1, likewise in y),
// fewer at the right and bottom edges. The display image is the picture's
// size divided by factor, rounded up; factor 1 is the plain conversion.
void ConvertToReducedDisplayWords(const Bitmap24& picture, int factor, int left, int top, int width, int height,
                                  uint8_t* display, ptrdiff_t displayStride);
