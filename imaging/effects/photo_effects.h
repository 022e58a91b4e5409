// The photographic effects: vivify (edges darkened, colours raised) and the
// vintage sepia print with its oval vignette.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 12's slider slots.
constexpr int kVivifyThreshold = 0, kVivifyIntensity = 1, kVivifySaturation = 2, kVivifyDarken = 3,
              kVivifyContrast = 4;
// Effect 19's slider slots.
constexpr int kSepiaStrength = 0, kSepiaBlur = 1, kSepiaStains = 2, kSepiaColouring = 3, kSepiaDarken = 4;

// Effect 12. Darkens edges by a dark-weighted local gradient, shifts the
// brightness of the other pixels, then adjusts saturation and, for colour
// intensities above 50, boosts the colours. source is changed (local
// contrast); dst becomes the result of source's size. In a final render of
// the whole picture (Busy set, manual brush off) the result pane is blanked
// while it works and shows dst at the end. Never stops early; clears Busy
// when it ends.
void ApplyVivify(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Effect 19. Vignette (final render only), in-place blur, old-paper stains,
// sepia toning mixed with grey and the unstained picture. source is changed;
// dst becomes the result of source's size. Sets Busy at its start and clears
// it at its end; never stops early.
void ApplySepia(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Darkens the picture towards its corners by rings one pixel apart around the
// inscribed ellipse, each 1.6 / (half the longer side) darker than the one
// inside it. A 1 x 1 picture is left alone.
void ApplyVignette(Bitmap24& picture);

// Effect 12's chains. Final: vivify a copy of source, finish it into result.
// Preview: vivify a copy of source into crop and finish it in place.
void RenderVivify(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewVivify(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);

// Effect 19's chains, alike; the preview runs with Busy set.
void RenderSepia(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewSepia(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);

// The manual brush's patches of effects 12 and 19: the routine on a copy of
// p into q, finished in place.
void PatchVivify(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
void PatchSepia(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription VivifyEffect{
    12, 31, 102, "TForm1.ProcessVivify",
    {{ShownRow("edge threshold", 43, 35), ShownRow("edge intensity", 44, 100),
      ShownRow("saturation", 45, 55, PercentRange), ShownRow("darken or lighten", 46, 128),
      ShownRow("local contrast", 47, 20)}},
    RenderVivify, PreviewVivify, PatchVivify,
    efFinishing | efPreviewFinishesItself | efResultFromSourceFirst | efCentresPanes};

inline constexpr TEffectDescription SepiaEffect{
    19, 32, 103, "TForm1.ProcessSepia",
    {{ShownRow("strength", 50, 255), ShownRow("blur", 72, 127), ShownRow("paper stains", 73, 50, PercentRange),
      ShownRow("sepia colouring", 74, 220), ShownRow("darken or lighten", 46, 140)}},
    RenderSepia, PreviewSepia, PatchSepia,
    efFinishing | efPreviewFinishesItself | efPreviewSetsBusy | efResultFromSourceFirst | efCentresPanes};
