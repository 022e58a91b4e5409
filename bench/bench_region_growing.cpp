// Effects 8, 9 and 17 on the design scene stretched to 4000 x 3000, and their
// preview chains on 800 x 800 and 200 x 200 crops of it. OpenCV has nothing
// alike; ImageMagick's "-paint 4" is the anchor scripts/bench times beside.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap24.h"
#include "imaging/core/drawing.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/region_growing.h"
#include "resources/generator/materials.h"
#include "resources/generator/scene.h"

namespace {

// Registers the two generated textures under their names before EnsurePaintTextures runs. The
// preview flag selects the render mode the effects read.
class PaintHost : public BenchHost {
 public:
  PaintHost() {
    pictures["Watercolor_Texture"] = gen::ToBitmap(gen::WatercolorTexture());
    pictures["Impasto_Texture2"] = gen::ToBitmap(gen::ImpastoTexture());
    EnsurePaintTextures(*this);
  }
  TRenderMode RenderMode() const override { return preview ? TRenderMode::PreviewRender : TRenderMode::FinalRender; }
  void SetBusy(bool b) override { busy = b; }
  bool preview = false;
};

struct Fixture {
  Fixture() {
    // Stretching 1200 x 800 to 4000 x 3000 scales the sides by 3.33 and 3.75.
    const Bitmap24 design = gen::ToBitmap(gen::DesignSource(1200, 800));
    StretchBilinear(design, large);
    for (const int side : {800, 200}) {
      Bitmap24& crop = side == 800 ? crop800 : crop200;
      crop = Bitmap24(side, side);
      // Both crops start at (1600, 1100). The 800 crop reaches (2400, 1900), well inside the 4000
      // x 3000 picture.
      CopyRect(crop, {0, 0, side, side}, large, {1600, 1100, 1600 + side, 1100 + side});
    }
  }
  Bitmap24 large{4000, 3000}, crop800, crop200;
  PaintHost host;
};

Fixture& F() {
  static Fixture f;
  return f;
}

TEffectParameters Defaults(int effect) {
  TEffectParameters p;
  // Effects other than 8, 9 and 17 keep TEffectParameters' own slider values.
  if (effect == 8) p.SliderValues = {200, 10, 60, 160, 70};
  if (effect == 9) p.SliderValues = {200, 10, 60, 140, 50};
  if (effect == 17) p.SliderValues = {225, 70, 55, 220, 127};
  return p;
}

// A final render of the whole picture: Busy set, as the render method does.
void BM_FinalRender(benchmark::State& state) {
  cv::setNumThreads(1);
  const int effect = static_cast<int>(state.range(0));
  PaintHost& host = F().host;
  host.preview = false;
  Bitmap24 out;
  for (auto _ : state) {
    // The seed is reset every iteration, so each run draws the same random sequence and paints the
    // same strokes.
    RandSeed = 1969;
    host.busy = true;
    if (effect == 17)
      ApplyCartoonEffect(F().large, out, Defaults(effect), host);
    else
      ApplyRegionGrowing(F().large, out, RegionGrowingModeFor(effect), Defaults(effect), host);
    benchmark::DoNotOptimize(out.Row(0));
  }
  state.SetLabel("effect " + std::to_string(effect) + ", 4000 x 3000");
}

void BM_PreviewChain(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  const Bitmap24& crop = state.range(1) == 800 ? F().crop800 : F().crop200;
  PaintHost& host = F().host;
  host.preview = true;
  Bitmap24 s, out;
  for (auto _ : state) {
    // The crop is copied into s before each run, so every iteration starts from the same pixels
    // whatever the chain leaves in s.
    s = crop;
    RandSeed = 1969;
    host.busy = false;
    if (effect == 17)
      PreviewCartoonEffect(s, out, Defaults(effect), host);
    else
      PreviewRegionGrowing(s, out, RegionGrowingModeFor(effect), Defaults(effect), host);
    benchmark::DoNotOptimize(out.Row(0));
  }
  // Put back to final render for whatever uses the shared host next.
  host.preview = false;
  state.SetLabel("effect " + std::to_string(effect) + ", " + std::to_string(crop.Width()) + " x " +
                 std::to_string(crop.Height()));
}

}  // namespace

// A single 4000 x 3000 render per effect.
BENCHMARK(BM_FinalRender)->Arg(8)->Arg(9)->Arg(17)->Unit(benchmark::kMillisecond)->Iterations(1);
// Three effects times two crop sizes gives six cases. Each case runs five times, and only the
// aggregate figures across the repetitions are printed.
BENCHMARK(BM_PreviewChain)
    ->ArgsProduct({{8, 9, 17}, {800, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
