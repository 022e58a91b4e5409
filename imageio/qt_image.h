// Between Qt's images and Bitmap24 (the clipboard, drag and drop, the panes).
#pragma once

#include <QImage>

#include "imaging/core/bitmap24.h"

// Transparent parts come out laid over white. A picture past the layer's
// limits or the memory budget raises PictureFileError.
Bitmap24 BitmapFromImage(const QImage& image);
QImage ImageFromBitmap(const Bitmap24& picture);
