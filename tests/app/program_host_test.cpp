#include <gtest/gtest.h>

#include "automation/U_batch.h"
#include "mainwindow/program_host.h"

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
}
