#include "imaging/effects/pencil_sketch4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"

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

// The strokes written plainly, one after the other, each stamp resized
// afresh; the table must be built. Stops after stroke `last` when given.
// The strokes after which the display is due go into `displays` when given.
Bitmap24 ReferenceSketch(const Bitmap24& src, int t, int n0, int len, int a, int c, long long last = -1,
                         std::vector<long long>* displays = nullptr) {
  const int w = src.Width(), h = src.Height();
  Bitmap24 dst(w, h);
  RandSeed = 1969;
  auto at = [&](int x, int y) { return src.Row(y) + 3 * x; };
  auto lum = [&](int x, int y) { return (at(x, y)[0] + at(x, y)[1] + at(x, y)[2]) / 3; };
  auto sum = [&](int x, int y) { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; };
  const long long n = n0 + len / 2, k1 = (static_cast<long long>(w) * h / 200) * n, q = k1 / 20;
  Bitmap24 stamp;
  auto put = [&](int x, int y, int size, int degree, int l, int keep, const int tc[3]) {
    stamp.SetSize(size, size);
    StretchBilinear(*PencilStrokeTable[static_cast<size_t>(degree)], stamp);
    for (int sy = 0; sy < size; ++sy)
      for (int sx = 0; sx < size; ++sx) {
        const uint8_t* s = stamp.Row(sy) + 3 * sx;
        if (s[0] > 240 || s[1] > 240 || s[2] > 240) continue;
        const int tx = x - size / 2 + sx, ty = y - size / 2 + sy;
        if (tx < 0 || ty < 0 || tx > w - 2 || ty > h - 2) continue;
        uint8_t* d = dst.Row(ty) + 3 * tx;
        for (int ch = 0; ch < 3; ++ch)
          d[ch] = ClampByte((keep * d[ch] + (d[ch] * l + s[ch] * (256 - l)) / 256) / (keep + 1) + tc[ch]);
      }
  };
  for (long long k = 0; k <= k1; ++k) {
    if (q > 0 && k % q == 0 && len > 10) len = len * 95 / 100;
    const int x = Random(w - 2) + 1, y = Random(h - 2) + 1;
    const int g1 = lum(x - 1, y - 1) + (2 * sum(x - 1, y)) / 3 + lum(x - 1, y + 1) - lum(x + 1, y - 1) -
                   (2 * sum(x + 1, y)) / 3 - lum(x + 1, y + 1);
    const int g2 = lum(x - 1, y - 1) + (2 * sum(x, y - 1)) / 3 + lum(x + 1, y - 1) - lum(x - 1, y + 1) -
                   (2 * sum(x, y + 1)) / 3 - lum(x + 1, y + 1);
    const int m = (std::abs(g1) + std::abs(g2)) / 8;
    const double theta = g1 != 0 ? std::atan(static_cast<double>(g2) / g1) + 1.5708 : 0.0;
    const int dir = static_cast<int>(std::floor(57.0 * theta + Random(2)));
    const uint8_t* p = at(x, y);
    int l = (p[0] + p[1] + p[2]) / 3;
    if (m >= t) {
      const int size = Random(len) / 2 + (len * m) / 170 + 7;
      int tc[3];
      for (int ch = 0; ch < 3; ++ch) tc[ch] = ((c * p[ch] + (255 - c) * l) / 255 - 130) / 3;
      put(x, y, size, dir, l, 4, tc);
    } else if (a < 255) {
      const int u = Random(256 - l);
      const int v = Random(8 * a);
      if (u >= v) {
        l = l * 108 / 100;
        const int size = Random(len) + 7;
        const int r = Random(100);
        const int degree = r >= 15 ? (y % 5 == 0 ? 38 : 325) + Random(2) : Random(5) + (p[2] * 138) / 100;
        int tc[3];
        for (int ch = 0; ch < 3; ++ch) tc[ch] = ((c * p[ch] + (255 - c) * l) / 255 - 115) / 4;
        put(x, y, size, degree, l, 5, tc);
      }
    }
    if (k == last) break;
    if (Random(1000) >= 998 && displays) displays->push_back(k);
  }
  return dst;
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

// Every repaint of the result pane shows each stroke decided so far, on a
// sheet small enough for its strokes to wait in one batch.
TEST(NewPencilSketch, EveryRepaintShowsTheStrokesSoFar) {
  ClearPencilStrokeTable();
  struct PaneHost : StrokeHost {
    void RepaintResultPane() override {
      if (sheet) shown.push_back(*sheet);
    }
    const Bitmap24* sheet = nullptr;
    std::vector<Bitmap24> shown;
  } host;
  const Bitmap24 src = Scene(90, 80);
  Bitmap24 dst(90, 80);
  host.sheet = &dst;
  ApplyNewPencilSketch(src, dst, 20, 101, 25, 10, 140, host);
  std::vector<long long> displays;
  ReferenceSketch(src, 20, 101, 25, 10, 140, -1, &displays);
  ASSERT_GE(host.shown.size(), 3u);
  ASSERT_GE(displays.size(), 3u);
  for (size_t j : {size_t{0}, displays.size() / 2, displays.size() - 1})
    EXPECT_TRUE(host.shown[j].SamePixels(ReferenceSketch(src, 20, 101, 25, 10, 140, displays[j]))) << "display " << j;
}

// A host whose pump runs events only now and then gets only those displays,
// each still showing every stroke decided so far, and the same sheet.
TEST(NewPencilSketch, DisplaysLeftOutWhenThePumpIsNotDueKeepTheSheetAndWhatIsShown) {
  ClearPencilStrokeTable();
  struct SeldomHost : StrokeHost {
    bool PumpDue() const override { return asked++ % 5 == 3; }
    void RepaintResultPane() override {
      if (sheet) shown.push_back(*sheet);
      shownAt.push_back(asked - 1);
    }
    mutable long long asked = 0;
    const Bitmap24* sheet = nullptr;
    std::vector<Bitmap24> shown;
    std::vector<long long> shownAt;  // the due-check each display came from
  } host;
  const Bitmap24 src = Scene(90, 80);
  Bitmap24 dst(90, 80);
  host.sheet = &dst;
  ApplyNewPencilSketch(src, dst, 20, 101, 25, 10, 140, host);
  std::vector<long long> displays;
  const Bitmap24 whole = ReferenceSketch(src, 20, 101, 25, 10, 140, -1, &displays);
  EXPECT_TRUE(dst.SamePixels(whole));
  ASSERT_EQ(host.asked, static_cast<long long>(displays.size()));
  ASSERT_EQ(host.shown.size(), displays.size() / 5 + (displays.size() % 5 > 3 ? 1 : 0));
  EXPECT_EQ(host.pumps, static_cast<int>(host.shown.size()) + 5);  // and the stamp table's five
  for (size_t j = 0; j < host.shown.size(); ++j)
    EXPECT_TRUE(host.shown[j].SamePixels(
        ReferenceSketch(src, 20, 101, 25, 10, 140, displays[static_cast<size_t>(host.shownAt[j])])))
        << "display " << j;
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

// Photo-like pictures of several sizes and every kind of slider setting:
// long strokes on strong edges, dark shading, no shading, colour extremes.
TEST(NewPencilSketch, EqualsThePlainlyWrittenStrokes) {
  StrokeHost host;
  const Bitmap24 photo = MakePicture(173, 131, [](int x, int y) {
    const int v = (x * 7 + y * 3) % 256, n = (x * 31 + y * 17) % 23;
    if ((x - 60) * (x - 60) + (y - 70) * (y - 70) < 900) return Bgr{static_cast<uint8_t>(30 + n), 40, 90};
    return Bgr{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v / 2), static_cast<uint8_t>(100 + n * 5)};
  });
  struct Case {
    Bitmap24 src;
    int t, n, l, a, c;
  };
  const Case cases[] = {{photo, 20, 101, 25, 10, 140}, {photo, 0, 30, 80, 0, 255}, {photo, 60, 200, 12, 255, 0},
                        {Scene(64, 300), 5, 101, 40, 3, 200},  {Scene(300, 41), 20, 101, 25, 10, 140},
                        {NoisePicture(90, 70, 3), 30, 150, 60, 20, 100},
                        // Enough strokes for the run to lay them in more than one batch.
                        {Scene(700, 500), 20, 101, 25, 10, 140}};
  for (const Case& k : cases) {
    Bitmap24 plain;
    // The bands of a batch are laid on several threads.
    for (int threads : {1, 2, 3, 8}) {
      ScopedPictureThreads scope(threads);
      const Bitmap24 fast = Sketch(k.src, host, k.t, k.n, k.l, k.a, k.c);
      // The reference reads the stamp table the first run builds.
      if (plain.Empty()) plain = ReferenceSketch(k.src, k.t, k.n, k.l, k.a, k.c);
      EXPECT_TRUE(fast.SamePixels(plain)) << k.src.Width() << "x" << k.src.Height() << " t " << k.t << " a " << k.a
                                          << " threads " << threads;
    }
  }
}

// A stop keeps exactly the strokes up to the one that saw it.
TEST(NewPencilSketch, AStopKeepsTheStrokesUpToIt) {
  // Says stop from the given poll on; the run polls once after each stroke.
  class StopAtPoll : public StrokeHost {
   public:
    bool AbortRendering() const override { return ++polls >= stopAt; }
    mutable long long polls = 0;
    long long stopAt = 3000;
  };
  StopAtPoll host;
  const Bitmap24 src = Scene(120, 90);
  host.stopAt = 1LL << 40;
  Sketch(src, host);  // the table
  host.polls = 0;
  host.stopAt = 3000;
  const Bitmap24 stopped = Sketch(src, host);
  EXPECT_TRUE(stopped.SamePixels(ReferenceSketch(src, 20, 101, 25, 10, 140, 2999)));
  EXPECT_EQ(host.progress.back(), (ProgressCall{101, 100, 1, 1}));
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
