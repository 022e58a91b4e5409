#include "resources/builtin_pictures.h"

std::span<const uint8_t> BuiltInPictureFile(std::string_view fileName) {
  for (const BuiltInPictureEntry& e : BuiltInPictureEntries())
    if (fileName == e.Name) return {e.Begin, static_cast<size_t>(e.End - e.Begin)};
  return {};
}

std::vector<std::string_view> BuiltInPictureNames() {
  std::vector<std::string_view> names;
  for (const BuiltInPictureEntry& e : BuiltInPictureEntries()) names.emplace_back(e.Name);
  return names;
}
