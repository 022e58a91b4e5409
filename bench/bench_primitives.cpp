// The picture primitives beside OpenCV's nearest equivalents, single-threaded;
// the threaded resizes and turns again as AllThreads<...>, both on the same
// thread count, wall clock. After the runs a summary prints each pair's time ratio (ours / OpenCV),
// from the medians when repetitions were asked for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap24.h"
#include "imaging/core/drawing.h"
#include "imaging/core/primitives.h"

namespace {

// The pictures every benchmark here shares. Each is sized once, so the timed loops only read and
// write pixels and never allocate. Both resize directions and the turns are measured against the
// same 12 MP photograph.
struct Fixture {
  // A copy: the negative turns it in place.
  Bitmap24 large = BenchPhoto12MP();
  // 2828 x 2121 = 5,998,188 pixels, about half of 4000 x 3000: each side is the photograph's
  // divided by √2 (4000 / 1.414 ≈ 2828).
  Bitmap24 half{2828, 2121};
  // Always the synthetic picture, even when VELLUMINE_BENCH_PHOTO names a photograph. 800 x 800 is
  // the largest crop the preview works on.
  Bitmap24 zoomSrc = BenchPhoto(800, 800);
  // A 3 MP picture enlarged to 12 MP: every source row serves two.
  Bitmap24 quarter = BenchPhoto(2000, 1500);
  Bitmap24 enlarged{4000, 3000};
  // The destination of all three 800 to 200 runs, ours and OpenCV's, so each writes the same
  // 40,000 pixels.
  Bitmap24 zoomDst{200, 200};
  // Given no size here; the two turn benchmarks write their results into it.
  Bitmap24 turned;
  BenchHost host;
};

// A function-local static, built on the first call and then shared by every benchmark in the
// program. Writes made by one benchmark are still there for the next.
Fixture& F() {
  static Fixture f;
  return f;
}

void BM_StretchBilinear_12MP_to_6MP(benchmark::State& state) {
  for (auto _ : state) StretchBilinear(F().large, F().half);
}
// AsMat wraps the fixture's rows without copying, so cv::resize writes into F().half itself.
// Because dst already has the target size and type, OpenCV reuses its buffer instead of allocating
// one.
void BM_OpenCV_resize_12MP_to_6MP(benchmark::State& state) {
  cv::Mat src = AsMat(F().large), dst = AsMat(F().half);
  for (auto _ : state) cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
}
void BM_StretchBilinear15_12MP_to_6MP(benchmark::State& state) {
  for (auto _ : state) StretchBilinear15(F().large, F().half);
}
// Each side doubles (2000 to 4000, 1500 to 3000), so every source pixel spreads over four
// destination pixels.
void BM_StretchBilinear_3MP_to_12MP(benchmark::State& state) {
  for (auto _ : state) StretchBilinear(F().quarter, F().enlarged);
}
void BM_StretchBilinear15_3MP_to_12MP(benchmark::State& state) {
  for (auto _ : state) StretchBilinear15(F().quarter, F().enlarged);
}
void BM_OpenCV_resize_3MP_to_12MP(benchmark::State& state) {
  cv::Mat src = AsMat(F().quarter), dst = AsMat(F().enlarged);
  for (auto _ : state) cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
}
// A quarter of each side: 16 source pixels feed each destination pixel.
void BM_StretchBilinear15_800_to_200(benchmark::State& state) {
  for (auto _ : state) StretchBilinear15(F().zoomSrc, F().zoomDst);
}
void BM_OpenCV_resize_800_to_200(benchmark::State& state) {
  cv::Mat src = AsMat(F().zoomSrc), dst = AsMat(F().zoomDst);
  for (auto _ : state) cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
}
// The nearest-pixel scaled copy: the preview's 800 to 200, and a patch
// stretched by a pixel as the stroke painters copy them.
void BM_StretchDraw_800_to_200(benchmark::State& state) {
  for (auto _ : state) StretchDraw(F().zoomDst, {0, 0, 200, 200}, F().zoomSrc);
}
void BM_OpenCV_resize_nearest_800_to_200(benchmark::State& state) {
  cv::Mat src = AsMat(F().zoomSrc), dst = AsMat(F().zoomDst);
  for (auto _ : state) cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_NEAREST);
}
// The patch is allocated once, outside the loop. With right and bottom exclusive, as the 100 x 100
// destination {0, 0, 100, 100} shows, the source {300, 300, 399, 399} is 99 x 99, so the copy
// stretches it by one pixel each way.
void BM_CopyRect_99_to_100(benchmark::State& state) {
  Bitmap24 patch(100, 100);
  for (auto _ : state) CopyRect(patch, {0, 0, 100, 100}, F().zoomSrc, {300, 300, 399, 399});
}
// Negates F().large in place, so each iteration flips the photograph back or forth. Later
// benchmarks read it in whatever state the last iteration left it.
void BM_InvertColours_12MP(benchmark::State& state) {
  for (auto _ : state) InvertColours(F().large);
}
// Works in place on the same rows through the AsMat view, the same pixels InvertColours touches.
void BM_OpenCV_bitwise_not_12MP(benchmark::State& state) {
  cv::Mat m = AsMat(F().large);
  for (auto _ : state) cv::bitwise_not(m, m);
}
void BM_RotateBitmap30_12MP(benchmark::State& state) {
  for (auto _ : state) RotateBitmap(F().large, F().turned, 30, F().host);
}
// The centre (2000, 1500) is the middle of a 4000 x 3000 picture. OpenCV's positive angles turn
// counter-clockwise, so -30 turns clockwise. Corners that fall outside the source are filled with
// white (255), and the output keeps the source size.
void BM_OpenCV_warpAffine30_nearest_12MP(benchmark::State& state) {
  cv::Mat src = AsMat(F().large), dst;
  const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(2000, 1500), -30, 1.0);
  for (auto _ : state)
    cv::warpAffine(src, dst, m, src.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar::all(255));
}
void BM_Rotate90Copy_12MP(benchmark::State& state) {
  for (auto _ : state) Rotate90Copy(1, F().large, F().turned);
}
// dst is allocated on the first iteration (3000 x 4000) and reused after that.
void BM_OpenCV_rotate90_12MP(benchmark::State& state) {
  cv::Mat src = AsMat(F().large), dst;
  for (auto _ : state) cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE);
}

// Ours, then OpenCV's, under the names the summary prints.
const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> kPairs = {
    {"StretchBilinear 12MP->6MP vs cv::resize",
     {"BM_StretchBilinear_12MP_to_6MP", "BM_OpenCV_resize_12MP_to_6MP"}},
    {"StretchBilinear15 12MP->6MP vs cv::resize",
     {"BM_StretchBilinear15_12MP_to_6MP", "BM_OpenCV_resize_12MP_to_6MP"}},
    {"StretchBilinear 3MP->12MP vs cv::resize",
     {"BM_StretchBilinear_3MP_to_12MP", "BM_OpenCV_resize_3MP_to_12MP"}},
    {"StretchBilinear15 3MP->12MP vs cv::resize",
     {"BM_StretchBilinear15_3MP_to_12MP", "BM_OpenCV_resize_3MP_to_12MP"}},
    {"StretchBilinear15 800->200 vs cv::resize",
     {"BM_StretchBilinear15_800_to_200", "BM_OpenCV_resize_800_to_200"}},
    {"StretchDraw 800->200 vs cv::resize nearest",
     {"BM_StretchDraw_800_to_200", "BM_OpenCV_resize_nearest_800_to_200"}},
    {"InvertColours 12MP vs cv::bitwise_not", {"BM_InvertColours_12MP", "BM_OpenCV_bitwise_not_12MP"}},
    {"RotateBitmap 30 12MP vs cv::warpAffine nearest",
     {"BM_RotateBitmap30_12MP", "BM_OpenCV_warpAffine30_nearest_12MP"}},
    {"Rotate90Copy 12MP vs cv::rotate", {"BM_Rotate90Copy_12MP", "BM_OpenCV_rotate90_12MP"}},
};

// Looks up both medians or times by benchmark name for each pair in kPairs. For example, 12.00 ms
// against 8.00 ms prints a ratio of 1.50.
void PrintRatios(const TimeKeepingReporter& times) {
  std::printf("\nProcessor time ratio (ours / OpenCV, single thread):\n");
  for (const auto& [label, names] : kPairs) {
    const double ours = times.Milliseconds(names.first), theirs = times.Milliseconds(names.second);
    // A negative figure, or an OpenCV time of zero that would make the division meaningless, drops
    // the pair from the summary.
    if (ours < 0 || theirs <= 0) continue;
    std::printf("  %-48s %8.2f ms / %8.2f ms = %.2f\n", label.c_str(), ours, theirs, ours / theirs);
  }
}

}  // namespace

BENCHMARK(BM_StretchBilinear_12MP_to_6MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_resize_12MP_to_6MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBilinear15_12MP_to_6MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBilinear_3MP_to_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBilinear15_3MP_to_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_resize_3MP_to_12MP)->Unit(benchmark::kMillisecond);
// The 200 x 200 outputs and the patch copy finish in microseconds, so these runs are reported in
// that unit.
BENCHMARK(BM_StretchBilinear15_800_to_200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCV_resize_800_to_200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchDraw_800_to_200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCV_resize_nearest_800_to_200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRect_99_to_100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvertColours_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_bitwise_not_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateBitmap30_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_warpAffine30_nearest_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate90Copy_12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_rotate90_12MP)->Unit(benchmark::kMillisecond);

// UseRealTime makes Google Benchmark report elapsed wall time rather than the main thread's
// processor time. This is the only way work spread over threads is timed as it actually elapses.
BENCHMARK(AllThreads<BM_StretchBilinear_12MP_to_6MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_StretchBilinear15_12MP_to_6MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_OpenCV_resize_12MP_to_6MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_StretchBilinear_3MP_to_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_StretchBilinear15_3MP_to_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_OpenCV_resize_3MP_to_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_InvertColours_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_OpenCV_bitwise_not_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_RotateBitmap30_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_OpenCV_warpAffine30_nearest_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_Rotate90Copy_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllThreads<BM_OpenCV_rotate90_12MP>)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintRatios); }
