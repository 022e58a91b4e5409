// The Edit menu's picture commands on a 12 MP photograph: each picture step
// beside its OpenCV neighbour (the quarter turn beside cv::rotate, the
// automatic contrast, and the script's own automatic contrast with its
// lighter values, beside cv::equalizeHist per channel; the negative and
// the resample are in bench_primitives and bench_modify_source), then each
// command end to end in the main window with its history steps.
// Single-threaded.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "automation/U_batch.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/primitives.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "platform/startup_arguments.h"

namespace {

constexpr int W = kBenchPhotoWidth, H = kBenchPhotoHeight;

const Bitmap24& Photo() { return BenchPhoto12MP(); }

void BM_Rotate90InPlace_12MP(benchmark::State& state) {
  Bitmap24 picture = Photo();
  for (auto _ : state) {
    Rotate90InPlace(picture, 90);
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
void BM_CvRotate90_12MP(benchmark::State& state) {
  const cv::Mat src = AsMat(Photo());
  cv::Mat dst;
  for (auto _ : state) {
    cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE);
    benchmark::DoNotOptimize(dst.data);
  }
}

void BM_AutomaticContrast_12MP(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap24 picture = Photo();
    state.ResumeTiming();
    AutomaticContrast(picture);
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
// The script command's picture step: its own exponent and strength, and no
// colour boost.
void BM_ScriptAutoContrast_12MP(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap24 picture = Photo();
    state.ResumeTiming();
    EqualizeHistogram(picture, 0.23f);
    AdaptiveSharpen(picture, picture, 25);
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
void BM_CvEqualizeHistPerChannel_12MP(benchmark::State& state) {
  const cv::Mat src = AsMat(Photo());
  std::vector<cv::Mat> planes;
  cv::Mat dst;
  for (auto _ : state) {
    CvEqualizeHistPerChannel(src, planes, dst);
    benchmark::DoNotOptimize(dst.data);
  }
}

// The same work as the automatic contrast in OpenCV: each channel equalised,
// a sharpen by the deviation from the 5 x 5 neighbour mean, and the colours
// through HLS with saturation and lightness raised.
void BM_CvAutomaticContrastWork_12MP(benchmark::State& state) {
  const cv::Mat src = AsMat(Photo());
  std::vector<cv::Mat> planes;
  cv::Mat equalised, mean, sharpened, hls, boosted;
  const double k = 20.0 / 236.0;
  for (auto _ : state) {
    CvEqualizeHistPerChannel(src, planes, equalised);
    cv::blur(equalised, mean, cv::Size(5, 5));
    cv::addWeighted(equalised, 1.0 + k, mean, -k, 0.0, sharpened);
    cv::cvtColor(sharpened, hls, cv::COLOR_BGR2HLS);
    cv::multiply(hls, cv::Scalar(1.0, 1.04, 1.2), hls);
    cv::cvtColor(hls, boosted, cv::COLOR_HLS2BGR);
    benchmark::DoNotOptimize(boosted.data);
  }
}

// The main window with the photograph as source and result, as after an open.
TForm1& Window() {
  static TForm1* form = [] {
    SetStartupArguments({});
    Form2 = new TForm2;
    auto* f = new TForm1;
    return f;
  }();
  return *form;
}

void UsePhoto(TForm1& form) {
  form.Image1 = Photo();
  form.Image2 = Photo();
  form.SourceWidth = form.ResultWidth = W;
  form.SourceHeight = form.ResultHeight = H;
  if (form.History.Pos() > 8) form.History.Reset();
}

void BM_Invert1Execute_12MP(benchmark::State& state) {
  TForm1& form = Window();
  UsePhoto(form);
  for (auto _ : state) {
    form.Invert1Execute();  // both pictures, a source and a result step
    state.PauseTiming();
    if (form.History.Pos() > 8) form.History.Reset();
    state.ResumeTiming();
  }
}

void BM_Rotateright1Click_12MP(benchmark::State& state) {
  TForm1& form = Window();
  UsePhoto(form);
  for (auto _ : state) form.Rotateright1Click();  // both pictures, no step
}

void BM_Automaticcontrast1Click_12MP(benchmark::State& state) {
  TForm1& form = Window();
  for (auto _ : state) {
    state.PauseTiming();
    UsePhoto(form);
    state.ResumeTiming();
    form.Automaticcontrast1Click();  // the source and its step
  }
}

void BM_resizesource_12MP_to_80(benchmark::State& state) {
  TForm1& form = Window();
  for (auto _ : state) {
    state.PauseTiming();
    UsePhoto(form);
    state.ResumeTiming();
    form.resizesource(3200, 2400);  // both pictures, no step
  }
}

}  // namespace

BENCHMARK(BM_Rotate90InPlace_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvRotate90_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutomaticContrast_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptAutoContrast_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvEqualizeHistPerChannel_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvAutomaticContrastWork_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invert1Execute_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotateright1Click_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Automaticcontrast1Click_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_resizesource_12MP_to_80)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The main window needs a widget application (no display: offscreen).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "bench_picture_commands";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  return RunBenchmarks(argc, argv);
}
