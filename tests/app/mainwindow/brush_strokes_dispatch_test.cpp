// The brush-stroke paintings and the brush-stroke frame through "Draw!" on
// the offscreen main window.
#include <gtest/gtest.h>

#include <memory>

#include "languages/U_Repository.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/timer.h"
#include "tests/app/app_support.h"
#include "tests/app/draw_fixture.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"

namespace {

// Swaps the global repository for this fixture's own for the length of each test; TearDown puts
// the saved one back after the base teardown.
class BrushStrokeDispatchTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    saved_ = Repository;
    Repository = &repository_;  // the tips
  }
  void TearDown() override {
    DrawFixture::TearDown();
    Repository = saved_;
  }
  // Source and result hold the same picture, so any change a render makes shows against the
  // source.
  void UseSource(const Bitmap24& source) { UsePictures(source, source); }

  TRepository* saved_ = nullptr;
  TRepository repository_;
};

// Shading, a disc and grain, like a small photograph.
Bitmap24 Photo(int w, int h) {
  // The seed starts at 3 on every call, so equal sizes give equal pictures; each pixel advances it
  // once, and its top three bits give grain from 0 to 7.
  uint32_t seed = 3;
  return MakePicture(w, h, [&](int x, int y) {
    seed = seed * 1664525u + 1013904223u;
    const int n = static_cast<int>(seed >> 29);
    // The disc covers points whose squared distance from the centre is below h²/8; for 90 x 70
    // that is below 612, a radius of about 24.7 pixels.
    if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < h * h / 8) return Bgr{50, 80, static_cast<uint8_t>(190 + n)};
    // The red falls from 210 at the top to about 110 at the bottom, and the grain adds at most 7,
    // so the value stays within a byte.
    return Bgr{static_cast<uint8_t>(210 - 100 * y / h + n), static_cast<uint8_t>(160 - 40 * x / w), 100};
  });
}

TEST_F(BrushStrokeDispatchTest, EachPaintingRendersAStepOfTheSourcesSize) {
  const Bitmap24 source = Photo(90, 70);
  for (int id : {4, 15, 16, 20}) {
    UseSource(source);
    const int steps = form->History.Pos();
    int finishes = 0;
    // Sets the preview flag to mimic a preview that left it set; only effect 20 is expected to
    // clear it, and the flag is reset before the next effect.
    form->Seams.OnFinishing = [&](int) {
      ++finishes;
      Form4->PreviewBusy = id;  // a preview that never got to clear it
    };
    Draw(id);
    EXPECT_EQ(finishes, 1) << id;
    // Each render adds exactly one history step.
    EXPECT_EQ(form->History.Pos(), steps + 1) << id;
    EXPECT_EQ(form->Image2.Width(), 90) << id;
    EXPECT_EQ(form->Image2.Height(), 70) << id;
    EXPECT_FALSE(form->Image2.SamePixels(source)) << id;
    EXPECT_FALSE(form->Busy) << id;
    if (id == 20) {
      EXPECT_EQ(Form4->PreviewBusy, 0);
    }
    Form4->PreviewBusy = 0;
  }
}

TEST_F(BrushStrokeDispatchTest, TheBrushStrokeFramePaintsTheMarginAndLeavesTheCentre) {
  const Bitmap24 source = Photo(120, 90);
  UseSource(source);
  params.UseFrame = true;
  Form4->FrameFillColor = clWhite;
  form->Seams.LoadFrameChoice = [] { return TFrameChoice{frBrushstrokes, 30, 0, 0}; };
  Draw(14);
  const Bitmap24& r = form->Image2;
  // The frame width of 30 adds 15 pixels on each side: 120 + 30 = 150 and 90 + 30 = 120.
  ASSERT_EQ(r.Width(), 150);
  ASSERT_EQ(r.Height(), 120);
  int painted = 0;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      const bool margin = x < 15 || y < 15 || x >= 135 || y >= 105;
      if (margin && !(PixelAt(r, x, y) == Grey(255))) ++painted;
    }
  EXPECT_GT(painted, 0);
  // The checked centre region lies well inside the 15-pixel margin and must equal the source
  // shifted by 15 in each direction.
  for (int y = 40; y < 80; ++y)
    for (int x = 40; x < 110; ++x) ASSERT_EQ(PixelAt(r, x, y), PixelAt(source, x - 15, y - 15));
  EXPECT_FALSE(form->FinishingBusy);
  EXPECT_FALSE(form->Busy);
}

TEST_F(BrushStrokeDispatchTest, AMemoryFailureOfEffectFourTakesTheOneFailurePath) {
  UseSource(Photo(64, 48));
  const Bitmap24 current = DecodeHistoryPicture(*form->History.CurrentStep(hkResult));
  const int steps = form->History.Pos();
  // The stroke layer, made after the work copies, fails.
  int allocations = 0;
  // Only the third picture allocation fails.
  PictureMemory::SetFailureHook([&](size_t) { return ++allocations == 3; });
  ScriptedDialogs dialogs;
  Draw(4);
  // The hook is cleared right after the render, so the checks below can allocate normally.
  PictureMemory::SetFailureHook({});
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{NotEnoughMemoryMessage});
  EXPECT_EQ(form->History.Pos(), steps);
  EXPECT_TRUE(form->Image2.SamePixels(current));
  EXPECT_FALSE(form->Busy);
  EXPECT_TRUE(Form2->AbortRendering);
  EXPECT_TRUE(Form2->StopBatch);
}

}  // namespace
