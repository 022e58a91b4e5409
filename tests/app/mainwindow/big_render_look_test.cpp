// A camera-sized render as a user starts it: Pencil sketch 4 on a
// 4000 x 3000 portrait from "Draw!", on a real display. Screenshots are taken
// every second of real time while it runs, and the progress bar's value
// beside the time is written to progress.txt, to see that it finishes in
// seconds with its progress moving.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTextStream>
#include <QTimer>

#include "automation/U_script.h"
#include "imageio/picture_codec.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "platform/timer.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"

TEST(BigRenderLook, PencilSketch4On12Megapixels) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the render");
  // Real time throughout: the render's event pumps follow the clock, and
  // the test clock stands still while the render runs.
  VirtualClock::Enable(false);
  struct Restore {
    ~Restore() { VirtualClock::Enable(true); }
  } restore;
  ASSERT_TRUE(StartProgramOnDisplay(1200, 850));
  ShowOnBothPanes(Portrait(4000, 3000));
  Form1->SetZoom(25);
  Form4->Selection.SelectItem(TForm14::getitemnumber(23));
  Form4->Selection.ListBox1Click();
  RunLoopFor(700);
  ASSERT_EQ(TheRenderHost().CurrentEffect(), 23);

  QFile log(folder + "/progress.txt");
  ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
  QTextStream out(&log);
  QElapsedTimer clock;
  int shots = 0;
  QTimer sampler;
  sampler.setInterval(1000);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const bool bar = Form1->ProgressBar1->isVisible();
    out << clock.elapsed() << " ms: bar " << (bar ? "shown" : "hidden") << ", value " << Form1->ProgressBar1->value()
        << " of " << Form1->ProgressBar1->maximum() << "\n";
    out.flush();
    if (shots < 6) ShootScreen(folder, QString("big-render-%1.png").arg(++shots));
  });
  clock.start();
  sampler.start();
  ASSERT_TRUE(Form1->RequestDraw());
  for (int i = 0; i < 600 && (i < 10 || TheRenderHost().Busy()); ++i) RunLoopFor(100);
  sampler.stop();
  out << "finished after " << clock.elapsed() << " ms (" << shots << " screenshots)\n";
  log.close();
  EXPECT_FALSE(TheRenderHost().Busy());
  RunLoopFor(300);
  ShootScreen(folder, "big-render-done.png");
  SavePictureFile((folder + "/big-render-result.jpg").toStdString(), Form1->Image2);
  DestroyProgramWindows();
}
