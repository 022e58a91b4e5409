// Every routine that splits its work among threads gives the same bytes, and
// makes the same calls on its host, at 1, 2, 3 and 8 threads. A row of the
// table runs one routine over the fixtures (odd sizes, one-pixel sizes, a
// noisy and a smooth picture) and folds each output and what the host saw
// into one digest; the expected digest was taken from the one-thread code
// before the routine was split, so the table also pins its bytes.
//
// To add a routine: add a row with expected 0, run the test, copy the
// digest the failure prints.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/core/display_conversion.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/effects/colour_ink.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/halftone_abstract.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/pencil_sketch.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/effects/region_growing.h"
#include "imaging/filters/block_merge.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Folds values into a running FNV-1a digest.
struct Fold {
  // Each value is mixed in whole, 64 bits at a time rather than byte by byte, with an xor followed
  // by a multiply. The result therefore depends on the order of the values as well as on the
  // values themselves, so swapping two progress calls changes the digest.
  uint64_t h = 1469598103934665603ull;
  void operator()(uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  }
};

// The fixtures are built once, on first use, and shared by every row and every thread count. The
// same inputs therefore reach each run, and a difference in digest can come only from the routine.
const std::vector<Bitmap24>& Fixtures() {
  static const std::vector<Bitmap24> pictures = [] {
    std::vector<Bitmap24> v;
    // The sizes cover a single pixel, a single column and a single row, a 2 x 2 block, and odd
    // widths and heights. Each noise seed comes from its size: 29 x 17 gets seed 29017, so no two
    // fixtures share a pattern.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {1, 6}, {6, 1}, {2, 2}, {5, 3}, {29, 17}, {67, 41}})
      v.push_back(NoisePicture(w, h, static_cast<uint32_t>(w * 1000 + h)));
    // Two smooth pictures from the photo-like support sit beside the noisy ones. A wide, short
    // noise picture of 613 x 29 follows them.
    v.push_back(Portrait(131, 97));
    v.push_back(Sky(40, 203));
    v.push_back(NoisePicture(613, 29, 613));
    return v;
  }();
  return pictures;
}

// A paper tile with every value, as the finishing step reads it.
const Bitmap24& Tile() {
  // The tile is a function-local static because RunCase stores its address in every host. It must
  // outlive each host and stay at one address for the whole run.
  static const Bitmap24 tile = NoisePicture(256, 256, 77);
  return tile;
}

// Final and Busy both give the host FinalRender. Busy also sets host.busy, and Preview alone gives
// PreviewRender.
enum class Mode { Final, Preview, Busy };

struct Case {
  const char* name;
  Mode mode;
  // The host sets AbortRendering at this pump (0: never).
  int abortAtPump;
  // Runs the routine on a copy of the fixture and returns the picture to digest.
  std::function<Bitmap24(const Bitmap24& src, RecordingHost& host)> run;
  // This is the digest that RunCase returns over all the fixtures together, not a digest of one
  // picture. A new row starts at 0 so that the failure prints the digest to copy.
  uint64_t expected;
};

// For each fixture a fresh host is set up, the routine is run, and into the one running digest go:
// the output pixels, the pump count, each progress call in order, the count of preview repaints,
// and the preview picture. A routine that splits its work must keep the same number and order of
// host calls, not just the same bytes.
uint64_t RunCase(const Case& c) {
  Fold fold;
  for (const Bitmap24& src : Fixtures()) {
    RecordingHost host;
    host.mode = c.mode == Mode::Preview ? TRenderMode::PreviewRender : TRenderMode::FinalRender;
    host.busy = c.mode == Mode::Busy;
    host.meanColour = {120, 131, 97};
    host.paperTile = &Tile();
    // The callback holds c by reference. That is sound only because every Case lives in a static
    // table that outlives the run.
    if (c.abortAtPump > 0)
      host.onPump = [&c](RecordingHost& h) {
        // Abort is raised at the pump whose count equals abortAtPump. The digest then records how
        // far the routine got and what it left behind, and that must not depend on the thread
        // count.
        if (h.pumps == c.abortAtPump) h.abort = true;
      };
    const Bitmap24 out = c.run(src, host);
    fold(PixelDigest(out));
    fold(static_cast<uint64_t>(host.pumps));
    for (const ProgressCall& p : host.progress) {
      fold(static_cast<uint64_t>(p.Cur));
      fold(static_cast<uint64_t>(p.Total));
      // Pass and Passes go into one value as Pass * 16 + Passes. For example, pass 2 of 3 folds
      // 35.
      fold(static_cast<uint64_t>(p.Pass * 16 + p.Passes));
    }
    fold(static_cast<uint64_t>(host.previewRepaints));
    fold(PixelDigest(host.preview));
  }
  return fold.h;
}

// In place on a copy.
template <class F>
std::function<Bitmap24(const Bitmap24&, RecordingHost&)> InPlace(F f) {
  // The fixture is copied so that routines writing in place never change the shared fixtures
  // between rows or thread counts.
  return [f](const Bitmap24& src, RecordingHost& host) {
    Bitmap24 b = src;
    f(b, host);
    return b;
  };
}

// Into a destination of the given size (a function of the source's).
template <class F>
std::function<Bitmap24(const Bitmap24&, RecordingHost&)> Resized(int num, int den, F f) {
  return [num, den, f](const Bitmap24& src, RecordingHost& host) {
    // The size uses integer division, with a floor of one pixel. A 29 x 17 source at 7/3 gives 67
    // x 39. A 1 x 6 source at 1/3 gives max(1, 0) = 1 by 2.
    Bitmap24 dst(std::max(1, src.Width() * num / den), std::max(1, src.Height() * num / den));
    f(src, dst, host);
    return dst;
  };
}

// Each row is a routine, a host mode, an optional abort pump and the pinned digest. The table is
// static, so the abort callbacks in RunCase can refer to its rows.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"InvertColours", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { InvertColours(b); }), 0x15201e9280fc71d8ull},
      {"AdjustBrightness +37", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { AdjustBrightness(b, 37); }), 0x7e2ed9c402a55e1full},
      {"AdjustBrightness -61", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { AdjustBrightness(b, -61); }), 0x76a5c7031068d2bbull},
      {"AdjustBrightness 400 (table)", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost&) { AdjustBrightness(b, 400); }), 0xc1ecbe84212cefb0ull},
      {"AdjustContrast 110, 45", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost&) { AdjustContrast(b, 110, 45); }), 0x2af962cdb442775full},
      {"AdjustContrast -20, 300 (table)", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost&) { AdjustContrast(b, -20, 300); }), 0xc49d73da4f589a6aull},
      {"AdjustSaturation 60", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost& h) { AdjustSaturation(b, 60, h); }), 0x0dd686be11d54155ull},
      {"AdjustSaturation -100 preview", Mode::Preview, 0,
       InPlace([](Bitmap24& b, RecordingHost& h) { AdjustSaturation(b, -100, h); }), 0xdff5f3cd2c10794aull},
      {"AdjustSaturation 500 stopped at pump 7", Mode::Final, 7,
       InPlace([](Bitmap24& b, RecordingHost& h) { AdjustSaturation(b, 500, h); }), 0xf9a2a72fbe0b08e6ull},
      {"BoostColours", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { BoostColours(b, b); }), 0xd7dc1b35d13a3fb5ull},
      {"ComputeMeanColour", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) {
         // The mean starts at {1, 2, 3}, so a fixture on which the routine leaves it untouched
         // gives a digest different from one it sets.
         TMeanColour m{1, 2, 3};
         ComputeMeanColour(b, m);
         // The low byte of each channel of the mean is written into pixel (0, 0). This puts the
         // computed mean into the pixel digest along with the picture.
         SetPixelAt(b, 0, 0, Bgr{static_cast<uint8_t>(m.Blue), static_cast<uint8_t>(m.Green), static_cast<uint8_t>(m.Red)});
       }),
       0x4e6b43581e9fb15cull},
      {"EnhanceLocalContrast 70 busy", Mode::Busy, 0,
       InPlace([](Bitmap24& b, RecordingHost& h) { EnhanceLocalContrast(b, 70, h); }), 0xd0eb09dc0100ca66ull},
      {"SmoothOrSharpen9x9 45", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost& h) { SmoothOrSharpen9x9(b, 45, h); }), 0x080ba4d84b4ebb32ull},
      {"LocalContrastTiles 50", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost& h) { LocalContrastTiles(b, 50, h); }), 0xfb7c5f80e02a9cb2ull},
      {"EqualizeHistogram 0.2", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost&) { EqualizeHistogram(b, 0.2f); }), 0x4512813736b51c8cull},
      {"AdaptiveSharpen 20", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { AdaptiveSharpen(b, b, 20); }), 0x816f6a7f468378edull},
      {"AlphaBlendImages", Mode::Busy, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         // The second image is the inverse of the first, so the blend mixes two pictures that
         // differ at every pixel, with the sliders given.
         Bitmap24 a = b;
         InvertColours(a);
         AlphaBlendImages(a, b, WithSliders({90, 140, 60, 0, 0}), h);
       }),
       0x3a59b6d79822aec8ull},
      {"Soften3x3", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { Soften3x3(b); }), 0x32b61ed6edd8fcc2ull},
      {"BoxBlur3x3", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { BoxBlur3x3(b); }), 0xb922c48d93812767ull},
      {"Sharpen3x3", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { Sharpen3x3(b); }), 0x034dc120931688f9ull},
      {"HistogramMedianFilter 3", Mode::Busy, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         // A separate const source is kept because the filter reads its neighbourhoods from src
         // while it writes b. Reading and writing one buffer would feed filtered pixels back in.
         const Bitmap24 src = b;
         HistogramMedianFilter(src, b, 3, 1, 2, h);
       }),
       0x7ec77be4fc493d80ull},
      {"HistogramMedianFilter 8 preview", Mode::Preview, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         const Bitmap24 src = b;
         HistogramMedianFilter(src, b, 8, 2, 2, h);
       }),
       0x5c7f61fc7ad6edb3ull},
      {"HistogramMedianFilter 5 stopped at pump 9", Mode::Busy, 9, InPlace([](Bitmap24& b, RecordingHost& h) {
         // Stopping at pump 9 in Busy mode pins the partial output and the host calls made before
         // the abort.
         const Bitmap24 src = b;
         HistogramMedianFilter(src, b, 5, 1, 1, h);
       }),
       0xfb2f6efd84839b5dull},
      {"MedianFilter 3", Mode::Final, 0,
       [](const Bitmap24& src, RecordingHost& h) { return MedianFilter(src, 3, h); }, 0x807a324df50da32bull},
      {"MedianFilter 9", Mode::Final, 0,
       [](const Bitmap24& src, RecordingHost& h) { return MedianFilter(src, 9, h); }, 0xde98d0aaa6c773abull},
      {"MedianFilter 5 stopped at pump 20", Mode::Final, 20,
       [](const Bitmap24& src, RecordingHost& h) { return MedianFilter(src, 5, h); }, 0x2ce6e99218524a50ull},
      {"StretchBilinear up", Mode::Final, 0,
       Resized(7, 3, [](const Bitmap24& s, Bitmap24& d, RecordingHost&) { StretchBilinear(s, d); }), 0xb0de2a90d711f67eull},
      {"StretchBilinear down", Mode::Final, 0,
       Resized(2, 5, [](const Bitmap24& s, Bitmap24& d, RecordingHost&) { StretchBilinear(s, d); }), 0x62cb132fa6350036ull},
      {"StretchBilinear15 up", Mode::Final, 0,
       Resized(5, 2, [](const Bitmap24& s, Bitmap24& d, RecordingHost&) { StretchBilinear15(s, d); }), 0x08ae3ae51114aceeull},
      {"StretchBilinear15 down", Mode::Final, 0,
       Resized(1, 3, [](const Bitmap24& s, Bitmap24& d, RecordingHost&) { StretchBilinear15(s, d); }), 0x4048a8adb670ad2aull},
      {"RotateImage 33", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         // The rotation reads from a frozen copy and writes into b. The output keeps the fixture's
         // size, since b is the destination.
         const Bitmap24 src = b;
         RotateImage(src, b, 33, h);
       }),
       0x63a66e3a60e35f28ull},
      {"RotateImage -40 preview", Mode::Preview, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         const Bitmap24 src = b;
         RotateImage(src, b, -40, h);
       }),
       0xf448ec08d439dd62ull},
      {"RotateImage 40 stopped at pump 2", Mode::Busy, 2, InPlace([](Bitmap24& b, RecordingHost& h) {
         const Bitmap24 src = b;
         RotateImage(src, b, 40, h);
       }),
       0x75127aa8a705cf10ull},
      {"RotateBitmap 40 then -40", Mode::Busy, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         const Bitmap24 src = b;
         RotateBitmap(src, b, 40, h);
         // The first turn's result is copied out before the second turn, so the rotate back reads
         // a whole picture that is not also its destination.
         const Bitmap24 turned = b;
         RotateBitmap(turned, b, -40, h);
       }),
       0xb8e506ec2b8ac096ull},
      {"RotateBitmap 30", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         const Bitmap24 src = b;
         RotateBitmap(src, b, 30, h);
       }),
       0x73a40effe7966441ull},
      {"Rotate90Copy both ways", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) {
         // Both copy forms and both in-place directions are used in turn. On the non-square
         // fixtures the width and height swap at each step, so the in-place turns are tested on
         // changed shapes.
         Bitmap24 turned;
         Rotate90Copy(1, b, turned);
         Rotate90InPlace(turned, -90);
         Rotate90Copy(0, turned, b);
         Rotate90InPlace(b, 90);
       }),
       0xec690a3503d4d372ull},
      {"ApplyPaperTexture 256", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost&) { ApplyPaperTexture(b, 256, Tile(), 255, 255); }), 0x20f0f07ff736edf0ull},
      {"ApplyPaperTexture 2000 period 7 x 5", Mode::Final, 0,
       InPlace([](Bitmap24& b, RecordingHost&) { ApplyPaperTexture(b, 2000, Tile(), 7, 5); }), 0x5a295eccb941bd94ull},
      {"ApplyFinishingOptions soften and texture", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         // Softening and texture are both switched on, at strength 1. The host passed in carries
         // the paper tile set up by RunCase.
         TEffectParameters p;
         p.SoftenEdges = true;
         p.UseTexture = true;
         p.TextureStrength = 1;
         const Bitmap24 src = b;
         ApplyFinishingOptions(src, b, p, h);
       }),
       0xb9c22c3aa46f0181ull},
      {"MergeBlocksByPixel", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) {
         // The two calls use different first arguments, with one positive and one negative value,
         // so both forms are run, one after the other, on the same picture.
         MergeBlocksByPixel(b, 0, 9);
         MergeBlocksByPixel(b, 1, -3);
       }),
       0xdd16c606c79f8cd6ull},
      {"TBlockMergePlanes", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) {
         // The planes are built from b, given two passes, and written back into b. The digest
         // therefore covers everything the passes change.
         TBlockMergePlanes planes(b);
         planes.Pass(0, 12);
         planes.Pass(1, 40);
         planes.WriteTo(b);
       }),
       0xaf5a086d9730de39ull},
      {"ConvertToDisplayWords", Mode::Final, 0,
       [](const Bitmap24& src, RecordingHost&) {
         // A block one pixel in from the top left; every word's top byte 255.
         const int w = std::max(src.Width() - 1, 0), h = std::max(src.Height() - 1, 0);
         // Each display row is 8 bytes longer than its pixels. The routine must step by the stride
         // it is given: width 29 gives a stride of 124 rather than 116.
         const ptrdiff_t stride = 4 * static_cast<ptrdiff_t>(src.Width()) + 8;
         // The display starts zero-filled. Any word that the routine fails to write keeps a top
         // byte of 0 and shows up as {1, 2, 3} in the output below.
         std::vector<uint8_t> display(static_cast<size_t>(stride) * static_cast<size_t>(src.Height()), 0);
         // The block starts at (1, 1) and is one pixel smaller than the source each way. On a 1 x
         // 1 fixture it is 0 x 0, and the output picture is empty.
         ConvertToDisplayWords(src, 1, 1, w, h, display.data(), stride);
         Bitmap24 out(w, h);
         for (int y = 0; y < h; ++y)
           for (int x = 0; x < w; ++x) {
             // Display pixel (x + 1, y + 1) is found at row y + 1 times the stride plus four bytes
             // per column. Its first three bytes are read back in the order blue, green, red.
             const uint8_t* d = display.data() + (y + 1) * stride + 4 * (x + 1);
             SetPixelAt(out, x, y, d[3] == 255 ? Bgr{d[0], d[1], d[2]} : Bgr{1, 2, 3});
           }
         return out;
       },
       0x217bec3714f5e13dull},
      {"ApplyCartoonPosterize then ApplyCartoonBrightness 40 and -30", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) {
         // Posterizing first and then brightening both up and down tests the brightness step on
         // posterized input, and tests the two directions one after the other.
         ApplyCartoonPosterize(b);
         ApplyCartoonBrightness(b, 40);
         ApplyCartoonBrightness(b, -30);
       }),
       0x7741bc8b90289499ull},
      {"MergeCartoonBlocks", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost& h) { MergeCartoonBlocks(b, h, true); }), 0x8c9206f31944074cull},
      {"BlurInPlace3x3", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost&) { BlurInPlace3x3(b); }), 0x740fdfa639df4e90ull},
      {"DrawCartoonOutlines 220", Mode::Final, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         // The outlines are found from a box-blurred copy and drawn onto the unblurred picture.
         Bitmap24 blurred = b;
         BoxBlur3x3(blurred);
         DrawCartoonOutlines(blurred, b, 220, h, true);
       }),
       0x46d7e33ea0e0a196ull},
      {"DrawCartoonOutlines 120 preview", Mode::Preview, 0, InPlace([](Bitmap24& b, RecordingHost& h) {
         // Here the outline source is the unblurred picture itself, in preview mode, with the last
         // flag false.
         const Bitmap24 blurred = b;
         DrawCartoonOutlines(blurred, b, 120, h, false);
       }),
       0x5125d6e095d1c456ull},
  };
  return cases;
}

// A whole effect render with the catalogue's default sliders, from a fixed
// seed; the seed it leaves goes into the digest.
template <class Render>
std::function<Bitmap24(const Bitmap24&, RecordingHost&)> Effect(std::array<int, 5> sliders, Render render) {
  // RandSeed is reset before each render, so every fixture and thread count draws the same random
  // stream. A render that draws a different number of values in a different order ends at a
  // different seed.
  return [sliders, render](const Bitmap24& src, RecordingHost& host) {
    RandSeed = 1234567;
    Bitmap24 result;
    render(src, result, WithSliders(sliders), host);
    // The output is one column wider than the result, and at least one row high. This leaves room
    // for the seed even when the result is empty.
    Bitmap24 out(result.Width() + 1, std::max(result.Height(), 1));
    for (int y = 0; y < result.Height(); ++y) std::memcpy(out.Row(y), result.Row(y), 3 * static_cast<size_t>(result.Width()));
    // The low three bytes of the final seed go into the extra column of row 0. An effect that
    // draws a different number of random values therefore changes the digest even when its pixels
    // match.
    SetPixelAt(out, result.Width(), 0, Bgr{static_cast<uint8_t>(RandSeed), static_cast<uint8_t>(RandSeed >> 8),
                                            static_cast<uint8_t>(RandSeed >> 16)});
    return out;
  };
}

// Effect rows run whole renders through Effect, with the slider values given per row. Some rows
// are in preview mode and some stop at a given pump.
const std::vector<Case>& EffectCases() {
  static const std::vector<Case> cases = {
      {"effect 0", Mode::Busy, 0, Effect({25, 100, 80, 160, 25}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPencilSketch1Final(s, r, p, h);
       }),
       0x6d3e520dc4f7aa30ull},
      {"effect 1", Mode::Busy, 0, Effect({7, 127, 30, 127, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPencilSketch2(s, r, p, h);
       }),
       0x5b3fc98e2e0d9f8full},
      {"effect 2", Mode::Busy, 0, Effect({10, 200, 20, 50, 50}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPencilSketch3(s, r, p, h);
       }),
       0x38a8cbf40470a7fbull},
      {"effect 3", Mode::Busy, 0, Effect({50, 50, 90, 110, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPenAndInkSketch1(s, r, p, h);
       }),
       0x7909a25769e62875ull},
      {"effect 5", Mode::Busy, 0, Effect({35, 255, 30, 140, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPainting2(s, r, p, h);
       }),
       0xca124eb907073b41ull},
      {"effect 6", Mode::Busy, 0, Effect({35, 5, 30, 140, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPainting3(s, r, p, h);
       }),
       0x8009d159745e0648ull},
      {"effect 7", Mode::Busy, 0, Effect({5, 30, 60, 140, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPainting4(s, r, p, h);
       }),
       0xa1d3b7032448a26aull},
      {"effect 12", Mode::Busy, 0, Effect({35, 100, 55, 128, 20}, [](auto& s, auto& r, auto p, auto& h) {
         RenderVivify(s, r, p, h);
       }),
       0x554479e3280fa848ull},
      {"effect 18", Mode::Busy, 0, Effect({30, 30, 10, 127, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderColourInk(s, r, p, h);
       }),
       0xf534e9a9685a8a09ull},
      {"effect 19", Mode::Busy, 0, Effect({255, 127, 50, 220, 140}, [](auto& s, auto& r, auto p, auto& h) {
         RenderSepia(s, r, p, h);
       }),
       0x341a1d82fba9287full},
      {"effect 21", Mode::Busy, 0, Effect({40, 160, 40, 0, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPenAndInkSketch2(s, r, p, h);
       }),
       0x29d42f935e304124ull},
      {"effect 24", Mode::Busy, 0, Effect({50, 150, 25, 128, 200}, [](auto& s, auto& r, auto p, auto& h) {
         RenderPencilSketch5(s, r, p, h);
       }),
       0xfa3071ad5373424eull},
      {"effect 26", Mode::Busy, 0, Effect({12, 45, 100, 0, 0}, [](auto& s, auto& r, auto p, auto& h) {
         RenderHalfToneLines(s, r, p, h);
       }),
       0x71c76c18f205172full},
      {"effect 29", Mode::Busy, 0, Effect({150, 15, 55, 127, 127}, [](auto& s, auto& r, auto p, auto& h) {
         RenderAbstract(s, r, p, h);
       }),
       0xbac065ef2c6f1ec2ull},
      {"effect 8", Mode::Busy, 0, Effect({200, 10, 60, 160, 70}, [](auto& s, auto& r, auto p, auto& h) {
         RenderRegionGrowing(s, r, TRegionGrowingMode::Watercolor, p, h);
       }),
       0x56e955ad78c83f1full},
      {"effect 8 preview", Mode::Preview, 0, Effect({200, 40, 60, 160, 70}, [](auto& s, auto& r, auto p, auto& h) {
         RenderRegionGrowing(s, r, TRegionGrowingMode::Watercolor, p, h);
       }),
       0x11620b74e71696a8ull},
      {"effect 9", Mode::Busy, 0, Effect({200, 10, 60, 140, 50}, [](auto& s, auto& r, auto p, auto& h) {
         RenderRegionGrowing(s, r, TRegionGrowingMode::Impasto, p, h);
       }),
       0x4e7057d6643d14fbull},
      {"effect 9 stopped at pump 40", Mode::Busy, 40, Effect({200, 10, 60, 140, 50}, [](auto& s, auto& r, auto p, auto& h) {
         RenderRegionGrowing(s, r, TRegionGrowingMode::Impasto, p, h);
       }),
       0xe66c6f30f928b66aull},
      {"effect 10", Mode::Busy, 0, Effect({65, 100, 55, 15, 180}, [](auto& s, auto& r, auto p, auto& h) {
         RenderColouredShapes(s, r, TShapeKind::FilledSquare, p, h);
       }),
       0x2554a5e6f2645ae5ull},
      {"effect 11", Mode::Busy, 0, Effect({65, 100, 55, 15, 180}, [](auto& s, auto& r, auto p, auto& h) {
         RenderColouredShapes(s, r, TShapeKind::OutlinedDisc, p, h);
       }),
       0xc47a27a31555fd7dull},
      {"effect 11 preview", Mode::Preview, 0, Effect({65, 100, 55, 15, 180}, [](auto& s, auto& r, auto p, auto& h) {
         RenderColouredShapes(s, r, TShapeKind::OutlinedDisc, p, h);
       }),
       0xf3d840ffc7fdfb79ull},
      {"effect 10 stopped at pump 3", Mode::Busy, 3, Effect({65, 100, 55, 15, 180}, [](auto& s, auto& r, auto p, auto& h) {
         RenderColouredShapes(s, r, TShapeKind::FilledSquare, p, h);
       }),
       0xd5a1f445499e4ea1ull},
      {"effect 17", Mode::Busy, 0, Effect({225, 70, 55, 220, 127}, [](auto& s, auto& r, auto p, auto& h) {
         RenderCartoonEffect(s, r, p, h);
       }),
       0x14499b7264ac968aull},
      {"effect 17 preview", Mode::Preview, 0, Effect({225, 30, 70, 180, 60}, [](auto& s, auto& r, auto p, auto& h) {
         // The preview render takes its source as non-const, so it gets a copy rather than the
         // shared fixture.
         Bitmap24 source = s;
         PreviewCartoonEffect(source, r, p, h);
       }),
       0xd14384f540987b1full},
      {"effect 17 stopped at pump 60", Mode::Busy, 60, Effect({225, 70, 55, 220, 127}, [](auto& s, auto& r, auto p, auto& h) {
         RenderCartoonEffect(s, r, p, h);
       }),
       0x20204a54875a3c0eull},
      {"effect 22", Mode::Busy, 0, Effect({100, 80, 30, 25, 130}, [](auto& s, auto& r, auto p, auto& h) {
         RenderRandomPolygons(s, r, p, h);
       }),
       0xca6b15daab0ae4caull},
      {"effect 22 preview", Mode::Preview, 0, Effect({100, 80, 30, 25, 130}, [](auto& s, auto& r, auto p, auto& h) {
         PreviewRandomPolygons(s, r, p, h);
       }),
       0xe875987480bfd459ull},
      {"effect 25", Mode::Busy, 0, Effect({130, 100, 10, 15, 180}, [](auto& s, auto& r, auto p, auto& h) {
         RenderShadedTriangles(s, r, p, h);
       }),
       0x543b4f3f2a638429ull},
      {"effect 25 preview stopped at pump 30", Mode::Preview, 30, Effect({130, 100, 10, 15, 180}, [](auto& s, auto& r, auto p, auto& h) {
         PreviewShadedTriangles(s, r, p, h);
       }),
       0xf2230fcd8df1d1f3ull},
  };
  return cases;
}

// Each row runs at 1, 2, 3 and 8 threads, in that order. One thread comes first, so first is set
// before any other count is compared with it. Every count is checked against the pinned digest,
// and also against one thread's digest, so a mismatch shows whether the bytes changed overall or
// only when split.
void ExpectTheSameAtEveryThreadCount(const std::vector<Case>& table) {
  std::vector<uint64_t> got;
  for (const Case& c : table) {
    uint64_t first = 0;
    for (int threads : {1, 2, 3, 8}) {
      // The scope sets the thread count for this run only, and lasts until the end of the loop
      // body.
      ScopedPictureThreads scope(threads);
      const uint64_t d = RunCase(c);
      if (threads == 1) first = d;
      EXPECT_EQ(d, c.expected) << c.name << " at " << threads << " threads";
      EXPECT_EQ(d, first) << c.name << " at " << threads << " threads differs from one thread";
    }
    // The one-thread digest of each row is kept in table order, ready to print.
    got.push_back(first);
  }
  // HasFailure counts any failure so far in this test. The list of digests is therefore printed
  // once, after all the rows, and can be copied back into the table.
  if (::testing::Test::HasFailure()) ADD_FAILURE() << "digests at one thread, in table order:\n" << DigestLiterals(got);
}

TEST(ThreadIdentity, EveryRoutineGivesTheSameBytesAndHostCallsAtEveryThreadCount) { ExpectTheSameAtEveryThreadCount(Cases()); }

TEST(ThreadIdentity, EveryEffectGivesTheSameBytesAndHostCallsAtEveryThreadCount) {
  ExpectTheSameAtEveryThreadCount(EffectCases());
}

}  // namespace
