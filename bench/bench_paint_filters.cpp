// Effects 5, 6, 7, 10, 11, 26 and 29 as final renders on a 12-megapixel
// photograph-like picture (the design scene stretched to 4000 x 3000), one
// thread, beside OpenCV's nearest operations: the bilateral filter (d = 9)
// for effect 5, the 3 x 3 median for effects 6 and 7.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "imaging/core/bitmap24.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/halftone_abstract.h"
#include "resources/builtin_pictures.h"

namespace {

// Adds only the effect number, a 4000 x 3000 result size and a source pane width of 4000. Its
// picture map stays empty, so BuiltInPicture gives nullptr for every name.
class RenderBenchHost : public BenchHost {
 public:
  int CurrentEffect() const override { return effect; }
  TPictureSize ResultSize() const override { return {4000, 3000}; }
  int SourcePaneWidth() const override { return 4000; }
  int effect = 0;
};

const Bitmap24& Photo() {
  // Decoded and stretched once, on first use, to 4000 x 3000.
  static const Bitmap24 photo = [] {
    const Bitmap24 design = DecodeBuiltInPicture("DesignSource.jpg");
    Bitmap24 large(4000, 3000);
    StretchBilinear(design, large);
    return large;
  }();
  return photo;
}

TEffectParameters Defaults(const std::array<int, 5>& rows) {
  TEffectParameters p;
  p.SliderValues = rows;
  return p;
}

// A template, so both plain render functions and the adapter lambdas of Pixelation and
// ColouredDots can be passed in.
template <typename Render>
void RunEffect(benchmark::State& state, int effect, const std::array<int, 5>& rows, Render render) {
  // Set at the start of every effect run as well as in the OpenCV benchmarks, so both sides run
  // under the same one-thread setting.
  cv::setNumThreads(1);
  RenderBenchHost host;
  host.effect = effect;
  // Set once, before the loop. BenchHost's SetBusy ignores its argument, so busy stays true for
  // every pass.
  host.busy = true;
  const TEffectParameters p = Defaults(rows);
  Bitmap24 result;
  for (auto _ : state) {
    // The same seed on every pass, so each render starts from the same random state.
    RandSeed = 1969;
    render(Photo(), result, p, host);
    benchmark::DoNotOptimize(result.Row(0));
  }
}

void Painting2(benchmark::State& s) { RunEffect(s, 5, {35, 255, 30, 140, 0}, RenderPainting2); }
void Painting3(benchmark::State& s) { RunEffect(s, 6, {35, 5, 30, 140, 0}, RenderPainting3); }
void Painting4(benchmark::State& s) { RunEffect(s, 7, {5, 30, 60, 140, 0}, RenderPainting4); }
void Pixelation(benchmark::State& s) {
  // Pixelation and ColouredDots share one renderer and one set of slider values; only the shape
  // kind differs.
  RunEffect(s, 10, {65, 100, 55, 15, 180}, [](const Bitmap24& a, Bitmap24& b, const TEffectParameters& p, RenderHost& h) {
    RenderColouredShapes(a, b, TShapeKind::FilledSquare, p, h);
  });
}
void ColouredDots(benchmark::State& s) {
  RunEffect(s, 11, {65, 100, 55, 15, 180}, [](const Bitmap24& a, Bitmap24& b, const TEffectParameters& p, RenderHost& h) {
    RenderColouredShapes(a, b, TShapeKind::OutlinedDisc, p, h);
  });
}
// The two half-tone cases differ only in the second slider value, 45 or 0.
void HalfTone45(benchmark::State& s) { RunEffect(s, 26, {12, 45, 100, 0, 0}, RenderHalfToneLines); }
void HalfTone0(benchmark::State& s) { RunEffect(s, 26, {12, 0, 100, 0, 0}, RenderHalfToneLines); }
void Abstract(benchmark::State& s) { RunEffect(s, 29, {150, 15, 55, 127, 127}, RenderAbstract); }

// d = 9, with 50 for both sigma values. out is reused, so after the first pass no new output is
// allocated.
void OpenCvBilateral9(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat in = AsMat(Photo());
  cv::Mat out;
  for (auto _ : state) cv::bilateralFilter(in, out, 9, 50, 50);
}

void OpenCvMedian3(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat in = AsMat(Photo());
  cv::Mat out;
  for (auto _ : state) cv::medianBlur(in, out, 3);
}

void OpenCvMedian3FiveRounds(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat in = AsMat(Photo());
  cv::Mat a, b;
  for (auto _ : state) {
    // The clone restores the input on each pass and is timed. Five 3 x 3 medians then alternate
    // between a and b, and the latest result ends up in a after each swap.
    a = in.clone();
    for (int r = 0; r < 5; ++r) {
      cv::medianBlur(a, b, 3);
      std::swap(a, b);
    }
  }
}

}  // namespace

// Each effect is registered next to its OpenCV comparison, with a fixed pass count; the single
// median gets five passes.
BENCHMARK(Painting2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenCvBilateral9)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Painting3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenCvMedian3)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Painting4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenCvMedian3FiveRounds)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Pixelation)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ColouredDots)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(HalfTone0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(HalfTone45)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Abstract)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
