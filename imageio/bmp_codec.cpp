// Writing BMP files is simple enough to do ourselves, and so is reading the
// common uncompressed 24-bit kind (ours among them); every other variant
// goes through Qt's reader, which knows them all.
#include <cstdint>
#include <cstring>

#include "imageio/little_endian.h"
#include "imageio/picture_codec.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Bitmap24& picture) {
  if (picture.Empty()) throw PictureFileError("An empty picture cannot be saved as BMP");
  const uint64_t rowBytes = Bitmap24::StrideFor(picture.Width());
  const uint64_t imageBytes = rowBytes * static_cast<uint64_t>(picture.Height());
  if (imageBytes + 54 > 0xFFFFFFFFu) throw PictureFileError("The picture is too large for a BMP file");
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(imageBytes) + 54);
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<uint32_t>(imageBytes + 54));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(picture.Width()));
  Put32(out, static_cast<uint32_t>(picture.Height()));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // uncompressed
  Put32(out, static_cast<uint32_t>(imageBytes));
  Put32(out, 2835);  // 72 dots per inch, in dots per metre
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = picture.Height() - 1; y >= 0; --y) {
    const uint8_t* row = picture.Row(y);
    out.insert(out.end(), row, row + picture.Width() * 3);
    out.insert(out.end(), rowBytes - static_cast<size_t>(picture.Width()) * 3, 0);
  }
  return out;
}

std::optional<Bitmap24> DecodePlainBmp(PictureBytes b) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const uint32_t pixelOffset = Le32(b, 10), headerSize = Le32(b, 14);
  // The information header and its two later, longer forms; not the old core one.
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) return std::nullopt;
  if (b.size() < 14 + static_cast<size_t>(headerSize) || pixelOffset < 14 + headerSize) return std::nullopt;
  const int32_t width = static_cast<int32_t>(Le32(b, 18)), height = static_cast<int32_t>(Le32(b, 22));
  if (Le16(b, 26) != 1 || Le16(b, 28) != 24 || Le32(b, 30) != 0) return std::nullopt;
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  CheckBmpComplete(b);
  const int rows = height < 0 ? -height : height;
  CheckDecodableSize(width, rows, 3);
  // Rows are stored bottom-up unless the height is negative; each is padded
  // to 4 bytes, as a Bitmap24 row is.
  Bitmap24 out(width, rows, kEveryPixelWritten);
  const size_t stride = Bitmap24::StrideFor(width);
  for (int r = 0; r < rows; ++r)
    std::memcpy(out.Row(height < 0 ? r : rows - 1 - r), b.data() + pixelOffset + static_cast<size_t>(r) * stride,
                static_cast<size_t>(width) * 3);
  return out;
}
