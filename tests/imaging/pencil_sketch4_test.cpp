#include "imaging/effects/pencil_sketch4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// A horizontal pencil stroke on white, 100 x 100.
Bitmap24 StrokePicture(uint8_t grey) {
  return MakePicture(100, 100, [grey](int x, int y) {
    return (y >= 46 && y <= 53 && x >= 8 && x <= 91) ? Grey(static_cast<uint8_t>(grey + (x % 7) * 5)) : Grey(255);
  });
}

class StrokeHost : public RecordingHost {
 public:
  StrokeHost() {
    pictures["PencilStroke"] = StrokePicture(60);
    pictures["PencilStroke2"] = StrokePicture(90);
  }
  void PreviewTextOut(int, int, std::string_view text) override { texts.emplace_back(text); }
  void RepaintResultPane() override { ++paneRepaints; }
  std::vector<std::string> texts;
  int paneRepaints = 0;
};

// A picture with edges and tones: a dark disc on a light gradient.
Bitmap24 Scene(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) {
    const int dx = x - w / 2, dy = y - h / 2;
    if (dx * dx + dy * dy < (w * w) / 16) return Bgr{40, 50, 120};
    return Grey(static_cast<uint8_t>(150 + (100 * x) / w));
  });
}

Bitmap24 Sketch(const Bitmap24& src, RenderHost& host, int t = 20, int n = 101, int l = 25, int a = 10, int c = 140) {
  Bitmap24 dst(src.Width(), src.Height());
  ApplyNewPencilSketch(src, dst, t, n, l, a, c, host);
  return dst;
}

TEST(NewPencilSketch, AFlatSourceWithoutShadingStaysWhite) {
  StrokeHost host;
  const Bitmap24 flat = MakePicture(40, 30, [](int, int) { return Grey(90); });
  const Bitmap24 out = Sketch(flat, host, 1, 101, 25, 255, 140);
  Bitmap24 white(40, 30);
  EXPECT_TRUE(out.SamePixels(white));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
  // With shading the same source gets strokes.
  EXPECT_FALSE(Sketch(flat, host, 1, 101, 25, 0, 140).SamePixels(white));
}

TEST(NewPencilSketch, TheFirstRunEqualsALaterRunAndDrawsStrokes) {
  ClearPencilStrokeTable();
  StrokeHost host;
  const Bitmap24 src = Scene(80, 60);
  const Bitmap24 first = Sketch(src, host);
  for (const auto& entry : PencilStrokeTable) ASSERT_TRUE(entry && entry->Width() == 100 && entry->Height() == 100);
  const Bitmap24 second = Sketch(src, host);
  EXPECT_TRUE(first.SamePixels(second));
  int dark = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) dark += PixelAt(first, x, y).G < 200;
  EXPECT_GT(dark, 200);
  // The last column and row are never drawn.
  for (int y = 0; y < 60; ++y) EXPECT_EQ(PixelAt(first, 79, y), Grey(255));
  for (int x = 0; x < 80; ++x) EXPECT_EQ(PixelAt(first, x, 59), Grey(255));
}

TEST(NewPencilSketch, AStopDuringTheBuildEndsTheRunButCompletesTheTable) {
  const Bitmap24 src = Scene(60, 50);
  ClearPencilStrokeTable();
  StrokeHost fresh;
  const Bitmap24 reference = Sketch(src, fresh);
  std::vector<Bitmap24> freshTable;
  for (const auto& entry : PencilStrokeTable) freshTable.push_back(*entry);

  ClearPencilStrokeTable();
  StrokeHost host;
  host.onPump = [](RecordingHost& h) { h.abort = true; };
  const Bitmap24 stopped = Sketch(src, host);
  EXPECT_TRUE(host.abort);  // the stop is kept, not dropped
  EXPECT_TRUE(stopped.SamePixels(Bitmap24(60, 50)));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
  EXPECT_EQ(host.pumps, 5);  // the build pumps at its five points only, never in a rotation
  for (size_t a = 0; a < 360; ++a) ASSERT_TRUE(PencilStrokeTable[a]->SamePixels(freshTable[a])) << a;

  host.abort = false;
  host.onPump = nullptr;
  EXPECT_TRUE(Sketch(src, host).SamePixels(reference));
}

TEST(NewPencilSketch, ThePreviewShowsTheBuildPointsAndTheStrokes) {
  ClearPencilStrokeTable();
  StrokeHost host;
  host.mode = TRenderMode::PreviewRender;
  const Bitmap24 out = Sketch(Scene(60, 60), host);
  EXPECT_EQ(host.texts, (std::vector<std::string>{".", "..", "...", "....", "....."}));
  EXPECT_TRUE(host.progress.size() == 1u);  // only the closing report
  EXPECT_GT(host.previewRepaints, 6);
  EXPECT_EQ(PixelAt(host.preview, 100, 100), PixelAt(out, 30, 30));
}

TEST(NewPencilSketch, FewStrokesAndTinyPicturesAreSafe) {
  StrokeHost host;
  // (10 * 10 div 200) * n = 0 strokes planned: one stroke, no shrinking.
  const Bitmap24 small = Scene(10, 10);
  Sketch(small, host, 20, 1, 25, 10, 140);
  for (auto [w, h] : {std::pair{1, 1}, {2, 9}, {9, 2}, {3, 3}}) {
    const Bitmap24 out = Sketch(Scene(w, h), host);
    if (w < 3 || h < 3) {
      EXPECT_TRUE(out.SamePixels(Bitmap24(w, h)));
    }
  }
  // A destination of another size takes the source's.
  Bitmap24 dst(5, 5);
  ApplyNewPencilSketch(Scene(30, 20), dst, 20, 101, 25, 10, 140, host);
  EXPECT_EQ(dst.Width(), 30);
}

TEST(NewPencilSketch, ChainsFinishTheSketch) {
  StrokeHost host;
  TEffectParameters p;
  p.SliderValues = {20, 100, 25, 10, 140};
  p.SoftenEdges = true;
  const Bitmap24 src = Scene(50, 40);
  Bitmap24 result(50, 40), crop(50, 40);
  RenderNewPencilSketch(src, result, p, host);
  host.mode = TRenderMode::PreviewRender;
  PreviewNewPencilSketch(src, crop, p, host);
  EXPECT_TRUE(result.SamePixels(crop));
  p.SoftenEdges = false;
  EXPECT_FALSE(Sketch(src, host, 20, 101, 25, 10, 140).SamePixels(result));
}

}  // namespace
