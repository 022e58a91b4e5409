// Effects 22 and 25, the emergence mosaics: the picture is built from many
// flat four-point polygons (22) or colour-shaded triangles (25) laid on a
// black canvas where the drawing still differs from the source. Early shapes
// are large and laid untested; later ones shrink and are kept only when they
// bring the drawing closer to the source.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// The slider slots of effects 22 and 25.
constexpr int kMosaicAbstraction = 0, kMosaicIterations = 1, kMosaicContrast = 2, kMosaicMinRadius = 3,
              kMosaicMaxRadius = 4;

// One triangle corner: pixel position and colour (0..255 each).
struct TShadedVertex {
  int32_t X = 0;
  int32_t Y = 0;
  float Red = 0;
  float Green = 0;
  float Blue = 0;
};

// Fills the triangle with colours interpolated from its corners along its
// edges and then along each row. Rows Y0 .. Y2 - 1 are drawn (the bottom
// row is not), each from its rounded left end to one before its rounded
// right end; clipped to the bitmap. Channels outside 0..255 are clamped.
void FillShadedTriangle(Bitmap24& bitmap, const std::array<TShadedVertex, 3>& corners);

// The schedule of a run, as pure functions of the step counter n (which
// counts down from MosaicStepCount to 0) and the sliders.
// Steps of a polygon run (S1 x 128 + 4000) or a triangle run (+ 5000).
int MosaicStepCount(bool triangles, int s1);
// Side of the square a shape is drawn in: 1000 (untested) during the first
// steps, then shrinking by one every 128 steps between the two radius terms.
int MosaicShapeSize(int n, int s1, int s3, int s4);
// The per-step term that grows once n falls below 7000; `previous` is the
// value it holds before (it keeps its value above 7000).
int MosaicStepsTerm(int n, int s1, int previous);
// Shapes added per step and per steps-term unit: 0 in a preview.
int MosaicShapesPerStep(int width, int height, bool preview);

// What a run did, for tests and benchmarks.
struct TMosaicStats {
  int64_t ShapesTested = 0;
  int64_t ShapesAccepted = 0;
  int64_t ShapesUntested = 0;
  int64_t FailedSearches = 0;
  bool Converged = false;
  // Row 5 as the run used it (raised to row 4 when it was below).
  int MaximumRadius = 0;
};

// The mosaics. src is changed (local contrast and brightness): callers pass a
// copy. dst must have src's size; it is filled black and receives the
// drawing. RandSeed := 1969. When row 4 exceeds row 5, row 5 is raised to it.
// After 800 tested shapes in a row were rejected the run ends normally
// (it has converged): AbortRendering stays as it was. The render mode and the
// manual brush state are read once at the start: a preview whose window
// closes meanwhile goes on as a preview and never draws on the result pane.
void ApplyRandomPolygons(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host,
                         TMosaicStats* stats = nullptr);
void ApplyShadedTriangles(Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host,
                          TMosaicStats* stats = nullptr);

// The chains. Final: In and Out copies of source, the mosaic In -> Out, then
// the finishing step Out -> result. Preview: T and E copies of source, the
// preview pen white, the mosaic T -> E, finished E -> crop. Patch (the
// manual brush): A and U copies of patch, the mosaic A -> U, finished
// U -> out.
void RenderRandomPolygons(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                          RenderHost& host);
void PreviewRandomPolygons(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                           RenderHost& host);
void PatchRandomPolygons(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host);
void RenderShadedTriangles(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                           RenderHost& host);
void PreviewShadedTriangles(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host);
void PatchShadedTriangles(const Bitmap24& patch, Bitmap24& out, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription RandomPolygonsEffect{
    22, 26, 206, "TForm1.ProcessRandomPolygons",
    {{ShownRow("abstraction", 56, 100), ShownRow("iterations", 70, 80),
      ShownRow("contrast", 47, 30, PercentRange), ShownRow("smallest radius", 61, 25),
      ShownRow("largest radius", 62, 130)}},
    RenderRandomPolygons, PreviewRandomPolygons, PatchRandomPolygons,
    efFinishing | efPreviewFinishesItself | efResultFromSourceFirst | efCentresPanes};

inline constexpr TEffectDescription ShadedTrianglesEffect{
    25, 27, 206, "TForm1.ProcessShadedTriangles",
    {{ShownRow("abstraction", 56, 130), ShownRow("iterations", 70, 100),
      ShownRow("contrast", 47, 10, PercentRange), ShownRow("smallest radius", 61, 15),
      ShownRow("largest radius", 62, 180)}},
    RenderShadedTriangles, PreviewShadedTriangles, PatchShadedTriangles,
    efFinishing | efPreviewFinishesItself | efResultFromSourceFirst | efCentresPanes};
