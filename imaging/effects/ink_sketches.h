// The two pen-and-ink sketches. Effect 3 draws outlines where the colour
// changes sharply and fills the rest with one of nine scanned hatch tiles by
// tone; effect 21 thresholds against a local reference and then cleans the
// black-and-white drawing with SmudgeShading.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 3's slider slots.
constexpr int kInk1Threshold = 0, kInk1OutlineIntensity = 1, kInk1Darken = 3;
// Effect 21's slider slots.
constexpr int kInk2Detail = 0, kInk2Lighten = 1, kInk2Smudge = 2;

// The built-in sheet of the nine 100 x 200 hatch tiles, 3 across and 3 down,
// from the densest (tile 0) to the sparsest (tile 8).
inline constexpr const char* HatchTilesPictureName = "Form1ImageList1";

// Effect 3. Changes source in place (box blur, brightness +10, saturation
// +25), then destination (source's size) gets outlines (V or D above
// SliderValues[0]), hatching for tones 0..224 and white paper above; row 0
// and column 0 stay white. Softens and textures by the options (strengths 128,
// 256, 512, tile period the tile's size). Progress (y - 1, H - 2, 1, 1) per
// row; an abort at a row returns at once, unfinished.
void ApplyPenAndInkSketch(Bitmap24& source, Bitmap24& destination, const TEffectParameters& params,
                          RenderHost& host);

// Effect 21, first stage, in place: every pixel becomes black or white
// against a reference from its 9 x 9 neighbourhood, the host's source mean
// colour and SliderValues[1]; then pixels with a low 5 x 5 edge response
// (below 5 * (SliderValues[0] - 15)) become black. The number is not used.
void ApplyPenAndInk2(Bitmap24& picture, int ignored, const TEffectParameters& params, RenderHost& host);

// Effect 21, second stage, in place: up to 11 rounds turn white pixels in dark
// surroundings black and black pixels in light ones white, judged by a 7 x 7
// pyramid-weighted mean of the red channel against SliderValues[2] and
// 255 - SliderValues[2]; then green and blue take the red. Nothing happens
// when SliderValues[2] is 0.
void SmudgeShading(Bitmap24& picture, const TEffectParameters& params, RenderHost& host);

// The whole chain of effect 3 for the final render and the live preview:
// a copy of source through ApplyPenAndInkSketch into result; no finishing
// step after it.
void RenderPenAndInkSketch1(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                            RenderHost& host);

// The whole chain of effect 21 for the final render and the live preview:
// a copy of source through ApplyPenAndInk2 (with 100) and SmudgeShading, then
// the finishing step into result.
void RenderPenAndInkSketch2(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                            RenderHost& host);

// The manual brush's patches. Effect 3: the routine alone on a copy of p, into q.
// Effect 21: the first stage and three smudge passes on a copy of p, finished into q.
void PatchPenAndInkSketch1(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
void PatchPenAndInkSketch2(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription PenAndInk1Effect{
    3, 8, 87, "TForm1.ProcessPenandInkSketch",
    {{ShownRow("edge threshold", 43, 50), ShownRow("outline intensity", 44, 50),
      HiddenRow(45, 90, PercentRange), ShownRow("darken or lighten", 46, 110), HiddenRow(NoCaptionLine)}},
    RenderPenAndInkSketch1, RenderPenAndInkSketch1, PatchPenAndInkSketch1,
    efCentresPanes};

inline constexpr TEffectDescription PenAndInk2Effect{
    21, 9, 87, "TForm1.ProcessPenandInkSketch2",
    {{ShownRow("level of details", 200, 40), ShownRow("lighten", 46, 160),
      ShownRow("smudge threshold", 54, 40, PercentRange), HiddenRow(54), HiddenRow(54)}},
    RenderPenAndInkSketch2, RenderPenAndInkSketch2, PatchPenAndInkSketch2,
    efFinishing | efPreviewFinishesItself | efCentresPanes};
