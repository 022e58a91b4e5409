// The built-in pictures, embedded in the program as their encoded files
// (JPEG, PNG, BMP, GIF) so that it runs from any folder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/bitmap32.h"

struct BuiltInPictureEntry {
  const char* Name;
  const uint8_t* Begin;
  const uint8_t* End;
};

// Every embedded file, in the order the generator wrote them.
std::span<const BuiltInPictureEntry> BuiltInPictureEntries();

// The samples of the thumbnail pop-up, one PNG of 195 x 195 per effect that
// has a chain ("Effect00.png" ... by effect id).
std::span<const BuiltInPictureEntry> EffectSampleEntries();
// The encoded sample of an effect id; empty when that effect has none.
std::span<const uint8_t> EffectSampleFile(int effect);

// The encoded bytes of a built-in picture by file name (for instance
// "DesignSource.jpg"); an empty span when there is none of that name.
std::span<const uint8_t> BuiltInPictureFile(std::string_view fileName);

// The names of all built-in pictures.
std::vector<std::string_view> BuiltInPictureNames();

// A built-in picture decoded, to 24 bits or with its alpha; a missing name
// raises PictureFileError.
Bitmap24 DecodeBuiltInPicture(std::string_view fileName);
Bitmap32 DecodeBuiltInPictureRgba(std::string_view fileName);
