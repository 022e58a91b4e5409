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

// Throws RangeError when a picture is taller than a row-pointer table holds.
inline void CheckRowTable(int height) {
  if (height > MaxImageRows) throw RangeError();
}
// Throws RangeError when a picture is wider than the routine can index.
inline void CheckColumns(int width, int limit = MaxImageColumns) {
  if (width > limit) throw RangeError();
}

// a*b/c with a 64-bit intermediate, rounded to nearest with halves away from
// zero; -1 when c is 0 (what the desktop's MulDiv gives).
int MulDiv(int a, int b, int c);

// Rounds to the nearest integer, halves to the even neighbour. Throws
// RangeError when the value does not fit an int (overflow never wraps).
int RoundHalfEven(double v);

// Clamps to 0..255.
inline constexpr uint8_t ClampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
