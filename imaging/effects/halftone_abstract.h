// Effect 26 ("Linear halftoning"): the picture redrawn as parallel bands
// whose thickness follows its darkness, slanted by turning the picture
// around the core; and effect 29 ("Abstract"): averaged passes of random
// squares and discs in the picture's colours.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 26's slider slots.
constexpr int kHalftonePitch = 0, kHalftoneAngle = 1, kHalftoneColourShare = 2;
// Effect 29's slider slots.
constexpr int kAbstractRadius = 0, kAbstractPasses = 1, kAbstractSaturation = 2, kAbstractDarken = 3,
              kAbstractContrast = 4;

// The band pitch of the "Level of abstraction" row: 4..131.
int HalfTonePitch(int abstractionRow);

// Draws the bands of src into dst (same size, white as the caller made it):
// one band per row of cells of pitch p, a thickness that moves toward each
// cell's darkness in growing steps, a colour mixing the cell's source colour
// (share kHalftoneColourShare percent) with a grey of its lightness, blended edge
// pixels. A picture too low or too narrow for one cell leaves dst as given.
// Uses no random numbers, never stops early; a final render reports pass 2
// of 3.
void ApplyHalfToneLines(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// src padded by 25 pixels on every side, the border filled from the band of
// the picture next to it (the turned halftone needs picture under every
// band it draws).
Bitmap24 HalfTonePadded(const Bitmap24& src);

// Effect 26's chains. Final: pad, turn by row 2 degrees, halftone, turn
// back, cut the centre, soften, sharpen twice, finish (result in place).
// Preview: the same into crop without the finishing (its table finishes).
// Patch: one sharpen, no finishing.
void RenderHalfToneLines(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewHalfToneLines(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchHalfToneLines(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host);

// Seeds r + b; passes b + 1 (b clamped to 0..256, so the 16-bit sums never
// overflow) of squares and discs whose sizes shrink from pass to pass, from
// base + 4 b down to base = (r + 1) x the source pane's width div 314. The
// passes are averaged (the darken slot - 127 added), then get local contrast
// of half the contrast slot and saturation 2 x the saturation slot - 100. An abort ends
// the passes after the one in progress; the rest still runs. The sum tables
// are charged to the picture budget. dst becomes src's size.
void ApplyAbstract(const Bitmap24& src, Bitmap24& dst, int r, int b, const TEffectParameters& params,
                   RenderHost& host);

// Effect 29's chains: final with b = row 2 + 1, preview and patch with
// row 2; the final and the patch then finish into result, the preview's
// table finishes it.
void RenderAbstract(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewAbstract(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchAbstract(const Bitmap24& patch, Bitmap24& result, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription HalfToneLinesEffect{
    26, 28, 230, "TForm1.ProcessHalfToneLines",
    {{ShownRow("band pitch", 56, 12), ShownRow("angle", 231, 45, {0, 360, 7}),
      ShownRow("colour share", 45, 100, PercentRange), HiddenRow(45), HiddenRow(45)}},
    RenderHalfToneLines, PreviewHalfToneLines, PatchHalfToneLines,
    efFinishing | efResultFromSourceFirst | efCentresPanes};

inline constexpr TEffectDescription AbstractEffect{
    29, 29, 237, "TForm1.ProcessAbstract",
    {{ShownRow("largest shape", 62, 150), ShownRow("passes", 70, 15),
      ShownRow("saturation", 45, 55, PercentRange), ShownRow("darken or lighten", 46, 127),
      ShownRow("local contrast", 47, 127)}},
    RenderAbstract, PreviewAbstract, PatchAbstract,
    efFinishing | efResultFromSourceFirst | efCentresPanes};
