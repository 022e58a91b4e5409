// Pencil strokes along the luminance edges of a picture: the guide drawing of
// the paintings (DrawEdgeStrokes) and the two edge sketches, black and white
// (ApplySobelSketch, effect 1) and coloured (ApplyColourSobel, effect 2), which
// cross-hatch the flat areas. All three soften and texture their own result.
//
// Luminance L = (30 R + 59 G + 11 B) div 100. For every interior pixel the
// gradients g1 (left minus right) and g2 (top minus bottom) of its 3 x 3 block
// give a strength m = (|g1| + |g2|) shr 1 and a direction AngleTable[g1][g2].
// A stroke of length n and start darkness I0 darkens the pixels at
// +-(floor(cos a * k), floor(sin a * k)) by I0 - k for k = 0.. n while that is
// positive, never on the last row or column. Darkening saturates at 0, so
// strokes add up in any order.
//
// The hatching of the sketches draws one Random(3) per hatched pixel from the
// running sequence: the generator is not seeded, so hatching differs from run
// to run.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// The slider slots of effects 1 and 2 (the colour share is effect 2's only).
constexpr int kSobelThreshold = 0, kSobelIntensity = 1, kSobelStrokeLength = 2, kSobelDarken = 3,
              kSobelColourShare = 4;

// dst (src's size) becomes white with the edge strokes of src, then softened
// and textured by the finishing options of params. Stroke length n =
// (m shr 2) * length div 50, I0 = length * (m shr 1) div 50 - (150 - tone) div 4.
// In a final render: progress (y * 100 div H, 99, 1, 2) after each row, and
// every 20 rows a pump, a repaint of the result pane and the abort test (an
// abort returns at once, unfinished).
void DrawEdgeStrokes(const Bitmap24& src, Bitmap24& dst, int threshold, int tone, int length,
                     const TEffectParameters& params, RenderHost& host);

// Effect 1: edge strokes where m >= SliderValues[0], hatching elsewhere
// (darkness from SliderValues[3]), soften and texture by the options.
void ApplySobelSketch(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Effect 2: as effect 1 with its own stroke constants, then the drawing is
// mixed with the source colours by SliderValues[4] and saturated by 25.
void ApplyColourSobel(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// The whole chain of effects 1 and 2, for the final render (source and
// result pictures of the main window) and the live preview (crop and
// preview crop) alike: the routine alone, no finishing step after it.
void RenderPencilSketch2(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host);
void RenderPencilSketch3(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host);

// The manual brush's patches of effects 1 and 2: the routine alone, p -> q
// (it softens and textures on its own).
void PatchPencilSketch2(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
void PatchPencilSketch3(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription PencilSketch2Effect{
    1, 2, 83, "TForm1.ProcessSobelFilter",
    {{ShownRow("edge threshold", 43, 7), ShownRow("edge intensity", 44, 127),
      ShownRow("stroke length", 48, 30, PercentRange), ShownRow("darken or lighten", 46, 127),
      HiddenRow(NoCaptionLine)}},
    RenderPencilSketch2, RenderPencilSketch2, PatchPencilSketch2,
    0};

inline constexpr TEffectDescription PencilSketch3Effect{
    2, 3, 84, "TForm1.ProcessColourSobel",
    {{ShownRow("edge threshold", 43, 10), ShownRow("edge intensity", 44, 200),
      ShownRow("stroke length", 48, 20, PercentRange), ShownRow("darken or lighten", 46, 50),
      ShownRow("colour share", 45, 50)}},
    RenderPencilSketch3, RenderPencilSketch3, PatchPencilSketch3,
    0};
