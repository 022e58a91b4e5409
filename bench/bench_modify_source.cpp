// The modify-source chain at its extremes on the 150 x 150 preview block,
// an 800 x 800 picture and 12 megapixels, beside OpenCV's nearest chain;
// the resize window's resample of 12 megapixels beside cv::resize; one
// 12-megapixel print to a PDF file. Single-threaded.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap24.h"
#include "imaging/core/primitives.h"
#include "platform/print_target.h"
#include "tools/modify_source.h"

namespace {

// Maps range(0) to a picture. 150 and 800 give square crops that are built once, on the first
// call. Any other value, such as the 0 in the argument lists, gives the 12-megapixel photo.
const Bitmap24& Photo(int side) {
  static const Bitmap24 p800 = BenchPhoto(800, 800);
  static const Bitmap24 p150 = BenchPhoto(150, 150);
  return side == 150 ? p150 : side == 800 ? p800 : BenchPhoto12MP();
}

// range(0): the picture (150, 800, or 0 for 12 MP); range(1): blur -5 or sharpen +5.
void BM_ModifySourceChain(benchmark::State& state) {
  BenchHost host;
  const Bitmap24& source = Photo(static_cast<int>(state.range(0)));
  // Only the fourth value varies: range(1), the -5 or +5 from the argument lists. The other values
  // are the same in every case.
  const TSourceModification values{0, 100, 100, static_cast<int>(state.range(1)), 9};
  Bitmap24 target;
  for (auto _ : state) {
    // ModifySourceChain works in place. Restoring the source copy outside the timing keeps each
    // pass from running on the previous pass's output.
    state.PauseTiming();
    target = source;
    state.ResumeTiming();
    ModifySourceChain(target, values, host);
    benchmark::DoNotOptimize(target.Row(0));
  }
}

// medianBlur 11, a contrast stretch, then five 3 x 3 blurs or sharpens.
void BM_CvModifyChain(benchmark::State& state) {
  const cv::Mat src = AsMat(Photo(static_cast<int>(state.range(0))));
  const bool sharpen = state.range(1) > 0;
  // The weights sum to 1.25 - 8 x 0.03125 = 1.0, so flat areas keep their level while edges are
  // lifted.
  const cv::Mat sharpenKernel = (cv::Mat_<float>(3, 3) << -0.03125f, -0.03125f, -0.03125f, -0.03125f, 1.25f,
                                 -0.03125f, -0.03125f, -0.03125f, -0.03125f);
  cv::Mat a, b;
  for (auto _ : state) {
    cv::medianBlur(src, a, 11);
    // Each value becomes |2a - 127|, saturated: 100 becomes 73, and 200 gives 273, which saturates
    // to 255.
    cv::convertScaleAbs(a, b, 2.0, -127.0);
    for (int i = 0; i < 5; ++i) {
      if (sharpen)
        cv::filter2D(b, a, -1, sharpenKernel);
      else
        cv::blur(b, a, cv::Size(3, 3));
      // The swap puts each round's output in b, which the next round reads. After the fifth round,
      // b holds the final picture.
      cv::swap(a, b);
    }
    benchmark::DoNotOptimize(b.data);
  }
}

// 4000 x 3000 down to 3200 x 2400, which is 80 percent of each side.
void BM_ResizeSource_12MP_to_80(benchmark::State& state) {
  const Bitmap24& source = Photo(0);
  for (auto _ : state) {
    // The output is allocated inside the loop, so the allocation is timed, just as cv::resize
    // allocates a fresh dst on each pass.
    Bitmap24 out(3200, 2400);
    StretchBilinear(source, out);
    benchmark::DoNotOptimize(out.Row(0));
  }
}

void BM_CvResize_12MP_to_80(benchmark::State& state) {
  const cv::Mat src = AsMat(Photo(0));
  for (auto _ : state) {
    cv::Mat dst;
    cv::resize(src, dst, cv::Size(3200, 2400), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(dst.data);
  }
}

void BM_PrintPdf_12MP(benchmark::State& state) {
  const Bitmap24& picture = Photo(0);
  // A single file in the temporary directory is rewritten on every pass and removed after the
  // loop.
  const std::string path = (std::filesystem::temp_directory_path() / "vellumine_bench_print.pdf").string();
  for (auto _ : state) {
    // A fresh target on each pass makes every timing cover a whole document: begin, fill the page
    // white, draw the picture over the top three quarters of the page, end.
    std::unique_ptr<PrintTarget> target = MakePdfPrintTarget();
    target->SetOutputFile(QString::fromStdString(path));
    target->SetLandscape(true);
    const TPrintPage page = target->Page();
    std::string error;
    // A failed begin skips the benchmark and leaves the loop; the file is still removed
    // afterwards.
    if (!target->BeginDoc(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    target->FillPage(clWhite);
    target->DrawScaled(picture, {0, 0, page.Width, page.Height * 3 / 4});
    target->EndDoc(true, error);
  }
  std::remove(path.c_str());
}

}  // namespace

// Three picture sizes times two settings give six cases.
BENCHMARK(BM_ModifySourceChain)
    ->ArgsProduct({{150, 800, 0}, {-5, 5}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvModifyChain)
    ->ArgsProduct({{150, 800, 0}, {-5, 5}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeSource_12MP_to_80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvResize_12MP_to_80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPdf_12MP)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  // The PDF writer needs a GUI application (no display: offscreen).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt gets its own one-entry argument list, so the benchmark flags in argv reach only
  // RunBenchmarks. qtArgc must stay alive as long as app, because QGuiApplication keeps a
  // reference to it.
  int qtArgc = 1;
  char name[] = "bench_modify_source";
  char* qtArgv[] = {name, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  return RunBenchmarks(argc, argv);
}
