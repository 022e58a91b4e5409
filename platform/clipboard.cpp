#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "imageio/picture_codec.h"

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

std::optional<Bitmap24> ClipboardPicture() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull()) return std::nullopt;
  return BitmapFromImage(image);
}

void PutPictureOnClipboard(const Bitmap24& picture) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(ImageFromBitmap(picture));
}
