// Paintings grown from random regions: "Painting 5 (watercolor)" and
// "Painting 6 (oil painting)" (effects 8 and 9), flat regions of mean colour
// tinted by a paint texture, and "Cartoon 1" (effect 17), the same regions
// untextured, posterized, merged in 2 x 2 blocks and outlined.
//
// Both routines draw from the running random sequence (they never reseed),
// so two runs differ unless the caller sets RandSeed first.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// The slider slots of effects 8 and 9; the regions grow by the first two
// slots for Cartoon 1 too.
constexpr int kRegionsStrength = 0, kRegionsSimplification = 1, kRegionsSaturation = 2, kRegionsDarken = 3,
              kRegionsTexture = 4;
// Cartoon 1's own slots.
constexpr int kCartoonBrightness = 2, kCartoonOutlines = 3, kCartoonSaturation = 4;

enum class TRegionGrowingMode { Watercolor, Impasto };

// For tests: every growth written into the mask ring by ring, as the
// paintings were first made, instead of only the rings a refused seed
// reaches. The bytes are the same either way.
extern bool RegionGrowthWritesEveryRing;

// Effect 8 paints in watercolour, every other id (9) in impasto.
TRegionGrowingMode RegionGrowingModeFor(int effect);

// Effects 8 and 9. dst takes src's size and is overwritten: regions grown
// around random seeds in mean colours shaded by the mode's paint texture
// (loaded first if nobody has yet), the uncovered rest from the source, then
// a tone pass, darkened edges and a saturation change. In a final render of
// the whole picture (Busy set, manual brush off) the result pane is blanked,
// refreshed every 150 seeds and shown at the end. Stops after the current
// seed when AbortRendering is set, leaving dst with white gaps and Busy as it
// was; otherwise clears Busy at the end.
void ApplyRegionGrowing(const Bitmap24& src, Bitmap24& dst, TRegionGrowingMode mode, const TEffectParameters& params,
                        RenderHost& host);

// Effect 17. dst takes src's size and is overwritten. Callers set Busy first;
// the routine clears it at the end. The live result pane and progress show
// only in a final render. AbortRendering is honoured only while regions grow.
void ApplyCartoonEffect(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// Effects 8 and 9's chains. Render: the painting of a copy of source,
// finished into result. Preview: source painted into crop, finished in place.
// Patch (manual brush): patch painted into out, finished in place.
void RenderRegionGrowing(const Bitmap24& source, Bitmap24& result, TRegionGrowingMode mode,
                         const TEffectParameters& params, RenderHost& host);
void PreviewRegionGrowing(const Bitmap24& source, Bitmap24& crop, TRegionGrowingMode mode, const TEffectParameters& params,
                          RenderHost& host);
void PatchRegionGrowing(const Bitmap24& patch, Bitmap24& out, TRegionGrowingMode mode,
                        const TEffectParameters& params, RenderHost& host);
// Effect 17's chains, alike; the preview and the patch run with Busy set.
void RenderCartoonEffect(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewCartoonEffect(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchCartoonEffect(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host);

// --- Cartoon 1's steps, each on its own --------------------------------------

// The posterize level of a channel value: (c div 11) x 12, at most 255.
uint8_t CartoonPosterizeLevel(int c);
// Every channel value of the picture to its posterize level.
void ApplyCartoonPosterize(Bitmap24& picture);
// One 2 x 2 block (pixels a, b above c, d): the neighbours near a's colour
// (red counting double, within (R + G + B) div 30 + 15) join a, and all
// that joined take their mean, rounded up only past the half.
void MergeCartoonBlock(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d);
// The 36 sweeps of 2 x 2 blocks, on alternating offsets; processes pending
// events every row pair and, in a final render, reports progress pass 2.
void MergeCartoonBlocks(Bitmap24& picture, RenderHost& host, bool finalRender);
// The 3 x 3 mean in place, row after row (each pixel sees its upper and left
// neighbours already blurred); the border stays.
void BlurInPlace3x3(Bitmap24& picture);
// c -> c + (255 - c) x s div 100 for s > 0, c + s x c div 100 otherwise.
void ApplyCartoonBrightness(Bitmap24& picture, int s);
// Darkens dst by 2e - 1 where the blurred picture's contrast e exceeds
// 255 - strength; the border rows and columns stay.
void DrawCartoonOutlines(const Bitmap24& blurred, Bitmap24& dst, int strength, RenderHost& host, bool finalRender);

inline constexpr TEffectDescription WatercolorRegionsEffect{
    8, 15, 93, "TForm1.ProcessRegionGrowing",
    {{ShownRow("region strength", 50, 200), ShownRow("simplification", 54, 10),
      ShownRow("saturation", 45, 60, PercentRange), ShownRow("darken or lighten", 46, 160),
      ShownRow("texture", 55, 70)}},
    WithKind<RenderRegionGrowing, TRegionGrowingMode::Watercolor>,
    WithKind<PreviewRegionGrowing, TRegionGrowingMode::Watercolor>,
    WithKind<PatchRegionGrowing, TRegionGrowingMode::Watercolor>,
    efFinishing | efPreviewFinishesItself | efResultFromSourceFirst | efCentresPanes};

inline constexpr TEffectDescription ImpastoRegionsEffect{
    9, 16, 94, "TForm1.ProcessRegionGrowing",
    {{ShownRow("region strength", 50, 200), ShownRow("simplification", 54, 10),
      ShownRow("saturation", 45, 60, PercentRange), ShownRow("darken or lighten", 46, 140),
      ShownRow("texture", 55, 50)}},
    WithKind<RenderRegionGrowing, TRegionGrowingMode::Impasto>, WithKind<PreviewRegionGrowing, TRegionGrowingMode::Impasto>,
    WithKind<PatchRegionGrowing, TRegionGrowingMode::Impasto>,
    efFinishing | efPreviewFinishesItself | efResultFromSourceFirst | efCentresPanes};

inline constexpr TEffectDescription Cartoon1Effect{
    17, 24, 99, "TForm1.ProcessCartoonify",
    {{ShownRow("region strength", 50, 225), ShownRow("simplification", 54, 70),
      ShownRow("brightness", 46, 55, PercentRange), ShownRow("outlines", 44, 220),
      ShownRow("saturation", 45, 127)}},
    RenderCartoonEffect, PreviewCartoonEffect, PatchCartoonEffect,
    efFinishing | efPreviewFinishesItself | efPreviewSetsBusy | efResultFromSourceFirst | efCentresPanes};
