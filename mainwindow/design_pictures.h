// The pictures the main window starts with: the two the panes show before
// the user opens one, and the hidden ones the effects read.
#pragma once

#include "imaging/bitmap24.h"

#include <string_view>

// Fills source and result with the design pictures.
void LoadDesignPictures(Bitmap24& source, Bitmap24& result);

// A built-in picture file ("Image3.jpg") decoded to 24 bits.
Bitmap24 DecodeBuiltInPicture(std::string_view fileName);
