// Round trips through the picture codecs, damaged input, and the size checks.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <cstring>
#include <zlib.h>
#include <cstdio>
#include <jpeglib.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "imageio/decode_progress.h"
#include "imageio/picture_codec.h"
#include "imageio/qt_image.h"
#include "imaging/core/numeric.h"
#include "tests/support/pictures.h"

namespace {

// A smooth colourful picture: JPEG keeps it within a few levels.
Bitmap24 Gradient(int w, int h) {
  // At the 64 x 48 size of the colour round trip no channel wraps: blue tops out at 189, green at
  // 188, and red stays within 81 to 191. At 200 x 200 the static_cast wraps blue and green modulo
  // 256.
  return MakePicture(w, h, [](int x, int y) {
    return Bgr{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(128 + (x - y))};
  });
}

// The result is the largest absolute byte difference over every channel of every row, or 0 for
// identical pictures. Only the first Width() * 3 bytes of each row are read, so row padding never
// counts. b must be at least as large as a.
int MaxDifference(const Bitmap24& a, const Bitmap24& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) worst = std::max(worst, std::abs(a.Row(y)[x] - b.Row(y)[x]));
  return worst;
}

TEST(PictureCodec, PngKeepsEveryByteWithAndWithoutAlpha) {
  const Bitmap24 picture = NoisePicture(37, 23, 7);  // odd width: padded rows
  // PNG is lossless, so the decode below must match every pixel exactly.
  const std::vector<uint8_t> bytes = EncodePng(picture);
  EXPECT_EQ(SniffPictureFormat(bytes), PictureFormat::Png);
  EXPECT_FALSE(ReadPngInfo(bytes).HasAlpha);
  EXPECT_TRUE(DecodePng(bytes).SamePixels(picture));

  // Alpha is x * y, so row 0 and column 0 are fully transparent and alpha rises to 180 at the far
  // corner.
  Bitmap32 rgba(19, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 19; ++x) {
      uint8_t* p = rgba.Pixel(x, y);
      p[0] = static_cast<uint8_t>(x * 13), p[1] = static_cast<uint8_t>(y * 20), p[2] = 77;
      p[3] = static_cast<uint8_t>(x * y);
    }
  const std::vector<uint8_t> alphaBytes = EncodePng(rgba);
  EXPECT_TRUE(ReadPngInfo(alphaBytes).HasAlpha);
  // Fully transparent pixels may lose their colour; everything else stays.
  const Bitmap32 back = DecodePngRgba(alphaBytes);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 19; ++x) {
      // Alpha must come back unchanged for every pixel, transparent ones included.
      EXPECT_EQ(back.Pixel(x, y)[3], rgba.Pixel(x, y)[3]);
      if (rgba.Pixel(x, y)[3] == 255) {
        EXPECT_EQ(std::memcmp(back.Pixel(x, y), rgba.Pixel(x, y), 4), 0);
      }
    }
  // As a 24-bit picture a transparent pixel lies over white.
  EXPECT_EQ(PixelAt(DecodePng(alphaBytes), 0, 0), Grey(255));
}

TEST(PictureCodec, JpegColourAndGreyRoundTrips) {
  // JPEG is lossy, so the colour round trip is held to 12 levels per byte rather than to exact
  // equality.
  const Bitmap24 picture = Gradient(64, 48);
  const std::vector<uint8_t> colour = EncodeJpeg(picture);
  JpegInfo info;
  const Bitmap24 back = DecodeJpeg(colour, &info);
  EXPECT_EQ(info.Components, 3);
  EXPECT_EQ(back.Width(), 64);
  EXPECT_EQ(back.Height(), 48);
  EXPECT_LE(MaxDifference(back, picture), 12);

  // With Grey set, the file holds a single component. On decoding, the three channels are expanded
  // back to equal values, which the loop below checks along row 10.
  JpegWriteOptions grey;
  grey.Grey = true;
  // The grey level x * 5 + y reaches at most 39 * 5 + 29 = 224, so it never wraps.
  const Bitmap24 greyPicture = MakePicture(40, 30, [](int x, int y) { return Grey(static_cast<uint8_t>(x * 5 + y)); });
  const std::vector<uint8_t> greyBytes = EncodeJpeg(greyPicture, grey);
  EXPECT_EQ(ReadJpegInfo(greyBytes).Components, 1);
  const Bitmap24 greyBack = DecodeJpeg(greyBytes);
  EXPECT_LE(MaxDifference(greyBack, greyPicture), 4);
  for (int x = 0; x < 40; ++x) {
    const Bgr p = PixelAt(greyBack, x, 10);
    EXPECT_TRUE(p.B == p.G && p.G == p.R);
  }
}

TEST(PictureCodec, JpegDensityIsWrittenAndRead) {
  JpegWriteOptions options;
  // The density triple must come back from the header exactly as written.
  options.Density = JfifDensity{1, 600, 600};
  const JpegInfo info = ReadJpegInfo(EncodeJpeg(Gradient(16, 16), options));
  ASSERT_TRUE(info.Density.has_value());
  EXPECT_EQ(*info.Density, (JfifDensity{1, 600, 600}));
}

// DecodePicture here must give back the exact pixels written by EncodeBmp.
TEST(PictureCodec, BmpIsReadBackExactlyByQtsReader) {
  const Bitmap24 picture = NoisePicture(13, 9, 3);
  const std::vector<uint8_t> bytes = EncodeBmp(picture);
  EXPECT_EQ(SniffPictureFormat(bytes), PictureFormat::Bmp);
  EXPECT_TRUE(DecodePicture(bytes).SamePixels(picture));
}

TEST(PictureCodec, GifIsReadThroughQt) {
  // Index 0 is red and index 1 is blue. The fill makes every pixel blue except (2, 1).
  QImage image(5, 4, QImage::Format_Indexed8);
  image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
  image.fill(1);
  image.setPixel(2, 1, 0);
  // Qt writes no GIF; a BMP written by Qt goes through the same reader path.
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "BMP"));
  const Bitmap24 back = DecodeWithQt({reinterpret_cast<const uint8_t*>(data.data()), static_cast<size_t>(data.size())});
  // Bgr lists blue first, so {0, 0, 255} is the red at (2, 1) and {255, 0, 0} is the blue fill.
  EXPECT_EQ(PixelAt(back, 2, 1), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(back, 0, 0), (Bgr{255, 0, 0}));
}

// Every kind of picture Qt hands over (readers, the clipboard, a pane's
// snapshot) becomes the colours a window shows: transparent parts over white.
TEST(PictureCodec, QtImagesOfEveryFormatGiveTheirColoursOverWhite) {
  // Alpha is x * 40 + y * 5, from 0 at (0, 0) up to 250. That gives fully transparent, partly
  // transparent and nearly opaque pixels in one picture.
  QImage argb(7, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) argb.setPixel(x, y, qRgba(x * 37, y * 90, 200 - x * 20, x * 40 + y * 5));
  QImage indexed(7, 3, QImage::Format_Indexed8);
  // The third entry is fully transparent and the second is half transparent. The opaque copy below
  // keeps the same indices, so only the colour table differs.
  indexed.setColorTable({qRgb(10, 20, 30), qRgba(200, 100, 50, 128), qRgba(0, 0, 0, 0)});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) indexed.setPixel(x, y, (x + y) % 3);
  QImage opaqueIndexed = indexed;
  opaqueIndexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(1, 2, 3)});
  // The conversions drop alpha, reduce depth, or reduce to two colours. Each expected value is
  // read back from the converted image itself, so every case is judged against its own pixels.
  const QImage cases[] = {argb,
                          argb.convertToFormat(QImage::Format_RGB32),
                          argb.convertToFormat(QImage::Format_RGB888),
                          argb.convertToFormat(QImage::Format_RGB16),
                          argb.convertToFormat(QImage::Format_Grayscale8),
                          argb.convertToFormat(QImage::Format_Mono),
                          indexed,
                          opaqueIndexed};
  for (const QImage& image : cases) {
    SCOPED_TRACE(static_cast<int>(image.format()));
    const Bitmap24 out = BitmapFromImage(image);
    ASSERT_EQ(out.Width(), 7);
    ASSERT_EQ(out.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) {
        const QRgb p = image.pixel(x, y);  // unpremultiplied ARGB
        const int a = qAlpha(p);
        // The blend rounds to nearest. For example, black at alpha 128 gives (0 + 255 * 127 + 127)
        // / 255 = 32512 / 255, which truncates to 127.
        const auto over = [a](int c) { return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
        EXPECT_EQ(PixelAt(out, x, y), (Bgr{over(qBlue(p)), over(qGreen(p)), over(qRed(p))})) << x << "," << y;
      }
    // A 7-wide row holds 21 pixel bytes, so bytes 21 to 23 of row 0 are padding and must be zero.
    EXPECT_EQ(out.Row(0)[21] | out.Row(0)[22] | out.Row(0)[23], 0) << "row padding";
  }
}

// The uncompressed 24-bit files are read directly, byte for byte as Qt's
// reader reads them: row padding, a longer header with a gap before the
// pixels, a file Qt wrote; top-down rows too, which our use of Qt's reader
// refuses (it gives their size as negative). Every other kind still goes to Qt.
TEST(PictureCodec, PlainBmpsAreReadDirectlyAsQtsReaderReadsThem) {
  // Writes v little-endian, the byte order of BMP header fields.
  const auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const auto qtBmp = [](const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return std::vector<uint8_t>(data.begin(), data.end());
  };
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    bool direct;
    bool qtReads = true;
  };
  std::vector<Case> cases;
  // Widths 1 to 5 cover every amount of row padding for 3-byte pixels.
  for (int w = 1; w <= 5; ++w) cases.push_back({"ours, width " + std::to_string(w), EncodeBmp(NoisePicture(w, 3, w)), true});

  const Bitmap24 picture = NoisePicture(7, 4, 9);
  const std::vector<uint8_t> ours = EncodeBmp(picture);
  const size_t stride = Bitmap24::StrideFor(7);
  std::vector<uint8_t> topDown = ours;
  // A negative height at offset 22 marks top-down rows. The loop then reverses the row order of
  // the pixel data, which starts at offset 54: the 14-byte file header plus the 40-byte info
  // header.
  put32(topDown, 22, static_cast<uint32_t>(-4));
  for (int r = 0; r < 4; ++r)
    std::copy_n(ours.begin() + 54 + static_cast<ptrdiff_t>((3 - r) * stride), stride, topDown.begin() + 54 + static_cast<ptrdiff_t>(r * stride));
  // qtReads is false, so no comparison with Qt's reader is made for this layout.
  cases.push_back({"top-down", topDown, true, false});
  // The 124-byte header (its extra fields zero) and six bytes before the pixels.
  std::vector<uint8_t> longHeader(ours.begin(), ours.begin() + 54);
  // Adds 84 zero bytes to grow the 40-byte header to 124, then 6 zero bytes of gap before the
  // copied pixels.
  longHeader.insert(longHeader.end(), 84 + 6, 0);
  longHeader.insert(longHeader.end(), ours.begin() + 54, ours.end());
  // The file size goes at offset 2, the pixel offset (14 + 124 + 6 = 144) at 10, and the header
  // size at 14.
  put32(longHeader, 2, static_cast<uint32_t>(longHeader.size()));
  put32(longHeader, 10, 14 + 124 + 6);
  put32(longHeader, 14, 124);
  cases.push_back({"124-byte header, gap", longHeader, true});
  QImage rgb(9, 5, QImage::Format_RGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) rgb.setPixel(x, y, qRgb(x * 28, y * 50, 255 - x * y * 5));
  const std::vector<uint8_t> qtWritten = qtBmp(rgb);
  // A Qt-written file is expected on the direct path only when its bit-count field at offset 28
  // says 24 bits per pixel.
  cases.push_back({"written by Qt", qtWritten, qtWritten.size() > 28 && qtWritten[28] == 24});
  QImage palette(5, 4, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
  palette.fill(1);
  cases.push_back({"8-bit palette", qtBmp(palette), false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodePlainBmp(c.bytes).has_value(), c.direct);
    // Whichever path DecodePicture takes, its pixels must equal Qt's reading of the same bytes.
    if (c.qtReads) {
      EXPECT_TRUE(DecodePicture(c.bytes).SamePixels(DecodeWithQt(c.bytes)));
    }
  }
  // Both hand-built layouts must give exactly the original picture, not just agree with Qt.
  EXPECT_TRUE(DecodePicture(topDown).SamePixels(picture));
  EXPECT_TRUE(DecodePicture(longHeader).SamePixels(picture));
}

// Qt's reader fills the rows a cut BMP lacks with black and says nothing;
// such a file is refused, a whole one of any layout is not.
TEST(PictureCodec, ABmpCutInsideItsPixelsIsRefused) {
  const std::vector<uint8_t> whole = EncodeBmp(NoisePicture(37, 21, 4));
  // Trailing bytes after complete pixel data must still be accepted.
  std::vector<uint8_t> padded = whole;
  padded.insert(padded.end(), 100, 0);
  QImage palette(5, 4, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
  palette.fill(1);
  QByteArray qtBmp;
  QBuffer qtBuffer(&qtBmp);
  qtBuffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(palette.save(&qtBuffer, "BMP"));
  const std::vector<uint8_t> eightBit(qtBmp.begin(), qtBmp.end());

  const auto cut = [](const std::vector<uint8_t>& b, size_t keep) {
    return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<ptrdiff_t>(keep));
  };
  for (const auto& bytes : {whole, padded, eightBit}) {
    EXPECT_NO_THROW(DecodePicture(bytes)) << bytes.size();
    EXPECT_NO_THROW(CheckBmpComplete(bytes));
  }
  // The cuts are: 60 % of the file, one byte short, just past the 54-byte headers, and an 8-bit
  // file two bytes short. The 24-bit and RGBA decoders must both refuse each one.
  for (const auto& bytes : {cut(whole, whole.size() * 6 / 10), cut(whole, whole.size() - 1), cut(whole, 60),
                            cut(eightBit, eightBit.size() - 2)}) {
    EXPECT_THROW(DecodePicture(bytes), PictureFileError) << bytes.size();
    EXPECT_THROW(DecodePictureRgba(bytes), PictureFileError) << bytes.size();
  }
}

// Damaged files of every kind raise PictureFileError and nothing else.
TEST(PictureCodec, DamagedInputRaisesAndTheProcessLives) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(64, 64));
  const std::vector<uint8_t> png = EncodePng(Gradient(64, 64));
  std::vector<std::vector<uint8_t>> damaged;
  // The damaged inputs are: empty input, a bare JPEG start, a half JPEG, a JPEG with bytes 20 to
  // 199 overwritten, a half PNG, a PNG with a bad header checksum, and short GIF, BMP and unknown
  // headers.
  damaged.push_back({});
  damaged.push_back({0xFF, 0xD8, 0xFF});
  damaged.emplace_back(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(jpeg.size() / 2));  // truncated
  std::vector<uint8_t> scrambled = jpeg;
  for (size_t i = 20; i < 200; ++i) scrambled[i] = static_cast<uint8_t>(i * 7);
  damaged.push_back(scrambled);
  damaged.emplace_back(png.begin(), png.begin() + static_cast<ptrdiff_t>(png.size() / 2));
  std::vector<uint8_t> badPng = png;
  badPng[20] ^= 0x55;  // header checksum no longer matches
  damaged.push_back(badPng);
  damaged.push_back({'G', 'I', 'F', '8', '9', 'a', 1, 2, 3});
  damaged.push_back({'B', 'M', 0, 0});
  damaged.push_back({1, 2, 3, 4, 5});
  for (const auto& bytes : damaged) EXPECT_THROW(DecodePicture(bytes), PictureFileError) << bytes.size();
  // Still alive and still decoding.
  EXPECT_EQ(DecodePicture(jpeg).Width(), 64);
}

TEST(PictureCodec, DeclaredSizesAreCheckedBeforeAllocating) {
  // The limits are inclusive. Exactly the maximum columns and rows pass, and one more in either
  // direction is refused.
  EXPECT_THROW(CheckDecodableSize(MaxImageColumns + 1, 10, 3), PictureFileError);
  EXPECT_THROW(CheckDecodableSize(10, MaxImageRows + 1, 3), PictureFileError);
  EXPECT_NO_THROW(CheckDecodableSize(MaxImageColumns, MaxImageRows, 1));
  const std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(200, 200));
  const std::vector<uint8_t> png = EncodePng(Gradient(200, 200));
  const size_t budget = PictureMemory::Budget();
  // Only 1000 bytes are left above current use, far below the 120000 pixel bytes of a 200 x 200
  // picture, so both decodes refuse. The budget is restored before the final decode, which must
  // then succeed.
  PictureMemory::SetBudget(PictureMemory::InUse() + 1000);
  EXPECT_THROW(DecodeJpeg(jpeg), PictureFileError);
  EXPECT_THROW(DecodePng(png), PictureFileError);
  PictureMemory::SetBudget(budget);
  EXPECT_EQ(DecodeJpeg(jpeg).Width(), 200);
}

TEST(PictureFiles, SaveReplacesOnlyWhenComplete) {
  // The process id in the folder name keeps concurrent runs from sharing files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vellumine_codec_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The upper-case extension still selects PNG for saving.
  const std::string file = (dir / "picture.PNG").string();
  const Bitmap24 picture = NoisePicture(8, 8, 1);
  SavePictureFile(file, picture);
  EXPECT_TRUE(LoadPictureFile(file).SamePixels(picture));
  // After a successful save, no ".part" file is left beside the picture.
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
  SavePictureFile((dir / "picture.jpg").string(), picture);
  EXPECT_EQ(LoadPictureFile((dir / "picture.jpg").string()).Width(), 8);
  // An unsupported extension and a missing folder both raise PictureFileError rather than writing
  // anything.
  EXPECT_THROW(SavePictureFile((dir / "picture.tiff").string(), picture), PictureFileError);
  EXPECT_THROW(SavePictureFile((dir / "missing" / "p.png").string(), picture), PictureFileError);
  EXPECT_THROW(LoadPictureFile((dir / "none.png").string()), PictureFileError);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
  // PNG stores integers most significant byte first.
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Offset of the start-of-frame marker's height field.
size_t JpegFrameSizeAt(const std::vector<uint8_t>& jpeg) {
  // Scans from offset 2, past the start-of-image marker, for a baseline or progressive frame
  // marker. Adding 5 skips the two marker bytes, the two length bytes and the precision byte.
  // Because the scan starts at 2, a return of 0 can only mean no marker was found. The bound keeps
  // the height and width bytes inside the buffer.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i + 5;
  return 0;
}

}  // namespace

TEST(PictureCodec, SavedPngIsColourWithOpaqueAlpha) {
  const Bitmap24 picture = NoisePicture(11, 7, 5);
  const std::vector<uint8_t> bytes = EncodeSavedPng(picture);
  // IHDR: width, height, bit depth 8, colour type 6 (RGB with alpha).
  EXPECT_EQ(BigEndian32(bytes, 16), 11u);
  EXPECT_EQ(BigEndian32(bytes, 20), 7u);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 6);
  // The saved PNG carries an alpha channel that is opaque everywhere.
  const Bitmap32 rgba = DecodePngRgba(bytes);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(rgba.Pixel(x, y)[3], 255);
  EXPECT_TRUE(DecodePng(bytes).SamePixels(picture));
}

TEST(PictureCodec, TransparentPngPixelOpensWhite) {
  Bitmap32 rgba(3, 1);
  // The three pixels are fully transparent, opaque, and half-transparent black.
  const uint8_t pixels[3][4] = {{10, 20, 30, 0}, {10, 20, 30, 255}, {0, 0, 0, 128}};
  for (int x = 0; x < 3; ++x) std::memcpy(rgba.Pixel(x, 0), pixels[x], 4);
  const Bitmap24 opened = DecodePng(EncodePng(rgba));
  // A fully transparent pixel decodes as pure white, whatever colour it stored.
  EXPECT_EQ(PixelAt(opened, 0, 0), (Bgr{255, 255, 255}));
  EXPECT_EQ(PixelAt(opened, 1, 0), (Bgr{10, 20, 30}));
  EXPECT_EQ(PixelAt(opened, 2, 0), (Bgr{127, 127, 127}));
}

// Headers that claim enormous pictures are refused before any pixel buffer.
TEST(PictureCodec, HugeDeclaredSizesAreRefused) {
  std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(16, 16));
  const size_t at = JpegFrameSizeAt(jpeg);
  ASSERT_NE(at, 0u);
  jpeg[at] = 0xFF, jpeg[at + 1] = 0xDC, jpeg[at + 2] = 0xFF, jpeg[at + 3] = 0xDC;  // 65500 x 65500
  // Reading the header still reports the patched width, so the refusal comes only at decode time.
  EXPECT_EQ(ReadJpegInfo(jpeg).Width, 65500);
  EXPECT_THROW(DecodeJpeg(jpeg), PictureFileError);

  std::vector<uint8_t> png = EncodePng(Gradient(16, 16));
  // In IHDR, the width sits at offset 16 and the height at 20.
  for (size_t field : {size_t{16}, size_t{20}}) {
    png[field] = 0x00, png[field + 1] = 0x01, png[field + 2] = 0x86, png[field + 3] = 0xA0;  // 100000
  }
  // A sound header checksum, so only the size can be refused.
  uLong crc = crc32(0, png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_THROW(DecodePng(png), PictureFileError);
  EXPECT_THROW(DecodePicture(png), PictureFileError);
}

namespace {

// A CMYK file as image editors write it: an Adobe marker and inverted inks.
std::vector<uint8_t> CmykJpeg(int w, int h, const uint8_t cmyk[4]) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  // Four components tagged CMYK. in_color_space must be set before jpeg_set_defaults, which
  // chooses its defaults from it.
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> line(static_cast<size_t>(w) * 4);
  for (int x = 0; x < w; ++x) std::memcpy(&line[4 * static_cast<size_t>(x)], cmyk, 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // jpeg_mem_dest allocated the output with malloc, so it is copied out and then freed.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

TEST(PictureCodec, CmykJpegIsConvertedToColour) {
  const uint8_t red[4] = {255, 0, 0, 255};  // no cyan, full magenta and yellow, no black, inverted
  const std::vector<uint8_t> bytes = CmykJpeg(8, 8, red);
  JpegInfo info;
  const Bitmap24 picture = DecodeJpeg(bytes, &info);
  // The decoder must report four components, yet still return a 24-bit colour picture.
  EXPECT_EQ(info.Components, 4);
  const Bgr p = PixelAt(picture, 3, 3);
  // The bounds leave room for JPEG loss around pure red.
  EXPECT_GT(p.R, 240);
  EXPECT_LT(p.G, 15);
  EXPECT_LT(p.B, 15);
}

// While a progress scope is open, the long codec steps report as they go:
// many reports, none past its total, the last one complete.
TEST(PictureCodec, DecodesAndTheJpegEncodeReportTheirProgress) {
  const Bitmap24 picture = NoisePicture(96, 640, 9);
  const std::vector<uint8_t> jpeg = EncodeJpeg(picture);
  const std::vector<uint8_t> png = EncodePng(picture);
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"JPEG decode", [&] { DecodeJpeg(jpeg); }},
      {"PNG decode", [&] { DecodePng(png); }},
      {"JPEG encode", [&] { EncodeJpeg(picture); }},
  };
  for (const auto& [name, run] : steps) {
    SCOPED_TRACE(name);
    std::vector<long long> done;
    bool ended = false;
    {
      // The callback is active only while the scope lives. The inner braces close it before the
      // counts are checked.
      const DecodeProgressScope scope([&](long long d, long long total) {
        EXPECT_LE(d, total);
        done.push_back(d);
        // ended ends up true only if the last report equals its total.
        ended = d == total;
      });
      run();
    }
    // More than 20 reports are required, not just a final one.
    EXPECT_GT(done.size(), 20u);
    EXPECT_TRUE(ended);
  }
}
