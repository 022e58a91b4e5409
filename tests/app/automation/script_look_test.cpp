// The script window on a real display, for a person to look at: set
// VELLUMINE_LOOK to a folder and run under xvfb-run. A two-effect script with
// a frame is written through the pop-up, saved, loaded again, run once to
// its end and once stopped with Esc; screenshots mid-run and after, and the
// results as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTableWidget>
#include <fstream>

#include "automation/U_script.h"
#include "imageio/picture_codec.h"
#include "languages/language_choice.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "platform/file_dialogs.h"
#include "tests/app/app_support.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"

TEST(ScriptLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the script window");
  const std::string out = folder.toStdString() + "/";
  ASSERT_TRUE(StartProgramOnDisplay(1100, 760));
  const Bitmap24 portrait = Portrait(900, 700);
  ShowOnBothPanes(portrait);
  Form1->SetZoom(50);
  Form1->CenterImages();
  RunLoopFor(300);

  // F5 opens the window beside the parameters window.
  Form1->Action("Scripting1")->trigger();
  RunLoopFor(1200);  // past the click guard
  ASSERT_TRUE(Form14->isVisible());
  Form14->move(20, 420);
  RunLoopFor(200);

  // Two effects written through "Add current effect", the frame ticked.
  for (int effect : {19, 12}) {
    Form4->Selection.SelectItem(TForm14::getitemnumber(effect));
    Form4->Selection.ListBox1Click();
    RunLoopFor(300);
    Form14->AddCurrentEffect1Click();
  }
  Form4->CheckBox1->setChecked(true);
  RunLoopFor(300);
  ShootScreen(folder, "script-window.png");

  // Saved, emptied, loaded again.
  const QString file = folder + "/two-effects.vls";
  FileDialogs::SetResponder([file](const TFileDialogRequest&) -> std::optional<TFileDialogChoice> {
    return TFileDialogChoice{file, 1, {}};
  });
  Form14->Savescript1Click();
  {
    ScriptedDialogs ok(TDialogAnswer::Ok);
    Form14->Newscript1Click();
  }
  EXPECT_EQ(Form14->Grid.Cell(ScriptCodeColumn, 1), "");
  Form14->Loadscript1Click();
  FileDialogs::SetResponder({});
  EXPECT_EQ(Form14->Grid.Cell(ScriptCodeColumn, 1), "19");
  EXPECT_EQ(Form14->Grid.Cell(ScriptCodeColumn, 2), "12");
  RunLoopFor(700);
  ShootScreen(folder, "script-loaded.png");

  // A whole run: both effects bare, then the frame on the last result.
  int shots = 0;
  Form1->Seams.OnFinishing = [&](int effect) {
    if (shots++ == 0) ShootScreen(folder, QString("script-mid-run-%1.png").arg(effect));
  };
  Form14->SpeedButton1Click();
  for (int i = 0; i < 600 && (Form14->Timer2->Running() || Form14->Running()); ++i) RunLoopFor(100);
  ASSERT_FALSE(Form14->Running());
  EXPECT_TRUE(Form1->Image1.SamePixels(portrait));
  EXPECT_GT(Form1->Image2.Width(), portrait.Width());  // framed
  EXPECT_TRUE(Form4->CheckBox1->isChecked());
  RunLoopFor(500);
  ShootScreen(folder, "script-done.png");
  SavePictureFile(out + "script-result.jpg", Form1->Image2);

  // Again, stopped with Esc while row 2 renders: answered OK.
  Form1->Seams.OnFinishing = {};
  int rendersSeen = 0;
  bool escSent = false;
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  dialogs.during = [&] { ShootScreen(folder, "script-stop-question.png"); };
  QObject::connect(Form1->ProgressBar1, &QProgressBar::valueChanged, Form1, [&](int value) {
    if (value == 0) ++rendersSeen;
    if (rendersSeen >= 2 && value >= 40 && !escSent && Form1->Busy) {
      escSent = true;
      ShootScreen(folder, "script-row2-rendering.png");
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(Form1, &esc);
    }
  });
  Form14->SpeedButton1Click();
  for (int i = 0; i < 600 && (Form14->Timer2->Running() || Form14->Running()); ++i) RunLoopFor(100);
  ASSERT_FALSE(Form14->Running());
  EXPECT_TRUE(escSent);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Do you really wish to stop the process?"});
  EXPECT_TRUE(Form1->Image1.SamePixels(portrait));
  EXPECT_TRUE(Form4->CheckBox1->isChecked());
  RunLoopFor(500);
  ShootScreen(folder, "script-stopped.png");
  SavePictureFile(out + "script-stopped-result.jpg", Form1->Image2);

  // The window in languages of other scripts, its grid as written.
  Form14->show();
  Form14->raise();
  for (const char* name : {"Japanese", "Arab", "Russian"}) {
    SetLanguage(*Form1, *FindUiLanguage(name));
    RunLoopFor(400);
    ShootScreen(folder, QString("script-window-%1.png").arg(name));
  }
  SetLanguage(*Form1, *FindUiLanguage("English"));
}
