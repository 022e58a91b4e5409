// Tone, blur and median filters on a 12-megapixel picture, each beside its
// nearest OpenCV operation, single-threaded; the threaded ones again as
// AllThreads<...>, ours and OpenCV's on the same thread count, wall clock.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap24.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"

namespace {

// The shared photograph's dimensions, used to time allocating a picture of the same size alone.
constexpr int kWidth = kBenchPhotoWidth, kHeight = kBenchPhotoHeight;

// The shared photograph, also the ImageMagick anchors' picture.
const Bitmap24& Picture() { return BenchPhoto12MP(); }

// Writes into one destination kept across iterations, unlike MedianFilter below, which returns a
// new picture from every run.
void BM_HistogramMedianFilter(benchmark::State& state) {
  BenchHost host;
  Bitmap24 dst;
  for (auto _ : state) HistogramMedianFilter(Picture(), dst, static_cast<int>(state.range(0)), 1, 1, host);
}
void BM_MedianFilter(benchmark::State& state) {
  BenchHost host;
  for (auto _ : state) benchmark::DoNotOptimize(MedianFilter(Picture(), static_cast<int>(state.range(0)), host));
}
void BM_CvMedianBlur(benchmark::State& state) {
  const cv::Mat src = AsMat(Picture());
  cv::Mat dst;
  // dst is allocated on the first run and reused after that, matching our destination kept across
  // runs.
  for (auto _ : state) cv::medianBlur(src, dst, static_cast<int>(state.range(0)));
}
// Our medians return a new picture each run (from the picture pool once the
// first run has freed one); this is OpenCV paying for a fresh destination.
void BM_CvMedianBlurNewPicture(benchmark::State& state) {
  const cv::Mat src = AsMat(Picture());
  for (auto _ : state) {
    cv::Mat dst;
    cv::medianBlur(src, dst, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(dst.data);
  }
}
// The floor under both of ours: making the new picture.
void BM_NewPicture(benchmark::State& state) {
  // Only the allocation is timed, with no filtering.
  for (auto _ : state) benchmark::DoNotOptimize(Bitmap24(kWidth, kHeight));
}

// In-place filters work on a fresh copy each time; the copy is timed apart.
template <typename F>
void InPlace(benchmark::State& state, F filter) {
  // The first copy sizes b. Each iteration restores it with the timer paused, so only the filter
  // is measured and every run sees the same pixels.
  Bitmap24 b = Picture();
  for (auto _ : state) {
    state.PauseTiming();
    b = Picture();
    state.ResumeTiming();
    filter(b);
  }
}

void BM_BoxBlur3x3(benchmark::State& state) { InPlace(state, [](Bitmap24& b) { BoxBlur3x3(b); }); }
void BM_CvBlur3x3(benchmark::State& state) {
  const cv::Mat src = AsMat(Picture());
  cv::Mat dst;
  // OpenCV writes to a separate destination, while ours works in place.
  for (auto _ : state) cv::blur(src, dst, cv::Size(3, 3));
}
void BM_Sharpen3x3(benchmark::State& state) { InPlace(state, [](Bitmap24& b) { Sharpen3x3(b); }); }
void BM_Soften3x3(benchmark::State& state) { InPlace(state, [](Bitmap24& b) { Soften3x3(b); }); }
void BM_CvFilter2D3x3(benchmark::State& state) {
  const cv::Mat src = AsMat(Picture());
  // The centre is 1.25 and the eight neighbours are -0.03125, so the weights sum to 1.25 - 8 *
  // 0.03125 = 1.0 and flat areas keep their value. It stands beside both our sharpen and our
  // soften.
  const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -0.03125f, -0.03125f, -0.03125f, -0.03125f, 1.25f, -0.03125f,
                          -0.03125f, -0.03125f, -0.03125f);
  cv::Mat dst;
  for (auto _ : state) cv::filter2D(src, dst, -1, kernel);
}
void BM_EqualizeHistogram(benchmark::State& state) { InPlace(state, [](Bitmap24& b) { EqualizeHistogram(b, 0.2f); }); }
void BM_CvEqualizeHistPerChannel(benchmark::State& state) {
  const cv::Mat src = AsMat(Picture());
  std::vector<cv::Mat> planes;
  cv::Mat dst;
  // planes and dst live outside the loop, so their storage is reused between runs.
  for (auto _ : state) CvEqualizeHistPerChannel(src, planes, dst);
}
// The tone maps beside convertTo's scale and offset over the same bytes.
void BM_AdjustBrightness(benchmark::State& state) {
  InPlace(state, [](Bitmap24& b) { AdjustBrightness(b, 40); });
}
void BM_AdjustContrast(benchmark::State& state) {
  InPlace(state, [](Bitmap24& b) { AdjustContrast(b, 128, 40); });
}
void BM_AdjustSaturation(benchmark::State& state) {
  BenchHost host;
  InPlace(state, [&host](Bitmap24& b) { AdjustSaturation(b, 40, host); });
}
void BM_CvConvertTo(benchmark::State& state) {
  const cv::Mat src = AsMat(Picture());
  cv::Mat dst;
  // A linear map: 128 gives 128 * 1.4 - 51.2 = 128, so mid-grey stays put. 0 gives -51.2,
  // saturated to 0, and 255 gives 305.8, saturated to 255.
  for (auto _ : state) src.convertTo(dst, -1, 1.4, -51.2);
}

void BM_EnhanceLocalContrast(benchmark::State& state) {
  BenchHost host;
  InPlace(state, [&host](Bitmap24& b) { EnhanceLocalContrast(b, 50, host); });
}

}  // namespace

// The arguments are median window sizes. Size 6, the only even one, is timed just for the
// histogram median.
BENCHMARK(BM_HistogramMedianFilter)->Arg(3)->Arg(5)->Arg(6)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianFilter)->Arg(3)->Arg(5)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvMedianBlur)->Arg(3)->Arg(5)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
// Only sizes 3 and 5 are timed with a fresh destination.
BENCHMARK(BM_CvMedianBlurNewPicture)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlur3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvBlur3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soften3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvFilter2D3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualizeHistogram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvEqualizeHistPerChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustBrightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvConvertTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnhanceLocalContrast)->Unit(benchmark::kMillisecond);

// The threaded repeats are timed by wall clock, and the medians run only at size 5. The
// fresh-destination timings, contrast, saturation and local contrast have no threaded repeat.
BENCHMARK(AllThreads<BM_HistogramMedianFilter>)->Arg(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_MedianFilter>)->Arg(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_CvMedianBlur>)->Arg(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_BoxBlur3x3>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_CvBlur3x3>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_Sharpen3x3>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_Soften3x3>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_CvFilter2D3x3>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_EqualizeHistogram>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_CvEqualizeHistPerChannel>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_AdjustBrightness>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_CvConvertTo>)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
