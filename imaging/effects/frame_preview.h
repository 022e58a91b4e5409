// The frames window's 200 x 200 preview of the framed picture's top-left
// corner: drawn from the values the window passes in, without making the
// framed picture. The window only shows what this draws.
#pragma once

#include <functional>

#include "imaging/core/bitmap24.h"
#include "imaging/effects/frames.h"

// The side of the square preview.
inline constexpr int FramePreviewSide = 200;

// What the preview shows: the style and the values it reads.
struct TFramePreviewScene {
  int Style = 0;  // a TFrameStyle
  int Margin = 150;
  int Gap = 75;
  TColor Fill = clBlack, Line = clWhite;
  TColourOffsets Offsets;
  const Bitmap24* FramePicture = nullptr;  // realistic or coloured, as the style needs
  const Bitmap24* Source = nullptr;
  // The source as the pane shows it.
  int SourceShownWidth = 0, SourceShownHeight = 0;
};

struct TFramePreviewHooks {
  // The preview is shown and pending events are processed.
  std::function<void()> Repaint;
  // The window was closed meanwhile: the brush strokes stop.
  std::function<bool()> Closed;
  // The main window's Busy (and FinishingBusy, which only the next idle
  // moment clears) while the strokes are painted.
  std::function<void(bool busy)> SetBusy;
  // The stroke painter: (src, dst, size, maximum, density, edge, precision).
  std::function<void(Bitmap24&, Bitmap24&, int, int, int, int, int)> PaintStrokes;
};

// The brush-stroke preview's band g and the stroke sizes of its top and
// left bands; Painted is false from a margin of 350 up.
struct TBrushPreviewBands {
  bool Painted = false;
  int Band = 0, TopSize = 0, LeftSize = 0;
};
TBrushPreviewBands BrushPreviewBands(int margin);

// Draws the preview of the scene into the 200 x 200 picture, border included.
void RenderFramePreview(Bitmap24& preview, const TFramePreviewScene& scene, const TFramePreviewHooks& hooks);
// The preview's 2-pixel black border.
void DrawFramePreviewBorder(Bitmap24& preview);
