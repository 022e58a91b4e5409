// Painting 9 lays its daubs ahead of the walk that chooses them: these pin
// its bytes on photo-like pictures of a moderate size, where many daubs are
// pending at once, at every thread count.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/painting9.h"
#include "tests/support/paint_texture_pictures.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

struct PinnedCase {
  const char* Name;
  Bitmap24 (*Picture)(int, int);
  int W, H;
  std::array<int, 5> S;
  bool Preview;
  uint64_t Digest;
};

// The painting and the seed it leaves behind, captured from the one-thread
// loop before the daubs were laid ahead.
const PinnedCase PinnedCases[] = {
    {"portrait", Portrait, 400, 300, {3, 170, 90, 127, 10}, false, 0x12b73863d963eb57ull},
    {"sky", Sky, 480, 360, {1, 236, 40, 60, 200}, true, 0x0fb1bc2ab5a87d07ull},
    {"dark", DarkScene, 331, 257, {1, 0, 100, 255, 0}, false, 0xaf461045031994d1ull},
};

uint64_t PaintDigest(const PinnedCase& c) {
  RecordingHost host;
  GivePaintTexturePictures(host);
  if (c.Preview) host.mode = TRenderMode::PreviewRender;
  const Bitmap24 src = c.Picture(c.W, c.H);
  Bitmap24 dst(c.W, c.H);
  const auto& s = c.S;
  ApplyPainting9(src, dst, s[0], s[1], s[2], s[3], s[4], TEffectParameters{}, host);
  return PixelDigest(dst, RandSeed);
}

class Painting9Schedule : public ::testing::Test {
 protected:
  void SetUp() override { ResetPaintTextures(); }
  void TearDown() override { ResetPaintTextures(); }
};

TEST_F(Painting9Schedule, PaintsThePinnedBytesAtEveryThreadCount) {
  std::vector<uint64_t> got;
  for (const PinnedCase& c : PinnedCases) {
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      const uint64_t digest = PaintDigest(c);
      if (threads == 1) got.push_back(digest);
      EXPECT_EQ(digest, c.Digest) << c.Name << " threads " << threads;
    }
  }
  EXPECT_FALSE(HasFailure()) << DigestLiterals(got);
}

}  // namespace
