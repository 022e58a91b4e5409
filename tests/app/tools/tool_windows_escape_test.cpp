// Esc in the tool windows: it closes each as its close button or "Cancel"
// does, with the same closing steps.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "mainwindow/U_Main.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"
#include "tools/U_printpreview.h"
#include "tools/U_retouch.h"
#include "tools/U_text.h"

namespace {

class ToolWindowsEscapeTest : public ::testing::Test {
 protected:
  void SetUp() override { windows_.InstallPictures(NoisePicture(400, 300, 1), NoisePicture(400, 300, 2)); }
  static void Escape(QWidget* to) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
  }
  MainAndParametersWindows windows_{[](WindowsInOrder& tools) {
    tools.Make(Form9);
    tools.Make(Form11);
    tools.Make(Form13);
    tools.Make(Form6);
  }};
  TForm1* main = windows_.main;
};

}  // namespace

TEST_F(ToolWindowsEscapeTest, EscClosesEachToolWindowWithItsClosingSteps) {
  // Add text: the live text goes, the result is as before, no step.
  const Bitmap24 result = main->Image2;
  const int steps = main->History.Pos();
  Form9->show();
  ASSERT_TRUE(Form9->TextPreviewDrawn);
  Escape(Form9->Edit1);
  EXPECT_FALSE(Form9->isVisible());
  EXPECT_FALSE(Form9->TextPreviewDrawn);
  EXPECT_TRUE(main->Image2.SamePixels(result));
  EXPECT_EQ(main->History.Pos(), steps);

  // Modify source: the source stays, the parameters window comes back.
  const Bitmap24 source = main->Image1;
  Form11->show();
  Form4->hide();
  Form11->TrackBars[0]->setValue(60);
  Escape(Form11);
  EXPECT_FALSE(Form11->isVisible());
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_TRUE(main->Image1.SamePixels(source));
  // Also once the events the closing left behind have run.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_FALSE(Form11->isVisible());
  EXPECT_TRUE(Form4->isVisible());

  // Retouch brush: the brush goes off.
  main->SetBrushMode(true);
  ASSERT_TRUE(Form13->isVisible());
  Escape(Form13);
  EXPECT_FALSE(Form13->isVisible());
  EXPECT_FALSE(main->BrushMode);

  // Print preview: closes, nothing printed.
  Form6->show();
  Escape(Form6->Edit1);
  EXPECT_FALSE(Form6->isVisible());

  // Another key leaves a window open.
  Form6->show();
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(Form6, &a);
  EXPECT_TRUE(Form6->isVisible());
  Form6->close();
}

// The add-text window opened by the parameters window's "..." takes the
// keyboard: the keys typed next, Esc among them, go to it.
TEST_F(ToolWindowsEscapeTest, TheAddTextWindowFromTheParametersWindowTakesTheKeyboard) {
  main->show();
  Form4->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  Form4->activateWindow();
  for (int i = 0; i < 5 && QApplication::activeWindow() != Form4; ++i) QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), Form4);
  Form4->Button3Click();
  for (int i = 0; i < 5 && QApplication::activeWindow() != Form9; ++i) QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), Form9);
  ASSERT_EQ(QApplication::focusWidget(), Form9->Edit1);
  Escape(QApplication::focusWidget());
  EXPECT_FALSE(Form9->isVisible());
  Form4->hide();
  main->hide();
}
