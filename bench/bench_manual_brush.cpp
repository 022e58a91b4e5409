// The manual brush on a 12 MP result: one stamp with its tint at tips of
// 100, 200 and 400 pixels; the release's own work for effect 14 (the patch
// copied from the source, its chain, the blend through the mask, the mask
// made ready for the next stroke) on 200 x 200 and 800 x 800 boxes, the
// blend beside cv::blendLinear; the history step the release records, apart;
// the full-screen view's fit beside cv::resize + cv::filter2D; and every
// effect's patch chain at 800 x 800 and 200 x 200. Single-threaded.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap32.h"
#include "imaging/core/primitives.h"
#include "imaging/effects/manual_brush.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/filters/blur_filters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/view_geometry.h"
#include "parameters/effect_catalogue.h"
#include "resources/builtin_pictures.h"

namespace {

constexpr int W = kBenchPhotoWidth, H = kBenchPhotoHeight;

// The patch chains' host: a final render with every built-in picture under
// its own name, as the program serves them.
class BrushHost : public BenchHost {
 public:
  BrushHost() {
    for (const std::string_view file : BuiltInPictureNames()) {
      const std::string name(file.substr(0, file.rfind('.')));
      if (file.ends_with(".png")) continue;
      pictures[name] = DecodeBuiltInPicture(file);
    }
    brush3d_ = DecodeBuiltInPictureRgba("PaintBrush3D.png");
    paper = pictures["Image4"];
    EnsurePaintTextures(*this);
  }
  const Bitmap32* PaintBrush3D() const override { return &brush3d_; }

 private:
  Bitmap32 brush3d_;
};

BrushHost& Host() {
  static BrushHost host;
  return host;
}

const Bitmap24& Photo() { return BenchPhoto12MP(); }

// The working tip at a side, from the retouch window's tip picture.
Bitmap24 Tip(int side) {
  static const Bitmap24 picture = DecodeBuiltInPicture("RetouchBrushTip.bmp");
  return MakeManualBrushTip(picture, side);
}

// One stamp and its tint, wandering over the picture so the minimum rule
// works on fresh mask values as a real stroke does.
void BM_Stamp(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const Bitmap24 tip = Tip(side);
  Bitmap24 result = Photo();
  Bitmap32 tint(W, H);
  TBrushMask mask;
  mask.Reset(W, H);
  TStrokeBox box;
  int x = 0;
  for (auto _ : state) {
    StampManualBrush(tip, 100, 200 + x, H / 2 - side / 2, mask, box, &result, &tint);
    x = (x + 3) % (W - 400 - side);
    benchmark::DoNotOptimize(mask.At(200, H / 2));
  }
}

// A stroke that lowered every mask value of a side x side square in the
// middle of the picture (a spread of values, as a soft tip leaves).
TStrokeBox MarkStroke(TBrushMask& mask, int side) {
  const int left = W / 2 - side / 2, top = H / 2 - side / 2;
  TStrokeBox box;
  for (int y = top; y < top + side; ++y)
    for (int x = left; x < left + side; ++x) mask.At(x, y) = static_cast<uint8_t>((x * 7 + y * 3) % 255);
  box.Add(left, top);
  box.Add(left + side - 1, top + side - 1);
  return box;
}

// The release after a stroke filling a box (margins included): the source
// patch, effect 14's chain, the blend, the mask back to 255; the stroke is
// marked again outside the timing.
void BM_Release14(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)) - 2 * StrokeBoxMargin;
  Bitmap24 result = Photo();
  Bitmap24 source = Photo();
  InvertColours(source);
  TBrushMask mask;
  mask.Reset(W, H);
  TEffectParameters params;
  params.SliderValues = CatalogueDefaults()[14];
  for (auto _ : state) {
    state.PauseTiming();
    const TStrokeBox stroke = MarkStroke(mask, side);
    state.ResumeTiming();
    const TRect r = stroke.Widened(W, H);
    Bitmap24 patch(r.Width(), r.Height(), kEveryPixelWritten);
    CopyClippedBlock(source, r.Left, r.Top, patch);
    Bitmap24 out = patch;
    TForm1::ManualBrushTable[14].Patch(patch, out, params, Host());
    BlendThroughMask(result, out, mask, r);
    mask.Clear();
    benchmark::DoNotOptimize(result.Row(r.Top));
  }
}

// The blend alone on a box, beside OpenCV's weighted blend of two pictures.
void BM_Blend(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Bitmap24 result = Photo();
  Bitmap24 q(side, side);
  q.Fill(0x102030);
  TBrushMask mask;
  mask.Reset(W, H);
  MarkStroke(mask, side);
  const TRect box{W / 2 - side / 2, H / 2 - side / 2, W / 2 - side / 2 + side, H / 2 - side / 2 + side};
  for (auto _ : state) {
    BlendThroughMask(result, q, mask, box);
    benchmark::DoNotOptimize(result.Row(box.Top));
  }
}
void BM_CvBlendLinear(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const cv::Rect box(W / 2 - side / 2, H / 2 - side / 2, side, side);
  const cv::Mat p = AsMat(Photo())(box).clone();
  const cv::Mat q(side, side, CV_8UC3, cv::Scalar(0x30, 0x20, 0x10));
  cv::Mat w1(side, side, CV_32F), w2;
  cv::randu(w1, 0.0f, 1.0f);
  w2 = 1.0f - w1;
  cv::Mat out;
  for (auto _ : state) {
    cv::blendLinear(p, q, w1, w2, out);
    benchmark::DoNotOptimize(out.data);
  }
}

// The history step a release records: the 12 MP result as the history keeps it.
void BM_HistoryStep(benchmark::State& state) {
  THistory history;
  for (auto _ : state) {
    history.Save(hkResult, EncodeHistoryPicture(Photo()), "Painting");
    if (history.Pos() > 8) {
      state.PauseTiming();
      history.Reset();
      state.ResumeTiming();
    }
  }
}

// The full-screen view of the 12 MP result on a 1920 x 1080 screen.
void BM_FullScreenFit(benchmark::State& state) {
  const TRect fit = FullScreenFit(1920, 1080, W, H);
  for (auto _ : state) {
    Bitmap24 view(fit.Width(), fit.Height(), kEveryPixelWritten);
    StretchBilinear(Photo(), view);
    Sharpen3x3(view);
    benchmark::DoNotOptimize(view.Row(0));
  }
}
void BM_CvResizeFilter2D(benchmark::State& state) {
  const TRect fit = FullScreenFit(1920, 1080, W, H);
  const cv::Mat src = AsMat(Photo());
  const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 16, -1, -1, -1, -1) / 8.0f;
  cv::Mat view, sharp;
  for (auto _ : state) {
    cv::resize(src, view, cv::Size(fit.Width(), fit.Height()), 0, 0, cv::INTER_LINEAR);
    cv::filter2D(view, sharp, -1, kernel);
    benchmark::DoNotOptimize(sharp.data);
  }
}

// Each effect's patch chain on a block of the photograph: arguments effect, side.
void BM_Patch(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
  const TEffectRoutine patchChain = TForm1::ManualBrushTable[static_cast<size_t>(effect)].Patch;
  if (!patchChain) {
    state.SkipWithError("no patch chain");
    return;
  }
  Bitmap24 block(side, side, kEveryPixelWritten);
  CopyClippedBlock(Photo(), W / 2 - side / 2, H / 2 - side / 2, block);
  TEffectParameters params;
  params.SliderValues = CatalogueDefaults()[static_cast<size_t>(effect)];
  BrushHost& host = Host();
  for (auto _ : state) {
    Bitmap24 p = block, q = block;
    patchChain(p, q, params, host);
    benchmark::DoNotOptimize(q.Row(0));
  }
}

void PatchArguments(benchmark::internal::Benchmark* b) {
  for (int effect = 0; effect < 30; ++effect)
    for (const int side : {800, 200}) b->Args({effect, side});
}

}  // namespace

BENCHMARK(BM_Stamp)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Release14)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvBlendLinear)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvResizeFilter2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patch)->Apply(PatchArguments)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
