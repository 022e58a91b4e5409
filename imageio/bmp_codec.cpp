// Writing BMP files is simple enough to do ourselves; reading goes through
// Qt's reader, which knows the format's many variants.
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
