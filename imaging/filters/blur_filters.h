// Small-neighbourhood filters: soften, box blur, sharpen and the two median
// filters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "imaging/core/bitmap24.h"
#include "imaging/core/render_host.h"

// A white picture 2 * pad wider and higher than src, with src drawn
// unscaled at each offset in turn (later draws cover earlier ones). The
// padded work copies of the 9 x 9 and median filters are made this way.
Bitmap24 PaddedCopy(const Bitmap24& src, int pad, std::initializer_list<TPoint> offsets);

// Interior: (c + 2 * mean of the 3 x 3 block) div 3; first and last row
// average with left and right, first and last column with above and below;
// the corners keep their values. Reads the picture as it was on entry.
void Soften3x3(Bitmap24& bitmap);

// Exact divisions of the 3 x 3 filters as a multiply and a shift, for 16-bit
// vector lanes: sum / 9 for sums of nine bytes (0 .. 2295) and v / 3 for
// v up to 765 (a byte plus twice a mean); both proven exact over those
// ranges by the tests.
constexpr uint16_t DivideBy9(uint16_t sum) { return static_cast<uint16_t>((uint32_t{sum} * 7282u) >> 16); }
constexpr uint16_t DivideBy3(uint16_t v) { return static_cast<uint16_t>((uint32_t{v} * 21846u) >> 16); }

// Interior pixels become the mean of their 3 x 3 block; the border stays.
void BoxBlur3x3(Bitmap24& bitmap);

// Interior pixels: min(255, max(0, 5c - (sum of the 8 neighbours shr 3)) shr 2).
void Sharpen3x3(Bitmap24& bitmap);

// The median of n x n windows (n clamped to 2..11) on a copy of src padded
// with white to the right and below, so the right and bottom fringe turns
// white where the window lies mostly outside. Reports (v, H - n - 1, pass,
// passes) per window row; stops on AbortRendering with dst untouched.
// dst takes src's size.
void HistogramMedianFilter(const Bitmap24& src, Bitmap24& dst, int n, int pass, int passes,
                           RenderHost& host);

// The value at sorted position lastIndex div 2 of values[0..lastIndex],
// counting bins from start (the values' minimum) upward; 0 when none qualifies.
int HistogramMedian(const uint16_t* values, int lastIndex, int start);

// The median of each (2r + 1)^2 window, r = size div 2, clipped to the
// picture; an even count of values averages the two middle ones. Works
// column by column and stops on AbortRendering before a column, leaving the
// columns not done white. Returns the new picture.
Bitmap24 MedianFilter(const Bitmap24& src, int size, RenderHost& host);

// Counting sort of count bytes: ascending when direction is 1, otherwise descending.
void SortBytes(uint8_t* values, size_t count, int direction);
