// Every effect's final-render chain on the 12-megapixel benchmark photograph
// with its catalogue defaults, once on one thread and once on every thread
// (VELLUMINE_THREADS or every core), wall-clock time: Render/<id>/<threads>,
// threads 0 meaning all. The host serves the built-in pictures as the
// program does and never pumps, reports or stops.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush3d.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/colour_ink.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/halftone_abstract.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/painting9.h"
#include "imaging/effects/pencil_sketch.h"
#include "imaging/effects/pencil_sketch4.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/effects/random_strokes.h"
#include "imaging/effects/region_growing.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"
#include "parameters/effect_catalogue.h"
#include "resources/builtin_pictures.h"

namespace {

// The built-in pictures by name, the paper tile and the 3-D brush, as the
// program's windows hold them for a final render.
class RenderBenchHost : public BenchHost {
 public:
  RenderBenchHost() {
    for (const BuiltInPictureEntry& e : BuiltInPictureEntries()) {
      const std::filesystem::path name(e.Name);
      const std::string ext = name.extension().string(), stem = name.stem().string();
      if (ext != ".jpg" && ext != ".bmp" && ext != ".png") continue;
      if (stem == "PaintBrush3D") {
        brush_ = DecodeBuiltInPictureRgba(e.Name);
        continue;
      }
      pictures[stem] = DecodeBuiltInPicture(e.Name);
    }
    if (auto it = pictures.find("Image4"); it != pictures.end()) paper = it->second;
    busy = true;
  }
  void SetBusy(bool b) override { busy = b; }
  const Bitmap32* PaintBrush3D() const override { return brush_.Empty() ? nullptr : &brush_; }
  TPictureSize ResultSize() const override { return {kBenchPhotoWidth, kBenchPhotoHeight}; }
  int SourcePaneWidth() const override { return kBenchPhotoWidth; }

 private:
  Bitmap32 brush_;
};

using Chain = void (*)(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);

// The final-render chains as the main window's render methods run them; the
// result starts as a copy of the source.
// clang-format off
const std::map<int, Chain> Chains = {
  { 0, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch1Final(s, r, p, h); }},
  { 1, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch2(s, r, p, h); }},
  { 2, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch3(s, r, p, h); }},
  { 3, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPenAndInkSketch1(s, r, p, h); }},
  { 4, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting1(s, r, p, h); }},
  { 5, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting2(s, r, p, h); }},
  { 6, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting3(s, r, p, h); }},
  { 7, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting4(s, r, p, h); }},
  { 8, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderRegionGrowing(s, r, TRegionGrowingMode::Watercolor, p, h); }},
  { 9, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderRegionGrowing(s, r, TRegionGrowingMode::Impasto, p, h); }},
  {10, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderColouredShapes(s, r, TShapeKind::FilledSquare, p, h); }},
  {11, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderColouredShapes(s, r, TShapeKind::OutlinedDisc, p, h); }},
  {12, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderVivify(s, r, p, h); }},
  // The merge blends the source into the last result (here the source again).
  {13, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
     Bitmap24 out(s);
     AlphaBlendImages(s, out, p, h);
     ApplyFinishingOptions(out, r, p, h);
   }},
  {14, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { ApplyFinishingOptions(s, r, p, h); }},
  {15, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting7(s, r, p, h); }},
  {16, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderOilPastel(s, r, p, h); }},
  {17, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderCartoonEffect(s, r, p, h); }},
  {18, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderColourInk(s, r, p, h); }},
  {19, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderSepia(s, r, p, h); }},
  {20, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting8(s, r, p, h); }},
  {21, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPenAndInkSketch2(s, r, p, h); }},
  {22, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderRandomPolygons(s, r, p, h); }},
  // The new pencil sketch draws on a white result.
  {23, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
     r.Fill(clWhite);
     RenderNewPencilSketch(s, r, p, h);
   }},
  {24, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPencilSketch5(s, r, p, h); }},
  {25, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderShadedTriangles(s, r, p, h); }},
  {26, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderHalfToneLines(s, r, p, h); }},
  {27, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting9(s, r, p, h); }},
  {28, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderPainting10(s, r, p, h); }},
  {29, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) { RenderAbstract(s, r, p, h); }},
};
// clang-format on

RenderBenchHost& Host() {
  static RenderBenchHost host = [] {
    RenderBenchHost h;
    LoadPaintTextures(h);
    ComputeMeanColour(BenchPhoto12MP(), h.meanColour);
    return h;
  }();
  return host;
}

void Render(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const Bitmap24& source = BenchPhoto12MP();
  RenderBenchHost& host = Host();
  TEffectParameters parameters;
  parameters.SliderValues = EffectCatalogue[static_cast<size_t>(id)].Defaults;
  if (id == NoFilterEffect) parameters.UseTexture = true;
  ScopedPictureThreads scope(threads);
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap24 result(source);
    host.SetBusy(true);
    RandSeed = 1969;
    state.ResumeTiming();
    Chains.at(id)(source, result, parameters, host);
    benchmark::DoNotOptimize(result.Row(0));
  }
  state.SetLabel(std::to_string(threads == 0 ? PictureThreadCount() : threads) + " threads");
}

void EveryEffect(benchmark::internal::Benchmark* b) {
  for (int id = 0; id < EffectCount; ++id)
    for (int threads : {1, 0}) b->Args({id, threads});
}

}  // namespace

BENCHMARK(Render)->Apply(EveryEffect)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
