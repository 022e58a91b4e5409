// The two design pictures the main window starts with: a landscape of our
// own and a sketch made from it.
#pragma once

#include "resources/generator/toolkit.h"

namespace gen {
Image DesignSource(int width, int height);
Image DesignResult(const Image& source);
}
