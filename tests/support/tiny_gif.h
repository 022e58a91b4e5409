// A small GIF writer for tests and fuzzing seeds (Qt writes no GIF): one
// frame of a two-colour picture, its codes kept at three bits by a clear
// code after every two pixels, so the data is simple and still valid LZW.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// bits[y * width + x] picks colour 0 (red) or 1 (blue).
inline std::vector<uint8_t> TinyGif(int width, int height, const std::vector<uint8_t>& bits) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  const auto put16 = [&out](int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(width);
  put16(height);
  out.insert(out.end(), {0x80, 0, 0});                  // a global table of two colours
  out.insert(out.end(), {255, 0, 0, 0, 0, 255});        // red, blue
  out.push_back(0x2C);
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  out.push_back(0);  // no local table, not interlaced
  out.push_back(2);  // the smallest code size
  std::vector<uint8_t> data;
  uint32_t buffer = 0;
  int filled = 0;
  const auto code = [&](uint32_t c) {
    buffer |= c << filled;
    filled += 3;
    while (filled >= 8) {
      data.push_back(static_cast<uint8_t>(buffer & 0xFF));
      buffer >>= 8;
      filled -= 8;
    }
  };
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    if (i % 2 == 0) code(4);  // clear
    code(bits[i] ? 1 : 0);
  }
  code(5);  // end of information
  if (filled > 0) data.push_back(static_cast<uint8_t>(buffer & 0xFF));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);     // the frame's block terminator
  out.push_back(0x3B);  // trailer
  return out;
}
