/*
 * MulDiv divides the magnitude of the 64-bit product by the divisor's magnitude and restores the
 * sign afterwards; RoundHalfEven rounds with std::nearbyint and throws when the result lies
 * outside int.
 */
#include "imaging/core/numeric.h"

#include <cmath>
#include <limits>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const uint64_t up = static_cast<uint64_t>(p < 0 ? -p : p);
  const uint64_t uc = static_cast<uint64_t>(c < 0 ? -static_cast<int64_t>(c) : c);
  // Adding half the divisor first rounds halves away from zero: 7 * 1 / 2 gives (7 + 1) / 2 = 4,
  // and -7 * 1 / 2 gives -4.
  const uint64_t q = (up + uc / 2) / uc;
  if (q > static_cast<uint64_t>(std::numeric_limits<int>::max())) return -1;
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}

int RoundHalfEven(double v) {
  const double r = std::nearbyint(v);
  if (!(r >= static_cast<double>(std::numeric_limits<int>::min()) &&
        r <= static_cast<double>(std::numeric_limits<int>::max())))
    throw RangeError("Invalid floating point operation");
  return static_cast<int>(r);
}
