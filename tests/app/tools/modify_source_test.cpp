// The modify-source window: its filter chain (recorded), the preview block
// and drag, and "Apply changes", which replaces the source only with a
// finished chain.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/U_batch.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "platform/startup_arguments.h"
#include "platform/timer.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"
#include "tools/U_retouch.h"
#include "tools/modify_source.h"

namespace {

// Records each filter call as text and changes the picture a little, so a
// replaced source shows; can stop the run or fail at a chosen call.
class RecordingFilters : public TModificationFilters {
 public:
  // Every filter call in the order made, as text such as "contrast 127 -40"; the tests compare it
  // whole against the expected sequence.
  std::vector<std::string> calls;
  // A call whose text equals failAt throws after being recorded; one equal to abortAt asks
  // abortHost to stop rendering.
  std::string abortAt, failAt;
  // Without a host set, abortAt has no effect.
  RenderHost* abortHost = nullptr;

  // Median returns a new picture instead of working in place, so it records through the host
  // overload, which leaves src alone, and touches only the copy it returns.
  Bitmap24 Median(const Bitmap24& src, int size, RenderHost& host) override {
    Note("median " + std::to_string(size), host);
    Bitmap24 out = src;
    Touch(out);
    return out;
  }
  // The in-place filters record the call and then touch the target, so each one alters the
  // picture.
  void Brightness(Bitmap24& t, int s) override { Note("brightness " + std::to_string(s), t); }
  void Contrast(Bitmap24& t, int pivot, int s) override {
    Note("contrast " + std::to_string(pivot) + " " + std::to_string(s), t);
  }
  // These receive a host but use the picture overload of Note, so they too change the target.
  void LocalContrast(Bitmap24& t, int s, RenderHost&) override { Note("local contrast " + std::to_string(s), t); }
  void Saturation(Bitmap24& t, int s, RenderHost&) override { Note("saturation " + std::to_string(s), t); }
  void Sharpen(Bitmap24& t) override { Note("sharpen", t); }
  void BoxBlur(Bitmap24& t) override { Note("box", t); }
  void Soften(Bitmap24& t) override { Note("soften", t); }

 private:
  // Adds one to the first byte of the middle pixel of the middle row, counting three bytes a
  // pixel; on a 20 x 20 picture that is byte 30 of row 10. An empty picture is left as it is.
  static void Touch(Bitmap24& t) {
    if (!t.Empty()) t.Row(t.Height() / 2)[3 * (t.Width() / 2)] += 1;
  }
  // The call is stored before either check, so a failing or stopping call still shows in calls; a
  // call matching both failAt and abortAt throws before any abort is requested.
  void Record(const std::string& call) {
    calls.push_back(call);
    if (call == failAt) throw std::runtime_error("injected failure");
    if (call == abortAt && abortHost) abortHost->SetAbortRendering();
  }
  void Note(const std::string& call, RenderHost&) { Record(call); }
  void Note(const std::string& call, Bitmap24& t) {
    Record(call);
    Touch(t);
  }
};

}  // namespace

TEST(ModifySourceChain, CallsEachFilterAsTheSlidersSay) {
  struct Case {
    TSourceModification values;
    std::vector<std::string> calls;
  };
  // Each case pairs slider values with the exact calls expected. The first value feeds brightness
  // and the third saturation; a negative second value gives contrast with pivot 127 and a positive
  // one local contrast at twice the value; a negative fourth value gives box and soften passes, a
  // positive one that many sharpen passes; a fifth value of 9 adds a median of 11 before
  // everything else.
  const std::vector<Case> cases = {
      {{}, {"brightness 0", "local contrast 0", "saturation 0"}},
      {{0, 0, 0, 0, 9}, {"median 11", "brightness 0", "local contrast 0", "saturation 0"}},
      {{0, -40, 0, 0, 0}, {"brightness 0", "contrast 127 -40", "saturation 0"}},
      {{0, 40, 0, 0, 0}, {"brightness 0", "local contrast 80", "saturation 0"}},
      {{12, 0, -7, 0, 0}, {"brightness 12", "local contrast 0", "saturation -7"}},
      {{0, 0, 0, -5, 0}, {"brightness 0", "local contrast 0", "saturation 0", "box", "box", "soften", "soften", "soften"}},
      {{0, 0, 0, -2, 0}, {"brightness 0", "local contrast 0", "saturation 0", "soften", "soften"}},
      {{0, 0, 0, 3, 0}, {"brightness 0", "local contrast 0", "saturation 0", "sharpen", "sharpen", "sharpen"}},
  };
  for (const Case& c : cases) {
    // A fresh recorder and host per case, so calls hold only this case's sequence.
    RecordingFilters filters;
    RecordingHost host;
    Bitmap24 target = NoisePicture(20, 20, 1);
    EXPECT_TRUE(ModifySourceChain(target, c.values, host, filters));
    EXPECT_EQ(filters.calls, c.calls);
  }
}

// Without a filters argument the chain uses its built-in filters; only the changed pixels and the
// return value are checked, not the filter order.
TEST(ModifySourceChain, RealFiltersChangeThePictureAndStopOnAbort) {
  RecordingHost host;
  const Bitmap24 source = NoisePicture(40, 30, 2);
  Bitmap24 target = source;
  EXPECT_TRUE(ModifySourceChain(target, {30, 20, -50, -5, 3}, host));
  EXPECT_FALSE(target.SamePixels(source));
  // Raising the host's abort flag before the run makes the chain return false.
  host.abort = true;
  Bitmap24 stopped = source;
  EXPECT_FALSE(ModifySourceChain(stopped, {30, 20, -50, -5, 3}, host));
}

TEST(ModifySourcePreview, BlockBorderAndDrag) {
  // Each pixel's blue byte is its x and its green byte its y, so a block pixel names the source
  // pixel it shows; both stay under 256 here.
  const Bitmap24 source = MakePicture(200, 180, [](int x, int y) { return Bgr{uint8_t(x), uint8_t(y), 9}; });
  // From origin (110, 0) block x shows source x + 110 and block y shows source y, border columns
  // included.
  const Bitmap24 block = ModifyPreviewBlock(source, {110, 0});
  ASSERT_EQ(block.Width(), 150);
  EXPECT_EQ(PixelAt(block, 0, 50), (Bgr{0, 0, 0}));     // outer border
  EXPECT_EQ(PixelAt(block, 1, 50), (Bgr{0, 0, 0}));     // inner border
  EXPECT_EQ(PixelAt(block, 148, 50), (Bgr{0, 0, 0}));
  EXPECT_EQ(PixelAt(block, 5, 50), (Bgr{115, 50, 9}));  // source (115, 50)
  // Block column 100 would be source column 210, beyond the 200-pixel width.
  EXPECT_EQ(PixelAt(block, 100, 50), Grey(255));        // past the source: white

  struct Case {
    TPoint from;
    int dx, dy, w, h;
    TPoint to;
  };
  // Expected origins keep a 150 x 150 block inside the picture: (110, 0) on a 200-wide picture
  // becomes 200 − 150 = 50, a picture narrower than 150 pins it to 0, (200, 100) moved far clamps
  // to (400 − 150, 300 − 150) = (250, 150), and the origin moves opposite the mouse, so dx 10, dy
  // −5 takes (50, 20) to (40, 25).
  for (const Case& c : {Case{{110, 0}, 0, 0, 200, 180, {50, 0}},   // the first move brings it back
                        Case{{110, 0}, 0, 0, 120, 180, {0, 0}},    // narrower than 150
                        Case{{50, 20}, 10, -5, 400, 300, {40, 25}},  // against the mouse
                        Case{{10, 10}, 30, 30, 400, 300, {0, 0}},
                        Case{{200, 100}, -500, -500, 400, 300, {250, 150}}}) {
    const TPoint to = DragModifyOrigin(c.from, c.dx, c.dy, c.w, c.h);
    EXPECT_EQ(to.X, c.to.X);
    EXPECT_EQ(to.Y, c.to.Y);
  }
}

namespace {

// Builds the modify-source window for each test and makes it the global Form11 before showing it,
// so code reaching the window through that global sees this instance.
class ModifySourceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm11;
    Form11 = form;
    form->Filters = &filters;
    windows.UsePictures(NoisePicture(300, 200, 7), NoisePicture(300, 200, 7));
    // The copy of the source taken before showing is what Apply results are compared with.
    before = main->Image1;
    form->show();
    // History position and the recorder are taken after show, so steps and filter calls made by
    // opening the window are not counted.
    steps = main->History.Pos();
    filters.calls.clear();
  }
  void TearDown() override {
    delete form;
  }
  int NewSteps() const { return main->History.Pos() - steps; }

  // Declared before main, whose initializer reads windows.main; members are built in declaration
  // order, so moving it below main would read an unbuilt object.
  MainAndParametersWindows windows;
  TForm1* main = windows.main;
  TForm11* form = nullptr;
  RecordingFilters filters;
  Bitmap24 before;
  int steps = 0;
};

}  // namespace

TEST_F(ModifySourceWindowTest, ShowingStartsAtTheDesignOriginAndReset) {
  // LastMoved holds one more than the index of the last slider moved, as the later tests show
  // (slider 0 gives 1, slider 3 gives 4), and −1 when none has moved.
  EXPECT_EQ(form->LastMoved, -1);
  EXPECT_EQ(form->Origin.X, 110);
  EXPECT_EQ(form->Origin.Y, 0);
  EXPECT_TRUE(form->Preview.SamePixels(ModifyPreviewBlock(main->Image1, {110, 0})));
  for (QSlider* t : form->TrackBars) EXPECT_EQ(t->focusPolicy(), Qt::NoFocus);
  // Activation stops the parameters window's preview and hides it.
  Form4->show();
  // Cleared first, so the true seen after FormActivate comes from activation.
  Form2->AbortRendering = false;
  form->FormActivate();
  EXPECT_FALSE(Form4->isVisible());
  EXPECT_TRUE(Form2->AbortRendering);
  // Closing this window shows the parameters window again.
  form->close();
  EXPECT_TRUE(Form4->isVisible());
}

TEST_F(ModifySourceWindowTest, ApplyWithNothingMovedKeepsTheSourceAndAddsAStep) {
  // Button2 is Apply changes. With no slider moved the source stays pixel for pixel, but a source
  // step is still added, the window closes and CheckBox1 ends unchecked.
  form->Button2->click();
  EXPECT_TRUE(main->Image1.SamePixels(before));
  EXPECT_EQ(NewSteps(), 1);
  EXPECT_EQ(main->History.KindAt(main->History.Pos()), hkSource);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->CheckBox1->isChecked());
}

TEST_F(ModifySourceWindowTest, ApplyAfterAMoveChangesTheWholeSource) {
  // Moving slider 0 records LastMoved 1 and arms Timer1 for 200 ms.
  form->TrackBars[0]->setValue(25);
  EXPECT_EQ(form->LastMoved, 1);
  EXPECT_EQ(form->Timer1->Interval(), 200);
  Form4->show();  // already shown, so closing this window does not re-arm it
  // Its timer is zeroed so the 100 checked after Apply is set by the apply.
  Form4->Timer1->SetInterval(0);
  form->Button2->click();
  EXPECT_FALSE(main->Image1.SamePixels(before));
  // The whole 300-pixel-wide source is processed, not only the preview block.
  EXPECT_EQ(main->Image1.Width(), 300);
  EXPECT_EQ(filters.calls.front(), "brightness 25");
  EXPECT_EQ(form->LastMoved, -1);
  EXPECT_EQ(Form4->Timer1->Interval(), 100);
  EXPECT_EQ(NewSteps(), 1);
  EXPECT_FALSE(main->Busy);
}

TEST_F(ModifySourceWindowTest, AStoppedOrFailedApplyLeavesSourceAndHistory) {
  ScriptedDialogs boxes;
  // Slider 1 at 30 becomes local contrast 60, the doubling seen in the chain table; the recorder
  // stops the program's render host there.
  form->TrackBars[1]->setValue(30);
  filters.abortAt = "local contrast 60";
  filters.abortHost = &TheRenderHost();
  form->Button2->click();
  // A stopped apply leaves source and history untouched and shows no message.
  EXPECT_TRUE(main->Image1.SamePixels(before));
  EXPECT_EQ(NewSteps(), 0);
  EXPECT_TRUE(boxes.requests.empty());  // quietly
  EXPECT_FALSE(main->Busy);

  // Cleared, and abortAt emptied, so the second apply runs on to the injected failure at
  // "saturation 0".
  Form2->AbortRendering = false;
  filters.abortAt.clear();
  filters.failAt = "saturation 0";
  form->Button2->click();
  EXPECT_TRUE(main->Image1.SamePixels(before));
  EXPECT_EQ(NewSteps(), 0);
  // The thrown failure is shown in one message, and Busy and Proceeding are cleared afterwards.
  ASSERT_EQ(boxes.requests.size(), 1u);  // the failure's message
  EXPECT_FALSE(main->Busy);
  EXPECT_FALSE(form->Proceeding);
}

TEST_F(ModifySourceWindowTest, ADraggedThumbRunsTheChainOnceAfterItsRelease) {
  QSlider* blur = form->TrackBars[3];
  // Holding the thumb down: values change and the label follows, but the timer stays off.
  blur->setSliderDown(true);
  for (int v = -1; v >= -5; --v) blur->setValue(v);
  EXPECT_EQ(form->ValueLabels[3]->text(), "-5");
  EXPECT_EQ(form->Timer1->Interval(), 0);  // nothing counts while the thumb is held
  blur->setSliderDown(false);               // the release
  // Releasing counts the move as slider 3's (LastMoved 4) and arms the 200 ms timer.
  EXPECT_EQ(form->LastMoved, 4);
  // At 199 ms nothing has run; one more millisecond fires the timer and the chain runs once with
  // the −5 blur calls.
  RunLoopFor(199);
  EXPECT_TRUE(filters.calls.empty());
  RunLoopFor(1);
  EXPECT_EQ(filters.calls, (std::vector<std::string>{"brightness 0", "local contrast 0", "saturation 0", "box", "box",
                                                      "soften", "soften", "soften"}));
  // A further second adds no call, so one arming runs the chain once.
  RunLoopFor(1000);
  EXPECT_EQ(filters.calls.size(), 8u);
  // The preview changed, the source did not.
  EXPECT_FALSE(form->Preview.SamePixels(ModifyPreviewBlock(main->Image1, form->Origin)));
  EXPECT_TRUE(main->Image1.SamePixels(before));
}

TEST_F(ModifySourceWindowTest, DragMovesTheBlockAndArmsThePreviewOnRelease) {
  form->Image1MouseDown(50, 50);
  // Mouse from (50, 50) to (40, 45) is dx −10, dy −5; the origin moves the other way, from (110,
  // 0) to (120, 5), which fits the 300 x 200 picture.
  form->Image1MouseMove(40, 45);  // the block follows the picture under the mouse
  EXPECT_EQ(form->Origin.X, 120);
  EXPECT_EQ(form->Origin.Y, 5);
  EXPECT_TRUE(form->Preview.SamePixels(ModifyPreviewBlock(main->Image1, {120, 5})));
  // Dragging does not arm the preview; the mouse release does.
  EXPECT_EQ(form->Timer1->Interval(), 0);
  form->Image1MouseUp();
  EXPECT_EQ(form->Timer1->Interval(), 200);
}

TEST_F(ModifySourceWindowTest, ResetValuesCountsOnlySlidersThatChange) {
  form->TrackBars[2]->setValue(-30);
  // LastMoved and the timer are cleared so only the reset's effect is seen.
  form->LastMoved = -1;
  form->Timer1->SetInterval(0);
  // Button3 resets the sliders; slider 2 is the only one off zero, so it alone changes and
  // LastMoved becomes 3 with the timer armed.
  form->Button3->click();
  EXPECT_EQ(form->TrackBars[2]->value(), 0);
  EXPECT_EQ(form->LastMoved, 3);
  EXPECT_EQ(form->Timer1->Interval(), 200);
}

// A picture opened while the window is open: the preview shows it, not the
// picture before, and the settings run on it.
TEST_F(ModifySourceWindowTest, ANewSourceReachesTheOpenWindow) {
  // Moving a slider first gives the window a setting to run on the new picture.
  form->TrackBars[0]->setValue(25);
  const Bitmap24 other = NoisePicture(400, 300, 9);
  // The new source replaces Work and the preview, which is cut at the kept origin (110, 0), and
  // the preview timer is armed.
  main->InstallNewSource(other);
  EXPECT_TRUE(form->Work.SamePixels(other));
  EXPECT_TRUE(form->Preview.SamePixels(ModifyPreviewBlock(other, {110, 0})));
  EXPECT_EQ(form->Timer1->Interval(), 200);
}
