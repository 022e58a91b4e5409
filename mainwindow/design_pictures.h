// The pictures the main window starts with: the two the panes show before
// the user opens one, and the hidden ones the effects read.
#pragma once

#include "imaging/core/bitmap24.h"

// Fills source and result with the design pictures.
void LoadDesignPictures(Bitmap24& source, Bitmap24& result);

