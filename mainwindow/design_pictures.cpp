#include "mainwindow/design_pictures.h"

#include "imageio/picture_codec.h"
#include "resources/builtin_pictures.h"

Bitmap24 DecodeBuiltInPicture(std::string_view fileName) { return DecodePicture(BuiltInPictureFile(fileName)); }

void LoadDesignPictures(Bitmap24& source, Bitmap24& result) {
  source = DecodeBuiltInPicture("DesignSource.jpg");
  result = DecodeBuiltInPicture("DesignResult.jpg");
}
