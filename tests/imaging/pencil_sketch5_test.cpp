/*
 * Tests the fifth pencil sketch effect and the steps around it. ApplyPencilSketch5 draws a sketch
 * of a source into a destination of the same size, using the shading sheet the host holds under
 * RepositoryPencilImageList. FinishPencilSketch5 runs the colour, sharpening and paper-texture
 * steps, and RenderPencilSketch5 and PatchPencilSketch5 wrap these in chains. The effect draws
 * from the global generator behind RandSeed, so most drawings go through Draw5, which sets the
 * seed first; calls made without it depend on the seed the previous call left. A RecordingHost
 * supplies the sheet and paper tile, records progress reports and pumps, and lets a test stop a
 * run through its abort flag.
 */
#include "imaging/effects/pencil_sketch5.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Puts t, i, b, d, c into SliderValues in that order; the remaining fields keep what
// TEffectParameters' default construction gives them.
TEffectParameters Sketch5(int t, int i, int b, int d, int c) {
  TEffectParameters p;
  p.SliderValues = {t, i, b, d, c};
  return p;
}

// The slider set shared by the repeat, stop and tiny-picture tests and by the chain runs after the
// digest loop.
const TEffectParameters Defaults = Sketch5(50, 150, 25, 128, 200);

// Ten diagonal shading tiles of rising lightness, as the sheet holds them.
Bitmap24 PencilSheet() {
  // With 256-pixel tile columns and 205-pixel tile rows, k numbers the tiles 0 to 4 across the top
  // and 5 to 9 across the bottom; e.g. pixel (300, 210) is in tile 1 + 5 = 6. Two of every six
  // diagonals are lines of grey 20 + 23k (20 in tile 0, 158 in tile 6, 227 in tile 9), and the
  // rest is white.
  return MakePicture(1280, 410, [](int x, int y) {
    const int k = (x / 256) + 5 * (y / 205);
    const bool line = ((x + y) % 6) < 2;
    return Grey(static_cast<uint8_t>(line ? 20 + 23 * k : 255));
  });
}

// A grey ramp from 120 at the left edge up to at most 239, under a coloured block over the open
// middle third of the columns from row 6 down. The strict comparisons keep column w/3 and rows 0
// to 5 on the ramp, so pictures of six rows or fewer have no block.
Bitmap24 Scene(int w, int h) {
  return MakePicture(w, h, [w](int x, int y) {
    if (x > w / 3 && x < (2 * w) / 3 && y > 5) return Bgr{60, 90, 170};
    return Grey(static_cast<uint8_t>(120 + (120 * x) / w));
  });
}

// Sets RandSeed before every drawing so each call starts the generator from one state; the seed is
// then left wherever the effect leaves it, which the repeat test relies on.
Bitmap24 Draw5(const Bitmap24& src, const TEffectParameters& p, RenderHost& host) {
  Bitmap24 dst(src.Width(), src.Height());
  RandSeed = 1969;
  ApplyPencilSketch5(src, dst, p, host);
  return dst;
}

TEST(PencilSketch5, AWhiteSourceWithoutBlendingAndColourStaysWhite) {
  RecordingHost host;
  host.pictures["RepositoryPencilImageList"] = PencilSheet();
  const Bitmap24 white = MakePicture(30, 25, [](int, int) { return Grey(255); });
  // With the blending and colour sliders at 0, white comes back unchanged, and the last progress
  // report is {101, 100, 3, 3}.
  EXPECT_TRUE(Draw5(white, Sketch5(50, 150, 0, 128, 0), host).SamePixels(white));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 3, 3}));
  // Blending lays the tiles in.
  EXPECT_FALSE(Draw5(white, Sketch5(50, 150, 100, 0, 0), host).SamePixels(white));
}

// Compares FinishPencilSketch5 with its steps called one by one. Saturation by C / 2 and histogram
// equalisation run only when C exceeds 50, so 50 and 51 sit on either side of the threshold, while
// the sharpening with 15 runs for every C.
TEST(PencilSketch5, SaturationAndEqualisationOnlyAboveFifty) {
  RecordingHost host;
  const Bitmap24 sketch = Scene(30, 20);
  for (int c : {0, 50, 51, 200}) {
    // got and want are separate copies so both chains start from the same sketch.
    Bitmap24 got = sketch, want = sketch;
    FinishPencilSketch5(got, Sketch5(50, 150, 25, 128, c), host);
    if (c > 50) AdjustSaturation(want, c / 2, host);
    AdaptiveSharpen(want, want, 15);
    if (c > 50) EqualizeHistogram(want, 0.2f);
    EXPECT_TRUE(got.SamePixels(want)) << c;
  }
  // Texture at strength 200 over a uniform tile of 128 lightens by 8, from row and column 1.
  Bitmap24 tile = MakePicture(256, 256, [](int, int) { return Grey(128); });
  // The host keeps only a pointer, so tile must outlive every call that reads it.
  host.paperTile = &tile;
  TEffectParameters p = Sketch5(50, 150, 25, 128, 0);
  p.UseTexture = true;
  p.TextureStrength = 1;
  Bitmap24 grey = MakePicture(8, 8, [](int, int) { return Grey(100); });
  FinishPencilSketch5(grey, p, host);
  EXPECT_EQ(PixelAt(grey, 4, 4), Grey(108));
  EXPECT_EQ(PixelAt(grey, 0, 4), Grey(100));
}

// The effect leaves RandSeed at the 1969 that Draw5 set, so a second call made without reseeding
// draws the same lines; the source must also come back untouched.
TEST(PencilSketch5, RepeatedRunsAreEqualAndTheSeedIsLeftAt1969) {
  RecordingHost host;
  host.pictures["RepositoryPencilImageList"] = PencilSheet();
  const Bitmap24 src = Scene(60, 45);
  const Bitmap24 first = Draw5(src, Defaults, host);
  EXPECT_EQ(RandSeed, 1969u);
  Bitmap24 again(60, 45);
  ApplyPencilSketch5(src, again, Defaults, host);  // continues from the seed the first left
  EXPECT_TRUE(first.SamePixels(again));
  EXPECT_TRUE(src.SamePixels(Scene(60, 45)));
  // Another seed gives other pencil lines.
  RandSeed = 7;
  Bitmap24 other(60, 45);
  ApplyPencilSketch5(src, other, Defaults, host);
  EXPECT_FALSE(first.SamePixels(other));
}

// The first pump sets abort, and the run then stops. The result is one pump, one report of row 0
// against the last row index 29 in pass 1 of 3, and rows from 2 down still white.
TEST(PencilSketch5, AStopEndsAtTheEndOfARow) {
  RecordingHost host;
  host.onPump = [](RecordingHost& h) { h.abort = true; };
  const Bitmap24 src = Scene(40, 30);
  const Bitmap24 out = Draw5(src, Defaults, host);
  EXPECT_EQ(host.pumps, 1);
  EXPECT_EQ(host.progress.back(), (ProgressCall{0, 29, 1, 3}));
  // Only row 0 was drawn.
  for (int y = 2; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(out, x, y), Grey(255)) << x << "," << y;
}

TEST(PencilSketch5, TinyPicturesAndTheFinalChain) {
  RecordingHost host;
  // The host here holds no sheet, so these runs also cover drawing without tiles; every tiny size,
  // down to one pixel and one-pixel strips, must keep its dimensions.
  for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {1, 7}, {7, 1}, {3, 3}}) {
    const Bitmap24 out = Draw5(Scene(w, h), Defaults, host);
    EXPECT_EQ(out.Width(), w);
    EXPECT_EQ(out.Height(), h);
  }
  const Bitmap24 src = Scene(30, 20);
  Bitmap24 result;
  // With the same seed and Defaults, RenderPencilSketch5 must size the empty result and give
  // exactly what Draw5 gives.
  RandSeed = 1969;
  RenderPencilSketch5(src, result, Defaults, host);
  EXPECT_TRUE(result.SamePixels(Draw5(src, Defaults, host)));
}

// Outputs on fixed pictures and slider sets as digests taken from the plainly
// written loops before they were made faster: every byte must stay as it
// was. Sizes past one tile (256 x 205) wrap the tiles; the slider sets cover
// outline strokes everywhere (T = 0), no stamping (B = 0), full stamping,
// no colour, the colour steps' threshold, and softening and paper texture at
// each strength; with and without the sheet of tiles, which a run may also
// find changed since the one before.

Bitmap24 PhotoLike5(int w, int h, uint32_t seed) {
  // Two parts scene and a quarter part noise, plus a ripple that steps once every 97 units of x² +
  // 3y² and wraps after 40 steps, doubled in red. The largest red is (2·255 + 63 + 78) / 3 = 217,
  // so the casts never truncate.
  const Bitmap24 base = Scene(w, h), noise = NoisePicture(w, h, seed);
  return MakePicture(w, h, [&](int x, int y) {
    const Bgr a = PixelAt(base, x, y), n = PixelAt(noise, x, y);
    const int ripple = ((x * x + 3 * y * y) / 97) % 40;
    return Bgr{static_cast<uint8_t>((2 * a.B + n.B / 4 + ripple) / 3), static_cast<uint8_t>((2 * a.G + n.G / 4 + ripple) / 3),
               static_cast<uint8_t>((2 * a.R + n.R / 4 + 2 * ripple) / 3)};
  });
}


// Three sheet states (the plain sheet, one with scattered green pixels, none) by seven sizes by
// five slider sets, with 300 x 220 run only for sets 0 and 3, give 3 × (6 × 5 + 2) = 96 digests.
// The three runs after the loop bring this to 99, the length of expected.
TEST(PencilSketch5, OutputsStayAsTheyWere) {
  struct Set {
    std::array<int, 5> sliders;
    bool soften, texture;
    int strength;
  };
  const Set sets[] = {
      {{50, 150, 25, 128, 200}, false, false, 0}, {{0, 100, 60, 40, 30}, true, true, 0},
      {{30, 200, 0, 200, 50}, false, true, 1},    {{80, 135, 100, 255, 0}, true, true, 2},
      {{20, 90, 45, 0, 51}, false, false, 0},
  };
  const Bitmap24 paper = MakePicture(256, 256, [](int x, int y) { return Grey(static_cast<uint8_t>(80 + (x * 3 + y * 7) % 150)); });
  Bitmap24 changedSheet = PencilSheet();
  // One green pixel on every third row, at column 7y mod 1280, so some stamped tiles differ from
  // the plain sheet's.
  for (int y = 0; y < 410; y += 3) SetPixelAt(changedSheet, (y * 7) % 1280, y, Bgr{10, 200, 30});
  std::vector<uint64_t> got;
  RecordingHost host;
  host.paperTile = &paper;
  const int sizes[][2] = {{1, 1}, {2, 2}, {3, 3}, {7, 1}, {37, 23}, {96, 64}, {300, 220}};
  for (int sheet = 0; sheet < 3; ++sheet) {
    if (sheet == 0)
      host.pictures["RepositoryPencilImageList"] = PencilSheet();
    else if (sheet == 1)
      host.pictures["RepositoryPencilImageList"] = changedSheet;
    else
      host.pictures.clear();
    for (const auto& s : sizes)
      for (const Set& set : sets) {
        // Limits the largest picture to two slider sets per sheet state.
        if (s[0] == 300 && &set != &sets[0] && &set != &sets[3]) continue;
        TEffectParameters p = Sketch5(set.sliders[0], set.sliders[1], set.sliders[2], set.sliders[3], set.sliders[4]);
        p.SoftenEdges = set.soften;
        p.UseTexture = set.texture;
        p.TextureStrength = set.strength;
        // Switches between preview and final by the parity of width plus sheet index, so each size
        // runs in both modes across the three sheet states.
        host.mode = (s[0] + sheet) % 2 ? TRenderMode::PreviewRender : TRenderMode::FinalRender;
        // The noise seed is width + 7 · height, e.g. 37 + 161 = 198 for 37 x 23.
        got.push_back(PixelDigest(Draw5(PhotoLike5(s[0], s[1], static_cast<uint32_t>(s[0] + 7 * s[1])), p, host)));
      }
  }
  // A run straight after another continues its generator; the manual
  // brush's patch and the final chain.
  host.pictures["RepositoryPencilImageList"] = PencilSheet();
  // The sheet is put back because the loop's last state cleared host.pictures. again is drawn
  // without reseeding, so it starts from the seed the last loop run left.
  const Bitmap24 src = PhotoLike5(61, 47, 5);
  Bitmap24 again(61, 47);
  ApplyPencilSketch5(src, again, Defaults, host);
  got.push_back(PixelDigest(again));
  Bitmap24 patch(61, 47);
  // The patch and the chain each get their own seed, so their digests do not depend on the runs
  // before them.
  RandSeed = 99;
  PatchPencilSketch5(src, patch, Defaults, host);
  got.push_back(PixelDigest(patch));
  Bitmap24 result;
  RandSeed = 12345;
  RenderPencilSketch5(src, result, Defaults, host);
  got.push_back(PixelDigest(result));
  const std::vector<uint64_t> expected = {
      0xa9b8a0a269a4edf4ull, 0x1ff7eaa3ce088b51ull, 0xa9b8a0a269a4edf4ull,
      0x9b6e8aa1d00cbc49ull, 0xa9b8a0a269a4edf4ull, 0xa1a76509c0409127ull,
      0x2f9cfc06e0353627ull, 0x638d14aaddb08aa7ull, 0x572e94c8f8c71ce6ull,
      0x0cb6c5b17fcbd7a7ull, 0x5b86933e772064ffull, 0xe84f98f6871c31ebull,
      0x9aa30258b750214aull, 0x91e4c3b64954eccfull, 0x7b0992f21017152bull,
      0x837b42e2ee0e4243ull, 0xba2d32340f6ce1f7ull, 0xd936a1400c40f8c4ull,
      0x2d94630755f21bb9ull, 0x837b42e2ee0e4243ull, 0xbdca3d224bc9e8cdull,
      0x3fa6c12788e1c114ull, 0x5be456cc91b3352cull, 0x5a25f5a71fb4d25bull,
      0x6a7bddfe0846f93bull, 0x8c393634f4a313eeull, 0xf89a9993c33e7c37ull,
      0x536c123ea5e4165cull, 0xa907dacb71d997feull, 0xad8e5a6fd6da5bd3ull,
      0x51da3317d4432309ull, 0x57d51f884652404cull, 0xa9b8a0a269a4edf4ull,
      0x0e2d8ca3c3d2b6deull, 0xa9b8a0a269a4edf4ull, 0x9b6e8aa1d00cbc49ull,
      0xa9b8a0a269a4edf4ull, 0xa1a76509c0409127ull, 0xad6b5872d420ece8ull,
      0x638d14aaddb08aa7ull, 0x572e94c8f8c71ce6ull, 0x0cb6c5b17fcbd7a7ull,
      0x5b86933e772064ffull, 0x8bdc1040f37cf4c8ull, 0x9aa30258b750214aull,
      0x91e4c3b64954eccfull, 0x2b48b99df81d19c9ull, 0x837b42e2ee0e4243ull,
      0xa443615d8a1c6051ull, 0xd936a1400c40f8c4ull, 0x2d94630755f21bb9ull,
      0x837b42e2ee0e4243ull, 0xbdca3d224bc9e8cdull, 0xf8e7d95a4cc31e3eull,
      0x5be456cc91b3352cull, 0x5a25f5a71fb4d25bull, 0x6dde563beb91194aull,
      0x4133ffe685b21165ull, 0xb145b56dc298ee8aull, 0x536c123ea5e4165cull,
      0xed75269c768a17c3ull, 0xccb450bee294922cull, 0xd0bb2dba34afcf96ull,
      0x761f18cebb4acd2cull, 0xa9b8a0a269a4edf4ull, 0x73a520a48ef40b8dull,
      0xa9b8a0a269a4edf4ull, 0xb471caa2704e0929ull, 0xa9b8a0a269a4edf4ull,
      0xf01fc96517bc2a27ull, 0x3e4d30f490119447ull, 0x638d14aaddb08aa7ull,
      0xf7d19b49d0b0621eull, 0x0cb6c5b17fcbd7a7ull, 0xfa2628d5dda40e0dull,
      0xd1a02dcdf397f8d0ull, 0x9aa30258b750214aull, 0xe34cd7a0a011f029ull,
      0x1151deea5f50443bull, 0x075f7e04cc2f7dfbull, 0xbf5ee6911fb74428ull,
      0xd936a1400c40f8c4ull, 0xf244b70238f14f9bull, 0x837b42e2ee0e4243ull,
      0xdf58edb16f9cb982ull, 0x2182dd01e3f1a08cull, 0x5be456cc91b3352cull,
      0xc366db92717d4fcaull, 0x84f9c9f41c67d8fbull, 0xa61a97fdd4c2c8f0ull,
      0x708f42660685b513ull, 0x536c123ea5e4165cull, 0x8fc98920fea2fa85ull,
      0xeae78a7a4d439140ull, 0xa5d2aaaca04d25bdull, 0x08411e608523aa0eull,
      0xdc20ac38a526289aull, 0x5e45537d7a55734aull, 0xf0f7fceb189447dfull,
  };
  // On a mismatch, the failure message carries the computed digests formatted by DigestLiterals,
  // in the order they were pushed.
  EXPECT_EQ(got, expected) << DigestLiterals(got);
}

}  // namespace
