// Bitmap24: the one picture type of all picture work. Blue, green, red, three
// bytes a pixel; each row starts on a 4-byte boundary and is reached through
// ScanLine. A new or grown bitmap is filled with the canvas brush colour,
// white by default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Colours are $00BBGGRR integers: red in the low byte.
using TColor = uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c & 0xFF); }
inline constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
inline constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct TPoint {
  int X = 0;
  int Y = 0;
};

// Covers Left <= x < Right, Top <= y < Bottom.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
};

enum class TPenStyle { psSolid, psDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

// What the drawing services (drawing.h) carry between calls.
struct TCanvasState {
  TPen Pen;
  TBrush Brush;
  TPoint PenPos;
};

// Every picture allocation passes this budget. Linux overcommits, so without
// it a huge picture would not fail where the program can still recover.
// Large blocks (a megabyte and more) are rounded to whole pages, advised to
// the kernel for huge pages, and on release kept in a small pool for the
// next picture of about the same size: a fresh 12-megapixel mapping costs
// thousands of page faults before a pixel is written. Pooled blocks count as
// in use; they are given back when an allocation would otherwise fail and
// whenever ReleasePool is called (the program calls it when it falls idle).
namespace PictureMemory {
// Bytes all live pictures and the pool may hold together; the default is
// three quarters of the machine's memory.
void SetBudget(size_t bytes);
size_t Budget();
size_t InUse();
// The part of InUse held by the pool, free for the taking.
size_t Pooled();
void ReleasePool();
// Tests provoke a failure: the hook sees each request, pooled or not, and
// returns true to make it fail. An empty function removes it.
void SetFailureHook(std::function<bool(size_t bytes)> hook);
// Tests prove a routine writes every pixel of the pictures it makes with
// kEveryPixelWritten: with a pattern byte set (0..255) those pictures start
// filled with it instead of with whatever their block held; -1 switches it off.
void SetUnfilledPattern(int byte);

// Charges a large table that is not a picture (per-pixel sums, records) to
// the same budget for as long as it lives, so such a table fails like a
// picture would: std::bad_alloc when the budget (or the failure hook) refuses.
// The caller allocates the table itself, after the reservation succeeded.
class Reservation {
 public:
  Reservation() = default;
  explicit Reservation(size_t bytes);
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  Reservation(Reservation&& other) noexcept;
  Reservation& operator=(Reservation&& other) noexcept;
  ~Reservation();
  size_t Bytes() const { return bytes_; }

 private:
  size_t bytes_ = 0;
};
}  // namespace PictureMemory

// Makes a picture without the white fill, for a caller that writes every
// pixel before anything reads it.
struct EveryPixelWrittenTag {
  explicit EveryPixelWrittenTag() = default;
};
inline constexpr EveryPixelWrittenTag kEveryPixelWritten{};

class Bitmap24 {
 public:
  Bitmap24() = default;
  Bitmap24(int width, int height);
  // Pixels undefined (padding zero): every one must be written before use.
  Bitmap24(int width, int height, EveryPixelWrittenTag);
  Bitmap24(const Bitmap24& other);
  Bitmap24& operator=(const Bitmap24& other);
  Bitmap24(Bitmap24&& other) noexcept;
  Bitmap24& operator=(Bitmap24&& other) noexcept;
  ~Bitmap24();

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // Bytes from one row to the next.
  ptrdiff_t Stride() const { return static_cast<ptrdiff_t>(stride_); }
  static size_t StrideFor(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

  // Keeps the old pixels at the top-left; the new area takes Canvas.Brush.Color.
  // A new size whose bytes fit the present block reuses it.
  void SetSize(int width, int height);

  // Row y, 0 = top. A row outside 0..Height()-1 raises RangeError.
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;
  // Unchecked row access for inner loops that have checked their bounds.
  uint8_t* Row(int y) { return data_ + static_cast<size_t>(y) * stride_; }
  const uint8_t* Row(int y) const { return data_ + static_cast<size_t>(y) * stride_; }

  // Every pixel takes the colour.
  void Fill(TColor colour);
  // Same size and same bytes (padding excluded).
  bool SamePixels(const Bitmap24& other) const;

  TCanvasState Canvas;

 private:
  void Release();
  // Takes a block for width x height; pixels undefined, padding zero.
  void Allocate(int width, int height);
  // In place: rows moved to the new stride, the new area filled.
  void Reshape(int width, int height, size_t stride);
  int width_ = 0;
  int height_ = 0;
  size_t stride_ = 0;
  size_t bytes_ = 0;
  size_t capacity_ = 0;  // of the block, bytes_ or more
  uint8_t* data_ = nullptr;
};
