// Per-pixel and local tone filters: brightness, contrast, saturation, colour
// boost, local contrast, histogram equalisation, adaptive sharpen and the
// blend of two pictures.
#pragma once

#include <array>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"

using THistogram = std::array<int, 256>;
using THistogramWeights = std::array<float, 256>;

// s in percent: negative darkens toward 0, positive lightens toward 255.
void AdjustBrightness(Bitmap24& bitmap, int s);

// c -> clamp(c + s * (c - pivot) div 100).
void AdjustContrast(Bitmap24& bitmap, int pivot, int s);

// c -> clamp(c + s * (c - grey) div 100), grey = (R + G + B) div 3. Tests
// AbortRendering after each row (pumping first in a final render); rows not
// reached keep their values.
void AdjustSaturation(Bitmap24& bitmap, int s, RenderHost& host);

// Raises the saturation and lightness (HLS on 0..240) of every pixel with
// S > 10 or L > 10; dst may be src.
void BoostColours(const Bitmap24& src, Bitmap24& dst);

// The mean red, green and blue of the picture; an empty picture keeps the
// previous means.
void ComputeMeanColour(const Bitmap24& bitmap, TMeanColour& means);

// Pulls each pixel away from a blend of the source mean colour and the mean
// of its 80 neighbours in a 9 x 9 block. The last row and column stay.
void EnhanceLocalContrast(Bitmap24& bitmap, int s, RenderHost& host);

// Smooths pixels near their 9 x 9 neighbourhood mean (within half the source
// mean in every channel) and sharpens the others, by s percent.
void SmoothOrSharpen9x9(Bitmap24& bitmap, int s, RenderHost& host);

// Levels 10 x 10 tiles toward a running target, in two passes, the second
// shifted by 5 pixels. Tiles that reach past the picture work on the part
// inside.
void LocalContrastTiles(Bitmap24& bitmap, int s, RenderHost& host);

void ComputeHistograms(const Bitmap24& bitmap, THistogram& red, THistogram& green, THistogram& blue);

// Running sums: out[i] = weights[0] + ... + weights[i], in single precision.
void AccumulateHistogram(const THistogramWeights& weights, THistogramWeights& out);

// Equalisation with level weights count^exponent (1: plain equalisation;
// small exponents spread the tones more gently).
void EqualizeHistogram(Bitmap24& bitmap, float exponent);

// Sharpens by the deviation from the 5 x 5 neighbour mean, scaled by the
// pixel's total deviation; a two-pixel border stays. With src = dst (as every
// caller has it) neighbours above and to the left are read already changed.
void AdaptiveSharpen(const Bitmap24& src, Bitmap24& dst, int a);

// Effect 13's slider slots.
constexpr int kMergeBlending = 0, kMergeMultiplication = 1, kMergeLightness = 2;
// Effect 13: b becomes the mix and product blend of a and b by its three
// slider slots; nothing happens when the sizes differ. Clears Busy.
void AlphaBlendImages(const Bitmap24& a, Bitmap24& b, const TEffectParameters& params, RenderHost& host);

// The manual brush's patch of effect 13: q (the result under the stroke)
// blended with p, finished in place.
void PatchAlphaBlend(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
