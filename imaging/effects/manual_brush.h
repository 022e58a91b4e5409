// The manual retouch brush: the soft tip, the per-pixel opacity mask a stroke
// lowers, the purple tint that shows the stroke, and the blend of the
// rendered patch into the result through the mask. The windows keep the tint
// on a layer over the pane; nothing here writes a mark into a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/bitmap32.h"

inline constexpr int MinBrushSize = 5;
inline constexpr int MaxBrushSize = 199;
inline constexpr int DefaultBrushSize = 99;
inline constexpr int MinBrushStrength = 5;
inline constexpr int MaxBrushStrength = 100;
// A stroke's box is widened by this many pixels each way before the patch.
inline constexpr int StrokeBoxMargin = 10;

// The side of the square brush cursor for the main zoom (percent) and the
// brush size: zoom x size div 120 within 16..250, plus one, doubled with "X 2".
int BrushCursorSide(int zoomPercent, int brushSize, bool doubled);
// The working tip's side: the size made even, doubled with "X 2".
int ManualBrushTipSide(int brushSize, bool doubled);
// The mask value a tip red t leaves at a strength (5..100): weaker strengths
// never reach 0.
int MaskValueForTip(int tipRed, int strength);
// The brush size after one wheel step: up (forward) shrinks by 5 down to 5,
// down grows by 5 up to 199.
int BrushSizeAfterWheel(int size, bool wheelUp);

// The working tip: the tip picture resampled to side x side.
Bitmap24 MakeManualBrushTip(const Bitmap24& tipPicture, int side);

// The tint of one pixel (red, green, blue) under a tip grey t: purple where
// the tip is dark, unchanged where t is 250 or more.
struct TRgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const TRgb&) const = default;
};
TRgb TintPixel(TRgb pixel, int tipRed);

// The opacity of the brush over the result: 255 untouched, lower shows more of
// the rendered patch. Flat row-major Width x Height, indexed against its own
// size, charged to the picture budget (std::bad_alloc when it does not fit).
class TBrushMask {
 public:
  TBrushMask() = default;
  // Made anew with this size, every value 255.
  void Reset(int width, int height);
  // Every value back to 255, the size kept.
  void Clear();
  void Free();
  bool Empty() const { return values_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint8_t At(int x, int y) const { return values_[Index(x, y)]; }
  uint8_t& At(int x, int y) { return values_[Index(x, y)]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> values_;
  PictureMemory::Reservation reservation_;
};

// The pixels a stroke has lowered, grown while stamping: after the release
// it is the rows and columns where the mask is below 255, widened by the
// margin and kept inside the result (right and bottom exclusive).
struct TStrokeBox {
  int MinX = 0, MinY = 0, MaxX = -1, MaxY = -1;  // inclusive, empty while MaxX < MinX
  bool Empty() const { return MaxX < MinX || MaxY < MinY; }
  void Add(int x, int y);
  void Add(const TStrokeBox& other);
  // Widened by the margin and clipped to width x height: {left, top, right, bottom}.
  TRect Widened(int width, int height) const;
};

// One stamp of the tip with its top-left at (x, y) of the result: lowers the
// mask by the minimum rule where the tip lies inside the result and grows
// the box over the values it lowered below 255; where tint is given (the
// result's size) its pixels under a dark tip become the tinted colour of the
// result's pixel (or of the tint already there), opaque.
void StampManualBrush(const Bitmap24& tip, int strength, int x, int y, TBrushMask& mask, TStrokeBox& box,
                      const Bitmap24* result = nullptr, Bitmap32* tint = nullptr);

// The stamp centres that carry a stroke from one pointer position to the
// next: evenly spaced along the segment, at most `spacing` pixels apart in
// either direction, the first one step after `from` and the last exactly at
// `to`; just `to` when the two are that close or equal.
std::vector<TPoint> StampCentresAlong(TPoint from, TPoint to, int spacing);
// The spacing at which a tip's stamps merge into one smooth stroke: an
// eighth of its side, at least one pixel.
int StampSpacing(int tipSide);
// Stamps the tip (centred) at every centre along the segment, so a fast
// pointer leaves a continuous stroke instead of separate dabs. The mask's
// minimum rule makes the extra stamps change nothing but the gaps.
void StampManualBrushAlong(const Bitmap24& tip, int strength, TPoint from, TPoint to, TBrushMask& mask,
                           TStrokeBox& box, const Bitmap24* result = nullptr, Bitmap32* tint = nullptr);

// One channel of the blend: m = 255 keeps p, m = 0 gives q.
inline int BlendThroughMaskChannel(int m, int p, int q) { return (m * p + q * (255 - m)) / 255; }

// Blends the rendered patch q (its top-left at the box's corner) into the
// result inside box, through the mask. Only pixels inside the result, the
// mask and the box change; a pixel outside q blends with white.
void BlendThroughMask(Bitmap24& result, const Bitmap24& q, const TBrushMask& mask, const TRect& box);

// A block of `from` with its top-left at (x, y), of the size of `to`: the
// parts outside `from` come out white.
void CopyClippedBlock(const Bitmap24& from, int x, int y, Bitmap24& to);
