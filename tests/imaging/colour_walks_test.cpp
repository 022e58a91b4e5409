// The watercolour painting's colour walks on photo-like pictures large
// enough for long walks, restarts and many pumps: bytes, the generator's
// position, the pumps and the preview pinned from the plainly written walks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/core/parallel.h"
#include "imaging/core/progress.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/colour_walks.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

struct WalkCase {
  int Picture;  // 0 portrait, 1 sky, 2 dark street
  int W, H;
  std::array<int, 5> S;  // no stroke layer, so the walks draw from the running sequence
  bool Preview;
  uint64_t Hash;
};

Bitmap24 PictureOf(int which, int w, int h) {
  switch (which) {
    case 0: return Portrait(w, h);
    case 1: return Sky(w, h);
    default: return DarkScene(w, h);
  }
}

// Everything a run leaves behind but the progress calls: the picture, the
// generator, the pumps, the preview and its repaints.
uint64_t RunDigest(const RecordingHost& host, const Bitmap24& dst) {
  const uint64_t extra = (static_cast<uint64_t>(RandSeed) << 32) ^ (static_cast<uint64_t>(host.pumps) * 1000003u) ^
                         static_cast<uint64_t>(host.previewRepaints);
  return PixelDigest(dst, extra) ^ (PixelDigest(host.preview) * 31);
}

// The percentages the bar shows, in order.
std::vector<int> Shown(const RecordingHost& host) {
  std::vector<int> out;
  for (const ProgressCall& p : host.progress)
    if (p.Cur < p.Total || p.Pass < p.Passes) out.push_back(ProgressPercent(p.Cur, p.Total, p.Pass, p.Passes));
  return out;
}

const WalkCase WalkCases[] = {
    {0, 240, 180, {90, 0, 6, 140, 50}, false,  689766399041046972u},
    {1, 257, 163, {200, 5, 4, 127, 0}, true,  9482646282944544133u},
    {2, 203, 151, {30, 0, 3, 100, 20}, false,  14607079445502813641u},
    {0, 131, 97, {0, 0, 2, 127, 0}, false,  12533558783728334104u},
    {1, 160, 120, {255, 0, 1, 200, 255}, true,  3425849744597689805u},
};

TEST(ColourWalks, PaintTheSameBytesAtEveryThreadCount) {
  for (const WalkCase& c : WalkCases)
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      RecordingHost host;
      host.busy = true;
      if (c.Preview) host.mode = TRenderMode::PreviewRender;
      const Bitmap24 src = PictureOf(c.Picture, c.W, c.H);
      Bitmap24 dst(c.W, c.H);
      RandSeed = 4242;
      ApplyPainting(src, dst, WithSliders(c.S), host);
      EXPECT_EQ(RunDigest(host, dst), c.Hash) << c.W << "x" << c.H << " threads " << threads;
      const std::vector<int> shown = Shown(host);
      for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1], shown[i]) << i;
    }
}

// Between the passes' own reports (87, 91 and 96 % for six passes) the bar
// moves on by at most two at a time up to 99 %, and the passes' own reports
// stay as they were.
TEST(ColourWalks, ProgressMovesWithinThePasses) {
  RecordingHost host;
  host.busy = true;
  const int passes = 6;
  Bitmap24 dst(240, 180);
  RandSeed = 4242;
  ApplyPainting(Portrait(240, 180), dst, WithSliders({90, 0, passes, 140, 50}), host);
  std::vector<int> walkPercents;
  std::vector<ProgressCall> passReports;
  for (const ProgressCall& c : host.progress) {
    if (c.Pass != 4 || c.Cur >= c.Total) continue;
    walkPercents.push_back(ProgressPercent(c.Cur, c.Total, c.Pass, c.Passes));
    if (c.Total == passes) passReports.push_back(c);
  }
  ASSERT_FALSE(walkPercents.empty());
  EXPECT_EQ(walkPercents.front(), 87);
  EXPECT_EQ(walkPercents.back(), 99);
  int steps = 0;
  for (size_t i = 1; i < walkPercents.size(); ++i) {
    EXPECT_GE(walkPercents[i], walkPercents[i - 1]);
    EXPECT_LE(walkPercents[i], walkPercents[i - 1] + 2);
    steps += walkPercents[i] != walkPercents[i - 1];
  }
  EXPECT_GE(steps, 9);
  std::vector<ProgressCall> want;
  for (int p = 0; p < passes; ++p) want.push_back({(passes + p) / 2, passes, 4, 4});
  EXPECT_EQ(passReports, want);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 4, 4}));
}

// A stop set during the k-th pump leaves the picture as the walks had it
// then: the first step after the pump still runs, the next does not.
TEST(ColourWalks, StopWhereThePlainWalksStopped) {
  struct StopCase {
    int Pump;
    bool Preview;
    int Pumps;  // a stop between passes is seen after the next pass's first step
    uint64_t Hash;
  };
  // 10,801 steps a pass: a pump at its start, 108 within it, one more after
  // the passes from the fourth on.
  const StopCase cases[] = {{1, false, 1, 10324968625675330292u},    {2, true, 2, 3344805074464015088u},
                            {109, false, 109, 2450953794154596771u},  {110, false, 110, 10385632683864328956u},
                            {436, true, 436, 13991972821338836573u},  {437, false, 438, 9351281044047585557u},
                            {438, true, 438, 12462946741578288134u},  {500, false, 500, 726459018633802514u}};
  for (const StopCase& c : cases) {
    RecordingHost host;
    host.busy = true;
    if (c.Preview) host.mode = TRenderMode::PreviewRender;
    host.onPump = [&](RecordingHost& h) {
      if (h.pumps == c.Pump) h.abort = true;
    };
    const Bitmap24 src = Portrait(120, 90);
    Bitmap24 dst(120, 90);
    RandSeed = 77;
    ApplyPainting(src, dst, WithSliders({90, 0, 4, 140, 50}), host);
    EXPECT_EQ(RunDigest(host, dst), c.Hash) << c.Pump;
    EXPECT_EQ(host.pumps, c.Pumps) << c.Pump;
    EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 4, 4})) << c.Pump;
    EXPECT_TRUE(host.busy);
  }
}

// The walks in SSE2 lanes only and in the widest lanes the processor has
// leave the same picture, generator and pumps, in both render modes, also
// with a stop part way.
TEST(ColourWalks, TheLaneWidthsWalkAlike) {
  if (!ColourWalksHaveWideLanes()) GTEST_SKIP() << "no wider lanes on this processor";
  for (const WalkCase& c : WalkCases)
    for (int stopAt : {0, 37}) {
      uint64_t digests[2] = {};
      for (const bool wide : {false, true}) {
        RecordingHost host;
        host.busy = true;
        if (c.Preview) host.mode = TRenderMode::PreviewRender;
        host.onPump = [&](RecordingHost& h) {
          if (h.pumps == stopAt) h.abort = true;
        };
        Bitmap24 dst = PictureOf(c.Picture, c.W, c.H);
        RandSeed = 4242;
        ColourWalks(dst, WithSliders(c.S), host, wide);
        digests[wide] = RunDigest(host, dst);
      }
      EXPECT_EQ(digests[0], digests[1]) << c.W << "x" << c.H << " stop " << stopAt;
    }
}

}  // namespace
