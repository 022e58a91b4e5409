// Reading the little-endian fields of a file header; the caller has checked
// that the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imageio/picture_codec.h"

inline uint32_t Le32(PictureBytes b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t Le16(PictureBytes b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
