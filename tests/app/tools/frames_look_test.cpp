// The frames window and the six frame styles on a real display, for a
// person to look at: set VELLUMINE_LOOK to a folder and run under xvfb-run.
// Saves a screenshot of the window per style and the framed results of
// "Draw!" on photo-like pictures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include "imageio/picture_codec.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "tests/app/app_support.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"
#include "tools/U_controls2.h"
#include "tools/U_printpreview.h"

TEST(FramesLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the frames");
  const std::string out = folder.toStdString() + "/";
  ASSERT_TRUE(StartProgramOnDisplay(1500, 900));
  auto install = [](const Bitmap24& picture) {
    ShowOnBothPanes(picture);
    Form1->SetZoom(50);
    Form1->SetZoom(100);
    Form1->CenterImages();
  };
  RunLoopFor(500);

  // The window per style over the portrait.
  install(Portrait(900, 700));
  Form5->UpDown1->Position = 60;
  Form5->Edit1->setText("60");
  Form5->show();
  RunLoopFor(300);
  const char* names[6] = {"solid", "lined", "realistic", "coloured", "triptych", "brushstrokes"};
  for (int style = 0; style < 6; ++style) {
    Form5->ComboBox1->setCurrentIndex(style);
    Form5->ComboBox1Change();
    if (style == frColored) {
      Form5->TrackBars[0]->setValue(-60);
      Form5->TrackBars[2]->setValue(90);
    }
    RunLoopFor(800);
    ShootScreen(folder, QString("frames-window-%1.png").arg(names[style]));
  }
  Form5->close();
  RunLoopFor(200);

  // "Draw!" of the finishing stage alone with each style, on three pictures.
  TheRenderHost().CurrentEffectOf = [] { return 14; };
  Form4->CheckBox1->setChecked(true);
  struct Picture {
    const char* name;
    Bitmap24 picture;
  };
  const Picture pictures[] = {{"portrait", Portrait(900, 1200)}, {"sky", Sky(1200, 800)}, {"dark", DarkScene(1200, 800)}};
  for (const Picture& p : pictures) {
    for (int style = 0; style < 6; ++style) {
      install(p.picture);
      Form1->FrameType = style;
      Form5->UpDown1->Position = style == frTriptych ? 120 : 60;
      Form5->UpDown2->Position = 1 + (style * 5 + static_cast<int>(p.name[0])) % 12;
      Form5->UpDown3->Position = 1 + static_cast<int>(p.name[0]) % 5;
      ASSERT_TRUE(Form1->RequestDraw());
      RunLoopFor(800);
      for (int i = 0; i < 40 && Form1->Busy; ++i) RunLoopFor(200);
      SavePictureFile(out + "framed-" + p.name + "-" + names[style] + ".jpg", Form1->Image2);
    }
  }
  // Every realistic frame on the sky, and a 12-megapixel frame.
  for (int n = 1; n <= 12; ++n) {
    Bitmap24 r = Sky(1200, 800);
    Form5->AddFrame(r, n);
    SavePictureFile(out + "realistic-" + std::to_string(n) + ".jpg", r);
  }
  Bitmap24 big = Portrait(4000, 3000);
  Form5->AddFrame(big, 6);
  SavePictureFile(out + "realistic-6-12MP.jpg", big);
  TheRenderHost().CurrentEffectOf = {};
}
