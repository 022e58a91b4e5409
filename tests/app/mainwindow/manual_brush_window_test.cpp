// The manual brush in the windows: switching it, the retouch-brush window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

#include "mainwindow/U_manualbrush.h"
#include "tests/app/program_windows.h"

namespace {

class BrushWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form13 = new TForm13;
    form().Seams.ShowParametersWindow = [this] { ++parametersShown; };
  }
  void TearDown() override {
    delete Form13;
    Form13 = nullptr;
  }
  TForm1& form() { return *windows.form; }
  ProgramWindows windows;
  int parametersShown = 0;
};

}  // namespace

// On and off are idempotent: one result step for the switch on, the mask
// over the result while on, freed when off, the window with the state.
TEST_F(BrushWindowsTest, SwitchingIsIdempotent) {
  const int pos = form().History.Pos();
  form().SetBrushMode(true);
  EXPECT_TRUE(form().BrushMode);
  EXPECT_EQ(form().History.Pos(), pos + 1);
  EXPECT_EQ(form().History.KindAt(pos + 1), hkResult);
  EXPECT_EQ(form().ManualBrushMask.Width(), form().Image2.Width());
  EXPECT_EQ(form().ManualBrushMask.Height(), form().Image2.Height());
  EXPECT_EQ(form().ManualBrushMask.At(5, 5), 255);
  EXPECT_TRUE(Form13->isVisible());
  form().SetBrushMode(true);
  EXPECT_EQ(form().History.Pos(), pos + 1);

  form().SetBrushMode(false);
  EXPECT_FALSE(form().BrushMode);
  EXPECT_TRUE(form().ManualBrushMask.Empty());
  EXPECT_FALSE(Form13->isVisible());
  EXPECT_EQ(parametersShown, 0);  // switched off by the program: no abort, no reshow
  form().SetBrushMode(false);
  EXPECT_EQ(form().History.Pos(), pos + 1);
}

// The parameters window's button toggles; closing the retouch-brush window
// turns the brush off, stops the work and shows the parameters again.
TEST_F(BrushWindowsTest, ButtonAndWindowClose) {
  ASSERT_TRUE(Form4->Button4->isEnabled());
  Form4->Button4->click();
  EXPECT_TRUE(form().BrushMode);
  Form4->Button4->click();
  EXPECT_FALSE(form().BrushMode);

  Form4->Button4->click();
  form().SetAbortRendering(false);
  Form13->close();
  EXPECT_FALSE(form().BrushMode);
  EXPECT_TRUE(form().AbortRendering());
  EXPECT_EQ(parametersShown, 1);
}

// A mask that does not fit: the brush stays off and nothing is recorded.
TEST_F(BrushWindowsTest, MaskTooLargeLeavesTheBrushOff) {
  const int pos = form().History.Pos();
  PictureMemory::SetFailureHook([&](size_t bytes) {
    return bytes == static_cast<size_t>(form().Image2.Width()) * form().Image2.Height();
  });
  EXPECT_THROW(form().SetBrushMode(true), std::bad_alloc);
  PictureMemory::SetFailureHook({});
  EXPECT_FALSE(form().BrushMode);
  EXPECT_FALSE(Form13->isVisible());
  EXPECT_EQ(form().History.Pos(), pos);
}

// The window's sliders never take the focus; its wheel and the main
// window's wheel in brush mode size the brush by whole notches.
TEST_F(BrushWindowsTest, WheelSizesTheBrush) {
  EXPECT_EQ(Form13->TrackBar1->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Form13->TrackBar2->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Form13->BrushSize(), 99);
  EXPECT_EQ(Form13->Strength(), 100);
  Form13->FormMouseWheel(120);
  EXPECT_EQ(Form13->BrushSize(), 94);
  Form13->FormMouseWheel(-240);
  EXPECT_EQ(Form13->BrushSize(), 104);
  Form13->FormMouseWheel(60);  // half a notch waits for the other half
  EXPECT_EQ(Form13->BrushSize(), 104);
  Form13->FormMouseWheel(60);
  EXPECT_EQ(Form13->BrushSize(), 99);

  const int zoom = form().Zoom();
  form().SetBrushMode(true);
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(&form(), &wheel);
  EXPECT_EQ(Form13->BrushSize(), 94);
  EXPECT_EQ(form().Zoom(), zoom);
}

// The tip preview: the built-in tip at the brush size, paler at weaker strengths.
TEST_F(BrushWindowsTest, TipPreviewFollowsSizeAndStrength) {
  ASSERT_EQ(Form13->Image4.Width(), 200);
  EXPECT_EQ(Form13->Image4.Row(100)[3 * 100], 0);    // black core
  EXPECT_EQ(Form13->Image4.Row(100)[3 * 195], 255);  // white beyond the ramp
  EXPECT_EQ(Form13->Image4.Row(100)[3 * 160], 131);  // on the ramp (radius 60.5)
  EXPECT_EQ(Form13->PreviewPicture.Row(100)[3 * 100], 0);
  Form13->TrackBar2->setValue(50);
  EXPECT_EQ(Form13->PreviewPicture.Row(100)[3 * 100], 127);
  Form13->TrackBar1->setValue(5);
  EXPECT_EQ(Form13->PreviewPicture.Row(100)[3 * 120], 255);  // outside the small tip: white
}

// The idle cycle frees a mask left over once the brush is off.
TEST_F(BrushWindowsTest, IdleFreesTheMaskOnlyWhenTheBrushIsOff) {
  form().SetBrushMode(true);
  form().AppIdle();
  EXPECT_FALSE(form().ManualBrushMask.Empty());
  form().BrushMode = false;
  form().AppIdle();
  EXPECT_TRUE(form().ManualBrushMask.Empty());
}

TEST(TextDragHooks, EmptyMeansNotVisible) {
  const TMainWindowSeams seams;
  EXPECT_FALSE(seams.TextDragVisible);
}
