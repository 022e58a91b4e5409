// Text on a Bitmap24: one line drawn or measured in a font, through QPainter
// on a QImage laid over the picture's own rows (no copy of the picture).
// The picture routines never draw text themselves; the windows and the
// render host come here.
#pragma once

#include <QString>

#include "imaging/core/bitmap24.h"

struct TTextFont {
  // A family fontconfig knows; "Arial" resolves to its metric stand-in.
  QString Family = QStringLiteral("Arial");
  // Points at 96 dots per inch, whatever the screen says.
  int Points = 8;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikeout = false;
  TColor Color = clBlack;
  // Smoothed edges; off, every pixel is the colour or untouched.
  bool Antialiased = true;
};

struct TTextExtent {
  int Width = 0;
  int Height = 0;  // the font's line height
};

// The pixel size of a point size at 96 dpi: round(points x 96 / 72), halves
// to even; never below 1.
int TextPixelSize(int points);

// Draws text with the top of its line at (x, y), clipped to the picture.
// A transparent background: only the glyphs' pixels change.
void DrawTextLine(Bitmap24& picture, int x, int y, const QString& text, const TTextFont& font);

// The extent DrawTextLine gives the text.
TTextExtent MeasureTextLine(const QString& text, const TTextFont& font);

// Writes the text with smooth edges, its top-left at (x, y) in the font:
// the block under it, text + 10 pixels wide and one line high, is doubled,
// the text written on it unsmoothed at twice the point size from (-2, 0),
// and each 2 x 2 block averaged back into one pixel. Clipped to the
// picture; only that block can change.
void WriteAntiAlias(Bitmap24& canvas, int x, int y, const QString& text, const TTextFont& font);
