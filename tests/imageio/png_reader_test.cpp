// The PNG reader: every kind of file comes out as the simplified libpng
// interface gives it, cut files say they are incomplete, and a listening
// progress scope can abandon the read.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "imageio/decode_progress.h"
#include "imageio/picture_codec.h"
#include "tests/support/pictures.h"

namespace {

struct PngSpec {
  const char* Name;
  int ColourType;
  int BitDepth;
  bool Interlaced;
  bool Transparency;  // a tRNS chunk (palette or key colour)
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

// A w x h file of the given kind whose samples follow a pattern.
std::vector<uint8_t> MakePng(const PngSpec& spec, int w, int h) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), spec.BitDepth, spec.ColourType,
               spec.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette(16);
  std::vector<png_byte> alphas(16);
  for (int i = 0; i < 16; ++i) {
    palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9), static_cast<png_byte>(i * 5)};
    alphas[i] = static_cast<png_byte>(i * 17);
  }
  if (spec.ColourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 16);
  if (spec.Transparency) {
    if (spec.ColourType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, alphas.data(), 16, nullptr);
    } else {
      png_color_16 key{};
      key.gray = 3;
      key.red = 3, key.green = 6, key.blue = 9;
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  const int samples = Channels(spec.ColourType);
  const size_t rowBytes = (static_cast<size_t>(w) * samples * spec.BitDepth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h), std::vector<png_byte>(rowBytes));
  const int maxSample = (1 << std::min(spec.BitDepth, 8)) - 1;
  for (int y = 0; y < h; ++y)
    for (size_t i = 0; i < rowBytes; ++i) {
      int v = static_cast<int>((i * 37 + static_cast<size_t>(y) * 11) % 251);
      if (spec.ColourType == PNG_COLOR_TYPE_PALETTE && spec.BitDepth == 8) v %= 16;
      if (spec.BitDepth == 8 && spec.ColourType != PNG_COLOR_TYPE_PALETTE && (i + y) % 7 == 0) v = 3 * ((i % 3) + 1);
      rows[y][i] = static_cast<png_byte>(spec.BitDepth >= 8 ? v : v & 0xFF);
      (void)maxSample;
    }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// What libpng's simplified interface gives, laid over white as the reader
// always did.
Bitmap24 SimplifiedDecode(const std::vector<uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  Bitmap24 out(static_cast<int>(image.width), static_cast<int>(image.height));
  for (int y = 0; y < out.Height(); ++y) {
    const uint8_t* src = pixels.data() + static_cast<size_t>(y) * out.Width() * 4;
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < out.Width(); ++x, src += 4, dst += 3) {
      const int a = src[3];
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
  png_image_free(&image);
  return out;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
}

std::string DecodeMessage(const std::vector<uint8_t>& bytes) {
  try {
    DecodePicture(bytes);
  } catch (const PictureFileError& e) {
    return e.what();
  }
  return "opened";
}

}  // namespace

// 8-bit kinds: byte for byte what the simplified interface gave, through
// straight rows, a transparent row over white and the interlaced passes.
TEST(PngReader, EveryEightBitKindMatchesTheSimplifiedInterface) {
  const PngSpec specs[] = {
      {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"grey 4-bit interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false},
      {"grey with key", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},
      {"palette 4-bit with alphas", PNG_COLOR_TYPE_PALETTE, 4, false, true},
      {"palette interlaced with alphas", PNG_COLOR_TYPE_PALETTE, 8, true, true},
      {"colour", PNG_COLOR_TYPE_RGB, 8, false, false},
      {"colour interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
      {"colour with key", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"colour alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
      {"colour alpha interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
  };
  for (const PngSpec& spec : specs) {
    SCOPED_TRACE(spec.Name);
    const std::vector<uint8_t> bytes = MakePng(spec, 37, 23);
    const Bitmap24 expected = SimplifiedDecode(bytes);
    const Bitmap24 read = DecodePng(bytes);
    EXPECT_TRUE(read.SamePixels(expected));
    EXPECT_EQ(ReadPngInfo(bytes).HasAlpha,
              spec.Transparency || (spec.ColourType & PNG_COLOR_MASK_ALPHA) != 0);
    // The four-byte reading keeps alpha as it lies and fills 255 where none.
    const Bitmap32 rgba = DecodePngRgba(bytes);
    ASSERT_EQ(rgba.Width(), 37);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) {
        const uint8_t* p = rgba.Pixel(x, y);
        if (p[3] == 255) {
          EXPECT_EQ(PixelAt(read, x, y), (Bgr{p[0], p[1], p[2]})) << x << "," << y;
        }
      }
  }
}

// 16-bit samples are scaled to 8 bits: v * 255 / 65535, rounded.
TEST(PngReader, SixteenBitSamplesAreScaled) {
  const std::vector<uint8_t> bytes = MakePng({"colour 16-bit", PNG_COLOR_TYPE_RGB, 16, false, false}, 9, 4);
  const Bitmap24 read = DecodePng(bytes);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = static_cast<size_t>(x) * 6 + static_cast<size_t>(c) * 2;
        const int hi = static_cast<int>((i * 37 + static_cast<size_t>(y) * 11) % 251);
        const int lo = static_cast<int>(((i + 1) * 37 + static_cast<size_t>(y) * 11) % 251);
        const int v = hi * 256 + lo;
        const int want = (v * 255 + 32767) / 65535;
        EXPECT_NEAR(read.Row(y)[3 * x + (2 - c)], want, 1) << x << "," << y << "," << c;
      }
}

// A cut file says it is incomplete, wherever it was cut; a file that lacks
// only its end chunk has every pixel and opens.
TEST(PngReader, CutFilesSayTheyAreIncomplete) {
  const Bitmap24 picture = NoisePicture(64, 48, 3);
  const std::vector<uint8_t> whole = EncodePng(picture);
  const std::string header = "The PNG picture is incomplete: the file ends inside its header";
  const std::string pixels = "The PNG picture is incomplete: the file ends before its last pixels";
  const std::pair<size_t, std::string> cases[] = {
      {5, header},                 // in the signature
      {8, header},                 // the signature alone
      {20, header},                // in the header chunk
      {40, header},                // before the pixel data
      {whole.size() / 2, pixels},  // in the pixel data
      {whole.size() - 13, pixels}, // the last byte of the pixel data's checksum
  };
  for (const auto& [size, message] : cases) {
    EXPECT_EQ(DecodeMessage(Cut(whole, size)), message) << size;
    EXPECT_THROW(DecodePngRgba(Cut(whole, size)), PictureFileError) << size;
  }
  const std::vector<uint8_t> noEnd = Cut(whole, whole.size() - 12);
  EXPECT_TRUE(DecodePng(noEnd).SamePixels(picture));
  // Not a PNG at all is no incomplete one.
  EXPECT_EQ(DecodeMessage({0x89, 'P', 'X'}).find("incomplete"), std::string::npos);
}

// A listener that abandons the read stops it at its next row.
TEST(PngReader, AListenerCanAbandonTheRead) {
  const std::vector<uint8_t> bytes = EncodePng(NoisePicture(40, 300, 4));
  for (const bool alpha : {false, true}) {
    const std::vector<uint8_t> file = alpha ? EncodePng(Bitmap32(40, 300)) : bytes;
    long long reports = 0;
    const DecodeProgressScope scope([&](long long done, long long) {
      ++reports;
      if (done == 100) AbandonDecode();
    });
    EXPECT_THROW(DecodePng(file), DecodeAbandoned);
    EXPECT_EQ(reports, 100);
  }
  // Outside the scope nothing is left asking.
  EXPECT_FALSE(DecodeAbandonRequested());
  EXPECT_EQ(DecodePng(bytes).Height(), 300);
}
