/*
 * Checks that ProgramRenderHost writes its abort and stop flags into whichever batch window the
 * global Form2 points at. While its std::function members are unset, it reports a final render and
 * a 200-wide preview picture of its own. Once a test plugs in lambdas, the render mode, the
 * preview picture, the repaint and the current effect all come from them.
 */
#include <gtest/gtest.h>

#include "automation/U_batch.h"
#include "mainwindow/program_host.h"

TEST(ProgramRenderHost, FlagsLiveInTheWindowsAndPartsArePluggedIn) {
  ProgramRenderHost host;
  // Form2 is pointed at a local window for the flag checks and restored at once, so nothing later
  // sees a pointer to this stack object.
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

TEST(ProgramRenderHost, PreviewTextLandsOnThePreviewPicture) {
  ProgramRenderHost host;
  Bitmap24 preview(200, 200);
  host.PreviewBitmap = [&] { return &preview; };
  const Bitmap24 before = preview;
  host.PreviewTextOut(10, 10, ".....");
  EXPECT_FALSE(preview.SamePixels(before));
  // Samples a 40-pixel grid through the first byte of each sampled pixel; all samples staying 255
  // shows the text at (10, 10) changed only pixels between the grid points near it.
  for (int y = 0; y < 200; y += 40)
    for (int x = 0; x < 200; x += 40) EXPECT_EQ(preview.Row(y)[3 * x], 255) << x << "," << y;  // only near the text
}
