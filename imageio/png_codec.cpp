// PNG through libpng's simplified interface, which catches libpng's own
// errors and reports them as a failed call with a message; we turn that
// into a PictureFileError.
#include <png.h>

#include <cstring>

#include "imageio/picture_codec.h"

namespace {

struct PngReader {
  png_image image;
  explicit PngReader(PictureBytes bytes) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty()) throw PictureFileError("Not a PNG picture: the file is empty");
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
      throw PictureFileError(std::string("Bad PNG picture: ") + image.message);
  }
  ~PngReader() { png_image_free(&image); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads all rows as BGRA into a buffer sized after the size check.
  std::vector<uint8_t> ReadBgra() {
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    CheckDecodableSize(width, height, 4);
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
      throw PictureFileError(std::string("Bad PNG picture: ") + image.message);
    return pixels;
  }
};

// The stride counts samples, which for 8-bit pictures are bytes.
std::vector<uint8_t> Write(const void* pixels, int width, int height, png_uint_32 format, ptrdiff_t stride) {
  if (width <= 0 || height <= 0) throw PictureFileError("An empty picture cannot be saved as PNG");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, static_cast<png_int_32>(stride), nullptr))
    throw PictureFileError(std::string("Cannot write the PNG picture: ") + image.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, static_cast<png_int_32>(stride), nullptr))
    throw PictureFileError(std::string("Cannot write the PNG picture: ") + image.message);
  out.resize(size);
  return out;
}

}  // namespace

PngInfo ReadPngInfo(PictureBytes bytes) {
  PngReader reader(bytes);
  return {static_cast<int>(reader.image.width), static_cast<int>(reader.image.height),
          (reader.image.format & PNG_FORMAT_FLAG_ALPHA) != 0};
}

Bitmap32 DecodePngRgba(PictureBytes bytes) {
  PngReader reader(bytes);
  const int width = static_cast<int>(reader.image.width), height = static_cast<int>(reader.image.height);
  const std::vector<uint8_t> pixels = reader.ReadBgra();
  Bitmap32 out(width, height);
  std::memcpy(out.Row(0), pixels.data(), pixels.size());
  return out;
}

Bitmap24 DecodePng(PictureBytes bytes) {
  PngReader reader(bytes);
  const int width = static_cast<int>(reader.image.width), height = static_cast<int>(reader.image.height);
  const std::vector<uint8_t> pixels = reader.ReadBgra();
  Bitmap24 out(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
      const int a = src[3];
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
  return out;
}

std::vector<uint8_t> EncodePng(const Bitmap24& picture) {
  return Write(picture.Empty() ? nullptr : picture.Row(0), picture.Width(), picture.Height(), PNG_FORMAT_BGR,
               picture.Stride());
}

std::vector<uint8_t> EncodePng(const Bitmap32& picture) {
  return Write(picture.Empty() ? nullptr : picture.Row(0), picture.Width(), picture.Height(), PNG_FORMAT_BGRA,
               picture.Stride());
}
