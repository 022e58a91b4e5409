// The add-text window on a real display, for a person to look at: set
// VELLUMINE_LOOK to a folder and run under xvfb-run. Saves a screenshot of
// the window over its live text and the photo-like pictures with text
// written at three anchors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "imageio/picture_codec.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "platform/timer.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"
#include "parameters/U_controls.h"
#include "tools/U_text.h"

TEST(AddTextLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the window");
  const std::string out = folder.toStdString() + "/";
  ASSERT_TRUE(StartProgramOnDisplay(1500, 900));
  auto install = [](const Bitmap24& picture) {
    ShowOnBothPanes(picture);
    // A change of zoom fits both panes to the new pictures' sizes.
    Form1->SetZoom(100);
    Form1->SetZoom(50);
    Form1->CenterImages();
  };
  RunLoopFor(500);

  struct Look {
    const char* name;
    Bitmap24 picture;
    int points;
    TColor colour;
  };
  const Look looks[] = {{"portrait", Portrait(1200, 900), 28, clWhite},
                        {"sky", Sky(1600, 1000), 40, RGB(255, 230, 120)},
                        {"dark", DarkScene(1200, 800), 20, RGB(240, 240, 255)}};
  bool shot = false;
  for (const Look& look : looks) {
    install(look.picture);
    const std::pair<int, const char*> anchors[] = {
        {anTopLeft, "Top left"}, {anMiddle, "In the middle"}, {anBottomRight, "Vellumine, bottom right"}};
    for (const auto& [anchor, words] : anchors) {
      Form9->AnchorIndex = anchor;
      Form9->TextSize = look.points;
      Form9->TextColor = static_cast<int>(look.colour);
      Form9->show();
      Form9->Edit1->setText(words);
      RunLoopFor(300);
      if (!shot && anchor == anMiddle) {
        Form9->move(Form1->x() + 60, Form1->y() + 460);
        RunLoopFor(300);
        ShootScreen(folder, "add-text-window-live.png");
        shot = true;
      }
      Form9->Button1->click();
      RunLoopFor(200);
    }
    SavePictureFile(out + "add-text-" + look.name + ".png", Form1->Image2);
  }
  ShootScreen(folder, "add-text-after-ok.png");

  // "Add text" ticked in the parameters window: the render's final stage
  // writes the text by itself.
  install(Portrait(1200, 900));
  Form9->AnchorIndex = anBottomRight;
  Form9->TextSize = 24;
  Form9->Edit1->setText("Drawn with Vellumine");
  Form4->CheckBox4->setChecked(true);
  Form1->RequestDraw();
  for (int i = 0; i < 100 && (Form1->Busy || Form1->Timer1->Interval() != 0); ++i) RunLoopFor(100);
  RunLoopFor(500);
  SavePictureFile(out + "add-text-final-stage.png", Form1->Image2);
  ShootScreen(folder, "add-text-final-stage-screen.png");
  Form4->CheckBox4->setChecked(false);

  // Opened by the parameters window's "...", the window takes the keyboard
  // (under xvfb-run no window manager gives a new window any by itself; a
  // window manager that wants a user's click for it, as openbox does, sees
  // none in this test), so Esc closes it.
  Form4->show();
  RunLoopFor(300);
  Form4->activateWindow();
  RunLoopFor(300);
  Form4->Button3Click();
  RunLoopFor(500);
  EXPECT_TRUE(Form9->isActiveWindow());
  EXPECT_EQ(QApplication::focusWidget(), Form9->Edit1);
  ShootScreen(folder, "add-text-from-parameters.png");
  if (QWidget* focus = QApplication::focusWidget()) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &esc);
  }
  RunLoopFor(200);
  EXPECT_FALSE(Form9->isVisible());
  Form4->CheckBox4->setChecked(false);
  Form4->hide();
}
