// Effect 23, the fourth pencil sketch: thousands of pencil-stroke stamps laid
// at random on a white sheet, along the edges where the source has them and
// as shading hatches elsewhere.
#pragma once

#include <array>
#include <memory>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 23's slider slots.
constexpr int kPencil4Threshold = 0, kPencil4Strokes = 1, kPencil4StrokeLength = 2, kPencil4Abstraction = 3,
              kPencil4Colour = 4;

// The stroke stamps turned to every whole degree, each the central 100 x 100
// of the built-in stroke ("PencilStroke2" for degrees divisible by 3,
// "PencilStroke" otherwise) turned by that angle, box-blurred at even angles.
// Built by the first run and kept until the program ends.
extern std::array<std::unique_ptr<Bitmap24>, 360> PencilStrokeTable;

// Empties the table, so the next run builds it again (tests).
void ClearPencilStrokeTable();

// Draws the sketch of source into dst, which is made white at source's size.
// threshold: edge strength from which a stroke follows the edge; strokes:
// strokes per 200 pixels (the sliders' value + 1); length: stroke size;
// abstraction: suppresses shading strokes (255 and more: none); colour: how
// much of the local colour tints the strokes. Stops after the stroke that
// sees AbortRendering. In a preview it draws its progress and intermediate
// states on the preview image; in a final render it repaints the result pane
// (dst is the pane's picture) now and then.
void ApplyNewPencilSketch(const Bitmap24& source, Bitmap24& dst, int threshold, int strokes, int length,
                          int abstraction, int colour, RenderHost& host);

// Effect 23's chains. Final: the sketch of source straight into result, then
// the finishing step from a copy of it. Preview: the sketch of a copy of
// source into crop, finished in place.
void RenderNewPencilSketch(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                           RenderHost& host);
void PreviewNewPencilSketch(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params,
                            RenderHost& host);

// The manual brush's patch of effect 23: the sketch of p on a white q, by the
// five rows (row 2 + 1 strokes), without the finishing step.
void PatchNewPencilSketch(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription NewPencilSketchEffect{
    23, 5, 82, "TForm1.ProcessNewPencilSketch",
    {{ShownRow("edge threshold", 43, 20), ShownRow("strokes", 70, 100),
      ShownRow("stroke length", 48, 25, PercentRange), ShownRow("abstraction", 56, 10),
      ShownRow("colour", 45, 140)}},
    RenderNewPencilSketch, PreviewNewPencilSketch, PatchNewPencilSketch,
    efFinishing | efPreviewFinishesItself | efResultBlankFirst | efCentresPanes};
