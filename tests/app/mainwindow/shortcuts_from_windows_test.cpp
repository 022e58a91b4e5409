// The main window's shortcuts from the program's other windows: they run the
// main window's command from the parameters window and the tool windows,
// not while a modal window shadows the main one, and not the ones the
// add-text window takes away while a text is typed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include "automation/U_batch.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"
#include "tools/U_text.h"

namespace {

class ShortcutsFromWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows_.InstallPictures(NoisePicture(300, 200, 1), NoisePicture(300, 200, 2));
    main->Image2 = NoisePicture(300, 200, 3);
    main->SaveToHistory(hkResult);
    main->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void TearDown() override {
    for (QWidget* w : std::initializer_list<QWidget*>{Form9, Form4, Form2, main})
      if (w) w->hide();
  }
  // Makes the window the active one, as a click on its title does.
  static void Activate(QWidget* window) {
    // Shown first: the parameters window's showing brings the main window
    // forward, as the program's start does.
    window->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    window->raise();
    window->activateWindow();
    for (int i = 0; i < 5 && QApplication::activeWindow() != window; ++i) QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
  }
  // A key pressed and released in `to`, as the keyboard sends it there.
  static void Press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
  }

  MainAndParametersWindows windows_{[](WindowsInOrder& tools) { tools.Make(Form9); }};
  TForm1* main = windows_.main;
};

}  // namespace

TEST_F(ShortcutsFromWindowsTest, UndoAndRedoFromTheParametersWindow) {
  const int pos = main->History.Pos();
  Activate(Form4);
  Press(Form4, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(main->History.Pos(), pos - 1);
  // Redo only on Ctrl+Alt+Z.
  Press(Form4, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(main->History.Pos(), pos - 1);
  Press(Form4, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(main->History.Pos(), pos);
}

TEST_F(ShortcutsFromWindowsTest, UndoFromTheBatchWindowsList) {
  const int pos = main->History.Pos();
  Activate(Form2);
  Form2->ListBox1->setFocus();
  Press(Form2->ListBox1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(main->History.Pos(), pos - 1);
  Form2->close();
}

TEST_F(ShortcutsFromWindowsTest, NothingWhileAModalWindowShadowsTheMainWindow) {
  const int pos = main->History.Pos();
  Form4->setWindowModality(Qt::ApplicationModal);  // as the batch run shows it
  Activate(Form4);
  Press(Form4, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(main->History.Pos(), pos);
  Form4->hide();
  Form4->setWindowModality(Qt::NonModal);
}

TEST_F(ShortcutsFromWindowsTest, TheAddTextWindowKeepsTheKeysOfItsText) {
  const Bitmap24 source = main->Image1;
  const int pos = main->History.Pos();
  Activate(Form9);
  Form9->Edit1->setFocus();
  Form9->Edit1->setText("abc");
  // L and Ctrl+Z belong to the text: no rotation, no undo.
  Press(Form9->Edit1, Qt::Key_L, Qt::NoModifier, "l");
  EXPECT_TRUE(main->Image1.SamePixels(source));
  Press(Form9->Edit1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(main->History.Pos(), pos);
  Form9->close();
  // Given back once the window closes.
  EXPECT_EQ(main->Action("RotLeft1")->shortcut(), QKeySequence("L"));
  EXPECT_EQ(main->Action("Collerpressepapier1")->shortcut(), QKeySequence("Ctrl+V"));
}

TEST_F(ShortcutsFromWindowsTest, CtrlASelectsEveryFileOfTheBatchList) {
  const Bitmap24 source = main->Image1;
  Activate(Form2);
  Form2->ListBox1->addItems({"/a/1.jpg", "/a/2.jpg", "/a/3.jpg"});
  Form2->ListBox1->setFocus();
  Press(Form2->ListBox1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Form2->ListBox1->selectedItems().size(), 3);
  EXPECT_TRUE(main->Image1.SamePixels(source));  // no automatic contrast
  Form2->ListBox1->clear();
  Form2->close();
}
