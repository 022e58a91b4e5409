// The orientation a camera records in a JPEG's Exif block (APP1), and the
// turn that makes such a picture upright.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/core/bitmap24.h"

// 1 upright, 2 mirrored left-right, 3 turned half round, 4 mirrored top to
// bottom, 5 mirrored along the main diagonal, 6 to be turned a quarter
// clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// anticlockwise. 1 when the bytes hold no Exif block, no orientation tag, a
// value outside 1..8, or a block that is cut or malformed.
int ReadExifOrientation(std::span<const uint8_t> jpeg);

// Orientations 5 to 8 swap width and height.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The stored picture shown as the tag says. 2 to 4 work in place; 5 to 8
// make a new picture of the swapped size.
void ApplyExifOrientation(Bitmap24& picture, int orientation);
