// Integer helpers shared by every picture routine, and the layer's size limits.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The error a picture routine raises when a picture exceeds the layer's
// row-pointer table or row index range. It travels to the caller.
class RangeError : public std::runtime_error {
 public:
  explicit RangeError(const std::string& what = "Range check error") : std::runtime_error(what) {}
};

// Routines with row-pointer tables handle rows 0..MaxImageRows-1.
inline constexpr int MaxImageRows = 15001;
// Every routine that indexes pixels in a row handles columns 0..32767.
inline constexpr int MaxImageColumns = 32768;
// StretchBilinear15 indexes row bytes 0..65535.
inline constexpr int MaxStretch15Columns = 21845;

// Throws RangeError when a picture, with `margin` rows added around it,
// is taller than a row-pointer table holds; the message says how tall the
// picture itself may be.
inline void CheckRowTable(int height, int margin = 0) {
  if (height > MaxImageRows - margin)
    throw RangeError("The picture is too tall for this effect: at most " + std::to_string(MaxImageRows - margin) +
                     " pixels");
}
// Throws RangeError when a picture, with `margin` columns added, is wider
// than the routine can index; the message says how wide it may be.
inline void CheckColumns(int width, int limit = MaxImageColumns, int margin = 0) {
  if (width > limit - margin)
    throw RangeError("The picture is too wide for this effect: at most " + std::to_string(limit - margin) +
                     " pixels");
}

// a*b/c with a 64-bit intermediate, rounded to nearest with halves away from
// zero; -1 when c is 0 (what the desktop's MulDiv gives).
int MulDiv(int a, int b, int c);

// Rounds to the nearest integer, halves to the even neighbour. Throws
// RangeError when the value does not fit an int (overflow never wraps).
int RoundHalfEven(double v);

// Clamps to 0..255.
inline constexpr uint8_t ClampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
