// Effect 0, "Pencil sketch 1": a coloured pencil drawing. Edges become
// darkened strokes of the neighbours' colours; everything else is filled with
// grain from a scanned pencil texture (the built-in picture "Image3", 512 x
// 166 grey), whose current row changes at random. The callers turn the
// picture before and after so the grain runs at a slant.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"

// Effect 0's slider slots.
constexpr int kPencilEdgeThreshold = 0, kPencilEdgeIntensity = 1, kPencilColour = 2, kPencilDarken = 3,
              kPencilContrast = 4;

// The name of the pencil texture among the built-in pictures.
inline constexpr const char* PencilTexturePictureName = "Image3";

// The core: seeds the generator with 1969; dst takes src's size and gets the
// drawing shifted up and left by one pixel (its last two rows and columns
// stay white), then the selective soften and the paper texture (period 256)
// by the options. While Busy is set it reports (y - 1, H - 3, 2, 3) and pumps
// at each row; an abort seen at a row returns at once, unfinished.
void ApplyPencilSketch(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// The final render of effect 0 after the render method's common steps (Busy
// set, result a copy of the source, panes centred): turn the source by 40
// degrees into the result, sketch, turn back by -40, cut the centre back to
// the source's size, soften. Returns false after a memory failure, which it
// has reported (message, progress ended, Busy cleared, result pane shown);
// the final stage must then not run.
bool RenderPencilSketch1Final(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                              RenderHost& host);
// The same, throwing TFailureShown where that returns false.
void RenderPencilSketch1(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                         RenderHost& host);

// The live preview's chain of effect 0 on the crop: turned by +30 and -30
// degrees around the sketch, the centre drawn back into a crop-sized picture.
void RenderPencilSketch1Preview(const Bitmap24& crop, Bitmap24& previewCrop, const TEffectParameters& params,
                                RenderHost& host);

// Effect 0's preview is softened once more after it reached the 200 x 200
// preview picture.
void SoftenPencilSketch1Preview(Bitmap24& preview);

// The manual brush's patch of effect 0: the patch turned by 40 degrees, sketched,
// turned back, its centre cut to the patch's size and softened into q.
void PatchPencilSketch1(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

inline constexpr TEffectDescription PencilSketch1Effect{
    0, 1, 82, "TForm1.ProcessPencilSketch",
    {{ShownRow("edge threshold", 43, 25), ShownRow("edge intensity", 44, 100),
      ShownRow("colour share", 45, 80, PercentRange), ShownRow("darken or lighten", 46, 160),
      ShownRow("contrast", 47, 25)}},
    RenderPencilSketch1, RenderPencilSketch1Preview, PatchPencilSketch1,
    efResultFromSourceFirst | efCentresPanes};
