// The frame pictures of the final stage: landscape mouldings (carved and
// plain wood, gilt, lacquer, metal, a bevelled mat) lit from the upper left
// around a pure white opening in the middle.
#pragma once

#include <string>
#include <vector>

#include "imaging/core/bitmap24.h"

namespace gen {

struct FramePictureSpec {
  std::string Name;  // file name without ".jpg"
  int Width = 0, Height = 0;
};

// The thirteen frame pictures, in the order they are written.
const std::vector<FramePictureSpec>& FramePictureSpecs();

// The frame picture of that name at its size. Every frame pixel keeps its
// blue at 200 or below, so none passes the opening's white test.
Bitmap24 FramePicture(const std::string& name);

}  // namespace gen
