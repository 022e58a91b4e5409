// Effect 24, the fifth pencil sketch: short slanted pencil lines by tone,
// outline strokes along the edges, scanned pencil tiles laid in by tone and
// the source colour brought into the dark parts, then colour, sharpening and
// contrast steps and its own soften and paper texture.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 24's slider slots.
constexpr int kPencil5Threshold = 0, kPencil5Intensity = 1, kPencil5Blending = 2, kPencil5Darken = 3,
              kPencil5Colour = 4;

// Draws the sketch of source into dst (made source's size and filled with its
// own brush colour first). Draws from the random sequence as it stands; the
// pencil tiles leave the seed at 1969, so a repeated run gives the same
// picture. Stops at the end of a row that sees AbortRendering, keeping what
// it drew. In a final render it shows the sketch growing in the result pane.
void ApplyPencilSketch5(const Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Lays the ten pencil tiles of "RepositoryPencilImageList" into the sketch in
// dst, in place, the tile chosen by the brightness of source's pixel and
// shown where the sketch is light, at strength 2 * SliderValues[2] / 255.
void StampPencilTexture(const Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// The steps after the last pass: saturation and equalisation for colour
// intensities above 50, adaptive sharpen, soften and paper texture options.
void FinishPencilSketch5(Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Effect 24's final chain: the sketch of a copy of source becomes result.
// The preview: the sketch of the crop straight into crop.
void RenderPencilSketch5(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host);
void PreviewPencilSketch5(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                          RenderHost& host);

// The manual brush's patch of effect 24: the routine alone, p -> q.
void PatchPencilSketch5(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription PencilSketch5Effect{
    24, 6, 82, "TForm1.ProcessPencilSketch5",
    {{ShownRow("edge threshold", 43, 50), ShownRow("edge intensity", 44, 150),
      ShownRow("texture blending", 63, 25, PercentRange), ShownRow("darken or lighten", 46, 128),
      ShownRow("colour", 45, 200)}},
    RenderPencilSketch5, PreviewPencilSketch5, PatchPencilSketch5,
    efResultFromSourceFirst | efCentresPanes};
