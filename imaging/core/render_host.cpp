/*
 * Draws the preview progress bar: StartPreviewProgress sets the pen colour that each
 * PreviewProgressLine reads back to fill rows 198 and 199 up to x before a repaint.
 */
#include "imaging/core/render_host.h"

#include <algorithm>

void StartPreviewProgress(RenderHost& host) {
  Bitmap24& preview = host.PreviewImage();
  preview.Canvas.Pen.Color = PreviewProgressColour;
  preview.Canvas.PenPos = {0, 200};
}

void PreviewProgressLine(RenderHost& host, int x) {
  Bitmap24& preview = host.PreviewImage();
  const TColor c = preview.Canvas.Pen.Color;
  const int end = std::min(x, preview.Width());
  for (int y = 198; y <= 199; ++y) {
    // A preview shorter than 199 rows gets only the rows that fit.
    if (y >= preview.Height()) break;
    uint8_t* row = preview.Row(y);
    for (int i = 0; i < end; ++i) {
      row[3 * i] = GetBValue(c);
      row[3 * i + 1] = GetGValue(c);
      row[3 * i + 2] = GetRValue(c);
    }
  }
  preview.Canvas.PenPos = {std::max(x, 0), 199};
  host.RepaintPreview();
}
