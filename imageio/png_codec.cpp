// PNG through libpng's simplified interface, which catches libpng's own
// errors and reports them as a failed call with a message; we turn that
// into a PictureFileError.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "imageio/decode_progress.h"
#include "imageio/picture_codec.h"

namespace {

// The file's bytes as a stdio stream, when someone follows the decode: the
// simplified interface offers no row callback, but it reads the compressed
// data as it inflates the rows, so the bytes it has consumed tell how far
// it is.
struct WatchedBytes {
  PictureBytes bytes;
  size_t at = 0;
  long long total = 0;  // the bytes, then one unit a row converted
};

ssize_t ReadWatched(void* cookie, char* buffer, size_t size) {
  auto* w = static_cast<WatchedBytes*>(cookie);
  const size_t n = std::min(size, w->bytes.size() - w->at);
  std::memcpy(buffer, w->bytes.data() + w->at, n);
  w->at += n;
  ReportDecodeProgress(static_cast<long long>(w->at), w->total);
  return static_cast<ssize_t>(n);
}

struct PngReader {
  png_image image;
  WatchedBytes watched;
  FILE* stream = nullptr;
  explicit PngReader(PictureBytes bytes) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty()) throw PictureFileError("Not a PNG picture: the file is empty");
    bool begun;
    if (DecodeProgressWanted()) {
      watched.bytes = bytes;
      watched.total = static_cast<long long>(bytes.size());
      stream = fopencookie(&watched, "rb", cookie_io_functions_t{ReadWatched, nullptr, nullptr, nullptr});
    }
    if (stream)
      begun = png_image_begin_read_from_stdio(&image, stream);
    else
      begun = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    if (!begun) {
      const std::string message = image.message;
      png_image_free(&image);
      if (stream) std::fclose(stream);
      throw PictureFileError("Bad PNG picture: " + message);
    }
    watched.total += image.height;
  }
  ~PngReader() {
    png_image_free(&image);
    if (stream) std::fclose(stream);
  }
  // The rows converted after the read, for the progress.
  void Converted(int rows) const {
    if (stream && (rows % 64 == 0 || rows == static_cast<int>(image.height)))
      ReportDecodeProgress(static_cast<long long>(watched.bytes.size()) + rows, watched.total);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads all rows as BGRA into a buffer sized after the size check. The
  // buffer is left unfilled: the reader writes every byte, and zeroing a
  // large picture's buffer first costs seconds with the window still.
  struct Bgra {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
  };
  Bgra ReadBgra() {
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    CheckDecodableSize(width, height, 4);
    image.format = PNG_FORMAT_BGRA;
    Bgra pixels{std::unique_ptr<uint8_t[]>(new uint8_t[PNG_IMAGE_SIZE(image)]), PNG_IMAGE_SIZE(image)};
    if (!png_image_finish_read(&image, nullptr, pixels.data.get(), 0, nullptr))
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
  const PngReader::Bgra pixels = reader.ReadBgra();
  Bitmap32 out(width, height);
  std::memcpy(out.Row(0), pixels.data.get(), pixels.size);
  return out;
}

Bitmap24 DecodePng(PictureBytes bytes) {
  PngReader reader(bytes);
  const int width = static_cast<int>(reader.image.width), height = static_cast<int>(reader.image.height);
  const PngReader::Bgra pixels = reader.ReadBgra();
  Bitmap24 out(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pixels.data.get() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
      const int a = src[3];
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + 255 * (255 - a) + 127) / 255);
    }
    reader.Converted(y + 1);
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

// The full libpng interface, for the compression level the simplified one
// does not offer. libpng's error handler would abort; ours jumps back here
// and the caller throws once libpng has been cleaned up.
namespace {

struct PngWriteState {
  std::vector<uint8_t>* out;
  char message[200];
};

void PngWriteError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void PngWriteWarning(png_structp, png_const_charp) {}

void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), data, data + length);
}

void PngFlush(png_structp) {}

// No C++ object with a destructor is created between setjmp and longjmp.
bool WriteRgbaRows(png_structp png, png_infop info, const Bitmap24& picture, uint8_t* line) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int width = picture.Width(), height = picture.Height();
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, SavedPngCompressionLevel);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = picture.Row(y);
    for (int x = 0; x < width; ++x, src += 3) {
      line[4 * x] = src[2];
      line[4 * x + 1] = src[1];
      line[4 * x + 2] = src[0];
      line[4 * x + 3] = 255;
    }
    png_write_row(png, line);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeSavedPng(const Bitmap24& picture) {
  if (picture.Empty()) throw PictureFileError("An empty picture cannot be saved as PNG");
  std::vector<uint8_t> out;
  PngWriteState state{&out, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngWriteError, PngWriteWarning);
  if (!png) throw PictureFileError("Cannot write the PNG picture: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw PictureFileError("Cannot write the PNG picture: out of memory");
  }
  png_set_write_fn(png, &state, PngAppend, PngFlush);
  std::vector<uint8_t> line(static_cast<size_t>(picture.Width()) * 4);
  const bool ok = WriteRgbaRows(png, info, picture, line.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) throw PictureFileError(std::string("Cannot write the PNG picture: ") + state.message);
  return out;
}
