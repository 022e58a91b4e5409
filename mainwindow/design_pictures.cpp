/*
 * Decodes the two embedded design JPEGs into the source and result pictures.
 */
#include "mainwindow/design_pictures.h"

#include "resources/builtin_pictures.h"

void LoadDesignPictures(Bitmap24& source, Bitmap24& result) {
  source = DecodeBuiltInPicture("DesignSource.jpg");
  result = DecodeBuiltInPicture("DesignResult.jpg");
}
