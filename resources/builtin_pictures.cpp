/*
 * Looks up embedded picture files in tables supplied elsewhere, scanning them in order and
 * returning spans over the embedded bytes. The decoders go through RequiredFile, which turns a
 * missing name into PictureFileError instead of passing empty bytes to the codec.
 */
#include "resources/builtin_pictures.h"

#include <cstdio>
#include <string>

#include "imageio/picture_codec.h"

namespace {

std::span<const uint8_t> RequiredFile(std::string_view fileName) {
  const std::span<const uint8_t> bytes = BuiltInPictureFile(fileName);
  // Any empty span counts as missing, including an embedded file of zero bytes.
  if (bytes.empty()) throw PictureFileError("Built-in picture missing: " + std::string(fileName));
  return bytes;
}

}  // namespace

std::span<const uint8_t> BuiltInPictureFile(std::string_view fileName) {
  for (const BuiltInPictureEntry& e : BuiltInPictureEntries())
    if (fileName == e.Name) return {e.Begin, static_cast<size_t>(e.End - e.Begin)};
  return {};
}

std::span<const uint8_t> EffectSampleFile(int effect) {
  char name[32];
  // Effect 3 gives "Effect03.png"; ids of 100 and above get more digits.
  std::snprintf(name, sizeof name, "Effect%02d.png", effect);
  for (const BuiltInPictureEntry& e : EffectSampleEntries())
    if (e.Name && std::string_view(name) == e.Name) return {e.Begin, static_cast<size_t>(e.End - e.Begin)};
  return {};
}

std::vector<std::string_view> BuiltInPictureNames() {
  std::vector<std::string_view> names;
  for (const BuiltInPictureEntry& e : BuiltInPictureEntries()) names.emplace_back(e.Name);
  return names;
}

Bitmap24 DecodeBuiltInPicture(std::string_view fileName) { return DecodePicture(RequiredFile(fileName)); }

Bitmap32 DecodeBuiltInPictureRgba(std::string_view fileName) { return DecodePictureRgba(RequiredFile(fileName)); }
