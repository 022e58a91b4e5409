// The watercolour painting's colour walks: thousands of short walks along
// similar neighbours, each smearing its carried colour into the pixels it
// passes. One chain: every step reads what the step before wrote.
#pragma once

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"

// Walks dst in place for as many passes as the kPainting1Passes slot, plus one, of W x H + 1 steps,
// drawing from the running generator; pumps every 100 steps, reports
// progress and repaints the preview or the result pane between passes.
// Returns false on an abort (after ending the progress display).
bool ColourWalks(Bitmap24& dst, const TEffectParameters& params, RenderHost& host);
// The same walks with their distances and draws worked out in SSE2 lanes
// only (wide false) or in the widest lanes the processor has, which
// ColourWalksHaveWideLanes tells; the bytes are the same.
bool ColourWalks(Bitmap24& dst, const TEffectParameters& params, RenderHost& host, bool wide);
bool ColourWalksHaveWideLanes();
