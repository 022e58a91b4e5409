/*
 * Loads two built-in pictures: a GIF played as a busy bar in a given label, and a PNG veil pixmap.
 */
#include "mainwindow/busy_pictures.h"

#include <QBuffer>
#include <QLabel>
#include <QMovie>

#include "resources/builtin_pictures.h"

QMovie* ShowBusyBarIn(QLabel& label) {
  const std::span<const uint8_t> file = BuiltInPictureFile("Image6.gif");
  if (file.empty()) return nullptr;
  // The bytes live in the program for its whole run; the buffer only reads.
  auto* bytes = new QBuffer(&label);
  bytes->setData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
  bytes->open(QIODevice::ReadOnly);
  // The buffer and the movie are children of the label, so they are freed with it.
  auto* movie = new QMovie(bytes, "gif", &label);
  // On an invalid GIF, both are deleted and null is returned, and the label is left untouched.
  if (!movie->isValid()) {
    delete movie;
    delete bytes;
    return nullptr;
  }
  movie->jumpToFrame(0);
  // The label takes the size of the first frame.
  label.resize(movie->currentImage().size());
  label.setMovie(movie);
  return movie;
}

QPixmap VeilPicture() {
  const std::span<const uint8_t> file = BuiltInPictureFile("Image7.png");
  QPixmap p;
  // An empty or undecodable file yields a null pixmap.
  if (!file.empty()) p.loadFromData(file.data(), static_cast<uint>(file.size()), "PNG");
  return p;
}
