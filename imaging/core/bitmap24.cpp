#include "imaging/core/bitmap24.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "imaging/core/numeric.h"

namespace {

size_t DefaultBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return size_t{8} << 30;
  return static_cast<size_t>(pages) / 4 * 3 * static_cast<size_t>(pageSize);
}

std::atomic<size_t> gBudget{DefaultBudget()};
std::atomic<size_t> gInUse{0};
std::function<bool(size_t)>& FailureHook() {
  static std::function<bool(size_t)> hook;
  return hook;
}

uint8_t* AllocatePicture(size_t bytes) {
  if (bytes == 0) return nullptr;
  if (FailureHook() && FailureHook()(bytes)) throw std::bad_alloc();
  size_t used = gInUse.load();
  do {
    if (bytes > gBudget.load() || used > gBudget.load() - bytes) throw std::bad_alloc();
  } while (!gInUse.compare_exchange_weak(used, used + bytes));
  uint8_t* p = new (std::nothrow) uint8_t[bytes];
  if (!p) {
    gInUse -= bytes;
    throw std::bad_alloc();
  }
  return p;
}

void FreePicture(uint8_t* p, size_t bytes) {
  if (!p) return;
  delete[] p;
  gInUse -= bytes;
}

void FillRow(uint8_t* row, int width, TColor colour) {
  const uint8_t b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
  if (b == g && g == r) {
    std::memset(row, b, static_cast<size_t>(width) * 3);
    return;
  }
  for (int x = 0; x < width; ++x) {
    row[3 * x] = b;
    row[3 * x + 1] = g;
    row[3 * x + 2] = r;
  }
}

}  // namespace

namespace PictureMemory {
void SetBudget(size_t bytes) { gBudget = bytes; }
size_t Budget() { return gBudget; }
size_t InUse() { return gInUse; }
void SetFailureHook(std::function<bool(size_t)> hook) { FailureHook() = std::move(hook); }
}  // namespace PictureMemory

Bitmap24::Bitmap24(int width, int height) { SetSize(width, height); }

Bitmap24::Bitmap24(const Bitmap24& other) : Canvas(other.Canvas) {
  data_ = AllocatePicture(other.bytes_);
  if (data_) std::memcpy(data_, other.data_, other.bytes_);
  width_ = other.width_;
  height_ = other.height_;
  stride_ = other.stride_;
  bytes_ = other.bytes_;
}

Bitmap24& Bitmap24::operator=(const Bitmap24& other) {
  if (this != &other) {
    Bitmap24 copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Bitmap24::Bitmap24(Bitmap24&& other) noexcept
    : Canvas(other.Canvas),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)),
      bytes_(std::exchange(other.bytes_, 0)),
      data_(std::exchange(other.data_, nullptr)) {}

Bitmap24& Bitmap24::operator=(Bitmap24&& other) noexcept {
  if (this != &other) {
    Release();
    Canvas = other.Canvas;
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    bytes_ = std::exchange(other.bytes_, 0);
    data_ = std::exchange(other.data_, nullptr);
  }
  return *this;
}

Bitmap24::~Bitmap24() { Release(); }

void Bitmap24::Release() {
  FreePicture(data_, bytes_);
  data_ = nullptr;
  bytes_ = 0;
}

void Bitmap24::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const size_t stride = StrideFor(width);
  if (height > 0 && stride > std::numeric_limits<size_t>::max() / static_cast<size_t>(height))
    throw std::bad_alloc();
  const size_t bytes = (width > 0 && height > 0) ? stride * static_cast<size_t>(height) : 0;
  uint8_t* data = AllocatePicture(bytes);
  const int keepW = std::min(width, width_), keepH = std::min(height, height_);
  for (int y = 0; bytes != 0 && y < height; ++y) {
    uint8_t* row = data + static_cast<size_t>(y) * stride;
    int from = 0;
    if (y < keepH && keepW > 0) {
      std::memcpy(row, Row(y), static_cast<size_t>(keepW) * 3);
      from = keepW;
    }
    FillRow(row + 3 * from, width - from, Canvas.Brush.Color);
    std::memset(row + 3 * static_cast<size_t>(width), 0, stride - 3 * static_cast<size_t>(width));
  }
  Release();
  data_ = data;
  bytes_ = bytes;
  stride_ = stride;
  width_ = width;
  height_ = height;
}

uint8_t* Bitmap24::ScanLine(int y) {
  if (y < 0 || y >= height_) throw RangeError("Scan line index out of range");
  return Row(y);
}

const uint8_t* Bitmap24::ScanLine(int y) const {
  if (y < 0 || y >= height_) throw RangeError("Scan line index out of range");
  return Row(y);
}

void Bitmap24::Fill(TColor colour) {
  for (int y = 0; y < height_; ++y) FillRow(Row(y), width_, colour);
}

bool Bitmap24::SamePixels(const Bitmap24& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  for (int y = 0; y < height_; ++y)
    if (std::memcmp(Row(y), other.Row(y), static_cast<size_t>(width_) * 3) != 0) return false;
  return true;
}
