// The previews of the two stroke effects with the program's own tips, at the
// largest crop the preview works on (800 x 800, at 25 %) and at 100 %: a
// blank tip keeps every stroke, so only the real tips exercise the choices.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/random_strokes.h"
#include "parameters/effect_catalogue.h"
#include "resources/builtin_pictures.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

struct TipsHost : RecordingHost {
  TipsHost() {
    mode = TRenderMode::PreviewRender;
    pictures["Form1ImageList2"] = DecodeBuiltInPicture("Form1ImageList2.jpg");
    pictures["PencilImage"] = DecodeBuiltInPicture("PencilImage.jpg");
  }
};

uint64_t PreviewDigest(int effect, int side) {
  TipsHost host;
  TEffectParameters p;
  p.SliderValues = EffectCatalogue[effect].Defaults;
  const Bitmap24 source = Portrait(side, side);
  Bitmap24 crop;
  RandSeed = 1969;
  if (effect == 15)
    PreviewPainting7(source, crop, p, host);
  else
    PreviewOilPastel(source, crop, p, host);
  return PixelDigest(crop, static_cast<uint64_t>(host.pumps) * 101 + static_cast<uint64_t>(host.previewRepaints));
}

TEST(StrokePreviews, TheRealTipsPreviewsArePinnedAtEveryThreadCount) {
  const std::vector<uint64_t> expected = {
      0xec9ad4d650157e2bull, 0x72ca9a9ddf8ef1d5ull, 0x2e5f5caa58a033afull, 0xee9cc4a6f6639342ull,
  };
  for (int threads : {1, 2, 3, 8}) {
    ScopedPictureThreads scope(threads);
    std::vector<uint64_t> got;
    for (int effect : {15, 16})
      for (int side : {800, 200}) got.push_back(PreviewDigest(effect, side));
    EXPECT_EQ(got, expected) << DigestLiterals(got) << " threads " << threads;
  }
}

}  // namespace
