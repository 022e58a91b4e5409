// AngleTable: the stroke direction for every pair of gradient components
// g1, g2 in -255..255, filled once at start by the main window and read-only
// afterwards.
#pragma once

inline constexpr int AngleTableRange = 255;
inline constexpr int AngleTableSize = 2 * AngleTableRange + 1;  // 511

// [g1 + 255][g2 + 255]
extern double AngleTable[AngleTableSize][AngleTableSize];

// Fills the table: atan(g2 / g1) + 1.5707 for g1 != 0, 3.14159 for g1 == 0.
void FillAngleTable();

inline double AngleAt(int g1, int g2) { return AngleTable[g1 + AngleTableRange][g2 + AngleTableRange]; }
