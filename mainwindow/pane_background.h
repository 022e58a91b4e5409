// The background of a picture pane: diagonal hatching and, around a picture
// that leaves part of the pane free, a soft drop shadow. Drawn off-screen
// into a pane-sized bitmap and clipped to it, wherever the picture lies.
#pragma once

#include "imaging/core/bitmap24.h"

enum class TPaneStyle { Dark, Slate };

struct TPanePicture {
  bool Visible = true;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// Fills bmp (already sized to the pane). mainWindowWidth sets the hatch
// slope; withShadow is false while the continuous zoom runs.
void DrawPaneBackground(Bitmap24& bmp, int mainWindowWidth, TPaneStyle style, const TPanePicture& picture,
                        bool withShadow);

// Whether a picture gets a shadow: visible and leaving a free band at the
// right or at the bottom of its pane.
bool PictureCastsShadow(const TPanePicture& picture, int paneWidth, int paneHeight);
