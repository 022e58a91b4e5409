// Tone, blur and median filters on a 12-megapixel picture, each beside its
// nearest OpenCV operation, single-threaded.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <vector>

#include "bench/bench_host.h"
#include "imaging/core/bitmap24.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photograph-like picture: smooth gradients with some noise.
const Bitmap24& Picture() {
  static const Bitmap24 picture = [] {
    Bitmap24 b(kWidth, kHeight);
    uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* p = b.Row(y);
      for (int x = 0; x < kWidth; ++x, p += 3) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 27) - 16;
        p[0] = static_cast<uint8_t>(std::clamp((x * 255) / kWidth + noise, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp((y * 255) / kHeight + noise, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(((x + y) * 127) / (kWidth + kHeight) + 64 + noise, 0, 255));
      }
    }
    return b;
  }();
  return picture;
}

cv::Mat AsMat(const Bitmap24& b) {
  return cv::Mat(b.Height(), b.Width(), CV_8UC3, const_cast<uint8_t*>(b.Row(0)), static_cast<size_t>(b.Stride()));
}

void Setup() { cv::setNumThreads(1); }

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
  Setup();
  const cv::Mat src = AsMat(Picture());
  cv::Mat dst;
  for (auto _ : state) cv::medianBlur(src, dst, static_cast<int>(state.range(0)));
}
// Our medians return a new picture each run (a fresh, white-filled 36 MB
// allocation, about half the 3 x 3 time); this is OpenCV paying for a fresh
// destination too, without the fill.
void BM_CvMedianBlurNewPicture(benchmark::State& state) {
  Setup();
  const cv::Mat src = AsMat(Picture());
  for (auto _ : state) {
    cv::Mat dst;
    cv::medianBlur(src, dst, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(dst.data);
  }
}
// The floor under both of ours: making the new picture.
void BM_NewPicture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Bitmap24(kWidth, kHeight));
}

// In-place filters work on a fresh copy each time; the copy is timed apart.
template <typename F>
void InPlace(benchmark::State& state, F filter) {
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
  Setup();
  const cv::Mat src = AsMat(Picture());
  cv::Mat dst;
  for (auto _ : state) cv::blur(src, dst, cv::Size(3, 3));
}
void BM_Sharpen3x3(benchmark::State& state) { InPlace(state, [](Bitmap24& b) { Sharpen3x3(b); }); }
void BM_Soften3x3(benchmark::State& state) { InPlace(state, [](Bitmap24& b) { Soften3x3(b); }); }
void BM_CvFilter2D3x3(benchmark::State& state) {
  Setup();
  const cv::Mat src = AsMat(Picture());
  const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -0.03125f, -0.03125f, -0.03125f, -0.03125f, 1.25f, -0.03125f,
                          -0.03125f, -0.03125f, -0.03125f);
  cv::Mat dst;
  for (auto _ : state) cv::filter2D(src, dst, -1, kernel);
}
void BM_EqualizeHistogram(benchmark::State& state) { InPlace(state, [](Bitmap24& b) { EqualizeHistogram(b, 0.2f); }); }
void BM_CvEqualizeHistPerChannel(benchmark::State& state) {
  Setup();
  const cv::Mat src = AsMat(Picture());
  std::vector<cv::Mat> planes;
  cv::Mat dst;
  for (auto _ : state) {
    cv::split(src, planes);
    for (cv::Mat& p : planes) cv::equalizeHist(p, p);
    cv::merge(planes, dst);
  }
}
void BM_EnhanceLocalContrast(benchmark::State& state) {
  BenchHost host;
  InPlace(state, [&host](Bitmap24& b) { EnhanceLocalContrast(b, 50, host); });
}

}  // namespace

BENCHMARK(BM_HistogramMedianFilter)->Arg(3)->Arg(5)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianFilter)->Arg(3)->Arg(5)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvMedianBlur)->Arg(3)->Arg(5)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvMedianBlurNewPicture)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlur3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvBlur3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Soften3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvFilter2D3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualizeHistogram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvEqualizeHistPerChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnhanceLocalContrast)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
