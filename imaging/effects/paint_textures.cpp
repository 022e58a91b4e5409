/*
 * Fills the two global texture tables from the host's built-in pictures. LoadPaintTextures checks
 * both sizes, then FillTable copies each pixel's red byte in column-major order and puts the mean
 * in the corner element. EnsurePaintTextures runs the load under a flag and counts it done only
 * when both pictures exist.
 */
#include "imaging/effects/paint_textures.h"

#include "imaging/core/numeric.h"

TPaintTextureTable WatercolorTextureTable{};
TPaintTextureTable ImpastoTextureTable{};
uint8_t WatercolorTextureMean = 0;
uint8_t ImpastoTextureMean = 0;

namespace {

// texturesLoading is true only while a load runs, so a call from a pump inside it returns at once
// instead of starting a second load.
bool texturesLoaded = false;
bool texturesLoading = false;

constexpr int64_t TexturePixels = int64_t{PaintTexturePictureWidth} * PaintTexturePictureHeight;

void CheckTexturePicture(const Bitmap24* picture) {
  if (picture && (picture->Width() != PaintTexturePictureWidth || picture->Height() != PaintTexturePictureHeight))
    throw RangeError("A paint texture must be 1024 x 768 pixels");
}

// The red bytes, column after column, and the mean in the corner element.
void FillTable(const Bitmap24& picture, TPaintTextureTable& table, uint8_t& mean, RenderHost& host) {
  int64_t sum = 0;
  for (int y = 0; y < PaintTexturePictureHeight; ++y) {
    host.ProcessMessages();
    const uint8_t* p = picture.Row(y) + 2;
    for (int x = 0; x < PaintTexturePictureWidth; ++x, p += 3) {
      table[PaintTextureIndex(x, y)] = *p;
      sum += *p;
    }
  }
  // Integer division truncates: a sum of 786432 x 100 + 786431 gives a mean of 100.
  mean = static_cast<uint8_t>(sum / TexturePixels);
  table[PaintTextureIndex(PaintTexturePictureWidth, PaintTexturePictureHeight)] = mean;
}

}  // namespace

void LoadPaintTextures(RenderHost& host) {
  const Bitmap24* watercolour = host.BuiltInPicture("Watercolor_Texture");
  const Bitmap24* impasto = host.BuiltInPicture("Impasto_Texture2");
  // Both checks run before any fill, so a wrong size throws before either table changes.
  CheckTexturePicture(watercolour);
  CheckTexturePicture(impasto);
  if (!watercolour && !impasto) return;
  if (watercolour) FillTable(*watercolour, WatercolorTextureTable, WatercolorTextureMean, host);
  host.ProcessMessages();
  if (impasto) FillTable(*impasto, ImpastoTextureTable, ImpastoTextureMean, host);
  host.ProcessMessages();
}

void EnsurePaintTextures(RenderHost& host) {
  if (texturesLoaded || texturesLoading) return;
  struct LoadingFlag {
    // The destructor clears the flag on every exit, including a RangeError thrown by the load.
    LoadingFlag() { texturesLoading = true; }
    ~LoadingFlag() { texturesLoading = false; }
  } loading;
  LoadPaintTextures(host);
  texturesLoaded = host.BuiltInPicture("Watercolor_Texture") && host.BuiltInPicture("Impasto_Texture2");
}

bool PaintTexturesLoaded() { return texturesLoaded; }

void ResetPaintTextures() {
  WatercolorTextureTable.fill(0);
  ImpastoTextureTable.fill(0);
  WatercolorTextureMean = 0;
  ImpastoTextureMean = 0;
  texturesLoaded = false;
}
