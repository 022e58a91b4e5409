// The whole picture-open path on any bytes, whatever the name says: the
// format found by signature, every decoder behind it (libjpeg, libpng, the
// GIF and BMP readers of Qt, the fast BMP reader), the alpha-keeping decode
// and the JFIF density. A picture or a PictureFileError, nothing else; an
// accepted picture is never empty and never larger than the limits.
#include "fuzz/fuzz_support.h"
#include "imageio/jfif_density.h"
#include "imageio/picture_codec.h"
#include "imaging/core/numeric.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LimitPictureMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PictureBytes bytes(data, size);
  try {
    const Bitmap24 picture = DecodePicture(bytes);
    if (picture.Empty() || picture.Width() > MaxImageColumns || picture.Height() > MaxImageRows) __builtin_trap();
    if (SniffPictureFormat(bytes) == PictureFormat::Gif) CheckGifComplete(bytes);
    if (SniffPictureFormat(bytes) == PictureFormat::Bmp) CheckBmpComplete(bytes);
    if (SniffPictureFormat(bytes) == PictureFormat::Jpeg) {
      const int dpi = DpiFromJfif(bytes);
      if (dpi < 72 || dpi > 2400) __builtin_trap();
    }
  } catch (const PictureFileError&) {
  }
  try {
    const Bitmap32 rgba = DecodePictureRgba(bytes);
    if (rgba.Width() <= 0 || rgba.Height() <= 0) __builtin_trap();
  } catch (const PictureFileError&) {
  }
  return 0;
}
