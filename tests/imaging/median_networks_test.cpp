// The median networks checked on every 0/1 input, 64 inputs per word: a
// min/max network that picks the right rank for all 0/1 inputs picks it for
// all inputs.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "imaging/filters/median_networks.h"

namespace {

using namespace median_networks;

// Bit b of lane word `word`, as the value of input p for the inputs
// word * 64 + 0 .. 63 (input p is bit p of the input's number).
uint64_t InputLanes(uint64_t word, int p) {
  static constexpr uint64_t kLow[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
                                       0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
  if (p < 6) return kLow[p];
  return (word >> (p - 6)) & 1 ? ~0ull : 0ull;
}

// Lanes whose input has at least `need` ones among `bits` inputs.
uint64_t AtLeast(uint64_t word, int need) {
  uint64_t lanes = 0;
  for (int b = 0; b < 64; ++b)
    if (std::popcount(word * 64 + static_cast<uint64_t>(b)) >= need) lanes |= 1ull << b;
  return lanes;
}

}  // namespace

TEST(MedianNetworks, SortsOfThreeAndFive) {
  for (unsigned input = 0; input < 32; ++input) {
    uint64_t v[5];
    for (int i = 0; i < 5; ++i) v[i] = (input >> i) & 1;
    Sort5(v);
    for (int i = 0; i < 4; ++i) EXPECT_LE(v[i], v[i + 1]) << input;
    EXPECT_EQ(static_cast<int>(v[0] + v[1] + v[2] + v[3] + v[4]), std::popcount(input));
    uint64_t a = input & 1, b = (input >> 1) & 1, c = (input >> 2) & 1;
    Sort3(a, b, c);
    EXPECT_TRUE(a <= b && b <= c) << input;
    EXPECT_EQ(static_cast<int>(a + b + c), std::popcount(input & 7u));
  }
}

TEST(MedianNetworks, TwoByTwoAndThreeByThreeOnEveryInput) {
  // 2 x 2: the second smallest of four, from two sorted columns.
  uint64_t col[4];
  for (int p = 0; p < 4; ++p) col[p] = InputLanes(0, p);
  const uint64_t second = SecondOfSortedPairs(Lo(col[0], col[1]), Hi(col[0], col[1]), Lo(col[2], col[3]), Hi(col[2], col[3]));
  EXPECT_EQ(second & 0xFFFF, AtLeast(0, 3) & 0xFFFF);

  // 3 x 3: 2^9 inputs in 8 words.
  for (uint64_t word = 0; word < 8; ++word) {
    uint64_t lo[3], mid[3], hi[3];
    for (int j = 0; j < 3; ++j) {
      lo[j] = InputLanes(word, 3 * j);
      mid[j] = InputLanes(word, 3 * j + 1);
      hi[j] = InputLanes(word, 3 * j + 2);
      Sort3(lo[j], mid[j], hi[j]);
    }
    EXPECT_EQ(MedianOfSortedColumns3(lo, mid, hi), AtLeast(word, 5)) << word;
  }
}

TEST(MedianNetworks, FiveByFiveOnEveryInput) {
  // 2^25 inputs in 2^19 words.
  uint64_t wrong = 0;
  for (uint64_t word = 0; word < (1u << 19); ++word) {
    uint64_t rank[5][5];
    for (int j = 0; j < 5; ++j) {
      uint64_t column[5];
      for (int k = 0; k < 5; ++k) column[k] = InputLanes(word, 5 * j + k);
      Sort5(column);
      for (int k = 0; k < 5; ++k) rank[k][j] = column[k];
    }
    // The median of 25 zeros and ones is 1 exactly when 13 or more are 1.
    uint64_t expected = 0;
    const int high = std::popcount(word);
    for (int b = 0; b < 64; ++b)
      if (high + std::popcount(static_cast<unsigned>(b)) >= 13) expected |= 1ull << b;
    wrong += MedianOfSortedColumns5(rank) != expected;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(MedianNetworks, SixByCountsOnEverySortedInput) {
  // Sort6 on every 0/1 input.
  for (unsigned input = 0; input < 64; ++input) {
    uint8_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = (input >> i) & 1;
    Sort6(v);
    int ones = 0;
    for (int i = 0; i < 6; ++i) ones += v[i];
    for (int i = 0; i < 5; ++i) EXPECT_LE(v[i], v[i + 1]) << input;
    EXPECT_EQ(ones, std::popcount(input));
  }
  // The 6 x 6 median from sorted columns: a sorted 0/1 column is its count
  // of ones, so 7^6 inputs cover every thresholded one.
  int wrong = 0;
  int ones[6] = {};
  for (int input = 0; input < 117649; ++input) {
    for (int j = 0, rest = input; j < 6; ++j, rest /= 7) ones[j] = rest % 7;
    uint8_t rank[6][6];
    int total = 0;
    for (int j = 0; j < 6; ++j) {
      total += ones[j];
      for (int k = 0; k < 6; ++k) rank[k][j] = k >= 6 - ones[j] ? 1 : 0;
    }
    // The 18th smallest of 36 is 1 exactly when 19 or more are 1.
    wrong += MedianOfSortedColumns6(rank) != (total >= 19 ? 1 : 0);
  }
  EXPECT_EQ(wrong, 0);
}
