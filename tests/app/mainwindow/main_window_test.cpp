// The main window under the offscreen platform: start-up order, the idle
// cycle, zoom, the tool bar, keys and shutdown.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <memory>
#include <stdexcept>

#include "automation/U_batch.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/startup.h"
#include "parameters/U_controls.h"
#include "platform/idle.h"
#include "platform/timer.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"

// Its own exception type, so the start-up error box can be checked for the class name it reports.
struct FailingFactoryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // The fields below read windows_ while being initialised. Members initialise in declaration
  // order, so windows_ must stay declared first.
  std::unique_ptr<ProgramWindows> windows_ = std::make_unique<ProgramWindows>();
  TForm1* form = windows_->form;
  bool& foreground = windows_->foreground;

  // Lets the first idle moment come and go.
  void FirstIdle() {
    // The first idle moment must have run within 30 ms.
    RunLoopFor(30);
    ASSERT_TRUE(form->FirstIdleDone());
  }
};

TEST(StartupTest, AFailingWindowGivesThreeBoxesAndStartUpGoesOn) {
  TestApp();
  ScriptedDialogs dialogs;
  std::vector<std::string> created;
  std::vector<QString> progress;
  // Form4's factory throws before it is recorded. Its error becomes three boxes: the window, the
  // exception class and the message. Every later window is still created in the listed order, and
  // progress still reports all ten 10 % steps.
  CreateProgramWindows(
      [&](const std::string& name) {
        if (name == "Form4") throw FailingFactoryError("no parameters today");
        created.push_back(name);
      },
      [&](const QString& text) { progress.push_back(text); });
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Error creating Form4",
                                                        "Exception class name = FailingFactoryError",
                                                        "Exception message = no parameters today"}));
  const std::vector<std::string> expected = {"Form1", "Form12", "Form13", "Form10", "Form11", "Form9",
                                             "Form8", "Form2",  "Form3",  "Form5",  "Form6",  "Form7",
                                             "Repository", "Form14", "Form15", "Form16"};
  EXPECT_EQ(created, expected);
  EXPECT_EQ(progress, (std::vector<QString>{"10 %", "20 %", "30 %", "40 %", "50 %", "60 %", "70 %", "80 %",
                                            "90 %", "100 %"}));
}

TEST_F(MainWindowTest, CreatedWithTheDesignPicturesAndTheFieldDefaults) {
  EXPECT_EQ(Form1, form);
  EXPECT_FALSE(form->Busy);
  // Before any language is chosen, the name is "void".
  EXPECT_EQ(form->LanguageName, "void");
  EXPECT_EQ(form->ImageDpi, 300);
  EXPECT_EQ(form->SourceName, "Vellumine image");
  EXPECT_GT(form->SourceWidth, 0);
  EXPECT_EQ(form->SourceWidth, form->Image1.Width());
  EXPECT_EQ(form->ResultHeight, form->Image2.Height());
  EXPECT_EQ(form->Image4.Width(), 256);
  EXPECT_FALSE(form->ActionMainMenuBar2->isVisibleTo(form));
  EXPECT_TRUE(form->ActionMainMenuBar1->isVisibleTo(form));
  // The design pictures are the first two history steps.
  EXPECT_EQ(form->History.Pos(), 2);
  EXPECT_EQ(form->History.SourceStepIndex(), 0);
  EXPECT_EQ(form->History.ResultStepIndex(), 0);
  EXPECT_FALSE(form->Action("Cancel1")->isEnabled());
  EXPECT_FALSE(form->Action("Retablir1")->isEnabled());
  EXPECT_TRUE(form->Action("Quitter1")->isEnabled());
  // WindowPluggedCommands ends with a null entry. Every command before it starts disabled.
  for (const char* const* name = TForm1::WindowPluggedCommands; *name; ++name)
    EXPECT_FALSE(form->Action(*name)->isEnabled()) << *name;
  EXPECT_EQ(form->minimumSize(), QSize(770, 110));
}

TEST_F(MainWindowTest, FirstIdleSizesShowsAndNeverRepeats) {
  int loads = 0;
  // Counts settings loads. A second idle period must not load them again.
  form->Seams.LoadIniFile = [&](TWindowBounds&) { ++loads; };
  FirstIdle();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->MainWindowShown());
  RunLoopFor(30);
  EXPECT_EQ(loads, 1);
}

TEST_F(MainWindowTest, AFailingFirstRunStepIsShownOnceAndTheRestStillRuns) {
  ScriptedDialogs dialogs;
  bool styled = false;
  int startupLoads = 0;
  // The start-up argument makes the first run load a picture, which throws. The language seam
  // throws as well. Each error is shown once, language first. The saved style (skin 3) is still
  // applied, and the window still shows. The arguments are reset at the end because they are
  // global.
  SetStartupArguments({"/nowhere/picture.jpg"});
  form->Seams.LoadImageatStartup = [&] {
    ++startupLoads;
    throw std::runtime_error("File not found");
  };
  form->Seams.SelectLanguageByName = [] { throw std::runtime_error("bad language"); };
  form->Seams.ApplySavedStyle = [&](int skin) { styled = skin == 3; };
  FirstIdle();
  RunLoopFor(30);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"bad language", "File not found"}));
  EXPECT_TRUE(styled);
  EXPECT_EQ(startupLoads, 1);
  EXPECT_TRUE(form->isVisible());
  SetStartupArguments({});
}

TEST_F(MainWindowTest, IdleClearsTheFlagsOnlyOutsideWork) {
  FirstIdle();
  form->Busy = true;
  form->FinishingBusy = true;
  Form2->AbortRendering = true;
  // Each flag is set as if work were under way.
  Form4->PreviewBusy = 7;
  // Work that pumps events keeps its flags...
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(form->Busy);
  EXPECT_TRUE(Form2->AbortRendering);
  // ...and so does a message box shown in the middle of it.
  {
    ScriptedDialogs dialogs;
    dialogs.during = [] { RunLoopFor(20); };
    Dialogs::AskOkCancel("Do you really wish to stop the process?");
  }
  EXPECT_TRUE(form->Busy);
  EXPECT_EQ(Form4->PreviewBusy, 7);
  // The next idle moment clears them all.
  RunLoopFor(20);
  EXPECT_FALSE(form->Busy);
  EXPECT_FALSE(form->FinishingBusy);
  EXPECT_FALSE(Form2->AbortRendering);
  EXPECT_EQ(Form4->PreviewBusy, 0);
}

TEST_F(MainWindowTest, ReshowParametersWaitsForTheForegroundAndNoBatch) {
  FirstIdle();
  form->ReshowParameters = true;
  // Out of the foreground, the parameters stay hidden and the flag stays set.
  foreground = false;
  RunLoopFor(20);
  EXPECT_TRUE(form->ReshowParameters);
  EXPECT_FALSE(Form4->isVisible());

  foreground = true;
  // In the foreground but with Form2 visible, the flag still waits.
  Form2->show();
  RunLoopFor(20);
  EXPECT_TRUE(form->ReshowParameters);
  EXPECT_FALSE(Form4->isVisible());

  Form2->hide();
  RunLoopFor(20);
  // With Form2 hidden, Form4 shows and the flag clears.
  EXPECT_FALSE(form->ReshowParameters);
  EXPECT_TRUE(Form4->isVisible());
}

TEST_F(MainWindowTest, ZoomKeepsCentresAndBounds) {
  FirstIdle();
  form->resize(1000, 700);
  form->CenterImages();
  const TPanePicture before = form->ScrollBox1->Picture();
  form->SetZoom(50);
  const TPanePicture half = form->ScrollBox1->Picture();
  // At 50 % the width halves while the horizontal centre stays put.
  EXPECT_EQ(half.Width, form->SourceWidth / 2);
  EXPECT_EQ(half.Left + half.Width / 2, before.Left + before.Width / 2);
  EXPECT_EQ(form->Label2->text(), "50 %");
  // Zoomed in beyond the pane: the picture covers it.
  form->SetZoom(400);
  const TPanePicture big = form->ScrollBox1->Picture();
  EXPECT_LE(big.Left, 0);
  EXPECT_GE(big.Left + big.Width, form->ScrollBox1->width());
  // The wheel: +-5 within 5..1000.
  form->SetZoom(100);
  QWheelEvent up(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form, &up);
  // One wheel notch (120) steps 5: 100 becomes 105, and 7 stops at the floor of 5 instead of 2.
  EXPECT_EQ(form->Zoom(), 105);
  form->SetZoom(7);
  QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form, &down);
  EXPECT_EQ(form->Zoom(), 5);
}

TEST_F(MainWindowTest, ToolbarZoomButtons) {
  FirstIdle();
  form->SetZoom(100);
  // A right-button release on 15 steps 100 down to 90. The releases at 14 % on 15 and at 950 % on
  // 17 leave the zoom where it was.
  form->ToolbarPress(15, Qt::RightButton);
  form->ToolbarRelease(15, Qt::RightButton);
  EXPECT_EQ(form->Zoom(), 90);
  form->SetZoom(14);
  form->ToolbarRelease(15, Qt::RightButton);
  EXPECT_EQ(form->Zoom(), 14);
  form->SetZoom(950);
  form->ToolbarRelease(17, Qt::RightButton);
  EXPECT_EQ(form->Zoom(), 950);
  // The left button on 16 resets to 100 %, and the right button fits the picture.
  form->ToolbarRelease(16, Qt::LeftButton);
  EXPECT_EQ(form->Zoom(), 100);
  // Fit: the whole picture in its pane.
  form->ToolbarRelease(16, Qt::RightButton);
  const TPanePicture fit = form->ScrollBox1->Picture();
  EXPECT_LE(fit.Width, form->ScrollBox1->width());
  EXPECT_LE(fit.Height, form->ScrollBox1->height());
  // A quick click makes one step at once.
  form->SetZoom(100);
  form->ToolbarPress(17, Qt::LeftButton);
  form->ToolbarRelease(17, Qt::LeftButton);
  // A quick click steps up by 3 (100 becomes 103) and down by 2 (100 becomes 98).
  EXPECT_EQ(form->Zoom(), 103);
  form->SetZoom(100);
  form->ToolbarPress(15, Qt::LeftButton);
  form->ToolbarRelease(15, Qt::LeftButton);
  EXPECT_EQ(form->Zoom(), 98);
  // Holding "zoom +" zooms continuously and faster; release stops it.
  form->SetZoom(100);
  form->ToolbarPress(17, Qt::LeftButton);
  EXPECT_TRUE(form->Timer3->Running());
  EXPECT_EQ(form->Timer3->Interval(), 25);
  for (int tick = 0; tick < 8; ++tick) form->Timer3->Tick();  // by its ticks, whatever the machine's load
  EXPECT_GT(form->Zoom(), 110);
  // Held half a second (on the test clock): well on its way, not yet at the top.
  RunLoopFor(500);
  EXPECT_GT(form->Zoom(), 150);
  EXPECT_LT(form->Zoom(), 500);
  form->ToolbarRelease(17, Qt::LeftButton);
  EXPECT_FALSE(form->Timer3->Running());
  // Release resets the hold state to these values.
  EXPECT_EQ(form->ZoomTicks, 1);
  EXPECT_EQ(form->ZoomDirection, -1);
  // Numbers outside 1..17 and presses while busy do nothing.
  const int z = form->Zoom();
  // Out-of-range buttons, and any press while busy, change nothing and start no timer.
  form->ToolbarPress(0, Qt::LeftButton);
  form->ToolbarPress(18, Qt::LeftButton);
  form->ToolbarRelease(18, Qt::RightButton);
  form->Busy = true;
  form->ToolbarPress(17, Qt::LeftButton);
  EXPECT_FALSE(form->Timer3->Running());
  form->Busy = false;
  EXPECT_EQ(form->Zoom(), z);
}

TEST_F(MainWindowTest, TypedZoom) {
  FirstIdle();
  form->SetZoom(100);
  // The values 3 and 1200, an empty text and a non-number are all refused. The zoom stays 100, yet
  // Return still hides the edit.
  for (const char* text : {"3", "1200", "", "abc"}) {
    form->Label2Click();
    EXPECT_TRUE(form->SkinEdit1->isVisible());
    form->SkinEdit1->setText(text);
    form->SkinEdit1KeyPress(Qt::Key_Return);
    EXPECT_EQ(form->Zoom(), 100) << text;
    EXPECT_FALSE(form->SkinEdit1->isVisible());
  }
  form->Label2Click();
  form->SkinEdit1->setText("250");
  form->SkinEdit1KeyPress(Qt::Key_Return);
  EXPECT_EQ(form->Zoom(), 250);
}

TEST_F(MainWindowTest, KeypadZoomAndSplitterKeys) {
  FirstIdle();
  form->resize(1000, 700);
  // The true flag marks a keypad key. Plus starts the 25 ms zoom timer, and its release stops it.
  form->FormKeyDown(Qt::Key_Plus, true);
  EXPECT_TRUE(form->KeyZoomActive);
  EXPECT_EQ(form->Timer3->Interval(), 25);
  form->FormKeyUp(Qt::Key_Plus, true);
  EXPECT_FALSE(form->KeyZoomActive);
  EXPECT_FALSE(form->Timer3->Running());

  form->FormKeyUp(Qt::Key_Right, false);
  // Right pushes the splitter to its limit, 10 - width/2 (with width 1000, that is -490). Left
  // pushes it to +490, and Up centres it. Centred, the left pane is width/2 - 7 wide.
  EXPECT_EQ(form->SplitterOffset, 10 - form->width() / 2);
  form->FormKeyUp(Qt::Key_Left, false);
  EXPECT_EQ(form->SplitterOffset, form->width() / 2 - 10);
  form->FormKeyUp(Qt::Key_Up, false);
  EXPECT_EQ(form->SplitterOffset, 0);
  EXPECT_EQ(form->ScrollBox1->width(), form->width() / 2 - 7);

  // A double click centres the splitter at the next release.
  form->SplitterOffset = 100;
  // The double click only marks the splitter. The next mouse release does the centring.
  form->ResizeImageDblClick();
  form->ResizeImageMouseUp(3);
  EXPECT_EQ(form->SplitterOffset, 0);

  ScriptedDialogs dialogs;
  // End toggles long filenames, reporting each state. Two presses leave the option off.
  form->FormKeyUp(Qt::Key_End, false);
  form->FormKeyUp(Qt::Key_End, false);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Long filenames ON", "Long filenames OFF"}));
  EXPECT_FALSE(form->SaveParametersInFilename);
}

TEST_F(MainWindowTest, PanInertiaRunsDownAndStops) {
  FirstIdle();
  form->SetZoom(400);
  form->CenterImages();
  const int left = form->ScrollBox1->Picture().Left;
  // A speed of 20 that runs down. Within 1.6 s the timer stops, having moved the picture by the
  // sum of its speeds. The left edge cannot pass 0.
  form->StartPanInertia(20, 0);
  RunLoopFor(1600);
  EXPECT_FALSE(form->AccelTimer->Running());
  EXPECT_EQ(form->ScrollBox1->Picture().Left, std::min(0, left + 93));  // 20+17+...+1, bounded
}

TEST_F(MainWindowTest, PanesScaleOnlyTheExposedPartAndCacheTheirPicture) {
  FirstIdle();
  form->SetZoom(1000);
  TPane* pane = form->ScrollBox1;
  const int builds = pane->DisplayImageBuilds();
  QImage target(pane->size(), QImage::Format_RGB32);
  pane->render(&target, QPoint(), QRegion(QRect(10, 10, 40, 30)));
  // Scaling covers at most the 40 x 30 exposed rectangle.
  EXPECT_LE(pane->LastScaledArea(), 40LL * 30);
  EXPECT_GT(pane->LastScaledArea(), 0);
  EXPECT_EQ(pane->DisplayImageBuilds(), builds);  // zoom alone builds nothing
  EXPECT_EQ(pane->DisplayImage().width(), form->SourceWidth);

  // A changed picture is converted when it paints, and only the part that
  // paint shows: 40 x 30 screen pixels are 4 x 3 picture pixels at 1000 %,
  // with a margin of two for the smooth scaling.
  pane->PictureChanged();
  EXPECT_EQ(pane->DisplayImageBuilds(), builds);
  pane->render(&target, QPoint(), QRegion(QRect(10, 10, 40, 30)));
  EXPECT_EQ(pane->DisplayImageBuilds(), builds + 1);
  EXPECT_GT(pane->LastConvertedArea(), 0);
  EXPECT_LE(pane->LastConvertedArea(), 9LL * 8);
  pane->render(&target, QPoint(), QRegion(QRect(10, 10, 40, 30)));
  // A second paint of an unchanged picture rebuilds nothing.
  EXPECT_EQ(pane->DisplayImageBuilds(), builds + 1);  // unchanged: nothing converted
}

// A picture shown at a quarter of its size or less goes through a display
// image reduced by a power of two that keeps at least twice the shown size:
// a camera-sized picture fitted to the pane costs a few megabytes, not two
// gigabytes.
TEST_F(MainWindowTest, PanesShowALargePictureThroughAReducedDisplay) {
  FirstIdle();
  // The picture is 2000 x 1200. At 10 % it shows as 200 x 120, so the display needs at least 400 x
  // 240. A reduction of 4 gives 500 x 300, while 8 would give 250 x 150, which is too small.
  form->InstallNewSource(NoisePicture(2000, 1200, 3));
  TPane* pane = form->ScrollBox1;
  form->SetZoom(10);  // shown 200 x 120
  EXPECT_EQ(pane->DisplayReduction(), 4);
  QImage target(pane->size(), QImage::Format_RGB32);
  pane->render(&target);
  EXPECT_EQ(pane->DisplayImage().size(), QSize(500, 300));
  // Display pixel (10, 7): the mean of picture pixels 40..43 x 28..31.
  int sum = 0;
  for (int y = 28; y < 32; ++y)
    for (int x = 40; x < 44; ++x) sum += PixelAt(form->Image1, x, y).G;
  // The mean of 16 pixels, rounded by adding half the count before dividing.
  EXPECT_EQ(qGreen(pane->DisplayImage().pixel(10, 7)), (sum + 8) / 16);
  form->SetZoom(30);  // 600 x 360: a display of at least twice that
  // At 30 %, the display must be at least 1200 x 720. A reduction of 2 gives only 1000 x 600, so
  // the full picture is used.
  EXPECT_EQ(pane->DisplayReduction(), 1);
  pane->render(&target);
  EXPECT_EQ(pane->DisplayImage().size(), QSize(2000, 1200));
}

TEST_F(MainWindowTest, ClosingWhileBusyStopsTheWorkAndClosesAfterIt) {
  FirstIdle();
  bool settingsWritten = false;
  form->Seams.FormClose = [&] { settingsWritten = true; };
  // Starts true, so the check fails if the timed lambda never runs.
  bool closedDuringWork = true;
  // Inside the loop, with work under way, the close request sets AbortRendering. It neither hides
  // the window nor writes settings.
  QTimer::singleShot(0, [&] {
    form->Busy = true;
    form->close();
    QCoreApplication::processEvents();
    closedDuringWork = !form->isVisible();
    EXPECT_TRUE(Form2->AbortRendering);
    EXPECT_FALSE(settingsWritten);
  });
  RunLoopFor(60);
  EXPECT_FALSE(closedDuringWork);
  // Once the work has ended, the window closes and the FormClose seam runs.
  EXPECT_TRUE(settingsWritten);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
