/*
 * Finds the JFIF identifier in a JPEG's first 50 bytes and reads or patches the density fields
 * after it; reading a file loads only a short head, while writing loads the whole file and
 * replaces it atomically only when the patch applied.
 */
#include "imageio/jfif_density.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "imageio/atomic_file.h"
#include "imaging/core/numeric.h"

namespace {
constexpr int kSearchBytes = 50;
constexpr uint8_t kIdentifier[5] = {'J', 'F', 'I', 'F', 0};
}  // namespace

int FindJfifIdentifier(std::span<const uint8_t> bytes) {
  const size_t limit = std::min<size_t>(bytes.size(), kSearchBytes);
  for (size_t j = 0; j + 5 <= limit; ++j)
    if (std::equal(kIdentifier, kIdentifier + 5, bytes.begin() + static_cast<ptrdiff_t>(j))) return static_cast<int>(j);
  return -1;
}

int DpiFromJfif(std::span<const uint8_t> bytes) {
  const int j = FindJfifIdentifier(bytes);
  if (j < 0) return DefaultImageDpi;
  // The X density lies 8 bytes past the identifier's start, after its 5 bytes, the 2-byte version
  // and the unit byte; an identifier at 6 reads bytes 14 and 15.
  const size_t x = static_cast<size_t>(j) + 8;
  if (bytes.size() < x + 2) return DefaultImageDpi;
  // The unit byte is not consulted here; bytes 0x01 0x2C give 300.
  int dpi = bytes[x] * 256 + bytes[x + 1];
  if (dpi < 72) dpi = DefaultImageDpi;
  return std::min(dpi, 2400);
}

bool PatchJfifDensity(std::vector<uint8_t>& bytes, int dpi) {
  if (dpi < 0 || dpi > 65535) throw RangeError();
  const int j = FindJfifIdentifier(bytes);
  if (j < 0) return false;
  const size_t at = static_cast<size_t>(j) + 7;
  if (bytes.size() < at + 5) return false;
  const uint8_t hi = static_cast<uint8_t>(dpi >> 8), lo = static_cast<uint8_t>(dpi & 0xFF);
  bytes[at] = 1;
  bytes[at + 1] = hi;
  bytes[at + 2] = lo;
  bytes[at + 3] = hi;
  bytes[at + 4] = lo;
  return true;
}

int ReadJpegDensity(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), path.string());
  // The identifier lies within the first 50 bytes; its fields may follow them.
  std::vector<uint8_t> head(kSearchBytes + 12);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer keeps only the bytes actually read, so the bounds checks see
  // its true length.
  head.resize(static_cast<size_t>(in.gcount()));
  return DpiFromJfif(head);
}

void WriteJpegDensity(const std::filesystem::path& path, int dpi) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  if (PatchJfifDensity(bytes, dpi)) WriteFileAtomically(path, bytes);
}
