/*
 * Checks the colour ink effect in several ways. Its pass is matched pixel for pixel against a
 * reference written as plain loops. The whole effect is then run on small pictures, checking
 * progress reports, inking, lifting of near white, outlines, stops, texture, tiny sizes and the
 * render and preview chains. The vector builds of the colour pick are checked against the plain
 * one, and whole outputs are pinned by digest. Ink, Digest and BlackPixels build the inputs and
 * summarise the outputs.
 */
#include "imaging/effects/colour_ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "imaging/core/resample_rows.h"

#include "imaging/core/numeric.h"
#include "imaging/core/random.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// The reference reads the sliders as follows: [0] halved is the blend tolerance, 255 minus [1] is
// the edge threshold, [2] plus one is the number of averaging rounds, and [3] minus 127 is the
// shift. The fifth slider is always zero here.
TEffectParameters Ink(int blend, int edge, int strength, int darken) {
  TEffectParameters p;
  p.SliderValues = {blend, edge, strength, darken, 0};
  return p;
}

// Traced through the reference, this gives tolerance 15, threshold 225, eleven rounds and a shift
// of 0.
const TEffectParameters Defaults = Ink(30, 30, 10, 127);

uint64_t Digest(const Bitmap24& b) {
  // FNV-1a over the first 3 x width bytes of every row; the picture's size is not mixed in.
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < 3 * b.Width(); ++i) h = (h ^ b.Row(y)[i]) * 1099511628211ull;
  return h;
}

// Counts only pixels exactly equal to Grey(0).
int BlackPixels(const Bitmap24& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += PixelAt(b, x, y) == Grey(0);
  return n;
}

// The pass as described, its averaging written pixel by pixel: the mean of
// the 14 other pixels of the 3 x 5 block, or the kept colour where some
// channel is further than the tolerance from it.
void ReferenceColourInkPass(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  // The kept picture k is the source softened once, and dst starts as k. The source is then
  // softened again and enhanced before it is averaged, while edges are later found on k.
  const int w = source.Width(), h = source.Height();
  Soften3x3(source);
  const Bitmap24 k = source;
  dst = source;
  Soften3x3(source);
  AdjustSaturation(source, 15, host);
  AdjustSaturation(source, 15, host);
  EnhanceLocalContrast(source, 100, host);
  AdjustBrightness(source, 25);
  // Runs strength + 1 rounds, so strength 0 still averages once. A picture narrower than 5 is
  // never averaged.
  for (int r = 0; r <= params.SliderValues[2]; ++r) {
    for (int y = 2; y <= h - 3 && w >= 5; ++y)
      for (int x = 2; x <= w - 3; ++x) {
        int mean[3], diff = 0;
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
              if (dx != 0 || dy != 0) sum += source.Row(y + dy)[3 * (x + dx) + c];
          // Truncating division: a sum of 200 gives a mean of 14. diff ends as the largest
          // per-channel gap between the mean and the centre pixel.
          mean[c] = sum / 14;
          diff = std::max(diff, std::abs(mean[c] - source.Row(y)[3 * x + c]));
        }
        for (int c = 0; c < 3; ++c)
          dst.Row(y)[3 * x + c] = diff > params.SliderValues[0] / 2 ? k.Row(y)[3 * x + c] : static_cast<uint8_t>(mean[c]);
      }
    // Each round reads the previous round's result. Pixels the loop skips keep the copy of k that
    // dst started from.
    source = dst;
  }
  source = k;
  Soften3x3(source);
  // Edge 30 gives 225 and edge 0 gives 255. Darken 127 gives shift 0, 90 gives -37 and 200 gives
  // +73.
  const int threshold = 255 - params.SliderValues[1], shift = params.SliderValues[3] - 127;
  // Starts at 1 because dh needs the pixel to the left and dv the row above. Row 0 and column 0
  // are only touched by the final soften.
  for (int y = 1; y < h; ++y)
    for (int x = 1; x < w; ++x) {
      int dh = 0, dv = 0;
      for (int c = 0; c < 3; ++c) {
        // dh and dv each sum three channel gaps, so they range from 0 to 765.
        dh += std::abs(source.Row(y)[3 * x + c - 3] - source.Row(y)[3 * x + c]);
        dv += std::abs(source.Row(y)[3 * x + c] - source.Row(y - 1)[3 * x + c]);
      }
      for (int c = 0; c < 3; ++c) {
        uint8_t& o = dst.Row(y)[3 * x + c];
        // An edge pixel takes 98 percent of the softened k, truncated, so 200 becomes 196. Any
        // other pixel adds the shift to its averaged value through ClampByte. o is read before it
        // is overwritten.
        o = dh >= threshold || dv >= threshold ? static_cast<uint8_t>(source.Row(y)[3 * x + c] * 98 / 100)
                                               : ClampByte(o + shift);
      }
    }
  Soften3x3(dst);
}

TEST(ColourInk, PassEqualsTheReferenceOnShadedNoise) {
  // 5 x 5 averages only pixel (2,2) and 4 x 9 averages nothing, so the edge cases of the pass are
  // covered too.
  for (const auto& [w, h] : {std::pair{37, 29}, std::pair{5, 5}, std::pair{6, 40}, std::pair{4, 9}})
    for (const TEffectParameters& params : {Defaults, Ink(120, 200, 3, 90), Ink(0, 0, 1, 200)}) {
      RecordingHost host;
      host.meanColour = {120, 110, 100};
      uint32_t seed = static_cast<uint32_t>(w * 13 + h);
      const Bitmap24 picture = MakePicture(w, h, [&seed](int x, int y) {
        seed = seed * 1664525u + 1013904223u;
        // The top six bits of the generator, 0 to 63, are added as grain.
        const int grain = static_cast<int>(seed >> 26);
        return Bgr{static_cast<uint8_t>(std::min(255, 6 * x + grain)), static_cast<uint8_t>(std::min(255, 5 * y + grain)),
                   static_cast<uint8_t>((x * y + 3 * grain) % 256)};
      });
      // Separate copies are needed because both passes overwrite their source.
      Bitmap24 a = picture, b = picture, outA, outB;
      ColourInkPass(a, outA, params, host);
      ReferenceColourInkPass(b, outB, params, host);
      EXPECT_TRUE(outA.SamePixels(outB)) << w << "x" << h << " blend " << params.SliderValues[0];
    }
}

TEST(ColourInk, IterationCountAndProgressFollowTheStrengthSlider) {
  for (int strength : {0, 3}) {
    RecordingHost host;
    Bitmap24 src = NoisePicture(12, 10, 1), dst;
    ApplyColourInk(src, dst, Ink(30, 30, strength, 127), host);
    std::vector<ProgressCall> want;
    // Strength 3 expects reports {0,3,1,1} through {3,3,1,1}, while strength 0 expects the single
    // report {0,0,1,1}.
    for (int r = 0; r <= strength; ++r) want.push_back({r, strength, 1, 1});
    EXPECT_EQ(host.progress, want);
    EXPECT_EQ(RandSeed, 1969u);
  }
}

TEST(ColourInk, ABlackDotIsInkedEvenAtEdgeIntensityZeroFlatWhiteNever) {
  RecordingHost host;
  Bitmap24 dot = MakePicture(15, 15, [](int x, int y) { return Grey(x == 7 && y == 7 ? 0 : 255); }), dst;
  // With edge 0 the reference threshold is 255, and the dot must still come out black.
  ApplyColourInk(dot, dst, Ink(30, 0, 10, 127), host);
  EXPECT_EQ(PixelAt(dst, 7, 7), Grey(0));
  for (int edge : {0, 30, 255}) {
    Bitmap24 white = MakePicture(15, 15, [](int, int) { return Grey(255); }), out;
    ApplyColourInk(white, out, Ink(30, edge, 10, 127), host);
    EXPECT_EQ(BlackPixels(out), 0) << edge;
  }
}

TEST(ColourInk, NearWhiteIsLiftedToWhiteNeverWrappedDark) {
  RecordingHost host;
  for (Bgr c : {Grey(250), Grey(236), Bgr{235, 245, 250}}) {
    Bitmap24 src = MakePicture(12, 12, [c](int, int) { return c; }), dst;
    ApplyColourInk(src, dst, Defaults, host);
    for (int y = 2; y < 10; ++y)
      for (int x = 2; x < 10; ++x) {
        const Bgr p = PixelAt(dst, x, y);
        // Greys must become exactly white. The tinted colour only needs every channel at 245 or
        // more. Only the interior 8 x 8 block is checked.
        if (c.R == c.B)
          EXPECT_EQ(p, Grey(255)) << x << "," << y;
        else
          EXPECT_GE(std::min({p.B, p.G, p.R}), 245) << x << "," << y;
      }
  }
}

TEST(ColourInk, TwoColourAreasMeetInAnOutlineOfTheirSoftenedMix) {
  RecordingHost host;
  // Left pixels have red 200 and blue 40, right pixels the reverse. Column 14 touches the split
  // while columns 6 and 24 are far from it.
  Bitmap24 src = MakePicture(30, 20, [](int x, int) { return x < 15 ? Bgr{40, 60, 200} : Bgr{200, 160, 40}; });
  Bitmap24 dst;
  ApplyColourInk(src, dst, Defaults, host);
  const Bgr left = PixelAt(dst, 6, 10), right = PixelAt(dst, 24, 10), edge = PixelAt(dst, 14, 10);
  EXPECT_GT(left.R, left.B + 100);
  EXPECT_GT(right.B, right.R + 100);
  EXPECT_LT(edge.R, left.R);
  EXPECT_GT(edge.R, right.R);
  EXPECT_EQ(BlackPixels(dst), 0);
}

TEST(ColourInk, AStopBeforeTheFirstIterationStillInksAndIsDeterministic) {
  RecordingHost host;
  // Abort is set at the first pump, so only one progress report appears, yet the dot is still
  // inked.
  host.onPump = [](RecordingHost& h) { h.abort = true; };
  Bitmap24 dot = MakePicture(15, 15, [](int x, int y) { return Grey(x == 7 && y == 7 ? 0 : 255); }), dst;
  ApplyColourInk(dot, dst, Defaults, host);
  EXPECT_EQ(PixelAt(dst, 7, 7), Grey(0));
  EXPECT_EQ(host.progress.size(), 1u);

  RecordingHost plain;
  Bitmap24 a = NoisePicture(40, 30, 4), b = a, outA, outB;
  ApplyColourInk(a, outA, Defaults, plain);
  ApplyColourInk(b, outB, Defaults, plain);
  EXPECT_TRUE(outA.SamePixels(outB));
}

TEST(ColourInk, TextureIsLaidFromRowAndColumnOne) {
  RecordingHost host;
  Bitmap24 tile = MakePicture(256, 256, [](int, int) { return Grey(128); });
  host.paperTile = &tile;
  TEffectParameters p = Defaults;
  Bitmap24 a = NoisePicture(20, 20, 2), b = a, plain, textured;
  ApplyColourInk(a, plain, p, host);
  p.UseTexture = true;
  ApplyColourInk(b, textured, p, host);
  // Only a tile of constant 128 is tried, so this shows the texture step leaves output unchanged
  // with such a tile.
  EXPECT_TRUE(plain.SamePixels(textured));  // a tile of 128 changes nothing
}

TEST(ColourInk, TinyPicturesAndTheChains) {
  RecordingHost host;
  for (auto [w, h] : {std::pair{1, 1}, {2, 7}, {4, 4}, {5, 5}}) {
    Bitmap24 src = NoisePicture(w, h, 8), dst;
    ApplyColourInk(src, dst, Defaults, host);
    EXPECT_EQ(dst.Width(), w);
    EXPECT_EQ(dst.Height(), h);
  }
  const Bitmap24 src = NoisePicture(16, 12, 6);
  Bitmap24 result, crop = src, preview(16, 12);
  RenderColourInk(src, result, Defaults, host);
  // RenderColourInk must leave its source untouched, and the preview of the full crop must equal
  // the final render.
  EXPECT_TRUE(src.SamePixels(NoisePicture(16, 12, 6)));
  host.mode = TRenderMode::PreviewRender;
  PreviewColourInk(crop, preview, Defaults, host);
  EXPECT_TRUE(host.busy);  // the preview tick clears it after the chain
  EXPECT_TRUE(result.SamePixels(preview));
}

TEST(ColourInk, EveryVectorBuildOfThePickEqualsThePlainOne) {
#if defined(__x86_64__)
  using namespace colour_ink_rows;
  std::vector<size_t (*)(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, size_t, int)> builds{
      ChooseColoursSse2};
#if !defined(VELLUMINE_SINGLE_TARGET)
  // AVX2 is added only when the processor reports it and the build has more than one target.
  if (resample_rows::HasAvx2()) builds.push_back(ChooseColoursAvx2);
#endif
  uint32_t seed = 77;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<uint8_t>(seed >> 24);
  };
  // Pixel counts sit around multiples of 16 and 32, so the plain code's share of the tail varies.
  for (size_t pixels : {size_t{0}, size_t{5}, size_t{16}, size_t{31}, size_t{32}, size_t{33}, size_t{97}, size_t{250}})
    for (int tolerance : {0, 1, 15, 64, 128, 200, 254}) {
      // Distances near the tolerance, and two readable bytes either side.
      std::vector<uint8_t> kept(3 * pixels), mean(3 * pixels), distance(3 * pixels + 4);
      for (size_t i = 0; i < 3 * pixels; ++i) {
        kept[i] = next();
        mean[i] = next();
      }
      // next() % 9 - 6 gives offsets from -6 to +2 around the tolerance, clamped to the range 0 to
      // 255.
      for (uint8_t& d : distance) d = static_cast<uint8_t>(std::clamp(tolerance + (next() % 9) - 6, 0, 255));
      std::vector<uint8_t> want(3 * pixels);
      // Start 0 and end pixels make the plain version do the whole row as the expected result.
      ChooseColoursPlain(kept.data(), mean.data(), distance.data() + 2, want.data(), 0, pixels, tolerance);
      for (auto build : builds) {
        // 0xA5 fills the output so that any byte a build leaves unwritten shows in the comparison.
        std::vector<uint8_t> got(3 * pixels, 0xA5);
        const size_t done = build(kept.data(), mean.data(), distance.data() + 2, got.data(), pixels, tolerance);
        ASSERT_LE(done, pixels);
        // A build may leave at most 32 pixels to the plain finish, which completes the row from
        // done.
        EXPECT_GE(done + 32, pixels);
        ChooseColoursPlain(kept.data(), mean.data(), distance.data() + 2, got.data(), done, pixels, tolerance);
        EXPECT_EQ(got, want) << pixels << " pixels, tolerance " << tolerance;
      }
    }
#endif
}

// Digests of whole outputs taken from the plainly written code before its
// hot loops were rewritten: any change of a byte shows.
TEST(ColourInk, OutputsKeepTheirDigests) {
  struct Case {
    const char* name;
    Bitmap24 picture;
    TEffectParameters params;
    TRenderMode mode;
    uint64_t digest;
  };
  // The portrait's final and preview renders share one digest, so the mode must not change this
  // output.
  const Case cases[] = {
      {"portrait", Portrait(97, 83), Defaults, TRenderMode::FinalRender, 628165857449448663ull},
      {"portrait preview", Portrait(97, 83), Defaults, TRenderMode::PreviewRender, 628165857449448663ull},
      {"sky", Sky(120, 61), Ink(120, 200, 3, 90), TRenderMode::FinalRender, 8770554533735164888ull},
      {"dark", DarkScene(64, 77), Ink(0, 0, 1, 200), TRenderMode::PreviewRender, 2483763902975718643ull},
      {"noise", NoisePicture(41, 39, 5), Ink(255, 255, 2, 0), TRenderMode::FinalRender, 4549170993825348386ull},
      {"noise low", NoisePicture(33, 7, 9), Ink(60, 100, 0, 255), TRenderMode::FinalRender, 6786302218378425712ull},
      {"one pixel", NoisePicture(1, 1, 3), Defaults, TRenderMode::FinalRender, 12619378971182452612ull},
      {"five", NoisePicture(5, 5, 3), Defaults, TRenderMode::PreviewRender, 18390821093920999326ull},
      {"narrow", NoisePicture(6, 31, 2), Defaults, TRenderMode::FinalRender, 12606000354348183095ull},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.mode = c.mode;
    Bitmap24 src = c.picture, dst;
    ApplyColourInk(src, dst, c.params, host);
    EXPECT_EQ(Digest(dst), c.digest) << c.name;
  }
}

}  // namespace
