// The About window's banner: a long strip wrapped round a vertical cylinder
// seen from the front, turning one strip column a frame.
#pragma once

#include <array>

#include "imaging/core/bitmap24.h"

inline constexpr int BannerWidth = 235;
inline constexpr int BannerHeight = 110;
inline constexpr int BannerStripWidth = 1225;
inline constexpr int BannerCentre = 117;

// Entry k = floor(112 x cos(k half degrees)), k = 0..360: 112 at the right
// edge of the cylinder, 0 at its front, -112 at its left edge.
const std::array<int, 361>& CylinderTable();

// Draws the banner frame at scroll offset s (0 <= s < strip width): column
// 117 + table[k] of each row takes strip column (s + 360 - k) mod width,
// darkened by |table[k]| div 2 per channel (clamped at 0), for k from 360
// down to 0, so a later k overwrites an earlier one on the same column. The
// banner must be at least 235 x 110 and the strip as tall; only columns 5
// to 229 are written.
void RenderBannerFrame(const Bitmap24& strip, int s, Bitmap24& banner);
