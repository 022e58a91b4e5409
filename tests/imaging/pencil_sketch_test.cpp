/*
 * Tests the first pencil sketch. ApplyPencilSketch draws a grey sketch of a source using the
 * texture the host holds under PencilTexturePictureName, and can also soften edges and lay a paper
 * tile over the result. The chains RenderPencilSketch1Final, RenderPencilSketch1Preview and
 * PatchPencilSketch1 turn the picture, sketch it and turn it back. The fixture stores a flat grey
 * texture under that name before each test. Tests replace it, steer progress reports and stopping
 * through the host's busy, abort and onPump fields, and make allocations fail through
 * PictureMemory's hook. Pixel checks pin worked values, and digest tests pin whole outputs across
 * sizes and slider sets.
 */
#include "imaging/core/numeric.h"
#include "imaging/effects/pencil_sketch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Slider set shared by most tests; SoftenEdges, UseTexture and TextureStrength are set separately
// where a test needs them.
TEffectParameters PencilDefaults() { return WithSliders({25, 100, 80, 160, 25}); }

// A grey texture with some grain, so that rows differ.
Bitmap24 GrainTexture() {
  // Values cycle through 60 to 209 as 7x + 13y advances, so neighbouring rows and columns differ.
  return MakePicture(512, 166, [](int x, int y) { return Grey(static_cast<uint8_t>(60 + (x * 7 + y * 13) % 150)); });
}

// A one-colour ellipse where dx² + 2dy² < w²/8, over a gradient with blue rising along x and red
// along y. For 64 x 48 the bound is 512, so offset (20, 5) gives 450 and lies inside, while (22,
// 5) gives 534 and lies outside.
Bitmap24 Portrait(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) {
    const int dx = x - w / 2, dy = y - h / 2;
    if (dx * dx + 2 * dy * dy < w * w / 8) return Bgr{90, 140, 210};
    return Bgr{static_cast<uint8_t>(x * 255 / w), 120, static_cast<uint8_t>(y * 255 / h)};
  });
}

class PencilSketchTest : public ::testing::Test {
 protected:
  // Runs before every test, so each starts with a flat 512 x 166 texture of grey 128; tests that
  // need another texture, or none, overwrite or clear it.
  void SetUp() override { host.pictures[PencilTexturePictureName] = Flat(512, 166, 128); }
  RecordingHost host;
};

// The last two columns and rows are checked on their own; the other pixels go into a set, so only
// their distinct values matter, not where they fall.
TEST_F(PencilSketchTest, FlatPictureGivesTheFlatFillAndWhiteLastRowsAndColumns) {
  const Bitmap24 src = Flat(40, 30, 128);
  for (int threshold : {25, 0}) {
    TEffectParameters params = PencilDefaults();
    params.SliderValues[0] = threshold;
    Bitmap24 dst;
    ApplyPencilSketch(src, dst, params, host);
    std::set<int> inside;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const Bgr p = PixelAt(dst, x, y);
        ASSERT_TRUE(p.B == p.G && p.G == p.R);
        if (x >= 38 || y >= 28)
          ASSERT_EQ(p.R, 255) << x << "," << y;
        else
          inside.insert(p.R);
      }
    if (threshold == 0)
      EXPECT_EQ(inside, (std::set<int>{183}));  // every pixel an edge pixel
    else
      EXPECT_EQ(inside, (std::set<int>{211, 255}));  // 255 where the flip lightens
  }
}

// With three rows and columns, the white last two of each leave only (0, 0), which threshold 0
// draws as the same 183 as in the flat 40 x 30 case.
TEST_F(PencilSketchTest, ThreeByThreeDrawsItsOnePixel) {
  TEffectParameters params = PencilDefaults();
  params.SliderValues[0] = 0;
  Bitmap24 dst;
  ApplyPencilSketch(Flat(3, 3, 128), dst, params, host);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(dst, x, y), Grey(x == 0 && y == 0 ? 183 : 255));
}

// The drawing must not depend on RandSeed: two very different seeds give the same pixels.
TEST_F(PencilSketchTest, SameDrawingWhateverTheSeedWas) {
  host.pictures[PencilTexturePictureName] = GrainTexture();
  const Bitmap24 src = Portrait(70, 50);
  Bitmap24 a, b;
  RandSeed = 1;
  ApplyPencilSketch(src, a, PencilDefaults(), host);
  RandSeed = 777777;
  ApplyPencilSketch(src, b, PencilDefaults(), host);
  EXPECT_TRUE(a.SamePixels(b));
  // Source and destination may be one picture.
  Bitmap24 same = src;
  // One bitmap passed as both source and destination must give what separate bitmaps gave.
  ApplyPencilSketch(same, same, PencilDefaults(), host);
  EXPECT_TRUE(a.SamePixels(same));
}

TEST_F(PencilSketchTest, SelectiveSoftenReadsWhatItAlreadySoftened) {
  // Without the flip every fill pixel is 211; the white row under the
  // drawing blends in reading order: (2*255 + 3*211 + 255 + 255 + 3*255) div
  // 10 = 241, then its right neighbour sees 241 on its left: 240.
  TEffectParameters params = PencilDefaults();
  params.SoftenEdges = true;
  Bitmap24 dst;
  // An 8 x 8 picture leaves rows 6 and 7 white before softening, so row 6 is the first white row
  // next to the drawing.
  ApplyPencilSketch(Flat(8, 8, 128), dst, params, host);
  EXPECT_EQ(PixelAt(dst, 3, 3), Grey(211));
  EXPECT_EQ(PixelAt(dst, 1, 6), Grey(241));
  EXPECT_EQ(PixelAt(dst, 2, 6), Grey(240));
  EXPECT_EQ(PixelAt(dst, 0, 6), Grey(255));  // column 0 is not softened
}

TEST_F(PencilSketchTest, TextureRepeatsEvery256Pixels) {
  // Tile 128 in column 0, 255 elsewhere; strong: 255 + 256 - 510 = 1. The
  // last row is white before the texture.
  Bitmap24 tile = MakePicture(256, 256, [](int x, int) { return Grey(x == 0 ? 128 : 255); });
  host.paperTile = &tile;
  TEffectParameters params = PencilDefaults();
  params.UseTexture = true;
  params.TextureStrength = 2;
  Bitmap24 dst;
  ApplyPencilSketch(Flat(300, 5, 128), dst, params, host);
  EXPECT_EQ(PixelAt(dst, 1, 4), Grey(1));
  EXPECT_EQ(PixelAt(dst, 255, 4), Grey(1));
  // x = 256 wraps to tile column 0, grey 128, where 255 + 256 - 2 · 128 = 255.
  EXPECT_EQ(PixelAt(dst, 256, 4), Grey(255));
  EXPECT_EQ(PixelAt(dst, 0, 4), Grey(255));  // column 0 is not textured
}

// A black tile and softening are on, so any drawing, softening or texture would show in the
// all-white check at the end.
TEST_F(PencilSketchTest, ProgressWhileBusyAndAbortAtTheFirstRow) {
  Bitmap24 tile = Flat(256, 256, 0);
  host.paperTile = &tile;
  TEffectParameters params = PencilDefaults();
  params.UseTexture = true;
  params.SoftenEdges = true;
  const Bitmap24 src = Portrait(20, 12);
  Bitmap24 dst;

  ApplyPencilSketch(src, dst, params, host);  // Busy clear: no reports, no pumps
  EXPECT_TRUE(host.progress.empty());
  EXPECT_EQ(host.pumps, 0);

  host.busy = true;
  // With busy set, the core reports once per drawn row and pumps once per row. Twelve rows less
  // the two white ones give 10 reports, rows 0 to 9 against a last index of 9, all in pass 2 of 3.
  ApplyPencilSketch(src, dst, params, host);
  ASSERT_EQ(host.progress.size(), 10u);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 9, 2, 3}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{9, 9, 2, 3}));
  EXPECT_EQ(host.pumps, 10);

  host.onPump = [](RecordingHost& h) { h.abort = true; };
  ApplyPencilSketch(src, dst, params, host);
  EXPECT_TRUE(dst.SamePixels(Flat(20, 12, 255)));  // nothing drawn, no soften, no texture
}

// With the texture picture removed and softening and texture on, every tiny size must still run
// and keep its dimensions. This includes one-pixel strips, which are narrower than the two white
// columns.
TEST_F(PencilSketchTest, TinyPicturesAndAMissingTexture) {
  host.pictures.clear();
  Bitmap24 tile = Flat(256, 256, 30);
  host.paperTile = &tile;
  TEffectParameters params = PencilDefaults();
  params.SoftenEdges = true;
  params.UseTexture = true;
  host.busy = true;
  const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (const auto& s : sizes) {
    Bitmap24 dst;
    ApplyPencilSketch(NoisePicture(s[0], s[1], 5), dst, params, host);
    EXPECT_EQ(dst.Width(), s[0]);
    EXPECT_EQ(dst.Height(), s[1]);
  }
}

// result starts as a copy of src and must come back at the source size. The run opens with {0,
// 100, 1, 3}, ends with {95, 100, 3, 3} then {100, 100, 3, 3}, shows the result pane once and
// posts no message.
TEST_F(PencilSketchTest, FinalChainTurnsSketchesTurnsBackAndCrops) {
  host.busy = true;
  const Bitmap24 src = Portrait(64, 48);
  Bitmap24 result = src;
  ASSERT_TRUE(RenderPencilSketch1Final(src, result, PencilDefaults(), host));
  EXPECT_EQ(result.Width(), 64);
  EXPECT_EQ(result.Height(), 48);
  EXPECT_EQ(host.progress.front(), (ProgressCall{0, 100, 1, 3}));
  EXPECT_EQ(host.progress[host.progress.size() - 2], (ProgressCall{95, 100, 3, 3}));
  EXPECT_EQ(host.progress.back(), (ProgressCall{100, 100, 3, 3}));
  EXPECT_EQ(host.resultPaneShown, 1);
  EXPECT_TRUE(host.messages.empty());

  // The same again gives the same picture.
  Bitmap24 again = src;
  ASSERT_TRUE(RenderPencilSketch1Final(src, again, PencilDefaults(), host));
  EXPECT_TRUE(again.SamePixels(result));
}

// A picture the layer holds but whose turned copy it does not: the widest
// there is. The message says why, before any work, and nothing is drawn.
TEST_F(PencilSketchTest, FinalChainRefusesAPictureTooLargeOnceTurned) {
  host.busy = true;
  const Bitmap24 src(MaxImageColumns, 4);
  Bitmap24 result(8, 8);
  // The RangeError must be thrown before any progress report and must leave result at 8 x 8, both
  // checked after the catch; if nothing is thrown, ADD_FAILURE marks the test failed.
  try {
    RenderPencilSketch1Final(src, result, PencilDefaults(), host);
    ADD_FAILURE() << "drawn";
  } catch (const RangeError& e) {
    EXPECT_NE(std::string(e.what()).find("turns it by 40 degrees"), std::string::npos) << e.what();
  }
  EXPECT_EQ(result.Width(), 8);
  EXPECT_TRUE(host.progress.empty());
}

TEST_F(PencilSketchTest, FinalChainReportsAMemoryFailureOnce) {
  host.busy = true;
  const Bitmap24 src = Portrait(64, 48);
  Bitmap24 result = src;
  // The turned picture is larger than any picture of the source's size.
  const size_t sourceBytes = Bitmap24::StrideFor(64) * 48;
  PictureMemory::SetFailureHook([sourceBytes](size_t bytes) { return bytes > sourceBytes; });
  const bool ran = RenderPencilSketch1Final(src, result, PencilDefaults(), host);
  // The hook is process-wide, so it is cleared right after the call, before any assertion could
  // end the test with it still set.
  PictureMemory::SetFailureHook({});
  // A memory failure is reported once. The run returns false, posts NotEnoughMemoryMessage, clears
  // busy, sets abort and stopBatch, ends with {101, 100, 3, 3} and still shows the pane.
  EXPECT_FALSE(ran);
  EXPECT_EQ(host.messages, (std::vector<std::string>{NotEnoughMemoryMessage}));
  EXPECT_FALSE(host.busy);
  EXPECT_TRUE(host.abort);
  EXPECT_TRUE(host.stopBatch);
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 3, 3}));
  EXPECT_GE(host.resultPaneShown, 1);

  // A fresh host drops the recorded calls and flags, and the fixture's texture with them; with
  // every allocation failing, the chain still posts exactly one message.
  host = RecordingHost();
  host.busy = true;
  PictureMemory::SetFailureHook([](size_t) { return true; });
  const bool ranAtAll = RenderPencilSketch1Final(src, result, PencilDefaults(), host);
  PictureMemory::SetFailureHook({});
  EXPECT_FALSE(ranAtAll);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(host.busy);
}

TEST_F(PencilSketchTest, PreviewChainKeepsTheCropSize) {
  host.mode = TRenderMode::PreviewRender;
  const Bitmap24 crop = Portrait(200, 200);
  Bitmap24 out;
  // The preview must keep the crop's 200 x 200 size and must not leave it all white.
  RenderPencilSketch1Preview(crop, out, PencilDefaults(), host);
  EXPECT_EQ(out.Width(), 200);
  EXPECT_EQ(out.Height(), 200);
  EXPECT_FALSE(out.SamePixels(Flat(200, 200, 255)));
}

// The outputs of the core and of the three chains on fixed pictures and
// slider sets, as digests taken from the plainly written loops they had
// before they were made faster: every byte must stay as it was. Covers the
// flip (soften off), all-edge and no-edge sliders, a short narrow texture
// (a narrow one repeats its last column), pictures of one pixel and odd sizes.

Bitmap24 PhotoLike(int w, int h, uint32_t seed) {
  // Three parts portrait to one part noise, so the ellipse's edge stays while neighbouring pixels
  // vary.
  const Bitmap24 base = Portrait(w, h), noise = NoisePicture(w, h, seed);
  return MakePicture(w, h, [&](int x, int y) {
    const Bgr a = PixelAt(base, x, y), n = PixelAt(noise, x, y);
    return Bgr{static_cast<uint8_t>((3 * a.B + n.B) / 4), static_cast<uint8_t>((3 * a.G + n.G) / 4),
               static_cast<uint8_t>((3 * a.R + n.R) / 4)};
  });
}

// One digest case: the five slider values plus the soften, texture and strength fields that
// DigestParameters copies into the parameters.
struct DigestSliders {
  std::array<int, 5> sliders;
  bool soften, texture;
  int strength;
};
// Sets 0 and 2 are reused by the final chain and the preview comparison. Set 1 has soften off and
// threshold 0, and set 3 has every slider at 255.
const DigestSliders DigestSets[] = {
    {{25, 100, 80, 160, 25}, true, true, 1},
    {{0, 50, 100, 127, 0}, false, false, 0},
    {{60, 0, 0, 90, 64}, false, true, 2},
    {{255, 255, 50, 255, 255}, true, false, 0},
    {{12, 30, 65, 140, 10}, false, true, 0},
};

TEffectParameters DigestParameters(const DigestSliders& d) {
  TEffectParameters p = WithSliders(d.sliders);
  p.SoftenEdges = d.soften;
  p.UseTexture = d.texture;
  p.TextureStrength = d.strength;
  return p;
}

// Paper tile of values 90 to 209, so the texture's effect varies across it.
Bitmap24 DigestTile() {
  return MakePicture(256, 256, [](int x, int y) { return Grey(static_cast<uint8_t>(90 + (x * 5 + y * 11) % 120)); });
}


// Two textures by seven sizes by five slider sets give 70 digests. The second texture is 7 x 5,
// narrower and shorter than every picture from 37 x 23 up.
TEST_F(PencilSketchTest, CoreOutputsStayAsTheyWere) {
  const Bitmap24 tile = DigestTile();
  host.paperTile = &tile;
  const Bitmap24 textures[] = {GrainTexture(), MakePicture(7, 5, [](int x, int y) {
                                 return Bgr{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(30 * y + 20), 200};
                               })};
  const int sizes[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 7}, {37, 23}, {96, 64}};
  std::vector<uint64_t> got;
  for (const Bitmap24& texture : textures) {
    host.pictures[PencilTexturePictureName] = texture;
    for (const auto& s : sizes)
      for (const DigestSliders& d : DigestSets) {
        Bitmap24 dst;
        // Noise seed per size is 31w + h, e.g. 31 · 37 + 23 = 1170.
        ApplyPencilSketch(PhotoLike(s[0], s[1], static_cast<uint32_t>(s[0] * 31 + s[1])), dst, DigestParameters(d),
                          host);
        got.push_back(PixelDigest(dst));
      }
  }
  const std::vector<uint64_t> expected = {
      0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull,
      0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull, 0x638d14aaddb08aa7ull,
      0x638d14aaddb08aa7ull, 0x638d14aaddb08aa7ull, 0x638d14aaddb08aa7ull,
      0x638d14aaddb08aa7ull, 0x0d76d2cdf6cf7437ull, 0x362580209edde333ull,
      0x7df5bfb708195bf0ull, 0xe3e22999fa5e3b00ull, 0x2a29b9fc1607a112ull,
      0xfdfe5fd5dc3a40d0ull, 0x9d82816273d946c1ull, 0xb3b65239e2b3b63bull,
      0x738767c8926515aeull, 0x5143a6c9d0d719a9ull, 0x37ef90342d056db0ull,
      0x6f716f23f0ec8e09ull, 0xd9810584ab89a649ull, 0xdabb3b84e9610f68ull,
      0x2dfc0e8e52d51b13ull, 0x0ff04f106d5153acull, 0x6c7a167b0e54e46bull,
      0x4de4e0f67398471cull, 0x5855e2ce74263900ull, 0x90156307bce03671ull,
      0xf17beb3eec3646a2ull, 0x53afc9c646924713ull, 0x16da37abeb2b9ac3ull,
      0x8e33ad08cd4ee964ull, 0xce5ba08a20e758c1ull, 0xa9b8a0a269a4edf4ull,
      0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull,
      0xa9b8a0a269a4edf4ull, 0x638d14aaddb08aa7ull, 0x638d14aaddb08aa7ull,
      0x638d14aaddb08aa7ull, 0x638d14aaddb08aa7ull, 0x638d14aaddb08aa7ull,
      0x0d76d2cdf6cf7437ull, 0x362580209edde333ull, 0x7df5bfb708195bf0ull,
      0xe3e22999fa5e3b00ull, 0x2a29b9fc1607a112ull, 0xfdfe5fd5dc3a40d0ull,
      0x9d82816273d946c1ull, 0xb3b65239e2b3b63bull, 0x738767c8926515aeull,
      0x5143a6c9d0d719a9ull, 0x37ef90342d056db0ull, 0x6f716f23f0ec8e09ull,
      0x6935935fbbb7a07bull, 0xdabb3b84e9610f68ull, 0x2dfc0e8e52d51b13ull,
      0xc242e9d285fb608aull, 0x6c7a167b0e54e46bull, 0xce4430109d4ca695ull,
      0x59f1c7964fc283bfull, 0x90156307bce03671ull, 0x07d630f84cfc853eull,
      0x53afc9c646924713ull, 0x7814d0de32d40e24ull, 0x80ac0e3078e574beull,
      0x02d1bc732cfb2725ull,
  };
  EXPECT_EQ(got, expected) << DigestLiterals(got);
}

// Six preview sizes by five sets give 30 digests, the stopped previews add 10, and three final
// sizes by two sets, each with result and patch, add 12: 52 in all.
TEST_F(PencilSketchTest, ChainOutputsStayAsTheyWere) {
  const Bitmap24 tile = DigestTile();
  host.paperTile = &tile;
  host.pictures[PencilTexturePictureName] = GrainTexture();
  std::vector<uint64_t> got;
  host.mode = TRenderMode::PreviewRender;
  const int previewSizes[][2] = {{1, 1}, {2, 1}, {3, 5}, {29, 17}, {120, 120}, {201, 133}};
  for (const auto& s : previewSizes)
    for (const DigestSliders& d : DigestSets) {
      Bitmap24 out;
      RenderPencilSketch1Preview(PhotoLike(s[0], s[1], 9), out, DigestParameters(d), host);
      got.push_back(PixelDigest(out));
    }
  // Stopped at each pump of the turns, and before it started.
  for (int stopAt = 0; stopAt <= 9; ++stopAt) {
    int pumps = 0;
    // abort is reset on every iteration because a stop in the previous one leaves it set; stopAt 0
    // sets it before the run starts.
    host.abort = stopAt == 0;
    // The lambda refers to this iteration's pumps, so it is replaced each time round and must be
    // cleared once the loop ends.
    host.onPump = [&pumps, stopAt](RecordingHost& h) {
      if (++pumps == stopAt) h.abort = true;
    };
    Bitmap24 out;
    RenderPencilSketch1Preview(PhotoLike(120, 120, 4), out, DigestParameters(DigestSets[0]), host);
    got.push_back(PixelDigest(out));
  }
  host.onPump = nullptr;
  host.abort = false;
  host.mode = TRenderMode::FinalRender;
  host.busy = true;
  const int finalSizes[][2] = {{1, 1}, {3, 3}, {41, 29}};
  for (const auto& s : finalSizes)
    for (int set : {0, 2}) {
      const Bitmap24 src = PhotoLike(s[0], s[1], 3);
      // result and patch start as copies of src; the final chain must succeed, since no allocation
      // hook is set here.
      Bitmap24 result = src;
      ASSERT_TRUE(RenderPencilSketch1Final(src, result, DigestParameters(DigestSets[set]), host));
      got.push_back(PixelDigest(result));
      Bitmap24 patch = src;
      PatchPencilSketch1(src, patch, DigestParameters(DigestSets[set]), host);
      got.push_back(PixelDigest(patch));
    }
  const std::vector<uint64_t> expected = {
      0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull,
      0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull, 0x14536d235667ebf8ull,
      0x14536d235667ebf8ull, 0x14536d235667ebf8ull, 0x14536d235667ebf8ull,
      0x14536d235667ebf8ull, 0xe9d65b747e92d989ull, 0x78d6dd02a1eb6b83ull,
      0x4a2c0fb228968bf8ull, 0x1fc237dddde45634ull, 0x66eeb5a317cbe402ull,
      0xcb2fc6017c1dfed9ull, 0x537a1e22654ab976ull, 0x6696b5dcbf0cda6eull,
      0x66a340a03ac9f6c4ull, 0x16637c36376fc519ull, 0xa005cc8d2f3b0d57ull,
      0xf314e59a462091eaull, 0x019c624a04ad7fdcull, 0x9c6889bac03b9b96ull,
      0xefa4c1ecf1f9e725ull, 0xdef66c92ff23269cull, 0x9a390d033b7d750dull,
      0xc6d2f7b5a5be0844ull, 0xf8c27de630c75860ull, 0xd2fa39391bf1b9ffull,
      0x6523dfec6466725bull, 0xd02ea6b8e2a84badull, 0xe3177817e7d003e7ull,
      0xa1f139709c3ad791ull, 0xa1f139709c3ad791ull, 0xa1f139709c3ad791ull,
      0x50bc3bdb69adb6afull, 0xaf167c5a91f614c9ull, 0x89304749199c3f2aull,
      0x89304749199c3f2aull, 0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull,
      0xa9b8a0a269a4edf4ull, 0xa9b8a0a269a4edf4ull, 0xdad759b3f62b0d70ull,
      0xdad759b3f62b0d70ull, 0xd9f75e7e972235abull, 0xd9f75e7e972235abull,
      0x66f13ac81fd86f8eull, 0x711763a2ca2a906aull, 0x740ebf7742f334ebull,
      0x6ecd9c434398d93aull,
  };
  EXPECT_EQ(got, expected) << DigestLiterals(got);
}

TEST_F(PencilSketchTest, PreviewMatchesTheWholeBackwardTurnCutDown) {
  // The chain written out plainly: turn, sketch, turn all of it back, draw
  // the centre into a crop-sized picture.
  const Bitmap24 tile = DigestTile();
  host.paperTile = &tile;
  host.pictures[PencilTexturePictureName] = GrainTexture();
  host.mode = TRenderMode::PreviewRender;
  const int sizes[][2] = {{1, 2}, {4, 1}, {6, 6}, {50, 13}, {13, 50}, {161, 90}};
  for (const auto& s : sizes)
    for (const DigestSliders& set : {DigestSets[0], DigestSets[2]}) {
      const Bitmap24 crop = PhotoLike(s[0], s[1], 21);
      const TEffectParameters params = DigestParameters(set);
      Bitmap24 d = crop, t;
      // d holds the crop and then the sketch, and t holds each turned picture. After the backward
      // turn, d is resized to the crop and t is drawn centred on it, at negative offsets when t is
      // the larger.
      RotateImage(d, t, 30, host);
      ApplyPencilSketch(t, d, params, host);
      RotateImage(d, t, -30, host);
      d.SetSize(crop.Width(), crop.Height());
      Draw(d, (d.Width() - t.Width()) / 2, (d.Height() - t.Height()) / 2, t);
      Bitmap24 out;
      RenderPencilSketch1Preview(crop, out, params, host);
      EXPECT_TRUE(out.SamePixels(d)) << s[0] << " x " << s[1];
    }
}

}  // namespace
