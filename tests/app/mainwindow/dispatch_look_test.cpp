// Pictures of the main window after "Draw!" and while a render runs, saved
// in the temporary folder for looking at; the checks are what a screenshot
// can tell: the result pane shows the framed result, the status bar the run.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>

#include "automation/U_batch.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/startup_arguments.h"
#include "platform/timer.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"

namespace {

QString SavedShot(QWidget& w, const QString& name) {
  const QString path = QDir::temp().filePath(name);
  w.grab().save(path);
  return path;
}

TEST(DispatchLook, DrawShowsTheFramedResultAndTheRunOnTheStatusBar) {
  ProgramWindows windows;
  TForm1* form = windows.form;
  int effect = 14;
  TheRenderHost().CurrentEffectOf = [&] { return effect; };
  TEffectParameters params;
  params.UseFrame = true;
  params.SoftenEdges = true;
  form->Seams.EffectParametersOf = [&] {
    TEffectParameters p = params;
    p.SliderValues = CatalogueDefaults()[static_cast<size_t>(effect)];
    return p;
  };
  Form4->FrameFillColor = 0x3050E0;  // a warm red mat
  form->Seams.LoadFrameChoice = [] { return TFrameChoice{frLined, 60, 0, 0}; };
  form->resize(1200, 700);
  form->show();
  RunLoopFor(50);
  form->SetZoom(30);  // the whole result in its pane

  auto draw = [&](int id) {
    effect = id;
    ASSERT_TRUE(form->RequestDraw());
    RunLoopFor(700);  // the idle moment clears the abort, then the tick
  };
  draw(14);
  EXPECT_EQ(form->Image2.Width(), form->SourceWidth + 60);
  EXPECT_TRUE(form->Action("Cancel1")->isEnabled());
  EXPECT_FALSE(form->Action("Retablir1")->isEnabled());
  const QImage after14 = QImage(SavedShot(*form, "vellumine-draw-14.png"));
  ASSERT_FALSE(after14.isNull());
  // The mat's colour shows at the result picture's top-left corner.
  const TPanePicture pic = form->ScrollBox2->Picture();
  const QPoint corner = form->ScrollBox2->mapTo(form, QPoint(pic.Left + 3, pic.Top + 3));
  const QColor mat = after14.pixelColor(corner);
  EXPECT_NEAR(mat.red(), 0xE0, 8);
  EXPECT_NEAR(mat.blue(), 0x30, 8);

  // Merge the source into that result (same size needed: undo the frame).
  params.UseFrame = false;
  form->Annuler1Click();
  draw(13);
  SavedShot(*form, "vellumine-draw-13.png");

  // A run of the edge sketch, stopped at 40 %: the shot is taken while the
  // stop question shows, with the bar and the processing menu up.
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  bool barShown = false;
  dialogs.during = [&] {
    barShown = form->ProgressBar1->isVisible() && form->ActionMainMenuBar2->isVisible();
    SavedShot(*form, "vellumine-draw-stop.png");
  };
  form->StopPercentage = 40;
  draw(1);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_TRUE(barShown);
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  SavedShot(*form, "vellumine-draw-stopped.png");

  TheRenderHost().CurrentEffectOf = {};
}

}  // namespace
