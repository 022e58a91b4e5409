// The resize window: its fields as a model (key releases, percents, bars,
// the two boxes) and OK, which resamples both pictures and records them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QKeyEvent>

#include "automation/U_batch.h"
#include "imaging/core/primitives.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"
#include "tools/U_resize.h"
#include "tools/resize_model.h"

TEST(ResizeModel, DigitsAndTheirValue) {
  EXPECT_EQ(DigitsValue(""), 0);
  EXPECT_EQ(DigitsValue("0800"), 800);
  EXPECT_EQ(DigitsValue("99999999999999999999"), 2147483647);
}

TEST(ResizeModel, KeyReleasesKeepTheRatio) {
  struct Case {
    int w, h;
    char field;  // W, H: pixels; w, h: percent
    std::string typed;
    std::string width, height, widthPercent, heightPercent;
  };
  const std::vector<Case> cases = {
      {1000, 750, 'W', "800", "800", "600", "80", "80"},
      {333, 500, 'W', "100", "100", "150", "30", "30"},
      {1000, 750, 'H', "375", "500", "375", "50", "50"},
      {1000, 750, 'W', "5000", "3000", "2250", "300", "300"},
      {1000, 750, 'w', "500", "3000", "2250", "300", "300"},
      {1000, 750, 'w', "50", "500", "375", "50", "50"},
      {1000, 750, 'W', "8x", "1000", "750", "100", "100"},
      {1000, 750, 'w', "x", "1000", "750", "100", "100"},
      {1000, 750, 'W', "", "0", "0", "0", "0"},
      // 0 % is 0 x 0 (which OK refuses), not a width of 1 beside a height of 0.
      {1000, 750, 'w', "0", "0", "0", "0", "0"},
      {1000, 750, 'w', "", "0", "0", "0", "0"},
      {1000, 750, 'h', "0", "0", "0", "0", "0"},
      {1000, 750, 'W', "99999999999999999999", "3000", "2250", "300", "300"},
      // The layer's limits come before 3 x the source size.
      {20000, 100, 'W', "60000", "32768", "163", "163", "163"},
      // A side the layer stops: the other side follows it, the percents say what is asked for.
      {12000, 9000, 'w', "300", "19992", "15001", "166", "166"},
      {12000, 9000, 'W', "32768", "19992", "15001", "166", "166"},
      {12000, 9000, 'h', "300", "19992", "15001", "166", "166"},
      {9000, 12000, 'h', "200", "11250", "15001", "125", "125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.field) + " '" + c.typed + "' on " + std::to_string(c.w));
    TResizeModel m;
    m.Activate(c.w, c.h);
    switch (c.field) {
      case 'W': m.Edit1 = c.typed; m.WidthKeyUp(); break;
      case 'H': m.Edit2 = c.typed; m.HeightKeyUp(); break;
      case 'w': m.Edit3 = c.typed; m.WidthPercentKeyUp(); break;
      case 'h': m.Edit4 = c.typed; m.HeightPercentKeyUp(); break;
    }
    EXPECT_EQ(m.Edit1, c.width);
    EXPECT_EQ(m.Edit2, c.height);
    EXPECT_EQ(m.Edit3, c.widthPercent);
    EXPECT_EQ(m.Edit4, c.heightPercent);
    EXPECT_EQ(m.ScrollBar1, std::clamp(DigitsValue(c.width), 1, m.MaxWidth()));
    EXPECT_EQ(m.ScrollBar2, std::clamp(DigitsValue(c.height), 1, m.MaxHeight()));
    EXPECT_LE(DigitsValue(m.Edit1), MaxResizeWidth);
    EXPECT_LE(DigitsValue(m.Edit2), MaxResizeHeight);
  }
  // Without the ratio only the side past its limit stops, and its percent with it.
  TResizeModel m;
  m.Activate(12000, 9000);
  m.CheckBox1 = false;
  m.Edit3 = "300";
  m.WidthPercentKeyUp();
  EXPECT_EQ(m.Edit1, "32768");
  EXPECT_EQ(m.Edit3, "273");
  EXPECT_EQ(m.Edit2, "9000");
  // What OK asks for stays within the layer's limits, in proportion.
  m.CheckBox1 = true;
  m.Edit1 = "40000";
  m.Edit2 = "30000";
  m.KeepWithinLimits();
  EXPECT_EQ(m.RequestedHeight(), 15001);
  EXPECT_EQ(m.RequestedWidth(), 19992);
}

TEST(ResizeModel, BoxesAndBars) {
  TResizeModel m;
  m.Activate(1000, 750);
  m.DesktopSizeTicked(1920, 1080);
  EXPECT_EQ(m.Edit1, "1920");
  EXPECT_EQ(m.Edit2, "1080");
  EXPECT_EQ(m.Edit3, "192");
  EXPECT_EQ(m.Edit4, "144");
  EXPECT_FALSE(m.CheckBox1);
  EXPECT_TRUE(m.CheckBox2);
  // Without the ratio a width leaves the height alone.
  m.Edit1 = "500";
  m.WidthKeyUp();
  EXPECT_EQ(m.Edit2, "1080");
  EXPECT_EQ(m.Edit3, "50");
  EXPECT_FALSE(m.CheckBox2);
  m.KeepRatioTicked();
  EXPECT_EQ(m.Edit2, "375");
  EXPECT_EQ(m.Edit4, "50");
  m.HeightBarMoved(1500);
  EXPECT_EQ(m.Edit1, "2000");
  EXPECT_EQ(m.Edit3, "200");
  EXPECT_EQ(m.ScrollBar1, 2000);
}

namespace {

class ResizeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm10;
    Form10 = form;
    form->DesktopSize = [] { return QSize(1920, 1080); };
    // Stands in for the main window's resample of both pictures.
    form->ResizeSource = [this](int w, int h) {
      ++resizes;
      Bitmap24 source(w, h), result(w, h);
      StretchBilinear(main->Image1, source);
      StretchBilinear(main->Image2, result);
      windows.UsePictures(std::move(source), std::move(result));
    };
    windows.UsePictures(NoisePicture(1000, 750, 3), NoisePicture(1000, 750, 4));
    main->SourceName = "photo.jpg";
    steps = main->History.Pos();
    form->show();
  }
  void TearDown() override {
    delete form;
  }
  // Types text into an edit as the user does: replaced, then a key released.
  void Type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    Key(edit, QEvent::KeyRelease, Qt::Key_5);
  }
  static void Key(QWidget* to, QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
  }

  MainAndParametersWindows windows;
  TForm1* main = windows.main;
  TForm10* form = nullptr;
  int steps = 0;
  int resizes = 0;
};

}  // namespace

TEST_F(ResizeWindowTest, ActivationShowsTheSourceSize) {
  EXPECT_EQ(form->Edit1->text(), "1000");
  EXPECT_EQ(form->Edit2->text(), "750");
  EXPECT_EQ(form->Edit3->text(), "100");
  EXPECT_EQ(form->ScrollBar1->maximum(), 3000);
  EXPECT_EQ(form->ScrollBar2->maximum(), 2250);
  EXPECT_EQ(form->ScrollBar1->value(), 1000);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_FALSE(form->CheckBox2->isChecked());
  Type(form->Edit1, "800");
  EXPECT_EQ(form->Edit2->text(), "600");
  EXPECT_EQ(form->Edit4->text(), "80");
  EXPECT_EQ(form->ScrollBar2->value(), 600);
  form->CheckBox2->click();
  EXPECT_EQ(form->Edit3->text(), "192");
  EXPECT_FALSE(form->CheckBox1->isChecked());
}

// The percent edit is ready for a number when the window shows: the key
// release of the Ctrl+R that opened it keeps the selection, a digit typed
// replaces the text, and an emptied edit's 0 gives way to the next digit.
TEST_F(ResizeWindowTest, ThePercentIsSelectedAndTypingReplacesIt) {
  const auto press = [](QWidget* to, int key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &up);
  };
  EXPECT_EQ(form->focusWidget(), form->Edit3);
  EXPECT_EQ(form->Edit3->selectedText(), "100");
  Key(form->Edit3, QEvent::KeyRelease, Qt::Key_R);  // the shortcut's keys coming up
  Key(form->Edit3, QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_EQ(form->Edit3->selectedText(), "100");
  press(form->Edit3, Qt::Key_5, "5");
  EXPECT_EQ(form->Edit3->text(), "5");
  EXPECT_EQ(form->Edit1->text(), "50");
  press(form->Edit3, Qt::Key_Backspace, {});
  EXPECT_EQ(form->Edit3->text(), "0");
  EXPECT_EQ(form->Edit1->text(), "0");
  EXPECT_EQ(form->Edit2->text(), "0");
  press(form->Edit3, Qt::Key_5, "5");
  press(form->Edit3, Qt::Key_0, "0");
  EXPECT_EQ(form->Edit3->text(), "50");
  EXPECT_EQ(form->Edit1->text(), "500");
  EXPECT_EQ(form->Edit2->text(), "375");
}

TEST_F(ResizeWindowTest, OkBelowTwoPixelsChangesNothing) {
  ScriptedDialogs boxes;
  for (const char* typed : {"", "1"}) {
    Type(form->Edit1, typed);
    EXPECT_FALSE(form->Button1Click());
  }
  EXPECT_EQ(resizes, 0);
  EXPECT_EQ(main->History.Pos(), steps);
  EXPECT_EQ(main->Image1.Width(), 1000);
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].Text, ResizeTooSmallMessage);
  EXPECT_EQ(boxes.requests[0].Kind, TDialogKind::Warning);
  // A later percent still divides by the real source size.
  Type(form->Edit3, "50");
  EXPECT_EQ(form->Edit1->text(), "500");
}

TEST_F(ResizeWindowTest, OkResamplesBothPicturesAndResetsThePreview) {
  Form4->TrackBar6->setValue(95);
  Form4->PreviewOrigin = {10, 10};
  Type(form->Edit3, "50");
  Key(form->Edit3, QEvent::KeyPress, Qt::Key_Return);  // Enter anywhere is OK
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(main->Image1.Width(), 500);
  EXPECT_EQ(main->Image1.Height(), 375);
  EXPECT_EQ(main->Image2.Width(), 500);
  EXPECT_EQ(main->Image2.Height(), 375);
  EXPECT_EQ(main->SourceWidth, 500);
  EXPECT_EQ(main->Label1->text(), "photo.jpg - 500x375");
  EXPECT_EQ(main->History.Pos(), steps + 2);
  EXPECT_EQ(main->History.KindAt(steps + 1), hkSource);
  EXPECT_EQ(main->History.KindAt(steps + 2), hkResult);
  EXPECT_EQ(Form4->PreviewZoom, 100);
  EXPECT_EQ(Form4->TrackBar6->value(), 25);
  EXPECT_EQ(Form4->PreviewOrigin, (TPreviewOrigin{150, 87}));
  EXPECT_FALSE(form->isVisible());
}
