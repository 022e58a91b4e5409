// The modify-source, resize and print-preview windows on a real display,
// for a person to look at: set VELLUMINE_LOOK to a folder and run under
// xvfb-run. Saves screenshots, the modified sources and a printed PDF.
#include <gtest/gtest.h>

#include <QFile>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

#include "imageio/picture_codec.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/startup.h"
#include "parameters/U_controls.h"
#include "platform/file_dialogs.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"
#include "tools/U_printpreview.h"
#include "tools/U_resize.h"
#include "tools/U_retouch.h"
#include "tests/support/look_display.h"

TEST(ToolWindowsLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the windows");
  const std::string out = folder.toStdString() + "/";
  ASSERT_TRUE(StartProgramOnDisplay(1500, 900));
  auto shot = [&folder](const QString& name) { ShootScreen(folder, name); };
  const auto install = ShowOnBothPanes;
  RunLoopFor(500);

  // Modify source: each slider moved and applied on the portrait.
  install(Portrait(1200, 900));
  const int values[5] = {40, 60, -50, -4, 5};
  for (int slider = 0; slider < 5; ++slider) {
    Form11->show();
    Form11->raise();
    RunLoopFor(300);
    Form11->TrackBars[slider]->setValue(values[slider]);
    RunLoopFor(600);
    shot(QString("modify-%1-preview.png").arg(slider + 1));
    Form11->Button2->click();
    RunLoopFor(300);
    SavePictureFile(out + "modify-" + std::to_string(slider + 1) + "-source.png", Form1->Image1);
  }
  // The 12-megapixel sky, sharpened as a whole.
  install(Sky(4000, 3000));
  Form11->show();
  Form11->TrackBars[3]->setValue(3);
  RunLoopFor(600);
  Form11->Button2->click();
  RunLoopFor(300);
  SavePictureFile(out + "modify-sky-12MP.jpg", Form1->Image1);

  // Resize by percent on the dark scene.
  install(DarkScene(1200, 800));
  Form10->show();
  RunLoopFor(300);
  Form10->Edit3->setText("50");
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier);
  QApplication::sendEvent(Form10->Edit3, &release);
  RunLoopFor(300);
  shot("resize-window.png");
  Form10->Button1->click();
  RunLoopFor(500);
  shot("resize-done.png");
  SavePictureFile(out + "resize-source.png", Form1->Image1);

  // Print preview: landscape, portrait, full page, a user offset; then a PDF.
  install(Portrait(1200, 900));
  Form6->show();
  Form6->raise();
  RunLoopFor(700);
  shot("print-landscape.png");
  Form6->RadioButton4->click();
  RunLoopFor(700);
  shot("print-portrait.png");
  Form6->RadioButton1->click();
  RunLoopFor(700);
  shot("print-fullpage.png");
  for (int i = 0; i < 30; ++i) Form6->UpDown2->Step(1);
  for (int i = 0; i < 20; ++i) Form6->UpDown3->Step(-1);
  Form6->Edit1->setText("60%");
  Form6->Edit1Done();
  RunLoopFor(700);
  shot("print-offset.png");
  // A PDF from an earlier run would bring up the overwrite question.
  QFile::remove(folder + "/printed.pdf");
  FileDialogs::SetResponder([&folder](const TFileDialogRequest&) -> std::optional<TFileDialogChoice> {
    return TFileDialogChoice{folder + "/printed.pdf", 1, {}};
  });
  Form6->Button2Click();
  FileDialogs::SetResponder({});
  QProcess::execute("pdftoppm", {"-r", "50", "-png", "-singlefile", folder + "/printed.pdf", folder + "/printed"});
  DestroyProgramWindows();
}
