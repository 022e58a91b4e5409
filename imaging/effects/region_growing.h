// Paintings grown from random regions: "Painting 5 (watercolor)" and
// "Painting 6 (oil painting)" (effects 8 and 9), flat regions of mean colour
// tinted by a paint texture, and "Cartoon 1" (effect 17), the same regions
// untextured, posterized, merged in 2 x 2 blocks and outlined.
//
// Both routines draw from the running random sequence (they never reseed),
// so two runs differ unless the caller sets RandSeed first.
#pragma once

#include <string_view>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"

enum class TRegionGrowingMode { Watercolor, Impasto };

// "Watercolor" is the watercolour painting; any other name the oil painting.
TRegionGrowingMode RegionGrowingModeNamed(std::string_view name);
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
void PreviewRegionGrowing(Bitmap24& source, Bitmap24& crop, TRegionGrowingMode mode, const TEffectParameters& params,
                          RenderHost& host);
void PatchRegionGrowing(const Bitmap24& patch, Bitmap24& out, TRegionGrowingMode mode,
                        const TEffectParameters& params, RenderHost& host);

// Effect 17's chains, alike; the preview and the patch run with Busy set.
void RenderCartoonEffect(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewCartoonEffect(Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);
void PatchCartoonEffect(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host);
