/*
 * Pure helpers behind the parameters window's live preview. They cover crop geometry (zoom to crop
 * side, panning, clamping, recentring), debounce delays, squaring a custom brush picture, the
 * frames of the window's collapse and restore animation, where the window is placed relative to
 * the two picture panes, and a per-effect table of preview chains. RunPreviewPicture joins the
 * picture steps in order: it crops the source at the origin, draws that raw crop, substitutes the
 * no-filter effect for a merge of unequal widths, runs the effect's chain, and scales the result
 * into the framed preview image.
 */
#include "parameters/live_preview.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/view_geometry.h"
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

// --- Crop geometry ------------------------------------------------------------

int PreviewCropSide(int zoom) { return 20000 / std::clamp(zoom, MinPreviewZoom, MaxPreviewZoom); }

// Zoom and slider position mirror each other around 125, so each of these two functions undoes the
// other: slider 25 is zoom 100, where the crop side 20000 / zoom is 200.
int PreviewZoomForSlider(int position) { return 125 - position; }
int ZoomSliderPositionFor(int zoom) { return 125 - zoom; }

// Turns pointer pixels into source pixels, with zoom clamped as it is for the crop side: at zoom
// 200 a 10-pixel drag moves 5 source pixels.
int PanStepPixels(int mouseDelta, int zoom) {
  return mouseDelta * 100 / std::clamp(zoom, MinPreviewZoom, MaxPreviewZoom);
}

TPreviewOrigin ClampPreviewOrigin(TPreviewOrigin o, int cropSide, int sourceWidth, int sourceHeight) {
  o.Left = std::max(o.Left, 0);
  o.Top = std::max(o.Top, 0);
  o.Left = std::min(o.Left, sourceWidth - cropSide);
  o.Top = std::min(o.Top, sourceHeight - cropSide);
  // The upper bound goes negative when the source is smaller than the crop (width 150, side 200
  // gives -50), so these resets, done last, pin such an axis to 0.
  if (sourceWidth < cropSide) o.Left = 0;
  if (sourceHeight < cropSide) o.Top = 0;
  return o;
}

TPreviewOrigin PanPreviewOrigin(TPreviewOrigin o, int mouseDx, int mouseDy, int zoom, int sourceWidth,
                                int sourceHeight) {
  // Subtracting makes the picture follow the pointer: dragging right moves the origin left.
  o.Left -= PanStepPixels(mouseDx, zoom);
  o.Top -= PanStepPixels(mouseDy, zoom);
  return ClampPreviewOrigin(o, PreviewCropSide(zoom), sourceWidth, sourceHeight);
}

TPreviewOrigin RecentreForZoom(TPreviewOrigin o, int oldCropSide, int newCropSide) {
  // Keeps the centre fixed. Going from side 200 to side 100 moves the origin 50 pixels right and
  // down. The result is not clamped here.
  o.Left += (oldCropSide - newCropSide) / 2;
  o.Top += (oldCropSide - newCropSide) / 2;
  return o;
}

// Centres a 200-pixel crop, so a 1000-pixel-wide source starts at 400; sources 200 pixels wide or
// narrower start at 0.
int FirstActivationPreviewLeft(int sourceWidth) { return sourceWidth <= 200 ? 0 : sourceWidth / 2 - 100; }

// --- Debounce ------------------------------------------------------------------

int LengthenedDelay(int interval, int step, int cap) { return std::min(std::max(interval, 0) + step, cap); }

// Negative intervals become 0 and long ones the cap.
int CappedDelay(int interval, int cap) { return std::clamp(interval, 0, cap); }

// --- Brush pictures ---------------------------------------------------------------

int CustomBrushSide(int width, int height) {
  // The longer side times 1.42, computed in 64 bits so large sides cannot overflow before the
  // division: 100 x 50 gives 142.
  return static_cast<int>(static_cast<int64_t>(std::max(width, height)) * 142 / 100);
}

bool CustomBrushSizeAcceptable(int width, int height, std::string* message) {
  auto refuse = [message](const std::string& why) {
    if (message) *message = why;
    return false;
  };
  if (width <= 0 || height <= 0) return refuse("The brush picture has no pixels.");
  // The same side, checked against the image limits in 64 bits before anything narrows it to int.
  const int64_t side = static_cast<int64_t>(std::max(width, height)) * 142 / 100;
  if (side > MaxImageRows || side > MaxImageColumns)
    return refuse("The brush picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels).");
  return true;
}

Bitmap24 CustomBrushSquare(const Bitmap24& picture) {
  std::string why;
  // A refused picture becomes a RangeError carrying the refusal's text.
  if (!CustomBrushSizeAcceptable(picture.Width(), picture.Height(), &why)) throw RangeError(why);
  const int s = CustomBrushSide(picture.Width(), picture.Height());
  Bitmap24 square(s, s);
  square.Fill(clWhite);
  // Centred on white: a 100 x 50 picture in a 142 square sits at 21, 46.
  Draw(square, (s - picture.Width()) / 2, (s - picture.Height()) / 2, picture);
  return square;
}

// --- Collapse and restore -------------------------------------------------------------

namespace {

constexpr int ThumbnailOffsetX = 11;
// The thumbnail's corner sits where the main window's pane area begins; the
// main window keeps it there when it moves.
constexpr int ThumbnailOffsetY = 106;

// Side is 5n, so n = 105 gives 525 and n = 16 gives 80. The corner moves linearly: at n = 105 the
// offset (n - 16) * q equals the whole distance, putting the frame at the window's place; at n =
// 16 it sits on the thumbnail.
TCollapseFrame FrameAt(int n, double qx, double qy, int mainLeft, int mainTop, int opacity) {
  TCollapseFrame f;
  f.Side = 5 * n;
  f.Left = static_cast<int>(std::floor((n - 16) * qx)) + mainLeft + ThumbnailOffsetX;
  f.Top = static_cast<int>(std::floor((n - 16) * qy)) + mainTop + ThumbnailOffsetY;
  // Opacity is kept within 0..255.
  f.Opacity = std::clamp(opacity, 0, 255);
  return f;
}

}  // namespace

std::vector<TCollapseFrame> CollapseFrames(int windowLeft, int windowTop, int mainLeft, int mainTop) {
  // 89 is the step count from n = 105 down to n = 16, so q is the distance moved per step.
  const double qx = (windowLeft - mainLeft - ThumbnailOffsetX) / 89.0;
  const double qy = (windowTop - mainTop - ThumbnailOffsetY) / 89.0;
  std::vector<TCollapseFrame> frames;
  // 90 frames from full size down to thumbnail size. Opacity runs from 210 at n = 105 to 166 at n
  // = 16, because (16 - 45) / 2 truncates to -14.
  for (int n = 105; n >= 16; --n) frames.push_back(FrameAt(n, qx, qy, mainLeft, mainTop, (n - 45) / 2 + 180));
  return frames;
}

std::vector<TCollapseFrame> RestoreFrames(int savedLeft, int savedTop, int mainLeft, int mainTop) {
  const double qx = (savedLeft - mainLeft - ThumbnailOffsetX) / 89.0;
  const double qy = (savedTop - mainTop - ThumbnailOffsetY) / 89.0;
  std::vector<TCollapseFrame> frames;
  // 90 frames growing back. Opacity runs from 210 at i = 16 to 255 at i = 105.
  for (int i = 16; i <= 105; ++i) frames.push_back(FrameAt(i, qx, qy, mainLeft, mainTop, (i + 45) / 2 + 180));
  return frames;
}

TPoint ThumbnailPosition(int mainLeft, int mainTop) {
  return {mainLeft + ThumbnailOffsetX, mainTop + ThumbnailOffsetY};
}

TPoint RestoredWindowSize(int savedWidth, int savedHeight) {
  // A saved side below 100 falls back to 525 x 562; 525 is also the largest animation frame (5 x
  // 105).
  return {savedWidth < 100 ? 525 : savedWidth, savedHeight < 100 ? 562 : savedHeight};
}

int ParametersClientWidth(TEffectId effect, int brushButtonWidth) {
  // Effects 15, 20 and 28 widen to leave room for the brush button, which is counted as at least
  // 80 pixels: 464 + 80 + 3 = 547.
  return effect == 15 || effect == 20 || effect == 28 ? 464 + std::max(80, brushButtonWidth) + 3 : 525;
}

namespace {

// Intersection area in 64 bits; rectangles that are disjoint or only touch give 0.
long long Overlap(const TRect& a, const TRect& b) {
  const int w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const int h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

long long Size(const TRect& r) { return r.Width() > 0 && r.Height() > 0 ? static_cast<long long>(r.Width()) * r.Height() : 0; }

}  // namespace

TPoint ParametersWindowPlace(TPoint frameSize, TPoint centred, const TRect& sourcePane, const TRect& resultPane,
                             const TRect& area) {
  const auto frameAt = [&](TPoint p) { return TRect{p.X, p.Y, p.X + frameSize.X, p.Y + frameSize.Y}; };
  const auto inside = [&](TPoint p) { return KeepInsideArea(frameAt(p), area); };
  // A third of a pane hidden is more than the centred place may cost.
  const TRect atCentre = frameAt(inside(centred));
  // The centred place wins if it hides at most a third of each pane: for a 300 x 300 pane, up to
  // 30000 covered pixels.
  if (Overlap(atCentre, sourcePane) * 3 <= Size(sourcePane) && Overlap(atCentre, resultPane) * 3 <= Size(resultPane))
    return inside(centred);
  const auto hidden = [&](TPoint p) { return Overlap(frameAt(p), sourcePane) + Overlap(frameAt(p), resultPane); };
  const int top = std::min(sourcePane.Top, resultPane.Top);
  const int left = std::min(sourcePane.Left, resultPane.Left);
  const int right = std::max(sourcePane.Right, resultPane.Right);
  // The result counts as the right-hand pane when its left edge is at or past the source's.
  const bool resultOnTheRight = resultPane.Left >= sourcePane.Left;
  // Beside the panes, the result's side first.
  const TPoint besideRight = inside({right, top}), besideLeft = inside({left - frameSize.X, top});
  // The first side that, once moved inside the area, covers neither pane is taken.
  for (TPoint p : resultOnTheRight ? std::array{besideRight, besideLeft} : std::array{besideLeft, besideRight})
    if (hidden(p) == 0) return p;
  // Over the result, as far towards its far side as the screen allows.
  return inside({resultOnTheRight ? std::max(resultPane.Right, area.Right) - frameSize.X
                                  : std::min(resultPane.Left, area.Left),
                 top});
}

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

// The table is indexed by effect id, as RunPreviewChain reads it.
const std::array<TPreviewChainRow, EffectCount>& PreviewChains() { return Chains; }

TPreviewChainOutcome RunPreviewChain(TEffectId id, TPreviewChainInput& in) {
  // An unknown id leaves a white crop inside its 1-pixel edge, clears busy and reports
  // UnknownEffect.
  if (id < 0 || id >= EffectCount) {
    in.PreviewCrop.Canvas.Brush.Color = clWhite;
    FillRect(in.PreviewCrop, {1, 1, in.PreviewCrop.Width() - 1, in.PreviewCrop.Height() - 1});
    in.Host.SetBusy(false);
    return TPreviewChainOutcome::UnknownEffect;
  }
  const TPreviewChainRow& row = Chains[id];
  // Only rows marked SetsBusy raise the busy state; every drawn chain clears it at the end.
  if (row.SetsBusy) in.Host.SetBusy(true);
  in.PreviewCrop.Canvas.Brush.Color = clWhite;
  // The merge blends over the result's block.
  if (row.Effect->Has(efReadsResult)) in.PreviewCrop = in.ResultCrop;
  row.Effect->Preview(in.S, in.PreviewCrop, in.Parameters, in.Host);
  // Finishing options run in place on the crop, and only for rows that take finishing but do not
  // apply it themselves.
  if (row.Finishing && !row.SelfFinishing) ApplyFinishingOptions(in.PreviewCrop, in.PreviewCrop, in.Parameters, in.Host);
  in.Host.SetBusy(false);
  return TPreviewChainOutcome::Drawn;
}

// --- The tick's picture work ------------------------------------------------------

Bitmap24 PreviewSourceCrop(const Bitmap24& source, TPreviewOrigin o, int side) {
  Bitmap24 crop(side, side);
  // White first, so any part the copy does not write, such as a source smaller than the crop,
  // reads white.
  crop.Fill(clWhite);
  CopyRect(crop, {0, 0, side, side}, source, {o.Left, o.Top, o.Left + side, o.Top + side});
  return crop;
}

void DrawRawCrop(const Bitmap24& crop, Bitmap24& image2) {
  if (image2.Width() != PreviewSide || image2.Height() != PreviewSide) image2.SetSize(PreviewSide, PreviewSide);
  // The raw crop goes inside the 1-pixel frame before the effect runs; PreviewOutcomeToImage later
  // draws over it.
  CopyRect(image2, {1, 1, 199, 199}, crop, {0, 0, crop.Width(), crop.Height()});
}

namespace {

// A closed square outline from corner (a, a) to corner (b, b).
void FramePath(Bitmap24& image, int a, int b) {
  MoveTo(image, a, a);
  LineTo(image, b, a);
  LineTo(image, b, b);
  LineTo(image, a, b);
  LineTo(image, a, a);
}

}  // namespace

void DrawPreviewFrame(Bitmap24& image2, int penWidth) {
  // The caller's pen is saved and put back afterwards.
  const TPen saved = image2.Canvas.Pen;
  image2.Canvas.Pen = TPen{clBlack, penWidth, TPenStyle::psSolid};
  FramePath(image2, 0, 199);
  image2.Canvas.Pen = saved;
}

void PreviewOutcomeToImage(const Bitmap24& previewCrop, Bitmap24& image2, int zoom, TEffectId effect) {
  if (image2.Width() != PreviewSide || image2.Height() != PreviewSide) image2.SetSize(PreviewSide, PreviewSide);
  // At zoom 100 the crop is already 200 pixels, so its inner pixels are copied as they are; other
  // zooms are stretched bilinearly, then sharpened.
  if (zoom == 100) {
    CopyRect(image2, {1, 1, 198, 198}, previewCrop, {1, 1, 198, 198});
  } else {
    StretchBilinear15(previewCrop, image2);
    Sharpen3x3(image2);
  }
  // Effect 0 gets an extra softening pass on its preview.
  if (effect == 0) SoftenPencilSketch1Preview(image2);
  const TPen saved = image2.Canvas.Pen;
  image2.Canvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
  // Two nested outlines make a 2-pixel black border.
  FramePath(image2, 1, 198);
  FramePath(image2, 0, 199);
  image2.Canvas.Pen = saved;
}

TEffectId PreviewEffectFor(TEffectId effect, int sourceWidth, int resultWidth) {
  // Only the widths are compared here: a merge of unequal widths previews as the no-filter effect
  // 14.
  return effect == MergeEffect && sourceWidth != resultWidth ? NoFilterEffect : effect;
}

TPreviewChainOutcome RunPreviewPicture(TPreviewPictureRun& run, Bitmap24& previewCrop, Bitmap24& image2,
                                       RenderHost& host) {
  const int side = PreviewCropSide(run.Zoom);
  // The raw crop is drawn before the chain runs.
  Bitmap24 s = PreviewSourceCrop(run.Source, run.Origin, side);
  DrawRawCrop(s, image2);
  previewCrop = Bitmap24(side, side);
  // run.Effect is overwritten, so the caller sees the effect that was actually previewed.
  run.Effect = PreviewEffectFor(run.Effect, run.Source.Width(), run.Result.Width());
  // Only the merge reads the result's block.
  const Bitmap24 resultCrop = PreviewChains()[run.Effect].Effect->Has(efReadsResult)
                                  ? PreviewSourceCrop(run.Result, run.Origin, side)
                                  : Bitmap24();
  TPreviewChainInput input{s, previewCrop, resultCrop, run.Parameters, host};
  const TPreviewChainOutcome outcome = RunPreviewChain(run.Effect, input);
  // The outcome is scaled and framed for an unknown effect too, which shows its white crop.
  PreviewOutcomeToImage(previewCrop, image2, run.Zoom, run.Effect);
  return outcome;
}
