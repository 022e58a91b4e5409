// The live preview's arithmetic and picture work, headless.
#include "parameters/parameters_window_geometry.h"
#include "parameters/preview_chains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "imaging/filters/blur_filters.h"
#include "imaging/core/numeric.h"
#include "imaging/filters/finishing.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

TEST(PreviewGeometry, CropSidePerZoom) {
  const std::pair<int, int> cases[] = {{100, 200}, {50, 400}, {30, 666}, {25, 800}};
  for (const auto& [zoom, side] : cases) EXPECT_EQ(PreviewCropSide(zoom), side) << zoom;
  // The zoom slider: 25 at the top is 100 %.
  EXPECT_EQ(PreviewZoomForSlider(25), 100);
  EXPECT_EQ(PreviewZoomForSlider(100), 25);
}

TEST(PreviewGeometry, PanStepTruncatesTowardZero) {
  EXPECT_EQ(PanStepPixels(-7, 30), -23);
  EXPECT_EQ(PanStepPixels(7, 30), 23);
  EXPECT_EQ(PanStepPixels(-1, 100), -1);
  EXPECT_EQ(PanStepPixels(1, 25), 4);
  // Dragging left by 7 at 30 % moves the crop right by 23 source pixels.
  EXPECT_EQ(PanPreviewOrigin({100, 100}, -7, 0, 30, 2000, 2000), (TPreviewOrigin{123, 100}));
}

TEST(PreviewGeometry, ClampingAtThePictureEdges) {
  struct Case {
    TPreviewOrigin in;
    int side, w, h;
    TPreviewOrigin out;
  };
  const Case cases[] = {
      {{-5, -9}, 200, 1000, 800, {0, 0}},       // below zero
      {{900, 700}, 200, 1000, 800, {800, 600}},  // past the far edge
      {{300, 250}, 800, 600, 400, {0, 0}},       // source smaller than the crop
      {{50, 500}, 400, 300, 1000, {0, 500}},     // narrower only
      {{120, 80}, 200, 1000, 800, {120, 80}},    // inside: unchanged
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClampPreviewOrigin(c.in, c.side, c.w, c.h), c.out) << c.in.Left << "," << c.in.Top;
}

TEST(PreviewGeometry, ZoomKeepsTheCentre) {
  // 100 % -> 50 %: the crop grows from 200 to 400, the corner moves back by 100.
  EXPECT_EQ(RecentreForZoom({500, 300}, 200, 400), (TPreviewOrigin{400, 200}));
  // 25 % -> 30 %: 800 -> 666, (134) div 2 = 67.
  EXPECT_EQ(RecentreForZoom({0, 10}, 800, 666), (TPreviewOrigin{67, 77}));
  EXPECT_EQ(FirstActivationPreviewLeft(200), 0);
  EXPECT_EQ(FirstActivationPreviewLeft(150), 0);
  EXPECT_EQ(FirstActivationPreviewLeft(1001), 400);
}

TEST(PreviewDebounce, OptionClicksLengthenUpToTheCap) {
  int interval = 0;
  std::vector<int> seen;
  for (int click = 0; click < 6; ++click) {
    interval = LengthenedDelay(interval, PreviewDelay::OptionStep, PreviewDelay::OptionCap);
    seen.push_back(interval);
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 200, 300, 400, 500, 500}));
  // Spinner: a click adds 500 up to 1500, the release 100 up to 700, which
  // also brings a longer pending delay down to 700.
  EXPECT_EQ(LengthenedDelay(1200, PreviewDelay::SpinnerClickStep, PreviewDelay::SpinnerClickCap), 1500);
  EXPECT_EQ(LengthenedDelay(0, PreviewDelay::SpinnerClickStep, PreviewDelay::SpinnerClickCap), 500);
  EXPECT_EQ(LengthenedDelay(500, PreviewDelay::SpinnerReleaseStep, PreviewDelay::SpinnerReleaseCap), 600);
  EXPECT_EQ(LengthenedDelay(1500, PreviewDelay::SpinnerReleaseStep, PreviewDelay::SpinnerReleaseCap), 700);
  EXPECT_EQ(CappedDelay(1000, PreviewDelay::PanEndCap), 700);
  EXPECT_EQ(CappedDelay(0, PreviewDelay::PanEndCap), 0);
  EXPECT_EQ(PreviewDelay::MaxLabel, 200);
  EXPECT_EQ(PreviewDelay::CustomBrush, 500);
  EXPECT_EQ(PreviewDelay::Brush3D, 1000);
}

TEST(CustomBrush, PictureCentredOnAWhiteSquare) {
  const Bitmap24 picture = MakePicture(300, 120, [](int, int) { return Bgr{10, 20, 30}; });
  const Bitmap24 square = CustomBrushSquare(picture);
  ASSERT_EQ(square.Width(), 426);
  ASSERT_EQ(square.Height(), 426);
  EXPECT_EQ(PixelAt(square, 63, 153), (Bgr{10, 20, 30}));
  EXPECT_EQ(PixelAt(square, 362, 272), (Bgr{10, 20, 30}));
  EXPECT_EQ(PixelAt(square, 62, 153), Grey(255));
  EXPECT_EQ(PixelAt(square, 63, 152), Grey(255));
  EXPECT_EQ(PixelAt(square, 363, 273), Grey(255));
}

TEST(CustomBrush, DeclaredSizeCheckedBeforeAllocation) {
  std::string why;
  EXPECT_TRUE(CustomBrushSizeAcceptable(300, 120));
  EXPECT_FALSE(CustomBrushSizeAcceptable(0, 120, &why));
  EXPECT_FALSE(why.empty());
  // 10564 * 1.42 = 15000 still fits the row table; one more does not.
  EXPECT_TRUE(CustomBrushSizeAcceptable(10564, 10));
  EXPECT_FALSE(CustomBrushSizeAcceptable(10565, 10));
  EXPECT_FALSE(CustomBrushSizeAcceptable(2000000000, 2000000000));
}

TEST(CollapseGeometry, FramesRunFromTheWindowToTheThumbnail) {
  const std::vector<TCollapseFrame> c = CollapseFrames(600, 300, 100, 50);
  ASSERT_EQ(c.size(), 90u);
  // n = 105: the whole way, 525 wide; n = 16: at the thumbnail corner.
  EXPECT_EQ(c.front(), (TCollapseFrame{600 - 100 - 11 + 111, 300 - 50 - 106 + 156, 525, 210}));
  EXPECT_EQ(c.back(), (TCollapseFrame{111, 156, 80, 166}));
  // Opacity truncates toward zero: n = 44 gives -1 div 2 = 0.
  EXPECT_EQ(c[105 - 44].Opacity, 180);
  EXPECT_EQ(c[105 - 43].Opacity, 179);
  const std::vector<TCollapseFrame> r = RestoreFrames(600, 300, 100, 50);
  ASSERT_EQ(r.size(), 90u);
  EXPECT_EQ(r.front(), (TCollapseFrame{111, 156, 80, 210}));
  EXPECT_EQ(r.back().Side, 525);
  EXPECT_EQ(r.back().Opacity, 255);
  EXPECT_EQ(r.back().Left, 600);
  // Floor, not truncation, for a window left of the thumbnail.
  const std::vector<TCollapseFrame> left = CollapseFrames(0, 0, 100, 50);
  EXPECT_EQ(left[105 - 17].Left, static_cast<int>(std::floor(-111 / 89.0)) + 111);
  EXPECT_EQ(ThumbnailPosition(100, 50).X, 111);
  EXPECT_EQ(RestoredWindowSize(0, 0).X, 525);
  EXPECT_EQ(RestoredWindowSize(0, 0).Y, 562);
  EXPECT_EQ(RestoredWindowSize(600, 99).X, 600);
  EXPECT_EQ(RestoredWindowSize(600, 99).Y, 562);
  EXPECT_EQ(ParametersClientWidth(15), 547);
  EXPECT_EQ(ParametersClientWidth(28), 547);
  EXPECT_EQ(ParametersClientWidth(7), 525);
  // Brush buttons widened for a longer text widen the window with them.
  EXPECT_EQ(ParametersClientWidth(20, 150), 464 + 150 + 3);
  EXPECT_EQ(ParametersClientWidth(28, 60), 547);
  EXPECT_EQ(ParametersClientWidth(7, 150), 525);
}

namespace {

struct BusyRecordingHost : RecordingHost {
  void SetBusy(bool b) override {
    everBusy = everBusy || b;
    RecordingHost::SetBusy(b);
  }
  bool everBusy = false;
};

}  // namespace

// The finishing stage follows every effect's preview but those that soften
// and texture on their own: with the paper texture on, the crop is the
// finishing of the crop of the same run with it off, and the eight are never
// finished a second time. 17, 18 and 19 run with Busy set.
TEST(PreviewChainTable, TheFinishingStageFollowsEveryEffectButTheEightThatFinishThemselves) {
  const std::set<int> ownFinishing = {0, 1, 2, 3, 5, 6, 18, 24};
  // Their edge strokes follow the texture option too, before the finishing.
  const std::set<int> optionsInside = {4, 15, 16, 27};
  for (int id = 0; id < EffectCount; ++id) {
    bool busyDuringTheChain = false;
    const Bitmap24 tile = NoisePicture(32, 32, 9);
    auto parameters = [&](bool texture) {
      TEffectParameters p;
      p.SliderValues = CatalogueDefaults()[static_cast<size_t>(id)];
      p.UseTexture = texture;
      p.TextureStrength = 0;
      return p;
    };
    auto run = [&](bool texture) {
      BusyRecordingHost host;
      host.mode = TRenderMode::PreviewRender;
      host.paperTile = &tile;
      Bitmap24 s = NoisePicture(48, 48, 3), crop(48, 48);
      const Bitmap24 result = NoisePicture(48, 48, 4);
      TEffectParameters p = parameters(texture);
      RandSeed = 77;
      TPreviewChainInput in{s, crop, result, p, host};
      EXPECT_EQ(RunPreviewChain(id, in), TPreviewChainOutcome::Drawn);
      EXPECT_FALSE(host.busy) << id;
      busyDuringTheChain = host.everBusy;
      return crop;
    };
    const Bitmap24 plain = run(false), textured = run(true);
    RecordingHost host;
    host.paperTile = &tile;
    Bitmap24 once, twice;
    ApplyFinishingOptions(plain, once, parameters(true), host);
    ApplyFinishingOptions(once, twice, parameters(true), host);
    if (ownFinishing.count(id)) {
      EXPECT_NE(PixelDigest(textured), PixelDigest(twice)) << id;  // never finished a second time
    } else if (optionsInside.count(id)) {
      EXPECT_NE(PixelDigest(textured), PixelDigest(plain)) << id;
    } else {
      EXPECT_EQ(PixelDigest(textured), PixelDigest(once)) << id;
    }
    if (id == 17 || id == 18 || id == 19) {
      EXPECT_TRUE(busyDuringTheChain) << id;
    }
  }
}

namespace {

struct PreviewFixture : ::testing::Test {
  RecordingHost host;
  Bitmap24 source = NoisePicture(600, 400, 7);
  Bitmap24 crop, image;
  void SetUp() override { host.mode = TRenderMode::PreviewRender; }
};

}  // namespace

TEST_F(PreviewFixture, CropOutsideTheSourceStaysWhite) {
  const Bitmap24 s = PreviewSourceCrop(source, {0, 0}, 800);
  EXPECT_EQ(PixelAt(s, 599, 399), PixelAt(source, 599, 399));
  EXPECT_EQ(PixelAt(s, 600, 0), Grey(255));
  EXPECT_EQ(PixelAt(s, 0, 400), Grey(255));
}

TEST_F(PreviewFixture, AtFullZoomTheOutcomeIsCopiedInsideTwoFrames) {
  TPreviewPictureRun run{source, source, {100, 50}, 100, 14, {}};
  EXPECT_EQ(RunPreviewPicture(run, crop, image, host), TPreviewChainOutcome::Drawn);
  ASSERT_EQ(image.Width(), 200);
  EXPECT_EQ(PixelAt(image, 2, 2), PixelAt(source, 102, 52));
  EXPECT_EQ(PixelAt(image, 197, 197), PixelAt(source, 297, 247));
  for (int i : {0, 1, 198, 199}) {
    EXPECT_EQ(PixelAt(image, i, 100), Grey(0)) << i;
    EXPECT_EQ(PixelAt(image, 100, i), Grey(0)) << i;
  }
}

TEST_F(PreviewFixture, OtherZoomsResampleAndSharpen) {
  TPreviewPictureRun run{source, source, {0, 0}, 50, 14, {}};
  RunPreviewPicture(run, crop, image, host);
  ASSERT_EQ(crop.Width(), 400);
  Bitmap24 expected(200, 200);
  StretchBilinear15(crop, expected);
  Sharpen3x3(expected);
  EXPECT_EQ(PixelAt(image, 50, 60), PixelAt(expected, 50, 60));
  EXPECT_EQ(PixelAt(image, 150, 120), PixelAt(expected, 150, 120));
}

TEST_F(PreviewFixture, EffectZeroIsSoftenedEvenAtFullZoom) {
  Bitmap24 a = NoisePicture(200, 200, 3), b = a;
  PreviewOutcomeToImage(a, image, 100, 0);
  Bitmap24 plain;
  PreviewOutcomeToImage(b, plain, 100, 14);
  Soften3x3(plain);
  EXPECT_EQ(PixelAt(image, 50, 50), PixelAt(plain, 50, 50));
}

TEST_F(PreviewFixture, MergeWithDifferentWidthsPreviewsTheFinishingAlone) {
  const Bitmap24 result = NoisePicture(500, 400, 9);
  TPreviewPictureRun run{source, result, {0, 0}, 100, 13, {}};
  RunPreviewPicture(run, crop, image, host);
  EXPECT_EQ(run.Effect, 14);
  EXPECT_EQ(PixelAt(crop, 10, 10), PixelAt(source, 10, 10));
  // Same widths: the blend of source and result.
  const Bitmap24 same = NoisePicture(600, 400, 9);
  TPreviewPictureRun merge{source, same, {0, 0}, 100, 13, {}};
  merge.Parameters.SliderValues = {127, 0, 50, 0, 0};
  RunPreviewPicture(merge, crop, image, host);
  EXPECT_EQ(merge.Effect, 13);
  EXPECT_FALSE(PixelAt(crop, 10, 10) == PixelAt(source, 10, 10) && PixelAt(crop, 11, 10) == PixelAt(source, 11, 10));
}

TEST_F(PreviewFixture, UnknownEffects) {
  TPreviewPictureRun unknown{source, source, {0, 0}, 100, 31, {}};
  EXPECT_EQ(RunPreviewPicture(unknown, crop, image, host), TPreviewChainOutcome::UnknownEffect);
  EXPECT_EQ(PixelAt(crop, 1, 1), Grey(255));
  EXPECT_EQ(PixelAt(crop, 198, 198), Grey(255));
  EXPECT_EQ(PixelAt(crop, 0, 0), Grey(255));  // the new picture is white as well
}

TEST_F(PreviewFixture, RecursiveMedianRunsItsRoundsAndStopsOnAbort) {
  TPreviewPictureRun run{source, source, {0, 0}, 100, 7, {}};
  run.Parameters.SliderValues = {3, 30, 60, 140, 0};
  EXPECT_EQ(RunPreviewPicture(run, crop, image, host), TPreviewChainOutcome::Drawn);
  const Bitmap24 drawn = crop;
  EXPECT_FALSE(drawn.SamePixels(PreviewSourceCrop(source, {0, 0}, 200)));
  // Deterministic: the same parameters give the same picture.
  TPreviewPictureRun again{source, source, {0, 0}, 100, 7, run.Parameters};
  RunPreviewPicture(again, crop, image, host);
  EXPECT_TRUE(crop.SamePixels(drawn));
  // Aborted before the first round: only the tone changes are left.
  host.abort = true;
  TPreviewPictureRun stopped{source, source, {0, 0}, 100, 7, run.Parameters};
  stopped.Parameters.SliderValues[1] = 0;
  RunPreviewPicture(stopped, crop, image, host);
  EXPECT_FALSE(crop.SamePixels(drawn));
}

namespace {

// The built-in pictures the sketch routines read, plain stand-ins.
void ProvidePictures(RecordingHost& host) {
  auto grain = [](int w, int h) { return NoisePicture(w, h, static_cast<uint32_t>(w * 31 + h)); };
  host.pictures["Image3"] = grain(512, 166);
  host.pictures["Form1ImageList1"] = grain(300, 600);
  host.pictures["PencilStroke"] = MakePicture(100, 100, [](int x, int y) { return Grey(y > 45 && y < 54 ? 60 + x % 7 : 255); });
  host.pictures["PencilStroke2"] = host.pictures["PencilStroke"];
  host.pictures["RepositoryPencilImageList"] = grain(1280, 410);
  host.pictures["Image1"] = grain(1452, 1032);
}

}  // namespace

TEST_F(PreviewFixture, EveryBuiltChainDrawsAndClearsBusy) {
  ProvidePictures(host);
  const Bitmap24 tile = NoisePicture(256, 256, 4);
  host.paperTile = &tile;
  for (int id = 0; id < EffectCount; ++id) {
    TPreviewPictureRun run{source, source, {50, 50}, 50, id, {}};
    run.Parameters.SliderValues = EffectCatalogue[id].Defaults;
    run.Parameters.UseTexture = true;
    host.busy = false;
    EXPECT_EQ(RunPreviewPicture(run, crop, image, host), TPreviewChainOutcome::Drawn) << id;
    EXPECT_FALSE(host.busy) << id;
    EXPECT_EQ(crop.Width(), 400) << id;
    EXPECT_EQ(image.Width(), 200) << id;
  }
}

TEST_F(PreviewFixture, ChainsThatFinishThemselvesAreNotFinishedTwice) {
  const Bitmap24 tile = NoisePicture(256, 256, 4);
  host.paperTile = &tile;
  TPreviewPictureRun run{source, source, {0, 0}, 100, 12, {}};
  run.Parameters.SliderValues = EffectCatalogue[12].Defaults;
  run.Parameters.SoftenEdges = run.Parameters.UseTexture = true;
  RunPreviewPicture(run, crop, image, host);
  Bitmap24 s = PreviewSourceCrop(source, {0, 0}, 200), once(200, 200);
  PreviewVivify(s, once, run.Parameters, host);
  EXPECT_TRUE(crop.SamePixels(once));
}

// The parameters window's first place: centred where that hides little of
// the panes, else beside them when it fits, else over the result's far side;
// always inside the screen.
TEST(ParametersWindowPlace, CoversTheLeastOfThePanes) {
  const TPoint frame{549, 590};
  const struct {
    const char* what;
    TRect area, source, result;
    TPoint centred, expected;
  } cases[] = {
      // 1024 x 768: centred, it would hide most of both panes.
      {"small screen", {0, 0, 1024, 768}, {30, 100, 510, 715}, {515, 100, 995, 715}, {237, 89}, {475, 100}},
      // The same with the panes mirrored (right to left): the result's far side is the left.
      {"mirrored", {0, 0, 1024, 768}, {515, 100, 995, 715}, {30, 100, 510, 715}, {237, 89}, {0, 100}},
      // 1920 x 1080: centred it hides a fifth of each pane and stays there.
      {"large screen", {0, 0, 1920, 1080}, {53, 110, 960, 1040}, {968, 110, 1867, 1040}, {685, 245}, {685, 245}},
      // A small main window on a wide screen: beside the panes.
      {"room beside", {0, 0, 2560, 1440}, {800, 300, 1250, 900}, {1255, 300, 1700, 900}, {1005, 425}, {1700, 300}},
      // Room only left of the panes.
      {"room left", {0, 0, 1920, 1080}, {1000, 100, 1400, 700}, {1405, 100, 1900, 700}, {685, 245}, {451, 100}},
      // A screen below the window's height: its top on the screen's top.
      {"short screen", {0, 0, 800, 500}, {10, 80, 400, 480}, {405, 80, 790, 480}, {125, -45}, {251, 0}},
  };
  for (const auto& c : cases) {
    const TPoint at = ParametersWindowPlace(frame, c.centred, c.source, c.result, c.area);
    EXPECT_EQ(at.X, c.expected.X) << c.what;
    EXPECT_EQ(at.Y, c.expected.Y) << c.what;
    EXPECT_GE(at.X, c.area.Left) << c.what;
    EXPECT_LE(at.X + frame.X, c.area.Right) << c.what;
  }
}
