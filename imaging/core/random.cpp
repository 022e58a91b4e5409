/*
 * Jumps the shared linear congruential seed ahead by any number of steps, composing the step's
 * affine map by repeated squaring instead of stepping one at a time.
 */
#include "imaging/core/random.h"

uint32_t RandSeed = 0;

namespace {
constexpr uint32_t kMultiplier = RandomMultiplier;
constexpr uint32_t kIncrement = RandomIncrement;
}  // namespace

uint32_t RandomSeedAfter(uint32_t seed, uint64_t count) {
  // Compose the affine map x -> a*x + c with itself by squaring.
  uint32_t accMul = 1, accAdd = 0;
  uint32_t curMul = kMultiplier, curAdd = kIncrement;
  while (count) {
    if (count & 1) {
      accMul = accMul * curMul;
      accAdd = accAdd * curMul + curAdd;
    }
    // Updated before curMul, since doubling the map to x -> a*a*x + (a*c + c) needs the old
    // multiplier; all products wrap modulo 2^32 like single steps.
    curAdd = curAdd * curMul + curAdd;
    curMul = curMul * curMul;
    count >>= 1;
  }
  return seed * accMul + accAdd;
}

void RandomSkip(uint64_t count) { RandSeed = RandomSeedAfter(RandSeed, count); }
