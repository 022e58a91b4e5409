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
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Clamps to 0..255 before the cast, so shading plus grain can overshoot safely: 262.4 gives 255,
// -3 gives 0, and 130.7 truncates to 130.
uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A face-like oval in skin tones with dark hair on a soft background.
Bitmap24 Portrait(int w, int h) {
  return MakePicture(w, h, [=](int x, int y) {
    // Offsets from the oval's centre (0.5 w, 0.48 h) are scaled by its half-axes 0.22 w and 0.32
    // h, so d < 1 is inside the face; for w = 600, x = 300 gives u = 0 and x = 432 gives u = 1.
    const double u = (x - w * 0.5) / (w * 0.22), v = (y - h * 0.48) / (h * 0.32);
    const double d = u * u + v * v;
    // With x and y never negative the remainder is 0..10, so grain runs from -5 to 5; x = 1, y = 1
    // gives 20 % 11 = 9, so grain is 4.
    const double grain = ((x * 7 + y * 13) % 11) - 5;
    if (d < 1.0) {
      // Shade is 1 at the centre and falls towards the rim and towards positive u; near u = 1, v =
      // 0 it comes to about 0.6.
      const double shade = 1.0 - 0.25 * d - 0.15 * u;
      // Two eyes sit where |u| is within 0.1 of 0.38, in a thin band above the centre (v near
      // -0.2).
      const bool eye = std::abs(std::abs(u) - 0.38) < 0.1 && std::abs(v + 0.2) < 0.06;
      const bool mouth = std::abs(u) < 0.3 && std::abs(v - 0.45) < 0.04;
      if (eye) return Bgr{50, 40, 40};
      if (mouth) return Bgr{70, 60, 170};
      return Bgr{Byte(130 * shade + grain), Byte(160 * shade + grain), Byte(220 * shade + grain)};
    }
    // The ring 1 <= d < 1.5 counts as hair only above v = 0.2, so it frames the top and sides and
    // leaves the chin on the background.
    if (d < 1.5 && v < 0.2) return Bgr{Byte(30 + grain), Byte(40 + grain), Byte(60 + grain)};
    return Bgr{Byte(150 + 60.0 * x / w + grain), Byte(120 + grain), Byte(90 + 40.0 * y / h + grain)};
  });
}

// A blue sky with soft clouds over a dark green horizon.
Bitmap24 Sky(int w, int h) {
  return MakePicture(w, h, [=](int x, int y) {
    // t runs from 0 at the top towards 1; rows past 0.8, the bottom fifth, become the horizon and
    // vary only with x.
    const double t = static_cast<double>(y) / h;
    if (t > 0.8) return Bgr{Byte(40 + 20 * std::sin(x * 0.05)), Byte(90 + 30 * std::sin(x * 0.013)), 40};
    // Only the part of the wave product above 0.3 becomes cloud; c stretches it by 2.2 and caps it
    // at 1, so a product of 0.6 gives 0.3 * 2.2 = 0.66.
    const double cloud = std::max(0.0, std::sin(x * 0.012 + y * 0.004) * std::cos(y * 0.03 - x * 0.002) - 0.3);
    const double c = std::min(1.0, cloud * 2.2);
    return Bgr{Byte(230 - 40 * t + 25 * c), Byte(150 + 40 * t + 90 * c), Byte(80 + 60 * t + 160 * c)};
  });
}

// A dark street with a lit window and a lamp.
Bitmap24 DarkScene(int w, int h) {
  return MakePicture(w, h, [=](int x, int y) {
    const double grain = ((x * 31 + y * 17) % 9) - 4;
    // A Gaussian glow that is 1 at (0.7 w, 0.3 h); for w = 900 the divisor is 3240, so about 57 px
    // away the glow is exp(-1), near 0.37.
    const double lamp = std::exp(-((x - w * 0.7) * (x - w * 0.7) + (y - h * 0.3) * (y - h * 0.3)) / (w * w * 0.004));
    // The bounds use integer division; the window is one flat colour with no grain or glow.
    const bool window = x > w / 5 && x < w / 3 && y > h / 3 && y < h / 2;
    if (window) return Bgr{60, 170, 230};
    return Bgr{Byte(25 + 40 * lamp + grain), Byte(20 + 120 * lamp + grain), Byte(18 + 170 * lamp + grain)};
  });
}

// The textures and the 3-D brush of the program's built-in pictures.
class LookHost : public RecordingHost {
 public:
  // The two textures go into the host's pictures map before EnsurePaintTextures runs on this host.
  LookHost() {
    pictures["Watercolor_Texture"] = DecodeBuiltInPicture("Watercolor_Texture.jpg");
    pictures["Impasto_Texture2"] = DecodeBuiltInPicture("Impasto_Texture2.jpg");
    EnsurePaintTextures(*this);
  }
  // Returns the address of this host's own member, so it stays valid only while the host lives;
  // Render keeps its host for the whole call.
  const Bitmap32* PaintBrush3D() const override { return &brush; }
  Bitmap32 brush = DecodeBuiltInPictureRgba("PaintBrush3D.png");
};

// Builds a fresh host for each call and takes the effect's default sliders; a non-negative angle
// replaces slider slot 1. result starts as a copy of source, so an effect the switch does not list
// comes back unchanged.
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
  // Resetting the seed before every render makes each image repeatable, whatever effects ran
  // before it.
  RandSeed = 1969;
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

// Skips unless VELLUMINE_LOOK is set; create_directories also accepts a folder that already
// exists.
TEST(PaintFiltersLook, EffectsOnTheDesignAndPhotoLikePictures) {
  const char* folder = std::getenv("VELLUMINE_LOOK");
  if (!folder) GTEST_SKIP() << "set VELLUMINE_LOOK to a folder to look at the effects";
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  const std::pair<std::string, Bitmap24> pictures[] = {
      {"design", DecodeBuiltInPicture("DesignSource.jpg")},
      {"portrait", Portrait(600, 800)},
      {"sky", Sky(900, 600)},
      {"dark", DarkScene(900, 600)},
  };
  for (const auto& [name, picture] : pictures) {
    // The unfiltered picture is saved first, beside its filtered versions, for comparison.
    WriteFileAtomically(out / (name + ".png"), EncodePng(picture));
    // Each effect is written as name_effect.png, for example sky_26.png, and the width must match
    // the source's.
    for (int effect : {5, 6, 7, 10, 11, 26, 29, 22, 25, 27, 28}) {
      const Bitmap24 r = Render(effect, picture);
      EXPECT_EQ(r.Width(), picture.Width());
      WriteFileAtomically(out / (name + "_" + std::to_string(effect) + ".png"), EncodePng(r));
    }
    // One extra render of effect 26 with slot 1 set to 45, saved as name_26_45.png.
    WriteFileAtomically(out / (name + "_26_45.png"), EncodePng(Render(26, picture, 45)));
  }
}
