// Effect 18, the colour-ink cartoon: flat colour areas from thresholded
// neighbourhood averaging, coloured outlines, black ink where an edge kernel
// answers low, lighter colours elsewhere, and the paper texture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 18's slider slots.
constexpr int kInkColourBlending = 0, kInkEdgeIntensity = 1, kInkIterations = 2, kInkDarken = 3;

// The entry point. source is softened in place (hand it a copy); dst becomes
// the finished result of source's size. Softens and textures by itself, so no
// finishing step follows it.
void ApplyColourInk(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// The flat-colour pass ApplyColourInk runs: pre-filters, SliderValues[2] + 1
// averaging iterations, colour outlines, a soften and the paper texture.
// Changes source; dst takes source's size. Reports progress in a final
// render and stops at the start of an iteration that sees AbortRendering,
// dst then holding the last finished iteration.
void ColourInkPass(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Effect 18's chains. Final: the routine on a copy of source, its outcome
// becomes result. Preview: with Busy set, the routine from a copy of source
// into crop.
void RenderColourInk(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewColourInk(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);

// The manual brush's patch of effect 18: the routine alone on a copy of p,
// into q; it softens and textures on its own.
void PatchColourInk(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

// The averaging's per-pixel pick over a row: out takes, byte for byte, the
// kept colour where some channel's distance exceeds the tolerance, else the
// mean. A plain build and vector builds for x86-64 giving the same bytes; the
// pass takes the widest the processor runs, chosen once.
namespace colour_ink_rows {
// Pixels from .. pixels - 1.
void ChooseColoursPlain(const uint8_t* kept, const uint8_t* mean, const uint8_t* distance, uint8_t* out, size_t from,
                        size_t pixels, int tolerance);
#if defined(__x86_64__)
// Whole vectors from pixel 0, returning the pixels done (the rest is left to
// the plain build). distance is read two bytes beyond both ends of the row;
// the tolerance is 0 .. 254.
size_t ChooseColoursSse2(const uint8_t* kept, const uint8_t* mean, const uint8_t* distance, uint8_t* out,
                         size_t pixels, int tolerance);
// Only where resample_rows::HasAvx2().
size_t ChooseColoursAvx2(const uint8_t* kept, const uint8_t* mean, const uint8_t* distance, uint8_t* out,
                         size_t pixels, int tolerance);
#endif
}  // namespace colour_ink_rows

inline constexpr TEffectDescription ColourInkEffect{
    18, 25, 100, "TForm1.ProcessColourInk",
    {{ShownRow("colour blending", 49, 30), ShownRow("edge intensity", 44, 30),
      ShownRow("iterations", 50, 10, PercentRange), ShownRow("darken or lighten", 46, 127),
      HiddenRow(NoCaptionLine)}},
    RenderColourInk, PreviewColourInk, PatchColourInk,
    efPreviewSetsBusy | efCentresPanes | efShowsParametersAgain};
