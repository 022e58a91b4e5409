// The two pictures the panes show before the user opens one.
#pragma once

#include "imaging/bitmap24.h"

// Fills source and result with the design pictures.
void LoadDesignPictures(Bitmap24& source, Bitmap24& result);
