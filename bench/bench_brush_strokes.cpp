// The brush-stroke paintings (effects 4, 15, 16, 20) and the brush-stroke
// frame on the design scene stretched to 4000 x 3000, and their preview
// chains on the 800 x 800 and 200 x 200 crops. Single-threaded; OpenCV has
// no counterpart.
#include <benchmark/benchmark.h>

#include <map>
#include <opencv2/core.hpp>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_report.h"
#include "imaging/core/drawing.h"
#include "imaging/core/primitives.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/random_strokes.h"
#include "imaging/filters/finishing.h"
#include "resources/builtin_pictures.h"

namespace {

// A host that reports a fixed render mode and a settable finishing flag. It loads the named
// built-in pictures each time one is constructed.
class StrokeHost : public BenchHost {
 public:
  explicit StrokeHost(TRenderMode mode) : mode_(mode) {
    busy = true;
    pictures["Form1ImageList2"] = DecodeBuiltInPicture("Form1ImageList2.jpg");
    pictures["CustomBrush"] = DecodeBuiltInPicture("CustomBrush.bmp");
    pictures["PencilImage"] = DecodeBuiltInPicture("PencilImage.jpg");
    pictures["Watercolor_Texture"] = DecodeBuiltInPicture("Watercolor_Texture.jpg");
    pictures["Impasto_Texture2"] = DecodeBuiltInPicture("Impasto_Texture2.jpg");
    // Called only after the host's picture map has been filled.
    EnsurePaintTextures(*this);
  }
  TRenderMode RenderMode() const override { return mode_; }
  bool FinishingBusy() const override { return finishing; }
  bool finishing = false;

 private:
  TRenderMode mode_;
};

// 0: the design scene at 4000 x 3000; 1: an 800 x 800 crop of it; 2: 200 x 200.
const Bitmap24& Picture(int which) {
  // Each picture is a function-local static, built on first use and then shared by every
  // benchmark. The crops come from the stretched scene, not from the decoded original.
  static const Bitmap24 scene = DecodeBuiltInPicture("DesignSource.jpg");
  static const Bitmap24 large = [] {
    Bitmap24 b(4000, 3000);
    StretchBilinear(scene, b);
    return b;
  }();
  static const Bitmap24 crop800 = [] {
    Bitmap24 b = large;
    // Corners 1600,1400 to 2400,2200 give an 800 x 800 region near the middle of the 4000 x 3000
    // picture. The 200 x 200 crop below, at 1900,1700 to 2100,1900, lies inside it.
    CropBitmap(b, 1600, 1400, 2400, 2200);
    return b;
  }();
  static const Bitmap24 crop200 = [] {
    Bitmap24 b = large;
    CropBitmap(b, 1900, 1700, 2100, 1900);
    return b;
  }();
  return which == 0 ? large : which == 1 ? crop800 : crop200;
}

TEffectParameters Params(std::array<int, 5> sliders) {
  TEffectParameters p;
  p.SliderValues = sliders;
  return p;
}

using Chain = void (*)(const Bitmap24&, Bitmap24&, const TEffectParameters&, RenderHost&);

// Each timed run starts from a fresh copy of the full picture, and the copy is inside the timing.
void RunFinal(benchmark::State& state, Chain chain, std::array<int, 5> sliders) {
  StrokeHost host(TRenderMode::FinalRender);
  const Bitmap24& src = Picture(0);
  const TEffectParameters params = Params(sliders);
  for (auto _ : state) {
    Bitmap24 result = src;
    chain(src, result, params, host);
    benchmark::DoNotOptimize(result.Row(0));
  }
}

// The crop comes from the benchmark argument: 1 gives 800 x 800 and 2 gives 200 x 200. The
// finishing options are applied in place on the crop after the chain.
void RunPreview(benchmark::State& state, Chain chain, std::array<int, 5> sliders) {
  StrokeHost host(TRenderMode::PreviewRender);
  const Bitmap24& src = Picture(static_cast<int>(state.range(0)));
  TEffectParameters params = Params(sliders);
  for (auto _ : state) {
    Bitmap24 crop = src;
    chain(src, crop, params, host);
    ApplyFinishingOptions(crop, crop, params, host);
    benchmark::DoNotOptimize(crop.Row(0));
  }
}

// The five slider values for each painting, named after effects 4, 15, 16 and 20.
constexpr std::array<int, 5> Defaults4{90, 110, 25, 140, 50}, Defaults15{10, 200, 50, 30, 190},
    Defaults16{0, 200, 20, 100, 200}, Defaults20{50, 25, 70, 85, 215};

void BM_Painting1(benchmark::State& s) { RunFinal(s, RenderPainting1, Defaults4); }
void BM_Painting7(benchmark::State& s) { RunFinal(s, RenderPainting7, Defaults15); }
void BM_OilPastel(benchmark::State& s) { RunFinal(s, RenderOilPastel, Defaults16); }
void BM_Painting8(benchmark::State& s) { RunFinal(s, RenderPainting8, Defaults20); }
void BM_Painting1Preview(benchmark::State& s) { RunPreview(s, PreviewPainting1, Defaults4); }
void BM_Painting7Preview(benchmark::State& s) { RunPreview(s, PreviewPainting7, Defaults15); }
void BM_OilPastelPreview(benchmark::State& s) { RunPreview(s, PreviewOilPastel, Defaults16); }
void BM_Painting8Preview(benchmark::State& s) { RunPreview(s, PreviewPainting8, Defaults20); }

// The four bands of a margin-150 frame on the 12-megapixel picture, as the
// final stage paints them.
void BM_BrushStrokeFrame(benchmark::State& state) {
  StrokeHost host(TRenderMode::FinalRender);
  host.finishing = true;
  const Bitmap24& src = Picture(0);
  // With b = 150, horizontal bands are the picture width plus 150 wide and 150 tall. Vertical
  // bands are 150 wide and the picture height plus 150 tall.
  const int b = 150, w = src.Width() + b, h = src.Height() + b;
  for (auto _ : state) {
    for (int band = 0; band < 4; ++band) {
      // Bands 0 and 1 are the horizontal ones.
      const bool rows = band < 2;
      Bitmap24 a(rows ? w : b, rows ? b : h), strokes(a.Width(), a.Height());
      a.Fill(clWhite);
      ::CopyRect(a, {0, b / 2, a.Width(), a.Height()}, src, {0, 0, a.Width(), a.Height() - b / 2});
      // Horizontal bands pass min(150 / 3 + 20, 120) = 70, and vertical ones pass min(150 / 3 +
      // 18, 100) = 68. The other band-dependent arguments are 190 or 230 and 40 or 55.
      PaintFrameStrokes(a, strokes, rows ? std::min(b / 3 + 20, 120) : std::min(b / 3 + 18, 100), rows ? 190 : 230,
                        0, rows ? 40 : 55, 150, clWhite, TEffectParameters{}, host);
      benchmark::DoNotOptimize(strokes.Row(0));
    }
  }
}

// Full-size renders and the frame run once each. The previews let the library choose the iteration
// count.
BENCHMARK(BM_Painting1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painting7)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OilPastel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painting8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushStrokeFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painting1Preview)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painting7Preview)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OilPastelPreview)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painting8Preview)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
