// Bringing a picture drawn at twice the size back down: the step that turns
// text written at double size into smooth edges.
#pragma once

#include "imaging/core/bitmap24.h"

// Each channel of small(i, r) becomes the truncated mean (sum >> 2) of the
// 2 x 2 block of big at (2i, 2r). Only the pixels of small whose block lies
// wholly inside big are written; the others keep their values.
void AverageDown2x2(const Bitmap24& big, Bitmap24& small);

// The same mean when the doubled picture is the picture itself, doubled,
// with a colour laid where an ink mask at twice the size is nonzero: each
// pixel of `part` becomes (k x colour + (4 - k) x itself) >> 2 per channel,
// k being how many of its 2 x 2 ink bytes are set. The mask's byte for
// part's top-left block is at (inkX, inkY) of rows inkStride bytes apart;
// it must cover 2 x part.
void InkMean2x2(Bitmap24& picture, const TRect& part, const uint8_t* ink, ptrdiff_t inkStride, int inkX, int inkY,
                TColor colour);
