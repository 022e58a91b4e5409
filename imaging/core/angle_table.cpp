/*
 * Fills the shared 511 x 511 stroke-direction table from atan(g2 / g1) over every pair of gradient
 * components, so callers can look up angles instead of computing them.
 */
#include "imaging/core/angle_table.h"

#include <cmath>

double AngleTable[AngleTableSize][AngleTableSize];

void FillAngleTable() {
  for (int g1 = -AngleTableRange; g1 <= AngleTableRange; ++g1) {
    double* row = AngleTable[g1 + AngleTableRange];
    for (int g2 = -AngleTableRange; g2 <= AngleTableRange; ++g2)
      row[g2 + AngleTableRange] =
          g1 != 0 ? std::atan(static_cast<double>(g2) / static_cast<double>(g1)) + 1.5707 : 3.14159;
  }
}
