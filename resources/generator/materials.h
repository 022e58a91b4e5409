// The artists' materials: every built-in texture, tip and stamp.
#pragma once

#include "resources/generator/toolkit.h"

namespace gen {

// Paper tile n (0..9): 256 x 256, repeating every 255 pixels, mean 128.
Field PaperTile(int n);
// Nine hatch tiles of 100 x 200, tile 0 the densest.
Field HatchTile(int n);
// Ten pencil tiles of 256 x 205, tile 0 the darkest (mean about 48), tile 9
// the lightest (about 251).
Field PencilTile(int n);
// The 512 x 166 pencil hatching of the first pencil sketch.
Field PencilScan();
// Brush tip n (0..37), 250 x 250, dark bristles on pure white; also used at
// other sizes for the custom brush.
Field BrushTip(int n, int size = 250);
// The retouch brush's soft round tip, 200 x 200 grey: black to radius 30,
// a smooth ramp to white at radius 90.
Field RetouchBrushTip();
// The two 100 x 100 pencil stroke stamps (1 or 2), strokes <= 240 on 255.
Field PencilStrokeStamp(int which);
// The 500 x 500 oil pastel stroke on white.
Field PastelStroke();
// Old paper, 1452 x 1032, repeating every 1451 x 1031, about 190.
Field OldPaper();
// Watercolour granulation and impasto relief, 1024 x 768, repeating every
// 1023 x 767.
Field WatercolorTexture();
Field ImpastoTexture();
// The 3-D brush: the bristle relief as alpha, 94 x 95.
Field Brush3DAlpha();
// The veil over the result while a script runs (256 x 256, alpha).
Bitmap32 ScriptVeil();
// The frames of the busy animation, 220 x 15, palette indexes (0 clear).
struct GifAnimation {
  int Width = 0, Height = 0, DelayCs = 0;
  std::vector<uint8_t> Palette;  // RGB triples
  std::vector<std::vector<uint8_t>> Frames;
};
GifAnimation BusyAnimation();

}  // namespace gen
