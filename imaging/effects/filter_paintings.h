// The filter paintings: effect 5 ("Painting 2"), an edge-preserving merge of
// 2 x 2 blocks with its own brightness, soften, sharpen and paper texture;
// effect 6 ("Painting 3"), a median filter before the same merge; and
// effect 7 ("Painting 4"), rounds of small medians and sharpening.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// The slider slots of effects 5 and 6 (slot 1 is effect 5's ellipse
// precision and effect 6's median window).
constexpr int kPainting2Blending = 0, kPainting2Precision = 1, kPainting3MedianWindow = 1, kPainting2Passes = 2,
              kPainting2Darken = 3;
// Effect 7's slider slots.
constexpr int kPainting4Rounds = 0, kPainting4Smoothing = 1, kPainting4Saturation = 2, kPainting4Darken = 3;

// One merge pass over dst's 2 x 2 blocks, the grid shifted by offset (0 or
// 1) in both directions: a block's right, lower and diagonal pixels join its
// first pixel when their largest channel difference from it (red counted
// twice) is below (sum of its channels) div 30 - 25 + blending; the joined
// pixels and the first take their mean, rounded half down.
void Painting2BlockPass(Bitmap24& dst, int offset, int blending);

// The largest ellipse side of effect 5: it grows as the precision row falls
// and with the size of the last final render's result, up to 8.
int Painting2EllipseSize(int precisionRow, TPictureSize lastResult);

// Seeds 1969. src is prepared in place (soften, saturation 15, local
// contrast 25), copied into dst, sprinkled with small ellipses when the
// host's current effect is 5 (their size follows the host's ResultSize()),
// merged by SliderValues[2] + 1 block passes, shifted in brightness, softened
// by SoftenEdges, sharpened three times and textured by UseTexture with the
// host's paper tile. A final render reports each pass as (k, passes - 1,
// pass, passes) and stops at an abort before a pass, as after the preparation
// steps; the wait cursor is restored on every way out.
void ApplyPainting2(Bitmap24& src, Bitmap24& dst, int pass, int passes, const TEffectParameters& params,
                    RenderHost& host);

// Effect 5's chains: a copy of source painted into result (final render,
// preview and patch alike).
void RenderPainting2(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewPainting2(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);

// Effect 6. Final: the histogram median of window row 2 + 1 (pass 1 of 2),
// one sharpen, then the painting as pass 2 of 2. Preview: the same with
// pass 1 of 1 throughout. Patch: the median filters the
// patch's copy in result.
void RenderPainting3(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewPainting3(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchPainting3(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host);

// Effect 7. Final: saturation and brightness, then row 1 rounds of a median
// (window 5 in round 6, else 3) and two sharpenings, reporting each round;
// the rounds stop once AbortRendering is set, so a stopped render keeps the
// last complete round. Then the 9 x 9 smoothing by row 2 and the finishing
// step into result. Preview: the crop white, the same rounds without
// reports, the smoothing, no finishing (its table finishes). Patch: the
// same with the histogram median, no reports of its own.
void RenderPainting4(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewPainting4(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchPainting4(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription Painting2Effect{
    5, 12, 90, "TForm1.ProcessPainting2",
    {{ShownRow("colour blending", 49, 35), ShownRow("brush precision", 51, 255),
      ShownRow("passes", 50, 30, PercentRange), ShownRow("darken or lighten", 46, 140), HiddenRow(NoCaptionLine)}},
    RenderPainting2, PreviewPainting2, RenderPainting2,  // the same chain on any picture
    0};

inline constexpr TEffectDescription Painting3Effect{
    6, 13, 91, "TForm1.ProcessPainting3",
    {{ShownRow("colour blending", 49, 35), ShownRow("median window", 52, 5, {1, 10, 1}),
      ShownRow("passes", 50, 30, PercentRange), ShownRow("darken or lighten", 46, 140), HiddenRow(NoCaptionLine)}},
    RenderPainting3, PreviewPainting3, PatchPainting3,
    efCentresPanes};

inline constexpr TEffectDescription Painting4Effect{
    7, 14, 92, "TForm1.ProcessPainting4",
    {{ShownRow("median rounds", 50, 5, {0, 10, 1}), ShownRow("smoothing", 53, 30),
      ShownRow("saturation", 45, 60, PercentRange), ShownRow("darken or lighten", 46, 140),
      HiddenRow(NoCaptionLine)}},
    RenderPainting4, PreviewPainting4, PatchPainting4,
    efFinishing | efCentresPanes};
