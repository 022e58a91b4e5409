// The print resolution in a JPEG file's JFIF header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

inline constexpr int DefaultImageDpi = 300;

// The print resolution of a JFIF header. Unit 0: aspect only, 1: dots per
// inch, 2: dots per centimetre.
struct JfifDensity {
  int Unit = 1;
  int X = DefaultImageDpi;
  int Y = DefaultImageDpi;
  bool operator==(const JfifDensity&) const = default;
};

// Offset of the "JFIF\0" identifier within the first 50 bytes, or -1.
int FindJfifIdentifier(std::span<const uint8_t> bytes);

// The resolution a picture opens with: the X density when the header has
// one, 300 below 72, at most 2400; 300 when there is no identifier or the
// bytes end before the density fields.
int DpiFromJfif(std::span<const uint8_t> bytes);

// Writes units 1 (dots per inch) and the resolution as X and Y density into
// the bytes; false when they have no identifier (nothing changes). A
// resolution outside 0..65535 raises RangeError.
bool PatchJfifDensity(std::vector<uint8_t>& bytes, int dpi);

// File forms of the above. ReadJpegDensity throws std::system_error when the
// file cannot be opened; WriteJpegDensity replaces the file atomically.
int ReadJpegDensity(const std::filesystem::path& path);
void WriteJpegDensity(const std::filesystem::path& path, int dpi);
