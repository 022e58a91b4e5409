/*
 * Moves pictures between the system clipboard and Bitmap24 through the converters to and from
 * QImage.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "imageio/picture_codec.h"
#include "imageio/qt_image.h"

std::optional<Bitmap24> ClipboardPicture() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  // No clipboard, no MIME data or data without an image all give nothing.
  if (!data || !data->hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  // Image data that does not convert to a QImage also gives nothing.
  if (image.isNull()) return std::nullopt;
  return BitmapFromImage(image);
}

void PutPictureOnClipboard(const Bitmap24& picture) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(ImageFromBitmap(picture));
}
