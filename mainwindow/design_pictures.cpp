#include "mainwindow/design_pictures.h"

#include "imageio/picture_codec.h"
#include "resources/builtin_pictures.h"

void LoadDesignPictures(Bitmap24& source, Bitmap24& result) {
  source = DecodeJpeg(BuiltInPictureFile("DesignSource.jpg"));
  result = DecodeJpeg(BuiltInPictureFile("DesignResult.jpg"));
}
