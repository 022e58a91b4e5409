/*
 * Tests and parses digits-only texts; parsing stops growing at INT_MAX rather than overflowing.
 */
#include "platform/digits.h"

#include <algorithm>
#include <climits>
#include <cstdint>

bool IsNumber(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int DigitsValue(std::string_view text) {
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    // Capping at each step keeps v small: "9999999999" stops at 2147483647.
    v = std::min<int64_t>(v * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(v);
}
