// The stamped brush-stroke engine and the two paintings built on it: effect 4,
// watercolour (grey strokes from an edge drawing, colour walks, a watercolour
// texture) and effect 20, expressive brushstrokes (coloured strokes over the
// source, large then small).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"
#include "imaging/effects/stroke_fit.h"

// Effect 4's slider slots.
constexpr int kPainting1Blending = 0, kPainting1EdgeIntensity = 1, kPainting1Passes = 2, kPainting1Darken = 3,
              kPainting1Texture = 4;
// Effect 20's slider slots.
constexpr int kPainting8BrushSize = 0, kPainting8Strokes = 1, kPainting8Precision = 2, kPainting8Contrast = 3,
              kPainting8Details = 4;

// Which progress and preview reports the engine makes: those of effect 4,
// of effect 20, or none (the engine run by anything else).
enum class TBrushProgress { None, Watercolour, Expressive };

// What one engine run did, for tests; and the switch to its plain loops, so
// the fast paths can be checked against them.
struct TBrushStrokeProbe {
  bool PlainCode = false;
  bool InkListFit = false;  // the fit over the tips' ink lists, as without AVX2
  int64_t Stamps = 0;       // first-phase strokes painted
  int64_t Cells = 0;        // second-phase cells visited
  int64_t CellStrokes = 0;  // second-phase strokes painted
  int FirstPhaseRows = 0;   // rows the first phase finished
};

// What the engine reads of its source besides the pixels: the edge map and,
// for the fit over the dense block, the source's channel planes. Runs over
// one source, unchanged between them, may share them: the first run makes
// them and the next ones read them.
struct TBrushSourceMaps {
  int Width = 0, Height = 0;
  std::unique_ptr<uint8_t[]> Edges;
  PictureMemory::Reservation PlanesCharge;
  stroke_fit::TPlanes Planes;
};

// Paints dst (src's size; what it holds shows between the strokes) with
// brush strokes fitted to src: each accepted pixel tries ten turned tips of
// size x size (odd sizes are raised by one), stamps the best fit in the mean
// colour it covers, then every size x size cell stamps its best budget + 1
// fits again, the best last. Seeds the generator with 1969. Reads
// UseCustomBrush, SliderValues[1] (cool-down) and SliderValues[2] (threshold).
// Returns at once when AbortRendering is set on entry; on a later abort it
// keeps the strokes painted. Size above 256 or below 1, budget outside
// 0..2500, a picture taller than MaxImageRows: RangeError. maps, if given,
// are src's, or empty.
void PaintBrushStrokes(const Bitmap24& src, Bitmap24& dst, int size, int budget, int range, int pass,
                       TBrushProgress progress, const TEffectParameters& params, RenderHost& host,
                       TBrushStrokeProbe* probe = nullptr, TBrushSourceMaps* maps = nullptr);

// Effect 4 from src into dst (made src's size). Clears Busy when it completes.
// A failure (lack of memory) ends the progress display and travels on.
void ApplyPainting(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Effect 20: src is contrasted in place, dst (a copy of the source) is painted
// over. Sets Busy at its start in a final render.
void ApplyExpressivePainting(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// The tip sizes, budget and acceptance ranges effect 20 passes to the engine.
struct TExpressiveSizes {
  int LargeSize, SmallSize, Budget, LargeRange, SmallRange;
};
TExpressiveSizes ExpressiveSizes(const TEffectParameters& params);

// Chains. Final: result := the effect of a copy of source, finished.
// Preview: crop is the effect of a copy of source (the table finishes it).
// Patch: Q := the effect of P, finished in place.
void RenderPainting1(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewPainting1(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchPainting1(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
// Effect 20: result holds a copy of source on entry and is painted over.
void RenderPainting8(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewPainting8(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchPainting8(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

namespace brush_detail {
struct TStrokeRecord {
  int32_t Score;
  uint8_t Tip, Red, Green, Blue;
};
inline constexpr int32_t NoScore = 99'999'999;
// The positions a cell paints, best first: the records of the window
// (columns left..right-1, rows top..bottom-1) with the lowest scores up to
// threshold, at most budget + 1, ties in column-then-row order. Scan is the
// plain repeated scan; the other the sort the engine uses.
// records: width per row.
std::vector<TPoint> CollectCellByScan(TStrokeRecord* records, int width, TRect window, int budget, int64_t threshold);
std::vector<TPoint> CollectCellBySort(const TStrokeRecord* records, int width, TRect window, int budget,
                                      int64_t threshold);
// A place the first phase fitted, with its record.
struct TFittedPlace {
  int32_t X, Y;
  TStrokeRecord Record;
};
// The same picks from the fitted places of a window, given in any order:
// reorders them so that the picks come first, best first, and returns how
// many there are.
size_t CollectCellFromPlaces(TFittedPlace* first, TFittedPlace* last, int budget, int64_t threshold);
inline std::vector<TPoint> CollectCellByScan(std::vector<TStrokeRecord>& records, int width, TRect window,
                                             int budget, int64_t threshold) {
  return CollectCellByScan(records.data(), width, window, budget, threshold);
}
inline std::vector<TPoint> CollectCellBySort(const std::vector<TStrokeRecord>& records, int width, TRect window,
                                             int budget, int64_t threshold) {
  return CollectCellBySort(records.data(), width, window, budget, threshold);
}
}  // namespace brush_detail

inline constexpr TEffectDescription Painting1Effect{
    4, 11, 89, "TForm1.ProcessPainting",
    {{ShownRow("colour blending", 49, 90), ShownRow("edge intensity", 44, 110),
      ShownRow("walk passes", 50, 25, PercentRange), ShownRow("darken or lighten", 46, 140),
      ShownRow("watercolour texture", 55, 50)}},
    RenderPainting1, PreviewPainting1, PatchPainting1,
    efFinishing | efResultFromSourceFirst | efCentresPanes};

inline constexpr TEffectDescription Painting8Effect{
    20, 18, 199, "TForm1.ProcessExpressivePainting",
    {{ShownRow("largest brush", 65, 50), ShownRow("number of strokes", 66, 25),
      ShownRow("stroke precision", 67, 70, PercentRange), ShownRow("contrast", 47, 85),
      ShownRow("level of details", 200, 215)}},
    RenderPainting8, PreviewPainting8, PatchPainting8,
    efFinishing};
