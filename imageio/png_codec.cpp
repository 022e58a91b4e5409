// PNG through libpng. Reading goes row by row through the full interface,
// straight into the picture's rows where the file has no alpha (a
// transparent picture is laid over white a row at a time), so a large
// picture needs no second buffer; each row is reported to a listening
// progress scope, which may also abandon the read. libpng's error handler
// would abort; ours jumps back to the stage that called libpng, which
// returns false, and the caller throws once libpng has been cleaned up.
// Writing uses the simplified interface, and the full one where the
// compression level matters.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "imageio/decode_progress.h"
#include "imageio/picture_codec.h"

namespace {

constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct PngReadState {
  PictureBytes bytes;
  size_t at = 0;
  bool ranShort = false;  // the file ended where libpng wanted more
  char message[200] = {};
};

// libpng's error callback for a reading or a writing state: keeps the
// reason in the state's message and leaves through the set jump.
template <class State>
void PngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<State*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

void PngReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (length > state->bytes.size() - state->at) {
    state->ranShort = true;
    png_error(png, "the file ends early");
  }
  std::memcpy(out, state->bytes.data() + state->at, length);
  state->at += length;
}

enum class PngTarget { Bgr, Bgra };

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  int colourType = 0, bitDepth = 0, interlace = 0;
  bool hasAlpha = false;
  int passes = 1;
};

// No C++ object with a destructor is created between setjmp and longjmp in
// the stages below.
bool ReadPngHeader(png_structp png, png_infop info, PngHeader& h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, &h.width, &h.height, &h.bitDepth, &h.colourType, &h.interlace, nullptr, nullptr);
  h.hasAlpha = (h.colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return true;
}

// Every kind of file comes out as 8-bit BGR, or BGRA for target Bgra or a
// file with alpha. A gamma the file states is taken into sRGB.
bool SetPngTransforms(png_structp png, png_infop info, PngHeader& h, PngTarget target, size_t& rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  if (h.bitDepth == 16) png_set_scale_16(png);
  if (h.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (h.colourType == PNG_COLOR_TYPE_GRAY && h.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if ((h.colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (target == PngTarget::Bgra && !h.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  h.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadPngRow(png_structp png, uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// libpng's structures, freed however the read ends.
struct PngHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngHandles() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct PngDecoder {
  PngReadState state;
  PngHandles handles;
  png_structp& png = handles.png;
  png_infop& info = handles.info;
  PngHeader header;

  explicit PngDecoder(PictureBytes bytes) {
    if (bytes.empty()) throw PictureFileError("Not a PNG picture: the file is empty");
    state.bytes = bytes;
    const size_t shown = std::min(bytes.size(), sizeof PngSignature);
    if (std::memcmp(bytes.data(), PngSignature, shown) != 0) throw PictureFileError("Bad PNG picture: not a PNG file");
    if (bytes.size() < sizeof PngSignature) throw PictureFileError(HeaderCut());
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError<PngReadState>, PngIgnoreWarning);
    if (png) info = png_create_info_struct(png);
    if (!png || !info) throw PictureFileError("Bad PNG picture: out of memory");
    png_set_read_fn(png, &state, PngReadBytes);
    if (!ReadPngHeader(png, info, header)) Fail(true);
  }
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  static const char* HeaderCut() { return "The PNG picture is incomplete: the file ends inside its header"; }

  [[noreturn]] void Fail(bool inHeader) {
    if (state.ranShort)
      throw PictureFileError(inHeader ? HeaderCut()
                                      : "The PNG picture is incomplete: the file ends before its last pixels");
    throw PictureFileError(std::string("Bad PNG picture: ") + state.message);
  }

  int Width() const { return static_cast<int>(header.width); }
  int Height() const { return static_cast<int>(header.height); }

  // Sets the output up for target, checking the row length it gives.
  void Prepare(PngTarget target, bool alphaOut) {
    size_t rowBytes = 0;
    if (!SetPngTransforms(png, info, header, target, rowBytes)) Fail(true);
    const size_t expected = static_cast<size_t>(header.width) * (alphaOut ? 4 : 3);
    if (rowBytes != expected) throw PictureFileError("Bad PNG picture: unexpected row layout");
  }

  // Reads every pass of every row through rowOf(y), which gives the row's
  // bytes (kept between passes), and after the last pass hands it to
  // finished(y, row). Stops with DecodeAbandoned when the listener asks.
  template <typename RowOf, typename Finished>
  void ReadRows(RowOf rowOf, Finished finished) {
    const long long total = static_cast<long long>(header.height) * header.passes;
    long long done = 0;
    for (int pass = 0; pass < header.passes; ++pass)
      for (int y = 0; y < Height(); ++y) {
        uint8_t* row = rowOf(y);
        if (!ReadPngRow(png, row)) Fail(false);
        if (pass == header.passes - 1) finished(y, row);
        ++done;
        if (!ReportDecodeProgress(done, total)) throw DecodeAbandoned();
      }
  }
};

// Lays a BGRA row over white.
void OverWhite(const uint8_t* src, uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    const int a = src[3];
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + 255 * (255 - a) + 127) / 255);
  }
}

Bitmap32 ReadRgba(PngDecoder& d) {
  CheckDecodableSize(d.Width(), d.Height(), 4);
  d.Prepare(PngTarget::Bgra, true);
  // Every pixel is written by the last pass.
  Bitmap32 out(d.Width(), d.Height());
  d.ReadRows([&](int y) { return out.Row(y); }, [](int, uint8_t*) {});
  return out;
}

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
  PngDecoder d(bytes);
  return {d.Width(), d.Height(), d.header.hasAlpha};
}

Bitmap32 DecodePngRgba(PictureBytes bytes) {
  PngDecoder d(bytes);
  return ReadRgba(d);
}

Bitmap24 DecodePng(PictureBytes bytes) {
  PngDecoder d(bytes);
  const int width = d.Width(), height = d.Height();
  if (d.header.hasAlpha && d.header.interlace != PNG_INTERLACE_NONE) {
    // The passes of an interlaced transparent picture build up in a whole
    // picture of four bytes a pixel before they can be laid over white.
    CheckDecodableSize(width, height, 7);
    const Bitmap32 rgba = ReadRgba(d);
    Bitmap24 out(width, height, kEveryPixelWritten);
    for (int y = 0; y < height; ++y) OverWhite(rgba.Row(y), out.Row(y), width);
    return out;
  }
  CheckDecodableSize(width, height, 3);
  Bitmap24 out(width, height, kEveryPixelWritten);
  if (d.header.hasAlpha) {
    d.Prepare(PngTarget::Bgr, true);
    std::vector<uint8_t> line(static_cast<size_t>(width) * 4);
    d.ReadRows([&](int) { return line.data(); }, [&](int y, uint8_t* row) { OverWhite(row, out.Row(y), width); });
  } else {
    d.Prepare(PngTarget::Bgr, false);
    d.ReadRows([&](int y) { return out.Row(y); }, [](int, uint8_t*) {});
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
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngError<PngWriteState>, PngIgnoreWarning);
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
