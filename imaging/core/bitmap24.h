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
namespace PictureMemory {
// Bytes all live pictures may hold together; the default is three quarters
// of the machine's memory.
void SetBudget(size_t bytes);
size_t Budget();
size_t InUse();
// Tests provoke a failure: the hook sees each request and returns true to
// make it fail. An empty function removes it.
void SetFailureHook(std::function<bool(size_t bytes)> hook);
}  // namespace PictureMemory

class Bitmap24 {
 public:
  Bitmap24() = default;
  Bitmap24(int width, int height);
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
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }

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
  int width_ = 0;
  int height_ = 0;
  size_t stride_ = 0;
  size_t bytes_ = 0;
  uint8_t* data_ = nullptr;
};
