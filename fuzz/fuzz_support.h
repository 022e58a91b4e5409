// What every harness shares: a memory budget small enough that a header
// claiming a huge picture is refused quickly instead of exhausting the
// fuzzer's memory limit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/core/bitmap24.h"

inline void LimitPictureMemory() { PictureMemory::SetBudget(size_t{64} << 20); }
