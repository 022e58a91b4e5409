// The Edit menu's picture commands and the openers of the other windows:
// what each does to both pictures, the history and the preview, and that
// each refuses while work runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <cstring>
#include <stdexcept>

#include "automation/U_batch.h"
#include "automation/U_script.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "platform/cursor.h"
#include "tests/app/app_support.h"
#include "tests/support/pictures.h"
#include "tools/U_text.h"

namespace {

// Only 3 * Width bytes of each row are compared, so any padding past the pixels in a row is
// ignored.
bool Same(const Bitmap24& a, const Bitmap24& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), 3 * static_cast<size_t>(a.Width())) != 0) return false;
  return true;
}

// The other windows are created before TForm1, which gets the preview seams that record each call;
// TearDown deletes the form first, then the others, and sets the globals to null so the next test
// finds none.
class EditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    Form2 = new TForm2;
    Form9 = new TForm9;
    Form13 = new TForm13;
    Form14 = new TForm14;
    Form4 = new TForm4;
    form = new TForm1;
    form->Seams.ResetPreviewZoom = [this] { ++previewZoomResets; };
    form->Seams.ResetPreviewPosition = [this](int l, int t) { previewOrigins.push_back({l, t}); };
    form->Seams.ArmPreviewTimer = [this](int ms) { previewTimers.push_back(ms); };
    // The two 300x200 gradients differ at every point, and uint8_t wraps x past 255.
    Install(MakePicture(300, 200, [](int x, int y) { return Bgr{uint8_t(x), uint8_t(y), uint8_t(x + y)}; }),
            MakePicture(300, 200, [](int x, int y) { return Bgr{uint8_t(255 - x), uint8_t(3 * y), 7}; }));
  }
  void TearDown() override {
    delete form;
    for (QWidget* w : std::initializer_list<QWidget*>{Form4, Form14, Form13, Form9, Form2}) delete w;
    Form4 = nullptr, Form14 = nullptr, Form13 = nullptr, Form9 = nullptr, Form2 = nullptr;
  }
  // Install sets both pictures and their size fields, tells both panes, and takes a new step
  // baseline, so step counts are measured from the last Install.
  void Install(Bitmap24 source, Bitmap24 result) {
    form->Image1 = std::move(source);
    form->Image2 = std::move(result);
    form->SourceWidth = form->Image1.Width();
    form->SourceHeight = form->Image1.Height();
    form->ResultWidth = form->Image2.Width();
    form->ResultHeight = form->Image2.Height();
    form->ScrollBox1->PictureChanged();
    form->ScrollBox2->PictureChanged();
    steps = Steps();
  }
  // The total counts both source steps and result steps.
  size_t Steps() const { return form->History.SourceStepCount() + form->History.ResultStepCount(); }
  // Commands go through their QAction, as a menu click would.
  void Trigger(const char* action) { form->Action(action)->trigger(); }

  TForm1* form = nullptr;
  size_t steps = 0;
  int previewZoomResets = 0;
  std::vector<std::pair<int, int>> previewOrigins;
  std::vector<int> previewTimers;
};

TEST_F(EditCommandsTest, EveryCommandRefusesWhileWorkRuns) {
  struct Case {
    const char* action;
    std::function<void(EditCommandsTest&)> arrange;  // besides Busy
    bool busy;
  };
  const Case cases[] = {
      {"Invert1", {}, true},
      {"RotLeft1", {}, true},
      {"RotRight1", {}, true},
      {"Intervertir1", {}, true},
      {"AutoContrast1", {}, true},
      {"Dessin1", {}, true},
      {"RotLeft1", [](EditCommandsTest&) { Form9->show(); }, false},
      {"RotRight1", [](EditCommandsTest&) { Form9->show(); }, false},
      {"Dessin1", [](EditCommandsTest&) { Form2->show(); }, false},
  };
  // For each case both pictures, their sizes, the step count and the parameters window must stay
  // as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.busy ? " while busy" : " beside another window"));
    const Bitmap24 source = form->Image1, result = form->Image2;
    Form4->hide();
    Form4->Collapsed = true;
    if (c.arrange) c.arrange(*this);
    form->Busy = c.busy;
    Trigger(c.action);
    EXPECT_TRUE(Same(form->Image1, source));
    EXPECT_TRUE(Same(form->Image2, result));
    EXPECT_EQ(form->SourceWidth, 300);
    EXPECT_EQ(form->ResultHeight, 200);
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(Form4->isVisible());
    // The drawing-parameters command clears the collapsed flag even when it refuses.
    if (std::string(c.action) == "Dessin1") {
      EXPECT_FALSE(Form4->Collapsed);
    }
    // The busy flag and the two windows are reset before the next case.
    form->Busy = false;
    Form9->hide();
    Form2->hide();
  }
  // The window openers and the web commands refuse too.
  form->Busy = true;
  // With the form busy, none of these handlers may open a window or show a dialog.
  const std::function<void(TForm1&)> handlers[] = {
      [](TForm1& f) { f.Sketchit1Click(); },       [](TForm1& f) { f.Script1Click(); },
      [](TForm1& f) { f.Batchprocessing1Click(); }, [](TForm1& f) { f.Ajoutdetexte1Click(); },
      [](TForm1& f) { f.Check4Update(); },          [](TForm1& f) { f.Aideenligne1Click(); }};
  for (const auto& handler : handlers) {
    ScriptedDialogs dialogs;
    handler(*form);
    EXPECT_TRUE(dialogs.requests.empty());
  }
  EXPECT_FALSE(Form2->isVisible() || Form9->isVisible() || Form14->isVisible() || Form4->isVisible());
  form->Busy = false;
}

TEST_F(EditCommandsTest, RotatingTurnsBothPicturesAndKeepsZoomAndHistory) {
  const Bitmap24 source = form->Image1, result = form->Image2;
  form->SetZoom(50);
  form->BrushMode = true;
  form->Label1->setText("/pictures/v1 - 300x200 - 2/photo.jpg - 300x200 - 300 dpi");
  // Only the last size in the label changes; the 300x200 inside the path stays.
  Trigger("RotLeft1");
  // The status line names the turned size.
  EXPECT_EQ(form->Label1->text(), "/pictures/v1 - 300x200 - 2/photo.jpg - 200x300 - 300 dpi");
  ASSERT_EQ(form->Image1.Width(), 200);
  ASSERT_EQ(form->Image1.Height(), 300);
  EXPECT_EQ(form->SourceWidth, 200);
  EXPECT_EQ(form->ResultHeight, 300);
  // After a turn to the left, the new top-left pixel is the old top-right pixel (299, 0).
  EXPECT_EQ(PixelAt(form->Image1, 0, 0), PixelAt(source, 299, 0));
  EXPECT_EQ(PixelAt(form->Image2, 0, 0), PixelAt(result, 299, 0));
  EXPECT_EQ(form->Zoom(), 50);
  // Zoom 50 shows the turned 200x300 picture at 100x150.
  EXPECT_EQ(form->ScrollBox1->Picture().Width, 100);
  EXPECT_EQ(form->ScrollBox1->Picture().Height, 150);
  EXPECT_TRUE(form->ScrollBox1->Picture().Visible);
  EXPECT_EQ(Steps(), steps);
  // Turning adds no history step, leaves brush mode and arms no preview timer.
  EXPECT_FALSE(form->BrushMode);
  EXPECT_TRUE(previewTimers.empty());

  // One turn right undoes the left turn; a second turn right brings source (0, 0) to (199, 0).
  Trigger("RotRight1");
  EXPECT_TRUE(Same(form->Image1, source));
  Trigger("RotRight1");
  EXPECT_EQ(PixelAt(form->Image1, 199, 0), PixelAt(source, 0, 0));
  EXPECT_EQ(Steps(), steps);
}

// Each invert adds a source step and then a result step, four in all, and arms a 500 ms preview
// timer; two inverts give back the same bytes.
TEST_F(EditCommandsTest, InvertingTwiceRestoresTheBytesWithTwoStepsEach) {
  const Bitmap24 source = form->Image1, result = form->Image2;
  Trigger("Invert1");
  EXPECT_EQ(PixelAt(form->Image1, 10, 20).R, 255 - PixelAt(source, 10, 20).R);
  EXPECT_EQ(form->History.SourceStepCount(), 2u);
  Trigger("Invert1");
  EXPECT_TRUE(Same(form->Image1, source));
  EXPECT_TRUE(Same(form->Image2, result));
  EXPECT_EQ(Steps(), steps + 4);
  EXPECT_EQ(form->History.KindAt(form->History.Pos() - 1), hkSource);
  EXPECT_EQ(form->History.KindAt(form->History.Pos()), hkResult);
  EXPECT_EQ(previewTimers, (std::vector<int>{500, 500}));
}

// Automatic contrast changes only the source, adds one step, arms a 100 ms preview timer and
// closes its wait cursor.
TEST_F(EditCommandsTest, AutomaticContrastChangesOnlyTheSourceWithOneStep) {
  const Bitmap24 source = form->Image1, result = form->Image2;
  Form4->show();
  Trigger("AutoContrast1");
  EXPECT_FALSE(Same(form->Image1, source));
  EXPECT_TRUE(Same(form->Image2, result));
  EXPECT_EQ(form->History.SourceStepCount(), 2u);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(previewTimers, (std::vector<int>{100}));
  EXPECT_FALSE(form->Busy);
  EXPECT_EQ(WaitCursor::OpenScopes(), 0);
}

TEST_F(EditCommandsTest, AFailingAutomaticContrastLeavesEverythingAsItWas) {
  const Bitmap24 source = form->Image1;
  // The stub blackens the picture and then throws, so the test can check that the source is put
  // back.
  form->Seams.AutoContrastFilter = [](Bitmap24& picture) {
    picture.Fill(clBlack);  // half done, then the failure
    throw std::runtime_error("out of memory");
  };
  ScriptedDialogs dialogs;
  Trigger("AutoContrast1");
  EXPECT_FALSE(form->Busy);
  EXPECT_EQ(WaitCursor::OpenScopes(), 0);
  EXPECT_TRUE(Same(form->Image1, source));
  EXPECT_EQ(Steps(), steps);
  ASSERT_EQ(dialogs.requests.size(), 1u);
}

// After resampling the two pictures stay distinct, and the result keeps its top-left pixel. The
// label uses SourceName, not the dialog's file name. The preview origin is (0, 0) for 150x100 and
// (350, 0) for 900x600, and no step is added.
TEST_F(EditCommandsTest, ResamplingKeepsTheTwoPicturesApart) {
  form->SourceName = "beach.jpg";
  form->OpenDialogFileName = "/elsewhere/other.jpg";
  const Bitmap24 result = form->Image2;
  form->resizesource(150, 100);
  ASSERT_EQ(form->Image1.Width(), 150);
  ASSERT_EQ(form->Image2.Height(), 100);
  EXPECT_FALSE(Same(form->Image1, form->Image2));
  EXPECT_EQ(PixelAt(form->Image2, 0, 0), PixelAt(result, 0, 0));
  EXPECT_EQ(form->SourceWidth, 150);
  EXPECT_EQ(form->ResultHeight, 100);
  EXPECT_EQ(form->Label1->text(), "beach.jpg - 150x100 - 300 dpi");
  EXPECT_EQ(previewOrigins.back(), (std::pair<int, int>{0, 0}));
  form->resizesource(900, 600);
  EXPECT_EQ(previewOrigins.back(), (std::pair<int, int>{350, 0}));
  EXPECT_EQ(Steps(), steps);
}

TEST_F(EditCommandsTest, ResamplingToASideOfOneOrLessChangesNothing) {
  const Bitmap24 source = form->Image1, result = form->Image2;
  // Sides of 1, 0 or below change nothing and set no preview origin; the resample window is still
  // shown afterwards.
  for (auto [w, h] : {std::pair{1, 500}, std::pair{500, 1}, std::pair{0, 0}, std::pair{-3, 40}}) {
    Form9->show();
    form->resizesource(w, h);
    EXPECT_TRUE(Same(form->Image1, source));
    EXPECT_TRUE(Same(form->Image2, result));
    EXPECT_TRUE(Form9->isVisible());  // closed and opened again
  }
  EXPECT_TRUE(previewOrigins.empty());
}

TEST_F(EditCommandsTest, SwappingExchangesThePicturesWithTwoStepsAndResetsThePreview) {
  // The swap exchanges the pictures and their sizes, marks the result as the source, clears its
  // name and keeps the zoom. It adds two steps, the last a result step, and places the preview at
  // (220, 140) for the new 640x480 source.
  Install(Flat(300, 200, 10), Flat(640, 480, 200));
  form->ResultName = "Painting";
  form->ResultIsSource = false;
  form->SetZoom(50);
  Trigger("Intervertir1");
  EXPECT_EQ(form->Image1.Width(), 640);
  EXPECT_EQ(PixelAt(form->Image1, 0, 0), Grey(200));
  EXPECT_EQ(PixelAt(form->Image2, 0, 0), Grey(10));
  EXPECT_EQ(form->SourceHeight, 480);
  EXPECT_EQ(form->ResultWidth, 300);
  EXPECT_TRUE(form->ResultIsSource);
  EXPECT_TRUE(form->ResultName.isEmpty());
  EXPECT_EQ(form->Zoom(), 50);
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(form->History.KindAt(form->History.Pos()), hkResult);
  EXPECT_GE(previewZoomResets, 1);
  EXPECT_EQ(previewOrigins.back(), (std::pair<int, int>{220, 140}));
  EXPECT_EQ(previewTimers, (std::vector<int>{500}));
}

// With the batch window closed, the command shows the parameters window, hides the resample window
// and leaves ReshowParameters false. With the batch window open, it shows nothing but still clears
// Collapsed.
TEST_F(EditCommandsTest, DrawingParametersShowsTheWindowUnlessTheBatchWindowIsOpen) {
  Form9->show();
  Trigger("Dessin1");
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_FALSE(Form9->isVisible());
  EXPECT_FALSE(form->ReshowParameters);
  Form4->hide();
  Form2->show();
  Form4->Collapsed = true;
  Trigger("Dessin1");
  EXPECT_FALSE(Form4->isVisible());
  EXPECT_FALSE(Form4->Collapsed);
}

// The batch command hides the parameters window and opens the batch window; the script command
// shows both the parameters window and the script window.
TEST_F(EditCommandsTest, BatchClosesTheParametersWindowAndScriptShowsBoth) {
  Form4->show();
  form->Batchprocessing1Click();
  EXPECT_FALSE(Form4->isVisible());
  EXPECT_TRUE(Form2->isVisible());
  Form2->hide();
  form->Script1Click();
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_TRUE(Form14->isVisible());
}

}  // namespace
