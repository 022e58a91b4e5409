// The built-in pictures, embedded in the program as their encoded files
// (JPEG, PNG, BMP, GIF) so that it runs from any folder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct BuiltInPictureEntry {
  const char* Name;
  const uint8_t* Begin;
  const uint8_t* End;
};

// Every embedded file, in the order the generator wrote them.
std::span<const BuiltInPictureEntry> BuiltInPictureEntries();

// The encoded bytes of a built-in picture by file name (for instance
// "DesignSource.jpg"); an empty span when there is none of that name.
std::span<const uint8_t> BuiltInPictureFile(std::string_view fileName);

// The names of all built-in pictures.
std::vector<std::string_view> BuiltInPictureNames();
