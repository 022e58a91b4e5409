// Effects 10 ("Pixelation") and 11 ("Colored dots"): the picture rebuilt
// from random squares or outlined discs in the mean source colour they
// cover, from the largest size down, each kept only where it brings the
// canvas closer to the source or the canvas is still blank.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// The slider slots of effects 10 and 11.
constexpr int kShapesAbstraction = 0, kShapesCount = 1, kShapesSaturation = 2, kShapesMinSize = 3,
              kShapesMaxSize = 4;

enum class TShapeKind { FilledSquare, OutlinedDisc };

// The shape sizes: SliderValues[3] div 5 + 2 up to SliderValues[4] div 5 + 3.
struct TShapeSizes {
  int Min = 0;
  int Max = 0;
};
TShapeSizes ColouredShapeSizes(int minimumRow, int maximumRow);

// Shapes tried at one size (the tries are this plus one): the picture's
// share for the size, scaled by the number row, times 300, plus one; three
// times as many in the live preview (Busy clear) below 5000; at most 100000.
int64_t ColouredShapeCount(int width, int height, int size, TShapeSizes sizes, int numberRow, bool busy);

// The routine of both effects; the shape kind is the only difference. dst
// becomes a white picture of src's size that receives the shapes, then the
// saturation of SliderValues[2]. A maximum below the minimum moves row 4 down
// to row 5 with the host's silent slider write. Sets no seed. In a final
// render of the whole picture (Busy set, no manual brush) the result pane
// shows the work as it grows. An abort before a shape returns at once
// (Busy unchanged, no saturation); otherwise Busy is cleared at the end.
void ApplyColouredShapes(const Bitmap24& src, Bitmap24& dst, TShapeKind kind, const TEffectParameters& params,
                         RenderHost& host);
void ApplyColouredSquares(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);
void ApplyColouredCircles(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// The chains (the preview runs the routine alone and its table finishes).
// Final: a work picture gets the shapes, then the finishing step into
// result. Patch: into result (the copy of the patch), finished in place.
void RenderColouredShapes(const Bitmap24& source, Bitmap24& result, TShapeKind kind, const TEffectParameters& params,
                          RenderHost& host);
void PatchColouredShapes(const Bitmap24& patch, Bitmap24& result, TShapeKind kind, const TEffectParameters& params,
                         RenderHost& host);
namespace coloured_shapes_detail {
// The measure of one try over columns x0..x1 and rows y0..y1 (inclusive,
// clipped): the source's and the canvas's channel means (B, G, R), the
// source's spread around its mean + 15 and the canvas's distance from the
// source, each a truncated mean over the pixels. Fast and plain forms agree.
struct TFit {
  int Count = 0;
  int Mean[3] = {0, 0, 0};
  int Canvas[3] = {0, 0, 0};
  int E1 = 0;
  int E2 = 0;
};
TFit MeasureFit(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1);
TFit MeasureFitPlain(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1);
// Down every column of the canvas, running sums of its bytes and of its
// distance from the source (channels together), each restarting every 64
// rows so that both fit 16 bits and a change costs at most the rest of its
// blocks. A window's totals then take its columns from two rows (three
// across a block's end) instead of all its bytes. Exact integers, as
// summing the pixels.
class TCanvasSums {
 public:
  // Block height in rows: 64 x 3 x 255 stays below 2^16.
  static constexpr int Block = 64;
  TCanvasSums(const Bitmap24& src, const Bitmap24& dst);
  // After the canvas changed within columns x0..x1 and rows y0..y1
  // (inclusive; clipped here).
  void Update(const Bitmap24& src, const Bitmap24& dst, int x0, int x1, int y0, int y1);
  // Totals over columns x0..x1 and rows y0..y1, inclusive, inside the
  // picture and not empty.
  void Window(int x0, int x1, int y0, int y1, int64_t& canvas, int64_t& distance) const;
  // Hints the processor to fetch a window's entries.
  void Prefetch(int x0, int x1, int y0, int y1) const;

  // The canvas is also kept in tiles of 16 x 16 pixels, each holding the
  // largest distance of one of its pixels from the source, or Bright when
  // one of its pixels has bytes summing to 3 x 251 or more (as a blank
  // canvas must somewhere). This gives the largest of the tiles that the
  // window (inside the picture, not empty) touches: a window whose every
  // pixel is closer to the source than a limit and none bright enough for
  // a blank canvas is known without its sums. The tiles stay small enough
  // for the first-level cache at the preview's sizes.
  static constexpr int Tile = 16;
  static constexpr int Bright = 0xFFFF;
  int LargestTileDistance(int x0, int x1, int y0, int y1) const;

 private:
  // Line y + 1 holds row y: the canvas sum in each entry's low half, the
  // distance in its high half, from the first row of y's block down to y.
  // Line 0 is zero.
  uint32_t* Line(int line) const { return entries_.get() + static_cast<size_t>(line) * width_; }
  // Tiles from the entries of columns x0..x1 and rows y0..y1 on.
  void RebuildTiles(int x0, int x1, int y0, int y1);
  int width_ = 0, height_ = 0, tilesAcross_ = 0;
  PictureMemory::Reservation charge_;
  std::unique_ptr<uint32_t[]> entries_;
  std::unique_ptr<uint16_t[]> tiles_;
};
// Whether a try over the window keeps its shape: the canvas is still blank
// there, or spread + E1 < E2. When kept, fit holds the measure (else it may
// not). The running sums decide most tries without the full measure.
bool ShapeKept(const Bitmap24& src, const Bitmap24& dst, const TCanvasSums& sums, int x0, int x1, int y0, int y1,
               int spread, TFit& fit);
}  // namespace coloured_shapes_detail

inline constexpr TEffectDescription ColouredSquaresEffect{
    10, 22, 97, "TForm1.ProcessColouredSquares",
    {{ShownRow("abstraction", 56, 65), ShownRow("number of squares", 57, 100),
      ShownRow("saturation", 45, 55, PercentRange), ShownRow("smallest size", 58, 15),
      ShownRow("largest size", 59, 180)}},
    // The preview is the routine alone.
    WithKind<RenderColouredShapes, TShapeKind::FilledSquare>, WithKind<ApplyColouredShapes, TShapeKind::FilledSquare>,
    WithKind<PatchColouredShapes, TShapeKind::FilledSquare>,
    efFinishing};

inline constexpr TEffectDescription ColouredCirclesEffect{
    11, 23, 98, "TForm1.ProcessColouredCircles",
    {{ShownRow("abstraction", 56, 65), ShownRow("number of circles", 60, 100),
      ShownRow("saturation", 45, 55, PercentRange), ShownRow("smallest radius", 61, 15),
      ShownRow("largest radius", 62, 180)}},
    WithKind<RenderColouredShapes, TShapeKind::OutlinedDisc>, WithKind<ApplyColouredShapes, TShapeKind::OutlinedDisc>,
    WithKind<PatchColouredShapes, TShapeKind::OutlinedDisc>,
    efFinishing};
