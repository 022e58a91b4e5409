// The Exif block is outside input: every offset and count is checked against
// the bytes before it is followed, and anything odd means "upright".
#include "imageio/exif_orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t TiffShort = 3;

class TiffReader {
 public:
  TiffReader(std::span<const uint8_t> bytes, bool littleEndian) : bytes_(bytes), little_(littleEndian) {}
  size_t Size() const { return bytes_.size(); }
  // The caller has checked that offset + 2 (or + 4) lies inside.
  uint16_t U16(size_t offset) const {
    const uint8_t a = bytes_[offset], b = bytes_[offset + 1];
    return static_cast<uint16_t>(little_ ? a | (b << 8) : (a << 8) | b);
  }
  uint32_t U32(size_t offset) const {
    const uint32_t hi = U16(offset), lo = U16(offset + 2);
    return little_ ? (lo << 16) | hi : (hi << 16) | lo;
  }

 private:
  std::span<const uint8_t> bytes_;
  bool little_;
};

// The orientation entry of the first directory of a TIFF structure.
int OrientationInTiff(std::span<const uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    little = true;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    little = false;
  } else {
    return 1;
  }
  const TiffReader r(tiff, little);
  if (r.U16(2) != 42) return 1;
  const size_t directory = r.U32(4);
  if (directory > r.Size() || r.Size() - directory < 2) return 1;
  const size_t entries = r.U16(directory);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (entry > r.Size() || r.Size() - entry < 12) return 1;
    if (r.U16(entry) != OrientationTag) continue;
    // One short, kept in the first two bytes of the value field.
    if (r.U16(entry + 2) != TiffShort || r.U32(entry + 4) < 1) return 1;
    const int value = r.U16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

uint16_t BigEndian16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }

// Writes every pixel of d from s, d(x, y) = s(map(x, y)), tile by tile so
// that the reads of a turn stay in the cache.
template <typename Map>
void Remap(const Bitmap24& s, Bitmap24& d, Map map) {
  constexpr int Tile = 64;
  const int w = d.Width(), h = d.Height();
  for (int ty = 0; ty < h; ty += Tile)
    for (int tx = 0; tx < w; tx += Tile) {
      const int ye = std::min(h, ty + Tile), xe = std::min(w, tx + Tile);
      for (int y = ty; y < ye; ++y) {
        uint8_t* out = d.Row(y) + 3 * tx;
        for (int x = tx; x < xe; ++x, out += 3) {
          const auto [sx, sy] = map(x, y);
          std::memcpy(out, s.Row(sy) + 3 * sx, 3);
        }
      }
    }
}

void MirrorRow(uint8_t* row, int width) {
  for (int a = 0, b = width - 1; a < b; ++a, --b)
    for (int c = 0; c < 3; ++c) std::swap(row[3 * a + c], row[3 * b + c]);
}

}  // namespace

int ReadExifOrientation(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return 1;
  size_t pos = 2;
  while (pos + 4 <= b.size()) {
    if (b[pos] != 0xFF) return 1;
    if (b[pos + 1] == 0xFF) {  // fill byte before a marker
      ++pos;
      continue;
    }
    const uint8_t marker = b[pos + 1];
    if (marker == 0xDA || marker == 0xD9) return 1;  // the picture data, or the end: no Exif before it
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      pos += 2;
      continue;
    }
    const size_t length = BigEndian16(b, pos + 2);
    if (length < 2 || length > b.size() - pos - 2) return 1;
    const std::span<const uint8_t> data = b.subspan(pos + 4, length - 2);
    static const uint8_t exif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && data.size() >= 6 && std::equal(exif, exif + 6, data.begin()))
      return OrientationInTiff(data.subspan(6));
    pos += 2 + length;
  }
  return 1;
}

void ApplyExifOrientation(Bitmap24& p, int orientation) {
  const int w = p.Width(), h = p.Height();
  if (p.Empty()) return;
  switch (orientation) {
    case 2:
      for (int y = 0; y < h; ++y) MirrorRow(p.Row(y), w);
      return;
    case 3:
      for (int y = 0; y < h; ++y) MirrorRow(p.Row(y), w);
      [[fallthrough]];
    case 4:
      for (int a = 0, c = h - 1; a < c; ++a, --c) std::swap_ranges(p.Row(a), p.Row(a) + 3 * w, p.Row(c));
      return;
    case 5: case 6: case 7: case 8: break;
    default: return;
  }
  Bitmap24 out(h, w, kEveryPixelWritten);
  using P = std::pair<int, int>;
  switch (orientation) {
    case 5: Remap(p, out, [](int x, int y) { return P{y, x}; }); break;
    case 6: Remap(p, out, [h](int x, int y) { return P{y, h - 1 - x}; }); break;
    case 7: Remap(p, out, [w, h](int x, int y) { return P{w - 1 - y, h - 1 - x}; }); break;
    case 8: Remap(p, out, [w](int x, int y) { return P{w - 1 - y, x}; }); break;
  }
  out.Canvas = p.Canvas;
  p = std::move(out);
}
