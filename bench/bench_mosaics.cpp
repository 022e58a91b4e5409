// The emergence mosaics (effects 22 and 25), Painting 9 (27) and the 3-D
// brush painting (28) as final renders on a 12-megapixel photograph-like
// picture (the design scene stretched to 4000 x 3000), one thread, with the
// catalogue's default settings. Their previews are in bench_preview.
#include <benchmark/benchmark.h>

#include "bench/bench_host.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush3d.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/painting9.h"
#include "resources/generator/materials.h"
#include "resources/generator/scene.h"
#include "resources/generator/toolkit.h"

namespace {

// Serves generated textures and a generated 3-D brush in place of decoded pictures. It also
// reports the effect number and a 4000 x 3000 result to the render.
class MosaicHost : public BenchHost {
 public:
  MosaicHost() {
    // Both textures are stored before EnsurePaintTextures receives this host, so they are already
    // in its picture map when it runs.
    pictures["Watercolor_Texture"] = gen::ToBitmap(gen::WatercolorTexture());
    pictures["Impasto_Texture2"] = gen::ToBitmap(gen::ImpastoTexture());
    EnsurePaintTextures(*this);
    brush = gen::AlphaToBitmap(gen::Brush3DAlpha());
  }
  int CurrentEffect() const override { return effect; }
  TPictureSize ResultSize() const override { return {4000, 3000}; }
  int SourcePaneWidth() const override { return 4000; }
  const Bitmap32* PaintBrush3D() const override { return &brush; }
  // Unlike BenchHost, this override stores its argument, so a render that clears busy is seen by
  // later Busy calls. Run sets busy back to true before every pass.
  void SetBusy(bool b) override { busy = b; }
  int effect = 0;
  Bitmap32 brush;
};

const Bitmap24& Photo() {
  // Built once: the 1200 x 800 design scene stretched to 4000 x 3000, which is 12 megapixels.
  static const Bitmap24 photo = [] {
    const Bitmap24 design = gen::ToBitmap(gen::DesignSource(1200, 800));
    Bitmap24 large(4000, 3000);
    StretchBilinear(design, large);
    return large;
  }();
  return photo;
}

using TRender = void (*)(const Bitmap24&, Bitmap24&, const TEffectParameters&, RenderHost&);

// Each benchmark gets a fresh host. rows holds the five slider values given to the render.
void Run(benchmark::State& state, int effect, const std::array<int, 5>& rows, TRender render) {
  MosaicHost host;
  host.effect = effect;
  TEffectParameters p;
  p.SliderValues = rows;
  Bitmap24 result;
  for (auto _ : state) {
    host.busy = true;
    // Resetting the seed on every pass starts each render from the same random state.
    RandSeed = 1969;
    render(Photo(), result, p, host);
    benchmark::DoNotOptimize(result.Row(0));
  }
}

void RandomPolygons(benchmark::State& s) { Run(s, 22, {100, 80, 30, 25, 130}, RenderRandomPolygons); }
void ShadedTriangles(benchmark::State& s) { Run(s, 25, {130, 100, 10, 15, 180}, RenderShadedTriangles); }
void Painting9(benchmark::State& s) { Run(s, 27, {7, 170, 90, 127, 10}, RenderPainting9); }
void Painting10(benchmark::State& s) { Run(s, 28, {50, 50, 50, 130, 130}, RenderPainting10); }

}  // namespace

// A single pass for each effect.
BENCHMARK(RandomPolygons)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ShadedTriangles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Painting9)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Painting10)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
