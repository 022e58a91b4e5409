// The final stage's picture frames and triptych on a 12-megapixel result,
// beside OpenCV's resize of the same frame picture plus a block copy and
// copyMakeBorder plus three block copies; the frames window's preview tick
// per style on a 12-megapixel source, the brush strokes apart.
// Single-threaded.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap24.h"
#include "imaging/effects/frames.h"
#include "imaging/effects/random_strokes.h"
#include "mainwindow/U_Main.h"
#include "resources/builtin_pictures.h"
#include "tools/U_controls2.h"

namespace {

const Bitmap24& Photo() { return BenchPhoto12MP(); }

const Bitmap24& FramePicture() {
  static const Bitmap24 frame = DecodeBuiltInPicture("Frame1.jpg");
  return frame;
}

// range(0): 1 with the colour offsets of a coloured frame.
void BM_AddFrame_12MP(benchmark::State& state) {
  const TColourOffsets offsets{40, -20, 60};
  Bitmap24 drawing, frame;
  for (auto _ : state) {
    state.PauseTiming();
    drawing = Photo();
    frame = FramePicture();
    state.ResumeTiming();
    AddPictureFrame(drawing, std::move(frame), state.range(0) ? &offsets : nullptr);
    benchmark::DoNotOptimize(drawing.Row(0));
  }
}

// The same geometry: the frame picture resized bilinearly to the framed
// size and the drawing copied into its opening.
void BM_CvFrame_12MP(benchmark::State& state) {
  const Bitmap24& photo = Photo();
  const Bitmap24& f = FramePicture();
  TFramePlacement place;
  PlaceInFrame(f.Width(), f.Height(), FindFrameOpening(f), photo.Width(), photo.Height(), place);
  const cv::Mat frame = AsMat(f), drawing = AsMat(photo);
  for (auto _ : state) {
    cv::Mat framed;
    cv::resize(frame, framed, cv::Size(static_cast<int>(place.Width), static_cast<int>(place.Height)), 0, 0,
               cv::INTER_LINEAR);
    drawing.copyTo(framed(cv::Rect(static_cast<int>(place.X), static_cast<int>(place.Y), drawing.cols, drawing.rows)));
    benchmark::DoNotOptimize(framed.data);
  }
}

void BM_AddTriptych_12MP(benchmark::State& state) {
  Bitmap24 picture;
  for (auto _ : state) {
    state.PauseTiming();
    picture = Photo();
    state.ResumeTiming();
    AddTriptych(picture, 150, 75, clBlack);
    benchmark::DoNotOptimize(picture.Row(0));
  }
}

// copyMakeBorder lays the picture on the background with the triptych's
// outer margins; three block copies put the panels in their places.
void BM_CvTriptych_12MP(benchmark::State& state) {
  const cv::Mat src = AsMat(Photo());
  const int w = src.cols, h = src.rows, p = w / 3, margin = 150, gap = 75, a = margin / 2;
  const int tw = w + 2 * gap + margin - 1, th = h + margin;
  for (auto _ : state) {
    cv::Mat t;
    cv::copyMakeBorder(src, t, a, th - h - a, a, tw - w - a, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    for (int k = 2; k >= 0; --k)
      src(cv::Rect(k * p, 0, p, h - 1)).copyTo(t(cv::Rect(k * (p + gap) + a, a, p, h - 1)));
    benchmark::DoNotOptimize(t.data);
  }
}

// range(0): the style; range(1): 1 to paint the brush strokes (margin 150),
// 0 for the plain corner (margin 350 or more paints none).
void BM_FramePreviewTick_12MP(benchmark::State& state) {
  BenchHost host;
  static const Bitmap24 frameColoured = DecodeBuiltInPicture("Frame1.jpg");
  TFramePreviewScene scene;
  scene.Style = static_cast<int>(state.range(0));
  scene.Margin = scene.Style == frBrushstrokes && state.range(1) == 0 ? 350 : 150;
  scene.Offsets = {30, -30, 0};
  scene.FramePicture = &frameColoured;
  scene.Source = &Photo();
  scene.SourceShownWidth = Photo().Width();
  scene.SourceShownHeight = Photo().Height();
  TFramePreviewHooks hooks;
  hooks.PaintStrokes = [&](Bitmap24& s, Bitmap24& d, int size, int maximum, int density, int edge, int precision) {
    PaintFrameStrokes(s, d, size, maximum, density, edge, precision, scene.Fill, TEffectParameters{}, host);
  };
  Bitmap24 preview(200, 200);
  for (auto _ : state) {
    RenderFramePreview(preview, scene, hooks);
    benchmark::DoNotOptimize(preview.Row(0));
  }
}

}  // namespace

BENCHMARK(BM_AddFrame_12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvFrame_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddTriptych_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvTriptych_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePreviewTick_12MP)
    ->Args({frSolid, 0})
    ->Args({frLined, 0})
    ->Args({frRealistic, 0})
    ->Args({frColored, 0})
    ->Args({frTriptych, 0})
    ->Args({frBrushstrokes, 0})
    ->Args({frBrushstrokes, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
