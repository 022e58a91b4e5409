// GIF and BMP reading through Qt's image readers. The declared size is
// checked before Qt allocates the frame.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string>

#include "imageio/little_endian.h"
#include "imageio/picture_codec.h"
#include "imageio/qt_image.h"
#include "imaging/core/numeric.h"

namespace {

// A buffer that notices when a reader wanted more than the file holds.
class WatchedBuffer : public QBuffer {
 public:
  bool ranShort = false;  // a read came back with fewer bytes than asked

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 got = QBuffer::readData(data, maxSize);
    if (maxSize > 0 && got < maxSize) ranShort = true;
    return got;
  }
};

}  // namespace

void CheckBmpComplete(PictureBytes b) {
  if (b.size() < 18) throw PictureFileError("The BMP picture is damaged: its header is cut short");
  const uint32_t pixelOffset = Le32(b, 10);
  const uint32_t headerSize = Le32(b, 14);
  int64_t width = 0, height = 0;
  unsigned bits = 0;
  uint32_t compression = 0;
  if (headerSize == 12) {  // the old core header
    if (b.size() < 26) throw PictureFileError("The BMP picture is damaged: its header is cut short");
    width = Le16(b, 18);
    height = Le16(b, 20);
    bits = Le16(b, 24);
  } else {
    if (headerSize < 16 || b.size() < 14 + static_cast<size_t>(std::min<uint32_t>(headerSize, 34)))
      throw PictureFileError("The BMP picture is damaged: its header is cut short");
    width = static_cast<int32_t>(Le32(b, 18));
    height = static_cast<int32_t>(Le32(b, 22));
    bits = Le16(b, 28);
    compression = headerSize >= 20 ? Le32(b, 30) : 0;
  }
  // Compressed rows have no fixed length; the reader's own reads tell.
  const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
  if (!uncompressed || width <= 0 || height == 0 || bits == 0 || bits > 32) return;
  // Sizes past the layer's limits are refused by the size check; leaving
  // them to it also keeps the byte count below within 64 bits.
  if (width > MaxImageColumns || height > MaxImageRows || -height > MaxImageRows) return;
  const int64_t stride = (width * bits + 31) / 32 * 4;
  int64_t pixelsStart = std::max<int64_t>(pixelOffset, 14 + int64_t(headerSize));
  const int64_t needed = pixelsStart + (height < 0 ? -height : height) * stride;
  if (static_cast<int64_t>(b.size()) < needed)
    throw PictureFileError("The BMP picture is incomplete: the file holds " + std::to_string(b.size()) +
                           " of its " + std::to_string(needed) + " bytes");
}

void CheckGifComplete(PictureBytes b) {
  const auto cut = [] {
    return PictureFileError("The GIF picture is incomplete: the file ends before the end of its first frame");
  };
  // Header, logical screen and the global colour table.
  size_t at = 13;
  if (b.size() < at) throw cut();
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);
  // Sub-blocks up to their empty terminator; false when the file ends first.
  const auto skipSubBlocks = [&b](size_t& pos) {
    for (;;) {
      if (pos >= b.size()) return false;
      const size_t length = b[pos++];
      if (length == 0) return true;
      pos += length;
    }
  };
  for (;;) {
    if (at >= b.size()) throw cut();
    const uint8_t kind = b[at++];
    if (kind == 0x21) {  // an extension: its label, then sub-blocks
      ++at;
      if (!skipSubBlocks(at)) throw cut();
    } else if (kind == 0x2C) {  // the first frame: descriptor, colours, code size, data
      if (at + 9 > b.size()) throw cut();
      const uint8_t flags = b[at + 8];
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      ++at;
      if (!skipSubBlocks(at)) throw cut();
      return;
    } else {
      return;  // the trailer or something else: left to the reader
    }
  }
}

namespace {

QImage ReadFirstFrame(PictureBytes bytes) {
  if (bytes.empty()) throw PictureFileError("Not a picture: the file is empty");
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  const bool bmp = SniffPictureFormat(bytes) == PictureFormat::Bmp;
  if (bmp) CheckBmpComplete(bytes);
  if (SniffPictureFormat(bytes) == PictureFormat::Gif) CheckGifComplete(bytes);
  WatchedBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid()) throw PictureFileError("Unknown or damaged picture format");
  CheckDecodableSize(size.width(), size.height(), 4);
  QImage image = reader.read();
  if (image.isNull())
    throw PictureFileError("Bad picture: " + reader.errorString().toStdString());
  // Qt hands back what it decoded of a cut BMP without a word; reading a
  // whole one never comes up short.
  if (bmp && buffer.ranShort)
    throw PictureFileError("The picture is incomplete: the file ends before its last pixels");
  if (image.width() != size.width() || image.height() != size.height())
    CheckDecodableSize(image.width(), image.height(), 4);
  return image;
}

}  // namespace

// Qt keeps a 32-bit pixel as one word, which a little-endian machine lays out
// blue, green, red, alpha: the byte order of Bitmap32, so rows copy whole.
static_assert(std::endian::native == std::endian::little);

Bitmap32 DecodeWithQtRgba(PictureBytes bytes) {
  const QImage image = ReadFirstFrame(bytes).convertToFormat(QImage::Format_ARGB32);
  Bitmap32 out(image.width(), image.height());
  const size_t rowBytes = static_cast<size_t>(image.width()) * 4;
  for (int y = 0; y < image.height(); ++y) std::memcpy(out.Row(y), image.constScanLine(y), rowBytes);
  return out;
}

Bitmap24 BitmapFromImage(const QImage& image) {
  CheckDecodableSize(image.width(), image.height(), 4);
  const int w = image.width(), h = image.height();
  if (!image.hasAlphaChannel()) {
    // Opaque: the byte order Bitmap24 keeps, through the exact 32-bit form
    // (Qt's own shortcuts from the rarer formats may round otherwise).
    const QImage bgr = image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_BGR888);
    Bitmap24 out(w, h, kEveryPixelWritten);
    for (int y = 0; y < h; ++y) std::memcpy(out.Row(y), bgr.constScanLine(y), static_cast<size_t>(w) * 3);
    return out;
  }
  // Transparent parts show the white a window paints behind them.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  Bitmap24 out(w, h, kEveryPixelWritten);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < w; ++x, dst += 3) {
      const int a = qAlpha(src[x]);
      const int white = 255 * (255 - a) + 127;
      dst[0] = static_cast<uint8_t>((qBlue(src[x]) * a + white) / 255);
      dst[1] = static_cast<uint8_t>((qGreen(src[x]) * a + white) / 255);
      dst[2] = static_cast<uint8_t>((qRed(src[x]) * a + white) / 255);
    }
  }
  return out;
}

QImage ImageFromBitmap(const Bitmap24& picture) {
  if (picture.Empty()) return {};
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* s = picture.Row(y);
    auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width(); ++x, s += 3) d[x] = qRgb(s[2], s[1], s[0]);
  }
  return image;
}

Bitmap24 DecodeWithQt(PictureBytes bytes) { return BitmapFromImage(ReadFirstFrame(bytes)); }
