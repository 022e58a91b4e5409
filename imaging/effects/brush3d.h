// Effect 28, the 3-D brush painting: strokes of a bristle brush whose relief
// lies in its alpha channel, from long and coarse to short and fine over
// about 1800 levels, each turned along the colour edges of the source,
// taking the colour under its centre and fading where its paint would stray
// too far from the source beneath.
#pragma once

#include <cstdint>
#include <functional>

#include "imaging/core/bitmap24.h"
#include "imaging/core/bitmap32.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 28's slider slots.
constexpr int kPainting10BrushSize = 0, kPainting10Iterations = 1, kPainting10Abstraction = 2, kPainting10Strength = 3,
              kPainting10Saturation = 4;

// The brush's working size: a picture of another size is drawn unscaled at
// the top left of a transparent one of this size.
inline constexpr int Brush3DWidth = 94;
inline constexpr int Brush3DHeight = 95;

// The brush of one run: picture (null: a transparent brush, nothing is
// painted) placed on the working size, each alpha scaled by
// min(alpha x strength div 255, 255); colour channels as they are.
Bitmap32 PrepareBrush3D(const Bitmap32* picture, int strength);

// Sweeps of each level: max((W div 20) x (H div 20) div 100, 1).
int Brush3DSweeps(int width, int height);
// The opacity scale of row 4: row 4 div 2 + 128.
inline int Brush3DStrength(int s3) { return s3 / 2 + 128; }

// The work the walk does between two pumps, about 20 ms on one thread, in
// lane steps (one lane of a dab faded, or faded and blended, at one step of
// its stroke) and their like.
inline constexpr int64_t Brush3DPumpWork = 12'000'000;

// What a run tells and takes besides its pictures (tests).
struct TBrush3DStats {
  // Every dab that gets past the edge gate.
  std::function<void(int level)> OnDab;
  // Every dab decided, with the work it cost, on the calling thread.
  std::function<void(int64_t work)> OnWork;
  // The work between pumps instead of Brush3DPumpWork, when positive.
  int64_t PumpWork = 0;
};

// The two variants: the preview's and the brush patch's (`ApplyBrush3DPainting`,
// "X 2" doubling the stroke, start point free) and the final render's
// (`ApplyPainting10`, "X 2" tripling it, start point clamped into the picture).
// src is changed (saturation); dst becomes white at src's size and receives
// the painting, sharpened three times at the end. RandSeed := 69006. An abort
// is seen once per sweep of an even level and returns without the sharpening.
// A picture under 3 pixels either way gets no strokes, only the sharpening.
void ApplyBrush3DPainting(Bitmap24& src, Bitmap24& dst, int s0, int s1, int s2, int s3, int s4, bool doubleSize,
                          RenderHost& host, const TBrush3DStats* stats = nullptr);
void ApplyPainting10(Bitmap24& src, Bitmap24& dst, int s0, int s1, int s2, int s3, int s4, bool doubleSize,
                     RenderHost& host, const TBrush3DStats* stats = nullptr);

// The chains. Final: a copy of source painted into result (the pane's
// picture), finished in place, inside a one-pass progress frame. Preview:
// copies T and E, the preview variant T -> E, finished E -> crop. Patch: the
// preview variant of a copy of patch into out, finished in place.
void RenderPainting10(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewBrush3DPainting(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host);
void PatchBrush3DPainting(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription Painting10Effect{
    28, 20, 95, "TForm1.ProcessPainting10",
    {{ShownRow("smallest brush", 64, 50), ShownRow("iterations", 70, 50),
      ShownRow("abstraction", 56, 50, PercentRange), ShownRow("strength", 50, 130),
      ShownRow("saturation", 161, 130)}},
    RenderPainting10, PreviewBrush3DPainting, PatchBrush3DPainting,
    efFinishing | efPreviewFinishesItself | efResultFromSourceFirst | efCentresPanes};
