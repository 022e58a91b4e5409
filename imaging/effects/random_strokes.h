// Random turned brush stamps, each kept only where it brings the canvas
// closer to the source, shrinking by a tenth a stage: effect 15 (brushstrokes),
// effect 16 (oil pastel) and the brush-stroke frame's border.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// The slider slots of effects 15 and 16.
constexpr int kStrokesMinSize = 0, kStrokesMaxSize = 1, kStrokesCount = 2, kStrokesEdgeIntensity = 3,
              kStrokesPrecision = 4;

// How far the painter lays strokes ahead of the ones committed (tests):
// as it chooses (ahead only on a large picture), one at a time (nothing is
// ever worked out again), ahead whatever the picture's size, or ahead and
// working every stroke out again when it is committed.
enum class TStrokeLookahead { Normal, OneAtATime, Ahead, RedoEvery };

// What one run did, for tests and benchmarks.
struct TRandomStrokeProbe {
  TStrokeLookahead Lookahead = TStrokeLookahead::Normal;  // set by the caller
  int64_t Strokes = 0;  // strokes committed
  int64_t Ahead = 0;    // of them, worked out before their turn (by a worker, or while the head was awaited)
  int64_t Redone = 0;   // worked out again: an earlier kept stroke over them was committed after
  int64_t Waits = 0;    // positions that waited for the strokes laid ahead before them
  std::vector<int> StrokeSides;  // the tip side of every stroke tried, in order
  int64_t Accepted = 0;
  int64_t OpeningStrokes = 0;    // strokes tried in the opening phase
  int Scans = 0;                 // whole-picture scans after a long position search
  bool NoPosition = false;       // the stages ended because no pixel could ever qualify
  int64_t Budget = 0;            // strokes per stage times the square of the side
  int StartSide = 0;
};

// What a stroke's decision sums over its block (tests): the channel sums
// and the count of the inks it takes, the old error, and the new error with
// the inks' mean colour, summed to the end.
struct TStrokeBlockSums {
  int64_t Sum[3] = {0, 0, 0};
  int64_t Inks = 0;
  int64_t OldError = 0;
  int64_t NewError = 0;
};

// Those sums as the painter's workers make them (workers), which read
// nothing outside the block [left, left + side) x [top, top + side) of the
// pictures, or as the one-thread painter does, which may read a chunk past
// a row's end: tip is the tip picture (ink where its red is below 250), src
// and dst the bytes of pixel (0, 0) of width x height pictures whose rows
// lie stride bytes apart. wide: the 32-byte steps where the processor has
// them.
TStrokeBlockSums SumStrokeBlock(const Bitmap24& tip, const uint8_t* src, const uint8_t* dst, ptrdiff_t stride,
                                int width, int height, int left, int top, bool wide, bool workers);

// Effect 15 on src (contrasted in place) into dst (made src's size, on the
// near-white canvas): minimum and maximum tip side, density, edge strength,
// precision. Seeds the generator with 1969 and opens with a dense
// underpainting. Reads DoubleBrushSize, UseCustomBrush and MaxBoost. Clears
// Busy when it completes. Paints nothing while FinishingBusy is set in a
// preview. Sides above 501 or pictures past the row tables: RangeError.
void PaintRandomStrokes(Bitmap24& src, Bitmap24& dst, int minimumSize, int maximumSize, int density,
                        int edgeStrength, int precision, const TEffectParameters& params, RenderHost& host,
                        TRandomStrokeProbe* probe = nullptr);

// The brush-stroke frame's painter: as effect 15 on a band of the picture,
// but on the frame's fill colour and without the opening phase.
void PaintFrameStrokes(Bitmap24& src, Bitmap24& dst, int minimumSize, int maximumSize, int density,
                       int edgeStrength, int precision, TColor fillColour, const TEffectParameters& params,
                       RenderHost& host, TRandomStrokeProbe* probe = nullptr);

// Effect 16: pastel stamps on a pale sheet, then darkening, saturation and
// contrast. src is contrasted in place. Draws from the running sequence.
// When row 2 is not above row 1, row 1's slider is moved to row 2's value
// first (silently). Clears Busy when it completes and when it stops.
void ApplyPencilStrokes(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host,
                        TRandomStrokeProbe* probe = nullptr);

// Chains. Final: result := the effect of a copy of source, finished in place.
// Preview: crop := the effect of a copy of source (the table finishes it).
// Patch: Q := the effect of P, finished in place. Effect 15's final and
// preview chains first move row 1 down to row 2 (silently); its patch
// leaves the sliders alone.
void RenderPainting7(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewPainting7(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchPainting7(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
void RenderOilPastel(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewOilPastel(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchOilPastel(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription Painting7Effect{
    15, 17, 95, "TForm1.ProcessRandomStrokes",
    {{ShownRow("smallest brush", 64, 10), ShownRow("largest brush", 65, 200),
      ShownRow("number of strokes", 66, 50, PercentRange), ShownRow("edge intensity", 44, 30),
      ShownRow("stroke precision", 67, 190)}},
    RenderPainting7, PreviewPainting7, PatchPainting7,
    efFinishing};

inline constexpr TEffectDescription OilPastelEffect{
    16, 4, 85, "TForm1.ProcessPencilStrokes",
    {{ShownRow("smallest stroke", 68, 0), ShownRow("largest stroke", 69, 200),
      ShownRow("iterations", 70, 20, PercentRange), ShownRow("edge intensity", 44, 100),
      ShownRow("filter precision", 71, 200)}},
    RenderOilPastel, PreviewOilPastel, PatchOilPastel,
    efFinishing};
