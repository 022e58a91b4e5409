// DecodeWithQt on any bytes: a picture or a PictureFileError, nothing else.
#include "fuzz/fuzz_support.h"
#include "imageio/picture_codec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LimitPictureMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const Bitmap24 picture = DecodeWithQt(PictureBytes(data, size));
    if (picture.Empty()) __builtin_trap();
    // An accepted uncompressed BMP came from enough bytes for its pixels.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') CheckBmpComplete(PictureBytes(data, size));
  } catch (const PictureFileError&) {
  }
  return 0;
}
