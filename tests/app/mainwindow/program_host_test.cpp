#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <stdexcept>
#include <utility>
#include <vector>

#include "automation/U_batch.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/program_host.h"
#include "platform/cursor.h"
#include "platform/pump.h"
#include "tests/app/app_support.h"
#include "tests/support/pictures.h"

TEST(ProgramRenderHost, FlagsLiveInTheWindowsAndPartsArePluggedIn) {
  ProgramRenderHost host;
  TForm2* saved = Form2;
  TForm2 batch;
  Form2 = &batch;
  EXPECT_FALSE(host.AbortRendering());
  host.SetAbortRendering();
  host.SetStopBatch();
  EXPECT_TRUE(batch.AbortRendering);
  EXPECT_TRUE(batch.StopBatch);
  Form2 = saved;

  EXPECT_EQ(host.RenderMode(), TRenderMode::FinalRender);
  EXPECT_EQ(host.PreviewImage().Width(), 200);
  Bitmap24 preview(200, 200);
  bool visible = true;
  int repaints = 0;
  host.ParametersWindowVisible = [&] { return visible; };
  host.PreviewBitmap = [&] { return &preview; };
  host.PreviewRepaint = [&] { ++repaints; };
  host.CurrentEffectOf = [] { return 23; };
  EXPECT_EQ(host.RenderMode(), TRenderMode::PreviewRender);
  EXPECT_EQ(&host.PreviewImage(), &preview);
  host.RepaintPreview();
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(host.CurrentEffect(), 23);
  EXPECT_EQ(host.BuiltInPicture("Image3"), nullptr);

  std::vector<std::pair<int, int>> writes;
  host.SetSliderValue(3, 7);  // nothing plugged in: nothing happens
  host.SliderWrite = [&](int slot, int value) { writes.push_back({slot, value}); };
  host.SetSliderValue(3, 7);
  EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{3, 7}}));
}

// A throttled pump runs no events, so nothing can have drawn on the preview
// meanwhile: the count moves only with the pumps that ran, and the host says
// beforehand whether the next pump would run them.
TEST(ProgramRenderHost, EventPassesCountThePumpsThatRanEvents) {
  TestApp();
  ProgramRenderHost host;
  const int interval = Pump::Interval();
  Pump::SetInterval(20);
  Pump::PumpEventsNow();
  const int64_t ran = host.EventPasses();
  EXPECT_FALSE(host.PumpDue());
  host.ProcessMessages();  // within the throttle interval
  EXPECT_EQ(host.EventPasses(), ran);
  RunLoopFor(21);
  EXPECT_TRUE(host.PumpDue());
  host.ProcessMessages();
  EXPECT_EQ(host.EventPasses(), ran + 1);
  EXPECT_FALSE(host.PumpDue());
  Pump::SetInterval(0);
  EXPECT_TRUE(host.PumpDue());
  Pump::SetInterval(interval);
}

TEST(ProgramRenderHost, PreviewTextLandsOnThePreviewPicture) {
  ProgramRenderHost host;
  Bitmap24 preview(200, 200);
  host.PreviewBitmap = [&] { return &preview; };
  const Bitmap24 before = preview;
  host.PreviewTextOut(10, 10, ".....");
  EXPECT_FALSE(preview.SamePixels(before));
  for (int y = 0; y < 200; y += 40)
    for (int x = 0; x < 200; x += 40) EXPECT_EQ(preview.Row(y)[3 * x], 255) << x << "," << y;  // only near the text
}

// One part ending its hourglass leaves another part's in place: the open
// command's hourglass outlives a filter that shows and ends its own.
TEST(ProgramRenderHost, WaitCursorScopesNest) {
  TestApp();
  ProgramRenderHost host;
  Bitmap24 picture = NoisePicture(30, 20, 5);
  {
    const WaitCursor command;
    EnhanceLocalContrast(picture, 40, host);  // its own scope
    SmoothOrSharpen9x9(picture, 40, host);    // none, and nothing to clear
    ApplyPenAndInk2(picture, 0, TEffectParameters{}, host);
    EXPECT_EQ(WaitCursor::OpenScopes(), 1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      const WaitCursorScope routine(host);
      const WaitCursor another;
      EXPECT_EQ(WaitCursor::OpenScopes(), 3);
    }
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(WaitCursor::OpenScopes(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // A failure inside a scope puts the cursor back on its way out.
  EXPECT_THROW(
      {
        const WaitCursorScope routine(host);
        throw std::runtime_error("failed");
      },
      std::runtime_error);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
