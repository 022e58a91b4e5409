// The print-resolution reader and patcher on any bytes: a resolution in
// range, and a patch that changes at most the five density bytes.
#include <vector>

#include "imageio/jfif_density.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const int dpi = DpiFromJfif(bytes);
  if (dpi < 72 || dpi > 2400) __builtin_trap();
  std::vector<uint8_t> copy(data, data + size);
  if (PatchJfifDensity(copy, 600)) {
    if (copy.size() != size || DpiFromJfif(copy) != 600) __builtin_trap();
    const size_t j = static_cast<size_t>(FindJfifIdentifier(copy));
    for (size_t i = 0; i < size; ++i)
      if ((i < j + 7 || i > j + 11) && copy[i] != data[i]) __builtin_trap();
  }
  return 0;
}
