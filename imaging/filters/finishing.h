// The finishing step after an effect: optional soften and paper texture.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"

// Texture strength of the strength list's item (0 light, 1 normal, 2
// strong): 64, 128 or 256; an item outside the list counts as the first.
int TextureStrengthValue(int item);

// Lays the paper tile over the picture in place: rows and columns from 1 on
// (row 0 and column 0 stay), tile pixel (x mod periodX, y mod periodY), each
// channel c -> clamp(c + strength - t * ((10 * strength) div 128) div 10).
// A tile value of 128 changes nothing. The period is limited to the tile.
void ApplyPaperTexture(Bitmap24& picture, int strength, const Bitmap24& tile, int periodX, int periodY);

// dst becomes a copy of src (src may be dst), softened when SoftenEdges is
// set, then textured with the host's paper tile when UseTexture is set,
// with period (tile width - 1) x (tile height - 1).
void ApplyFinishingOptions(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, RenderHost& host);

// The manual brush's patch of effect 14: the finishing step alone, p -> q.
void PatchNoFilter(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
