// The retouch brush, the crop band, the full-screen view, the three window
// styles and a rotated result on a real display, for a person to look at:
// set VELLUMINE_LOOK to a folder and run under xvfb-run.
#include <gtest/gtest.h>

#include <QAction>
#include <QSlider>

#include "imageio/picture_codec.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "tests/app/app_support.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"

namespace {

TPaneMouse Mouse(int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
  TPaneMouse m;
  m.Pos = m.PanePos = QPoint(x, y);
  m.Global = QPoint(x, y);
  m.Button = button;
  m.Buttons = held;
  return m;
}

}  // namespace

TEST(BrushAndStylesLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the windows");
  const std::string out = folder.toStdString() + "/";
  ASSERT_TRUE(StartProgramOnDisplay(1500, 900));
  auto shot = [&folder](const QString& name) { ShootScreen(folder, name); };
  const Bitmap24 portrait = Portrait(1200, 900);
  auto install = [](const Bitmap24& picture) {
    ShowOnBothPanes(picture);
    Form1->SetZoom(50);
    Form1->TrackBar3Change();
    Form1->CenterImages();
    Form1->SaveToHistory(hkSource);
    Form1->SaveToHistory(hkResult);
  };
  install(portrait);
  RunLoopFor(500);

  // A brush stroke of the sepia effect across the face: the tint and the
  // ring while the button is held, the painted patch after the release.
  TheRenderHost().CurrentEffectOf = [] { return 19; };
  Form1->SetBrushMode(true);
  Form13->TrackBar1->setValue(60);
  RunLoopFor(300);
  const int x0 = 150, y0 = 200;
  Form1->Image2MouseDown(Mouse(x0, y0, Qt::LeftButton, Qt::LeftButton));
  for (int i = 0; i <= 60; ++i)
    Form1->Image2MouseMove(Mouse(x0 + 3 * i, y0 + (i % 20) * 2, Qt::NoButton, Qt::LeftButton));
  RunLoopFor(300);
  shot("brush-stroke.png");
  Form1->Image2MouseUp(Mouse(x0 + 180, y0, Qt::LeftButton, Qt::NoButton));
  RunLoopFor(300);
  shot("brush-result.png");
  SavePictureFile(out + "brush-result-picture.png", Form1->Image2);
  EXPECT_FALSE(Form1->Image2.SamePixels(portrait));
  // A fast stroke: the pointer reports only every 70th pixel of its way.
  Form1->Image2MouseDown(Mouse(x0, y0 + 160, Qt::LeftButton, Qt::LeftButton));
  for (int i = 1; i <= 5; ++i)
    Form1->Image2MouseMove(Mouse(x0 + 70 * i, y0 + 160 + (i % 2) * 40, Qt::NoButton, Qt::LeftButton));
  RunLoopFor(300);
  shot("brush-fast-stroke.png");
  Form1->Image2MouseUp(Mouse(x0 + 350, y0 + 200, Qt::LeftButton, Qt::NoButton));
  RunLoopFor(300);
  shot("brush-fast-result.png");
  Form1->SetBrushMode(false);
  TheRenderHost().CurrentEffectOf = {};
  RunLoopFor(300);

  // A crop band on the source, then cancelled.
  {
    ScriptedDialogs dialogs(TDialogAnswer::Cancel);
    Form1->CropStart();
    Form1->Image1MouseDown(Mouse(60, 80, Qt::LeftButton, Qt::LeftButton));
    Form1->Image1MouseMove(Mouse(320, 300, Qt::NoButton, Qt::LeftButton));
    RunLoopFor(300);
    shot("crop-band.png");
    Form1->Image1MouseUp(Mouse(320, 300, Qt::LeftButton, Qt::NoButton));
    EXPECT_TRUE(Form1->Image1.SamePixels(portrait));
  }
  RunLoopFor(300);

  // The full-screen view of the result, shot from inside its own loop and
  // closed by a click.
  QMetaObject::invokeMethod(
      Form7,
      [&] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        Form7->repaint();
        shot("full-screen.png");
        Form7->Image1Click();
      },
      Qt::QueuedConnection);
  Form1->Image2DblClick();
  RunLoopFor(400);

  // Each window style with the parameters window beside the main window.
  Form4->show();
  Form4->move(1000, 60);
  for (const auto& [action, name] : {std::pair{"Slate2", "emerald-light-slate"}, std::pair{"Obsidian2", "obsidian"},
                                     std::pair{"Carbon2", "charcoal-dark-slate"}}) {
    Form1->Action(action)->trigger();
    RunLoopFor(600);
    Form4->show();
    Form4->raise();
    RunLoopFor(300);
    shot(QString("style-%1.png").arg(name));
  }

  // The result turned a quarter to the right.
  Form4->hide();
  Form1->Action("RotRight1")->trigger();
  RunLoopFor(400);
  shot("rotated.png");
  EXPECT_EQ(Form1->Image2.Width(), portrait.Height());
}
