// Small GIF writers for tests and fuzzing seeds (Qt writes no GIF): one
// frame, every pixel a literal code and a clear code often enough that the
// code width never grows, so the data is simple and still valid LZW.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// palette: red, green, blue of 2^k colours (k from 1 to 8); indices[y *
// width + x] picks a pixel's colour.
inline std::vector<uint8_t> UncompressedGif(int width, int height, const std::vector<uint8_t>& palette,
                                            const std::vector<uint8_t>& indices) {
  int bitsPerColour = 1;
  while ((3u << bitsPerColour) < palette.size()) ++bitsPerColour;
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  const auto put16 = [&out](int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(width);
  put16(height);
  // A global table, its colour resolution the table's own.
  out.insert(out.end(), {static_cast<uint8_t>(0x80 | ((bitsPerColour - 1) << 4) | (bitsPerColour - 1)), 0, 0});
  out.insert(out.end(), palette.begin(), palette.end());
  out.resize(out.size() + (3u << bitsPerColour) - palette.size(), 0);
  out.push_back(0x2C);
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  out.push_back(0);  // no local table, not interlaced
  const int codeSize = std::max(2, bitsPerColour);
  out.push_back(static_cast<uint8_t>(codeSize));
  const uint32_t clear = 1u << codeSize;
  const int codeBits = codeSize + 1;
  // Half the codes the width holds before it would grow: far from the edge
  // where decoders differ.
  const size_t clearEvery = clear / 2;
  std::vector<uint8_t> data;
  uint32_t buffer = 0;
  int filled = 0;
  const auto code = [&](uint32_t c) {
    buffer |= c << filled;
    filled += codeBits;
    while (filled >= 8) {
      data.push_back(static_cast<uint8_t>(buffer & 0xFF));
      buffer >>= 8;
      filled -= 8;
    }
  };
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    if (i % clearEvery == 0) code(clear);
    code(indices[i]);
  }
  code(clear + 1);  // end of information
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

// A two-colour picture: bits[y * width + x] picks colour 0 (red) or 1 (blue).
inline std::vector<uint8_t> TinyGif(int width, int height, const std::vector<uint8_t>& bits) {
  std::vector<uint8_t> indices(bits.size());
  std::transform(bits.begin(), bits.end(), indices.begin(), [](uint8_t b) { return b ? 1 : 0; });
  return UncompressedGif(width, height, {255, 0, 0, 0, 0, 255}, indices);
}
