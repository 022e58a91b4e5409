// Texture pictures for tests of the paintings that read the paint-texture
// tables: a host given these loads known tables.
#pragma once

#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

// Watercolour red = (x + 2y) mod 256 (mean 127); impasto red = 90 on rows
// divisible by 3, 180 on the others (mean 150).
inline Bitmap24 WatercolourTestTexture() {
  return MakePicture(1024, 768, [](int x, int y) { return Grey(static_cast<uint8_t>((x + 2 * y) % 256)); });
}
inline Bitmap24 ImpastoTestTexture() {
  return MakePicture(1024, 768, [](int, int y) { return Grey(y % 3 == 0 ? 90 : 180); });
}

inline void GivePaintTexturePictures(RecordingHost& host) {
  host.pictures["Watercolor_Texture"] = WatercolourTestTexture();
  host.pictures["Impasto_Texture2"] = ImpastoTestTexture();
}
