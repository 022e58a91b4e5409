/*
 * Runs the picture work of one live-preview tick. A fixed table holds one row per effect, built
 * from the flags in each effect's description. Each row decides whether the routine marks the host
 * busy, whether finishing follows it, and whether the result picture must be cropped too.
 * RunPreviewPicture drives the order of steps: it crops the source at the zoom's side and shows
 * the raw crop in image2. It then swaps the merge for the no-filter effect when the widths differ,
 * runs the chain into previewCrop, and copies or resamples the outcome into the 200 x 200 image
 * with its frames. RunPreviewChain clears busy on both of its returns.
 */
#include "parameters/preview_chains.h"

#include <algorithm>
#include <cmath>

#include "imaging/filters/blur_filters.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/colour_ink.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/halftone_abstract.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/brush3d.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/painting9.h"
#include "imaging/effects/pencil_sketch.h"
#include "imaging/effects/pencil_sketch4.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/effects/plain_effects.h"
#include "imaging/effects/random_strokes.h"
#include "imaging/effects/region_growing.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/primitives.h"
#include "imaging/filters/tone_filters.h"

// --- Preview chains ------------------------------------------------------------------

namespace {

// clang-format off
const std::array<TPreviewChainRow, EffectCount> Chains = {{
  PreviewRow(PencilSketch1Effect,     "RotateImage +30, ApplyPencilSketch, RotateImage -30, centre cut"),
  PreviewRow(PencilSketch2Effect,     "ApplySobelSketch"),
  PreviewRow(PencilSketch3Effect,     "ApplyColourSobel"),
  PreviewRow(PenAndInk1Effect,        "ApplyPenAndInkSketch"),
  PreviewRow(Painting1Effect,         "ApplyPainting"),
  PreviewRow(Painting2Effect,         "ApplyPainting2 (pass 1 of 1)"),
  PreviewRow(Painting3Effect,         "HistogramMedianFilter, Sharpen3x3, ApplyPainting2"),
  PreviewRow(Painting4Effect,         "AdjustSaturation, AdjustBrightness, MedianFilter rounds, SmoothOrSharpen9x9"),
  PreviewRow(WatercolorRegionsEffect, "ApplyRegionGrowing (Watercolor)"),
  PreviewRow(ImpastoRegionsEffect,    "ApplyRegionGrowing (Impasto)"),
  PreviewRow(ColouredSquaresEffect,   "ApplyColouredSquares"),
  PreviewRow(ColouredCirclesEffect,   "ApplyColouredCircles"),
  PreviewRow(VivifyEffect,            "ApplyVivify"),
  PreviewRow(MergeImagesEffect,       "AlphaBlendImages"),
  PreviewRow(FinishingOnlyEffect,     "finishing only"),
  PreviewRow(Painting7Effect,         "PaintRandomStrokes"),
  PreviewRow(OilPastelEffect,         "ApplyPencilStrokes"),
  PreviewRow(Cartoon1Effect,          "ApplyCartoonEffect"),
  PreviewRow(ColourInkEffect,         "ApplyColourInk"),
  PreviewRow(SepiaEffect,             "ApplySepia"),
  PreviewRow(Painting8Effect,         "ApplyExpressivePainting"),
  PreviewRow(PenAndInk2Effect,        "ApplyPenAndInk2, SmudgeShading"),
  PreviewRow(RandomPolygonsEffect,    "ApplyRandomPolygons"),
  PreviewRow(NewPencilSketchEffect,   "ApplyNewPencilSketch"),
  PreviewRow(PencilSketch5Effect,     "ApplyPencilSketch5"),
  PreviewRow(ShadedTrianglesEffect,   "ApplyShadedTriangles"),
  PreviewRow(HalfToneLinesEffect,     "RotateImage, ApplyHalfToneLines, RotateImage back"),
  PreviewRow(Painting9Effect,         "ApplyPainting9"),
  PreviewRow(Painting10Effect,        "ApplyBrush3DPainting"),
  PreviewRow(AbstractEffect,          "ApplyAbstract"),
}};
// clang-format on

}  // namespace

// Hands out the table so that callers can list each effect's routines, while the table itself
// stays private to this file.
const std::array<TPreviewChainRow, EffectCount>& PreviewChains() { return Chains; }

TPreviewChainOutcome RunPreviewChain(TEffectId id, TPreviewChainInput& in) {
  // An id outside the table, such as -1 or EffectCount, gets a white square inside the 1-pixel
  // border instead of an index past the end of Chains.
  if (id < 0 || id >= EffectCount) {
    in.PreviewCrop.Canvas.Brush.Color = clWhite;
    FillRect(in.PreviewCrop, {1, 1, in.PreviewCrop.Width() - 1, in.PreviewCrop.Height() - 1});
    in.Host.SetBusy(false);
    return TPreviewChainOutcome::UnknownEffect;
  }
  // Chains is indexed directly by id, so the position of a row must match its effect's id.
  const TPreviewChainRow& row = Chains[id];
  if (row.SetsBusy) in.Host.SetBusy(true);
  in.PreviewCrop.Canvas.Brush.Color = clWhite;
  // The merge blends over the result's block.
  if (row.Effect->Has(efReadsResult)) in.PreviewCrop = in.ResultCrop;
  row.Effect->Preview(in.S, in.PreviewCrop, in.Parameters, in.Host);
  // Finishing works in place on PreviewCrop. It is skipped when the effect's own preview code runs
  // it, so it is never applied twice.
  if (row.Finishing && !row.SelfFinishing) ApplyFinishingOptions(in.PreviewCrop, in.PreviewCrop, in.Parameters, in.Host);
  // Busy is cleared here even for rows that never set it.
  in.Host.SetBusy(false);
  return TPreviewChainOutcome::Drawn;
}

// --- The tick's picture work ------------------------------------------------------

Bitmap24 PreviewSourceCrop(const Bitmap24& source, TPreviewOrigin o, int side) {
  // The white fill comes first, so any part of the block that runs past the source's right or
  // bottom edge stays white. For example, a 300-wide source with an 800 side leaves everything
  // from column 300 onward white.
  Bitmap24 crop(side, side);
  crop.Fill(clWhite);
  CopyRect(crop, {0, 0, side, side}, source, {o.Left, o.Top, o.Left + side, o.Top + side});
  return crop;
}

void DrawRawCrop(const Bitmap24& crop, Bitmap24& image2) {
  // image2 is resized only when it is not already PreviewSide square.
  if (image2.Width() != PreviewSide || image2.Height() != PreviewSide) image2.SetSize(PreviewSide, PreviewSide);
  // The crop, whose side runs from 200 at 100 % to 800 at 25 %, goes into the inside rectangle and
  // leaves the outer pixel row for the frame.
  CopyRect(image2, {1, 1, 199, 199}, crop, {0, 0, crop.Width(), crop.Height()});
}

namespace {

// Traces the closed square with corners (a, a) and (b, b) in the canvas's current pen; with 0 and
// 199 it covers the outermost pixels of a 200 x 200 image.
void FramePath(Bitmap24& image, int a, int b) {
  MoveTo(image, a, a);
  LineTo(image, b, a);
  LineTo(image, b, b);
  LineTo(image, a, b);
  LineTo(image, a, a);
}

}  // namespace

void DrawPreviewFrame(Bitmap24& image2, int penWidth) {
  // The caller's pen is saved and put back, so drawing the frame leaves the canvas pen as it was.
  const TPen saved = image2.Canvas.Pen;
  image2.Canvas.Pen = TPen{clBlack, penWidth, TPenStyle::psSolid};
  FramePath(image2, 0, 199);
  image2.Canvas.Pen = saved;
}

void PreviewOutcomeToImage(const Bitmap24& previewCrop, Bitmap24& image2, int zoom, TEffectId effect) {
  if (image2.Width() != PreviewSide || image2.Height() != PreviewSide) image2.SetSize(PreviewSide, PreviewSide);
  // At 100 % the crop is already 200 x 200, so its inside is copied pixel for pixel. At any other
  // zoom the crop is larger (400 at 50 %), so it is resampled down and then sharpened.
  if (zoom == 100) {
    CopyRect(image2, {1, 1, 198, 198}, previewCrop, {1, 1, 198, 198});
  } else {
    StretchBilinear15(previewCrop, image2);
    Sharpen3x3(image2);
  }
  // Effect id 0, the first row of the table, gets an extra softening pass after the copy or
  // resampling.
  if (effect == 0) SoftenPencilSketch1Preview(image2);
  const TPen saved = image2.Canvas.Pen;
  image2.Canvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
  // Two frames, at 1..198 and at 0..199, paint the two outer pixel rings black over whatever the
  // copy or resampling left there.
  FramePath(image2, 1, 198);
  FramePath(image2, 0, 199);
  image2.Canvas.Pen = saved;
}

TEffectId PreviewEffectFor(TEffectId effect, int sourceWidth, int resultWidth) {
  // For example, a source 800 wide and a result 640 wide turn MergeEffect into NoFilterEffect;
  // equal widths keep the chosen effect.
  return effect == MergeEffect && sourceWidth != resultWidth ? NoFilterEffect : effect;
}

TPreviewChainOutcome RunPreviewPicture(TPreviewPictureRun& run, Bitmap24& previewCrop, Bitmap24& image2,
                                       RenderHost& host) {
  // For example, zoom 50 gives 20000 / 50 = 400 source pixels on each side of the crop.
  const int side = PreviewCropSide(run.Zoom);
  Bitmap24 s = PreviewSourceCrop(run.Source, run.Origin, side);
  // The raw crop is shown first; the chain's outcome overwrites the inside of image2 afterwards.
  DrawRawCrop(s, image2);
  // A fresh picture of the crop's size, as TPreviewChainInput expects PreviewCrop to be.
  previewCrop = Bitmap24(side, side);
  // The possibly switched effect is written back into run, so the caller learns that the merge was
  // replaced.
  run.Effect = PreviewEffectFor(run.Effect, run.Source.Width(), run.Result.Width());
  // Only the merge reads the result's block.
  const bool readsResult =
      run.Effect >= 0 && run.Effect < EffectCount && Chains[static_cast<size_t>(run.Effect)].Effect->Has(efReadsResult);
  // The result is cropped at the same origin and side only when the row reads it; otherwise an
  // empty bitmap is passed.
  const Bitmap24 resultCrop = readsResult ? PreviewSourceCrop(run.Result, run.Origin, side) : Bitmap24();
  TPreviewChainInput input{s, previewCrop, resultCrop, run.Parameters, host};
  const TPreviewChainOutcome outcome = RunPreviewChain(run.Effect, input);
  // The outcome is converted even for an unknown id, which shows the white square that
  // RunPreviewChain drew.
  PreviewOutcomeToImage(previewCrop, image2, run.Zoom, run.Effect);
  return outcome;
}
