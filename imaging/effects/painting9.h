// Effect 27, the ninth painting: a watercolour painted from scratch on white
// paper with irregular flat daubs. From a random spot where the painting
// still differs from the source, 150 rays run out over the source until the
// colour strays too far; their smoothed ends make a polygon filled with the
// spot's colour, grained with the watercolour texture and blended in with an
// edge that fades with the distance from the spot. A lightness step and a
// multiply with edge strokes finish it.
#pragma once

#include <cstdint>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 27's slider slots.
constexpr int kPainting9Iterations = 0, kPainting9BrushSize = 1, kPainting9Precision = 2, kPainting9EdgeIntensity = 3,
              kPainting9Darken = 4;

// The ray cost factor of the brush size row: 13 at 0, 1 from 236 up.
int Painting9RayCost(int a1);
// Daub attempts per iteration, less one: W x H div 40000 within 1..100.
int Painting9Attempts(int width, int height);

// Paints src into dst, which must have src's size and is filled white first;
// src is only read. a0..a4 are slider rows 1..5. RandSeed := 1969. Loads
// the paint textures first when they are not loaded yet. Progress as pass 2
// of 2; an abort keeps the daubs painted so far, without the tone step and
// the edge multiply.
void ApplyPainting9(const Bitmap24& src, Bitmap24& dst, int a0, int a1, int a2, int a3, int a4,
                    const TEffectParameters& params, RenderHost& host);

// How the daubs were laid: the walk chooses them in order and lays them
// later, several at once. Tests set the two switches, which change the
// schedule and never the picture; the counts come back.
struct TPainting9Schedule {
  // Every daub laid before the next is chosen: the walk always waits.
  bool LayEachAtOnce = false;
  // No limit on the daubs pending: the walk waits only when it must.
  bool Unbounded = false;
  // Daubs chosen; times the walk waited for pending daubs it was about to
  // read or overlap; lays (batches laid at once); daubs laid in a batch
  // behind another.
  int64_t Daubs = 0, Waits = 0, Lays = 0, LaidAhead = 0;
  // Ray steps walked, and those of daubs whose rays were split among the
  // threads.
  int64_t RaySteps = 0, SplitRaySteps = 0;
};
void ApplyPainting9(const Bitmap24& src, Bitmap24& dst, int a0, int a1, int a2, int a3, int a4,
                    const TEffectParameters& params, RenderHost& host, TPainting9Schedule* schedule);

// The chains. Final: copies A and B of source, progress opened as pass 1,
// the painting A -> B, finished B -> A, A into result, progress closed.
// Preview: copies T and E, the painting T -> E, finished E -> crop. Patch:
// the painting patch -> out, finished in place.
void RenderPainting9(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewPainting9(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchPainting9(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription Painting9Effect{
    27, 19, 89, "TForm1.ProcessPainting9",
    {{ShownRow("iterations", 70, 7), ShownRow("brush size", 52, 170),
      ShownRow("brush precision", 51, 90, PercentRange), ShownRow("edge intensity", 44, 127),
      ShownRow("darken or lighten", 46, 10)}},
    RenderPainting9, PreviewPainting9, PatchPainting9,
    efFinishing | efPreviewFinishesItself | efResultFromSourceFirst | efCentresPanes};
