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

uint64_t PaintDigest(const PinnedCase& c, TPainting9Schedule* schedule = nullptr, RecordingHost* watched = nullptr) {
  RecordingHost quiet;
  RecordingHost& host = watched ? *watched : quiet;
  GivePaintTexturePictures(host);
  if (c.Preview) host.mode = TRenderMode::PreviewRender;
  const Bitmap24 src = c.Picture(c.W, c.H);
  Bitmap24 dst(c.W, c.H);
  const auto& s = c.S;
  ApplyPainting9(src, dst, s[0], s[1], s[2], s[3], s[4], TEffectParameters{}, host, schedule);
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

// The walk waiting before every daub (nothing laid ahead) and waiting only
// when it must (no limit on the pending daubs) paint the same picture.
TEST_F(Painting9Schedule, EveryDaubLaidAtOnceOrAllLaidAheadPaintTheSame) {
  for (const PinnedCase& c : {PinnedCases[0], PinnedCases[1]})
    for (int threads : {1, 3, 8}) {
      ScopedPictureThreads scope(threads);
      TPainting9Schedule each;
      each.LayEachAtOnce = true;
      EXPECT_EQ(PaintDigest(c, &each), c.Digest) << c.Name << " threads " << threads;
      EXPECT_GT(each.Daubs, 30);
      EXPECT_EQ(each.LaidAhead, 0);
      TPainting9Schedule ahead;
      ahead.Unbounded = true;
      EXPECT_EQ(PaintDigest(c, &ahead), c.Digest) << c.Name << " threads " << threads;
      EXPECT_EQ(ahead.Daubs, each.Daubs);
      // Daubs were chosen while others were pending, and the walk also had
      // to wait for some.
      EXPECT_GT(ahead.LaidAhead, 0);
      EXPECT_GT(ahead.Waits, 0);
      EXPECT_LT(ahead.Lays, each.Lays);
    }
}

// A stop answered at a pump keeps the daubs chosen up to it, all laid, and
// the calls the host sees are the same for every schedule and thread count.
TEST_F(Painting9Schedule, AStopKeepsTheSameDaubsAtEveryThreadCount) {
  // No edge layer: the pumps are the painting's own.
  const PinnedCase c{"portrait", Portrait, 400, 300, {3, 170, 90, 0, 10}, false, 0};
  // The texture pictures load (and pump) on the first run only.
  PaintDigest(c);
  uint64_t want = 0;
  for (int threads : {1, 2, 8})
    for (bool each : {false, true}) {
      ScopedPictureThreads scope(threads);
      RecordingHost host;
      host.onPump = [](RecordingHost& h) {
        if (h.pumps == 40) h.abort = true;
      };
      TPainting9Schedule schedule;
      schedule.LayEachAtOnce = each;
      uint64_t digest = PaintDigest(c, &schedule, &host);
      for (const ProgressCall& p : host.progress)
        digest = digest * 31 + static_cast<uint64_t>(p.Cur * 7 + p.Total * 5 + p.Pass * 3 + p.Passes);
      EXPECT_EQ(host.pumps, 40);
      EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 2, 2}));
      if (want == 0) want = digest;
      EXPECT_EQ(digest, want) << "threads " << threads << " each " << each;
    }
}

}  // namespace
