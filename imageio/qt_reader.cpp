// GIF and BMP reading through Qt's image readers. The declared size is
// checked before Qt allocates the frame.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "imageio/picture_codec.h"
#include "imageio/qt_image.h"

namespace {

QImage ReadFirstFrame(PictureBytes bytes) {
  if (bytes.empty()) throw PictureFileError("Not a picture: the file is empty");
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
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
  if (image.width() != size.width() || image.height() != size.height())
    CheckDecodableSize(image.width(), image.height(), 4);
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

Bitmap32 DecodeWithQtRgba(PictureBytes bytes) {
  const QImage image = ReadFirstFrame(bytes);
  Bitmap32 out(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < image.width(); ++x, dst += 4) {
      dst[0] = static_cast<uint8_t>(qBlue(src[x]));
      dst[1] = static_cast<uint8_t>(qGreen(src[x]));
      dst[2] = static_cast<uint8_t>(qRed(src[x]));
      dst[3] = static_cast<uint8_t>(qAlpha(src[x]));
    }
  }
  return out;
}

Bitmap24 BitmapFromImage(const QImage& image) {
  CheckDecodableSize(image.width(), image.height(), 4);
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  Bitmap24 out(argb.width(), argb.height());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < argb.width(); ++x, dst += 3) {
      const int a = qAlpha(src[x]);
      const int channel[3] = {qBlue(src[x]), qGreen(src[x]), qRed(src[x])};
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((channel[c] * a + 255 * (255 - a) + 127) / 255);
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
