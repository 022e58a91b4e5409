// The preview tick's picture work per effect whose routines exist: crop of
// the source, the effect's chain with its finishing, and the outcome into
// the 200 x 200 image. The 800 x 800 crop is the preview at 25 %, the most
// it ever works on; 200 x 200 (100 %) for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <opencv2/core.hpp>
#include <string>

#include "bench/bench_builtins.h"
#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/parallel.h"
#include "imaging/core/render_host.h"
#include "parameters/effect_catalogue.h"
#include "parameters/preview_chains.h"

namespace {

// The shared quiet host, rendering for the preview, with the built-in
// pictures the program serves (the stroke painters' real tips among them).
class PreviewHost : public BenchHost {
 public:
  PreviewHost() : brush(LoadBuiltInPicturesInto(*this)) {}
  TRenderMode RenderMode() const override { return TRenderMode::PreviewRender; }
  void SetBusy(bool b) override { busy = b; }
  const Bitmap32* PaintBrush3D() const override { return brush.Empty() ? nullptr : &brush; }
  Bitmap32 brush;
};

// A photograph-like picture: smooth gradients with some fine detail.
Bitmap24 TestPicture(int w, int h) {
  Bitmap24 b(w, h);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28);
      uint8_t* p = b.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>((x * 255 / w + noise) & 0xFF);
      p[1] = static_cast<uint8_t>((y * 255 / h + noise) & 0xFF);
      p[2] = static_cast<uint8_t>(((x + y) * 127 / (w + h) + 64 + noise) & 0xFF);
    }
  return b;
}

// The tick on every thread (PreviewTick, wall clock) and on one
// (PreviewTick1, processor time).
void PreviewTickOn(benchmark::State& state, int threads) {
  cv::setNumThreads(1);
  ScopedPictureThreads scope(threads);
  const TEffectId effect = static_cast<TEffectId>(state.range(0));
  const int zoom = static_cast<int>(state.range(1));
  // The preview's crop of the photograph VELLUMINE_BENCH_PHOTO names, if any.
  static const Bitmap24 source = std::getenv("VELLUMINE_BENCH_PHOTO") ? BenchPhoto12MP() : TestPicture(1600, 1200);
  PreviewHost host;
  Bitmap24 crop, image(200, 200);
  TEffectParameters parameters;
  parameters.SliderValues = EffectCatalogue[effect].Defaults;
  parameters.SoftenEdges = true;
  parameters.UseTexture = true;
  parameters.TextureStrength = 1;
  for (auto _ : state) {
    TPreviewPictureRun run{source, source, {400, 200}, zoom, effect, parameters};
    RunPreviewPicture(run, crop, image, host);
    benchmark::DoNotOptimize(image.Row(100));
  }
  state.SetLabel(std::string(PreviewChains()[effect].Routines) + (zoom == 25 ? ", 800 x 800" : ", 200 x 200"));
}

void PreviewTick(benchmark::State& state) { PreviewTickOn(state, 0); }
void PreviewTick1(benchmark::State& state) { PreviewTickOn(state, 1); }

void EveryEffect(benchmark::internal::Benchmark* b) {
  for (int id = 0; id < EffectCount; ++id)
    for (int zoom : {25, 100}) b->Args({id, zoom});
}

}  // namespace

BENCHMARK(PreviewTick)->Apply(EveryEffect)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewTick1)->Apply(EveryEffect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
