// The dispatch tick's count and outcome, which scripts and batches wait on:
// every tick that ran a render method counts once, and its outcome says
// whether the picture is complete, stopped or failed.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "automation/U_batch.h"
#include "imaging/core/render_host.h"
#include "mainwindow/U_Main.h"
#include "platform/timer.h"
#include "tests/app/app_support.h"
#include "tests/app/draw_fixture.h"
#include "tests/support/pictures.h"

namespace {

class RenderOutcomeTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    UsePictures(NoisePicture(80, 60, 21), NoisePicture(80, 60, 22));
  }
};

TEST_F(RenderOutcomeTest, ACompleteRenderCountsOnceAndIsDone) {
  const int before = form->RenderCount();
  Draw(14);
  EXPECT_EQ(form->RenderCount(), before + 1);
  EXPECT_EQ(form->LastRenderOutcome(), roDone);
  // A tick that waits for the idle moment ran nothing and does not count.
  ASSERT_TRUE(form->RequestDraw());
  form->Timer1->Tick();
  EXPECT_EQ(form->RenderCount(), before + 1);
  form->SetAbortRendering(false);
  form->Timer1->Tick();
  EXPECT_EQ(form->RenderCount(), before + 2);
  EXPECT_EQ(form->LastRenderOutcome(), roDone);
}

TEST_F(RenderOutcomeTest, EscAnsweredOkInTheRenderIsStopped) {
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  form->Seams.OnFinishing = [&](int) { form->FormKeyDown(Qt::Key_Escape, false); };
  const int before = form->RenderCount();
  Draw(14);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(form->RenderCount(), before + 1);
  EXPECT_EQ(form->LastRenderOutcome(), roStopped);
  // The next complete render is done again.
  form->Seams.OnFinishing = {};
  Draw(14);
  EXPECT_EQ(form->LastRenderOutcome(), roDone);
}

TEST_F(RenderOutcomeTest, TheStopMarkerInABatchIsStoppedWithoutAQuestion) {
  ScriptedDialogs dialogs;
  form->StopPercentage = 30;
  effect = 1;  // the black-and-white edge sketch reports progress
  ASSERT_TRUE(form->RequestDraw());
  Form2->show();
  form->SetAbortRendering(false);
  const int before = form->RenderCount();
  form->Timer1->Tick();
  Form2->hide();
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(form->RenderCount(), before + 1);
  EXPECT_EQ(form->LastRenderOutcome(), roStopped);
}

TEST_F(RenderOutcomeTest, TheFailurePathAndAnEffectNotInThisBuildAreFailed) {
  ScriptedDialogs dialogs;
  const int before = form->RenderCount();
  form->Seams.OnFinishing = [](int) -> void { throw std::runtime_error("chain broke"); };
  Draw(14);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(form->RenderCount(), before + 1);
  EXPECT_EQ(form->LastRenderOutcome(), roFailed);
  EXPECT_FALSE(form->Busy);

  form->Seams.OnFinishing = {};
  // The memory failure an effect reports itself takes the same way.
  PictureMemory::SetFailureHook([armed = true](size_t) mutable { return std::exchange(armed, false); });
  Draw(13);
  PictureMemory::SetFailureHook({});
  EXPECT_EQ(form->RenderCount(), before + 2);
  EXPECT_EQ(form->LastRenderOutcome(), roFailed);

  form->SetAbortRendering(false);
  Draw(30);
  EXPECT_EQ(form->RenderCount(), before + 3);
  EXPECT_EQ(form->LastRenderOutcome(), roFailed);
}

}  // namespace
