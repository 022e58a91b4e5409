// The program's one pseudo-random generator: a 32-bit linear congruential
// sequence. Effects seed it when they start so the same parameters give the
// same picture.
#pragma once

#include <array>
#include <cstdint>

extern uint32_t RandSeed;

// The step on a seed the caller holds: the seed advances and the result is
// 0..n-1 (the high 32 bits of seed * n); n <= 0 gives 0 after advancing, as
// the unsigned product does for 0. A hot loop may keep its seed in a
// register and put it back into RandSeed before anything else draws.
constexpr uint32_t RandomMultiplier = 134775813u;
constexpr uint32_t RandomIncrement = 1u;
inline int RandomFrom(uint32_t& seed, int n) {
  seed = seed * RandomMultiplier + RandomIncrement;
  if (n <= 0) return 0;
  return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
}

// The same step on RandSeed; inline, as the effects draw in their hottest
// loops.
inline int Random(int n) { return RandomFrom(RandSeed, n); }

// Advances the seed by count steps in O(log count), as count calls would.
void RandomSkip(uint64_t count);

// The seed after count steps from seed, without touching RandSeed.
uint32_t RandomSeedAfter(uint32_t seed, uint64_t count);

// The seed after k steps is a * seed + c; entry k - 1 holds {a, c} for
// k = 1 .. N, so a loop can work out several seeds ahead at once, none
// waiting on another.
template <int N>
constexpr std::array<std::array<uint32_t, 2>, N> RandomAffineSteps() {
  std::array<std::array<uint32_t, 2>, N> t{};
  uint32_t a = 1, c = 0;
  for (auto& e : t) {
    a = a * RandomMultiplier;
    c = c * RandomMultiplier + RandomIncrement;
    e = {a, c};
  }
  return t;
}
