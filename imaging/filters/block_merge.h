// The merge of 2 x 2 blocks that Painting 2 and 3 and the cartoon sweep
// share: a block's right, lower and diagonal pixels join its first pixel
// when their largest channel difference from it (red counted twice) is
// below (sum of its channels) div 30 + bias; the joined pixels and the first
// take their mean, rounded up only when the remainder is above half. A pass
// covers the blocks of the grid shifted by offset (0 or 1) in both
// directions, (height / 2 - 1) rows of (width / 2 - 1) blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/core/bitmap24.h"

// One pass straight on the picture's pixels, for any bias.
void MergeBlocksByPixel(Bitmap24& picture, int offset, int bias);

// The picture held as six planes, each channel's even and odd columns
// apart, so that a row pair's blocks lie side by side and a pass goes
// through them in vector lanes. Passes change the planes only; WriteTo puts
// them back.
class TBlockMergePlanes {
 public:
  // The bias a pass on the planes takes: its arithmetic is in 16 bits.
  static constexpr int MaxBias = 1000;
  static bool Takes(int bias) { return bias >= -MaxBias && bias <= MaxBias; }

  explicit TBlockMergePlanes(const Bitmap24& picture);
  // beforeRowPair, when given, runs before each row pair, as a pump would.
  void Pass(int offset, int bias, const std::function<void()>& beforeRowPair = {});
  void WriteTo(Bitmap24& picture) const;

 private:
  uint8_t* At(int channel, int parity, int y) {
    return planes_.data() + ((static_cast<size_t>(channel) * 2 + parity) * height_ + y) * stride_;
  }
  const uint8_t* At(int channel, int parity, int y) const {
    return planes_.data() + ((static_cast<size_t>(channel) * 2 + parity) * height_ + y) * stride_;
  }

  int width_, height_;
  size_t stride_;
  std::vector<uint8_t> planes_;
};
