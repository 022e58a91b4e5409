// The modify-source window's picture work without the window: the chain of
// tone and detail filters on a target picture, the 150 x 150 preview block
// and the preview drag. No Qt here.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/render_host.h"

// The five slider values of the window.
struct TSourceModification {
  int Luminosity = 0;   // -100..100
  int Contrast = 0;     // -100..100
  int Saturation = 0;   // -100..100
  int BlurSharpen = 0;  // -5..5: negative blurs, positive sharpens
  int Median = 0;       // 0..9: median window value - 2
};

// The filters the chain calls, one virtual each so that a test can record
// the calls; the defaults run the real filters.
class TModificationFilters {
 public:
  virtual ~TModificationFilters() = default;
  virtual Bitmap24 Median(const Bitmap24& src, int size, RenderHost& host);
  virtual void Brightness(Bitmap24& target, int s);
  virtual void Contrast(Bitmap24& target, int pivot, int s);
  virtual void LocalContrast(Bitmap24& target, int s, RenderHost& host);
  virtual void Saturation(Bitmap24& target, int s, RenderHost& host);
  virtual void Sharpen(Bitmap24& target);
  virtual void BoxBlur(Bitmap24& target);
  virtual void Soften(Bitmap24& target);
};

TModificationFilters& StandardModificationFilters();

// Runs the chain on target in place. Returns false when AbortRendering was
// seen between two steps: target then holds part of the work and must be
// dropped. Filter errors travel to the caller.
bool ModifySourceChain(Bitmap24& target, const TSourceModification& values, RenderHost& host,
                       TModificationFilters& filters = StandardModificationFilters());

constexpr int ModifyPreviewSide = 150;
constexpr int ModifyPreviewStartX = 110;

// The 150 x 150 block of source at (x, y) with the preview's border; what
// lies beyond the source stays white.
Bitmap24 ModifyPreviewBlock(const Bitmap24& source, TPoint origin);
// The two black squares around the preview's edge.
void DrawModifyPreviewBorder(Bitmap24& preview);
// The origin after the mouse moved by (dx, dy): it moves against the mouse
// and keeps the block inside a source at least 150 pixels wide (high),
// else at 0.
TPoint DragModifyOrigin(TPoint origin, int dx, int dy, int sourceWidth, int sourceHeight);
