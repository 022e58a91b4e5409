// A small GIF89a writer for the busy animation: a looping animation with a
// global palette whose index 0 is transparent.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/generator/materials.h"

namespace gen {
std::vector<uint8_t> EncodeGif(const GifAnimation& animation);
}
