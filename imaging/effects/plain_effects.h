// The two effects that paint nothing of their own: "Merge source and result
// images" (effect 13), the source blended over the result, and "Frame,
// texture and text only" (effect 14), the finishing stage alone.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"

// Effect 13. out holds the result when the routine starts. Final: the
// source blended over the result's centred block of the source's size (where
// the result is smaller, the rest stays as the new picture was made), then
// finished into out. Preview: the crop blended over the result's crop in
// out, finished by its table. The patch is PatchAlphaBlend.
void RenderAlphaBlend(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewAlphaBlend(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);

// Effect 14. Final: the source finished into the result. Preview: the crop
// itself, finished by its table. The patch is PatchNoFilter.
void RenderNoFilter(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);
void PreviewNoFilter(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription MergeImagesEffect{
    13, 33, 104, "TForm1.ProcessAlphaBlend",
    {{ShownRow("blending", 63, 127), ShownRow("multiplication", 228, 0),
      ShownRow("lightness of the product", 46, 50, PercentRange), HiddenRow(46), HiddenRow(46)}},
    RenderAlphaBlend, PreviewAlphaBlend, PatchAlphaBlend,
    efFinishing | efReadsResult};

inline constexpr TEffectDescription FinishingOnlyEffect{
    14, 35, 106, "TForm1.ProcessNoFilter",
    {{HiddenRow(NoCaptionLine, 200), HiddenRow(NoCaptionLine, 10), HiddenRow(NoCaptionLine, 60, PercentRange),
      HiddenRow(NoCaptionLine, 160), HiddenRow(NoCaptionLine, 70)}},
    RenderNoFilter, PreviewNoFilter, PatchNoFilter,
    efFinishing};
