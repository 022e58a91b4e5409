// Bitmap32: a small picture with an alpha channel, four bytes a pixel in the
// order blue, green, red, alpha, rows packed without padding. Used for the
// few pictures that carry opacity (the 3-D brush, the script veil); all
// effect work stays on Bitmap24.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height) { SetSize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  ptrdiff_t Stride() const { return static_cast<ptrdiff_t>(width_) * 4; }

  // Discards the old pixels; the new ones are transparent black.
  void SetSize(int width, int height) {
    width_ = width > 0 && height > 0 ? width : 0;
    height_ = width > 0 && height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  }

  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride()); }
  const uint8_t* Row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(Stride());
  }
  uint8_t* Pixel(int x, int y) { return Row(y) + 4 * static_cast<size_t>(x); }
  const uint8_t* Pixel(int x, int y) const { return Row(y) + 4 * static_cast<size_t>(x); }

  bool operator==(const Bitmap32& other) const {
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};
