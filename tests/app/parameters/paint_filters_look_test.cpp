// Effects 5, 6, 7, 10, 11, 22, 25, 26, 27, 28 and 29 rendered with their defaults on the
// design picture and on photo-like pictures, saved as PNG files in the
// folder VELLUMINE_LOOK names, for looking at; skipped without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "imageio/atomic_file.h"
#include "imageio/picture_codec.h"
#include "imaging/core/random.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/brush3d.h"
#include "imaging/effects/halftone_abstract.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/painting9.h"
#include "parameters/effect_catalogue.h"
#include "resources/builtin_pictures.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// The textures and the 3-D brush of the program's built-in pictures.
class LookHost : public RecordingHost {
 public:
  // Stores both textures in the pictures map first, then calls EnsurePaintTextures on this host.
  LookHost() {
    pictures["Watercolor_Texture"] = DecodeBuiltInPicture("Watercolor_Texture.jpg");
    pictures["Impasto_Texture2"] = DecodeBuiltInPicture("Impasto_Texture2.jpg");
    EnsurePaintTextures(*this);
  }
  // The pointer refers to the member brush, so it is good only while this host exists.
  const Bitmap32* PaintBrush3D() const override { return &brush; }
  Bitmap32 brush = DecodeBuiltInPictureRgba("PaintBrush3D.png");
};

// One host per render; the defaults come from EffectCatalogue, and angle, when it is 0 or more,
// overrides slot 1.
Bitmap24 Render(int effect, const Bitmap24& source, int angle = -1) {
  LookHost host;
  host.busy = true;
  host.currentEffect = effect;
  host.resultSize = {source.Width(), source.Height()};
  host.sourcePaneWidth = source.Width();
  host.meanColour = {120, 120, 120};
  TEffectParameters p;
  p.SliderValues = EffectCatalogue[effect].Defaults;
  if (angle >= 0) p.SliderValues[1] = angle;
  // A fixed seed per call keeps every saved image the same from run to run.
  RandSeed = 1969;
  // Starting from a copy means an effect outside the switch returns the source as it was.
  Bitmap24 result = source;
  switch (effect) {
    case 5: RenderPainting2(source, result, p, host); break;
    case 6: RenderPainting3(source, result, p, host); break;
    case 7: RenderPainting4(source, result, p, host); break;
    case 10: RenderColouredShapes(source, result, TShapeKind::FilledSquare, p, host); break;
    case 11: RenderColouredShapes(source, result, TShapeKind::OutlinedDisc, p, host); break;
    case 26: RenderHalfToneLines(source, result, p, host); break;
    case 29: RenderAbstract(source, result, p, host); break;
    case 22: RenderRandomPolygons(source, result, p, host); break;
    case 25: RenderShadedTriangles(source, result, p, host); break;
    case 27: RenderPainting9(source, result, p, host); break;
    case 28: RenderPainting10(source, result, p, host); break;
  }
  return result;
}

}  // namespace

TEST(PaintFiltersLook, EffectsOnTheDesignAndPhotoLikePictures) {
  // Yields the folder or skips the test; the folder is turned into a std::string to build the
  // output path.
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the effects");
  const std::filesystem::path out(folder.toStdString());
  const std::pair<std::string, Bitmap24> pictures[] = {
      {"design", DecodeBuiltInPicture("DesignSource.jpg")},
      {"portrait", Portrait(600, 800)},
      {"sky", Sky(900, 600)},
      {"dark", DarkScene(900, 600)},
  };
  for (const auto& [name, picture] : pictures) {
    WriteFileAtomically(out / (name + ".png"), EncodePng(picture));
    // Files are named after the picture and effect, for example portrait_10.png; the width must be
    // kept.
    for (int effect : {5, 6, 7, 10, 11, 26, 29, 22, 25, 27, 28}) {
      const Bitmap24 r = Render(effect, picture);
      EXPECT_EQ(r.Width(), picture.Width());
      WriteFileAtomically(out / (name + "_" + std::to_string(effect) + ".png"), EncodePng(r));
    }
    // Effect 26 once more with slot 1 at 45.
    WriteFileAtomically(out / (name + "_26_45.png"), EncodePng(Render(26, picture, 45)));
  }
}
