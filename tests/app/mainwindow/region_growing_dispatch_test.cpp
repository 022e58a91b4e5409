// "Draw!" of the region-grown paintings and Cartoon 1 on the offscreen main
// window: one finishing step, one history step, textures loaded on first
// need, and the one failure path when memory runs out.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/core/random.h"
#include "imaging/effects/paint_textures.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/effect_catalogue.h"
#include "platform/timer.h"
#include "tests/app/app_support.h"
#include "tests/app/draw_fixture.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"

namespace {

class RegionGrowingDispatch : public DrawFixture {
 protected:
  void SetUp() override {
    ResetPaintTextures();
    DrawFixture::SetUp();
    form->Seams.OnFinishing = [this](int) { ++finishings; };
    // Soft gradients and a flat block: regions of every size.
    const Bitmap24 source = MakePicture(96, 72, [](int x, int y) {
      if (x > 60 && y > 40) return Bgr{30, 140, 200};
      return Bgr{static_cast<uint8_t>(50 + x), static_cast<uint8_t>(80 + y), static_cast<uint8_t>(200 - x)};
    });
    UsePictures(source, Flat(96, 72, 10));
  }
  void TearDown() override {
    DrawFixture::TearDown();
    ResetPaintTextures();
  }

  int finishings = 0;
};

TEST_F(RegionGrowingDispatch, EachEffectRendersWithOneFinishingAndOneStep) {
  for (const int id : {8, 9, 17}) {
    ScriptedDialogs dialogs;
    finishings = 0;
    const int steps = form->History.Pos();
    Draw(id);
    EXPECT_TRUE(dialogs.requests.empty()) << id;
    EXPECT_EQ(finishings, 1) << id;
    EXPECT_EQ(form->History.Pos(), steps + 1) << id;
    EXPECT_EQ(form->Image2.Width(), 96) << id;
    EXPECT_EQ(form->Image2.Height(), 72) << id;
    EXPECT_FALSE(form->Image2.SamePixels(form->Image1)) << id;
    EXPECT_FALSE(form->Busy) << id;
  }
}

// A script or batch render before the parameters window was ever shown is
// textured like one after it.
TEST_F(RegionGrowingDispatch, APaintingBeforeTheParametersWindowWasShownIsTextured) {
  ASSERT_FALSE(PaintTexturesLoaded());
  RandSeed = 1969;
  Draw(8);
  EXPECT_TRUE(PaintTexturesLoaded());
  const Bitmap24 first = form->Image2;
  RandSeed = 1969;
  Draw(8);
  EXPECT_TRUE(form->Image2.SamePixels(first));
}

TEST_F(RegionGrowingDispatch, RunningOutOfMemoryTakesTheOneFailurePath) {
  for (const int id : {8, 9, 17}) {
    const Bitmap24 current = DecodeHistoryPicture(*form->History.CurrentStep(hkResult));
    const int steps = form->History.Pos();
    // The result's copy of the source passes; the routine's own work
    // picture of that size fails.
    const size_t pictureBytes = Bitmap24::StrideFor(96) * 72;
    PictureMemory::SetFailureHook([pictureBytes, seen = 0](size_t bytes) mutable {
      return bytes == pictureBytes && ++seen == 2;
    });
    ScriptedDialogs dialogs;
    Draw(id);
    PictureMemory::SetFailureHook({});
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{NotEnoughMemoryMessage}) << id;
    EXPECT_EQ(form->History.Pos(), steps) << id;
    EXPECT_TRUE(form->Image2.SamePixels(current)) << id;
    EXPECT_FALSE(form->Busy) << id;
    form->SetAbortRendering(false);
  }
}

}  // namespace
