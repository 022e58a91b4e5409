// Every effect's final-render chain on the 12-megapixel benchmark photograph
// with its catalogue defaults, once on one thread and once on every thread
// (VELLUMINE_THREADS or every core), wall-clock time: Render/<id>/<threads>,
// threads 0 meaning all. The host serves the built-in pictures as the
// program does and never pumps, reports or stops.
// VELLUMINE_BENCH_PHOTO names a picture file to render in place of the
// benchmark photograph (below); with VELLUMINE_BENCH_DIGEST set, each render also
// prints a digest of its result's pixel bytes, so a faster schedule can be
// held to the same bytes on a whole photograph.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_builtins.h"
#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imageio/picture_codec.h"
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

// The picture every render reads: the benchmark photograph, or the file
// VELLUMINE_BENCH_PHOTO names, a PPM as the other benchmarks read it or any
// picture file the program opens (a JPEG decoded as the program decodes it).
const Bitmap24& Source() {
  static const Bitmap24 photo = [] {
    const std::string path = std::getenv("VELLUMINE_BENCH_PHOTO") ? std::getenv("VELLUMINE_BENCH_PHOTO") : "";
    const bool ppm = path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0;
    return path.empty() || ppm ? BenchPhoto12MP() : LoadPictureFile(path);
  }();
  return photo;
}

// The built-in pictures by name, the paper tile and the 3-D brush, as the
// program's windows hold them for a final render.
class RenderBenchHost : public BenchHost {
 public:
  RenderBenchHost() : brush_(LoadBuiltInPicturesInto(*this)) { busy = true; }
  void SetBusy(bool b) override { busy = b; }
  const Bitmap32* PaintBrush3D() const override { return brush_.Empty() ? nullptr : &brush_; }
  TPictureSize ResultSize() const override { return {Source().Width(), Source().Height()}; }
  int SourcePaneWidth() const override { return Source().Width(); }

 private:
  Bitmap32 brush_;
};

using Chain = void (*)(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host);

// The final-render chains as the main window's render methods run them; the
// result starts as a copy of the source. Most are the effect's render
// routine itself.
const std::map<int, Chain> Chains = {
    {0, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
       RenderPencilSketch1Final(s, r, p, h);
     }},
    {1, RenderPencilSketch2},
    {2, RenderPencilSketch3},
    {3, RenderPenAndInkSketch1},
    {4, RenderPainting1},
    {5, RenderPainting2},
    {6, RenderPainting3},
    {7, RenderPainting4},
    {8, WithKind<RenderRegionGrowing, TRegionGrowingMode::Watercolor>},
    {9, WithKind<RenderRegionGrowing, TRegionGrowingMode::Impasto>},
    {10, WithKind<RenderColouredShapes, TShapeKind::FilledSquare>},
    {11, WithKind<RenderColouredShapes, TShapeKind::OutlinedDisc>},
    {12, RenderVivify},
    // The merge blends the source into the last result (here the source again).
    {13, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
       Bitmap24 out(s);
       AlphaBlendImages(s, out, p, h);
       ApplyFinishingOptions(out, r, p, h);
     }},
    {14, ApplyFinishingOptions},
    {15, RenderPainting7},
    {16, RenderOilPastel},
    {17, RenderCartoonEffect},
    {18, RenderColourInk},
    {19, RenderSepia},
    {20, RenderPainting8},
    {21, RenderPenAndInkSketch2},
    {22, RenderRandomPolygons},
    // The new pencil sketch draws on a white result.
    {23, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
       r.Fill(clWhite);
       RenderNewPencilSketch(s, r, p, h);
     }},
    {24, RenderPencilSketch5},
    {25, RenderShadedTriangles},
    {26, RenderHalfToneLines},
    {27, RenderPainting9},
    {28, RenderPainting10},
    {29, RenderAbstract},
};

RenderBenchHost& Host() {
  static RenderBenchHost host = [] {
    RenderBenchHost h;
    LoadPaintTextures(h);
    ComputeMeanColour(Source(), h.meanColour);
    return h;
  }();
  return host;
}

void Render(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const Bitmap24& source = Source();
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
    if (const char* d = std::getenv("VELLUMINE_BENCH_DIGEST"); d && *d)
      std::printf("digest Render/%d/%d %016llx\n", id, threads, static_cast<unsigned long long>(BytesDigest(result)));
  }
  state.SetLabel(std::to_string(threads == 0 ? PictureThreadCount() : threads) + " threads");
}

void EveryEffect(benchmark::internal::Benchmark* b) {
  for (int id = 0; id < EffectCount; ++id)
    for (int threads : {1, 0}) b->Args({id, threads});
}

}  // namespace

// Painting 9 alone on every thread, with its schedule's counts: the daubs
// chosen, the times the walk waited for pending daubs, the batches laid and
// the daubs laid behind another in a batch. Appended to the summary's times
// as one "scheduler" line.
void Painting9Schedule(benchmark::State& state) {
  const Bitmap24& source = Source();
  RenderBenchHost& host = Host();
  const auto& v = EffectCatalogue[27].Defaults;
  ScopedPictureThreads scope(0);
  TPainting9Schedule schedule;
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap24 result(source);
    state.ResumeTiming();
    ApplyPainting9(source, result, v[0], v[1], v[2], v[3], v[4], TEffectParameters{}, host, &schedule);
    benchmark::DoNotOptimize(result.Row(0));
  }
  state.counters["daubs"] = static_cast<double>(schedule.Daubs);
  state.counters["waits"] = static_cast<double>(schedule.Waits);
  state.counters["lays"] = static_cast<double>(schedule.Lays);
  if (const char* path = std::getenv("VELLUMINE_BENCH_TIMES"); path && *path)
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "scheduler painting9 daubs %lld waits %lld lays %lld laid-ahead %lld ray-steps %lld split %lld\n",
                   static_cast<long long>(schedule.Daubs), static_cast<long long>(schedule.Waits),
                   static_cast<long long>(schedule.Lays), static_cast<long long>(schedule.LaidAhead),
                   static_cast<long long>(schedule.RaySteps), static_cast<long long>(schedule.SplitRaySteps));
      std::fclose(f);
    }
}

BENCHMARK(Render)->Apply(EveryEffect)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Painting9Schedule)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);


int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
