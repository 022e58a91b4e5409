// The program's own icon, drawn at any size: a sheet of paper with a pencil
// line and a brush stroke on a rounded tile.
#pragma once

#include "imaging/core/bitmap32.h"

namespace gen {

// The icon at size x size pixels, straight alpha, each pixel the mean of
// 4 x 4 samples so the edges are smooth at every size.
Bitmap32 ProgramIcon(int size);

}  // namespace gen
