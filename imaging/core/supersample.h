// Bringing a picture drawn at twice the size back down: the step that turns
// text written at double size into smooth edges.
#pragma once

#include "imaging/core/bitmap24.h"

// Each channel of small(i, r) becomes the truncated mean (sum >> 2) of the
// 2 x 2 block of big at (2i, 2r). Only the pixels of small whose block lies
// wholly inside big are written; the others keep their values.
void AverageDown2x2(const Bitmap24& big, Bitmap24& small);
