// The sketch effects (pencil sketches 1 to 3, pen and ink sketches 1 and 2)
// on a 12-megapixel picture and on the 800 x 800 preview crop, each as its
// whole render chain. Single-threaded; OpenCV has no counterpart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <opencv2/core.hpp>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap24.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/pencil_sketch.h"
#include "imaging/core/render_host.h"

namespace {

Bitmap24 Grain(int w, int h, int levels) {
  Bitmap24 b(w, h);
  uint32_t seed = 777;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.Row(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint8_t g = static_cast<uint8_t>(60 + (seed >> 24) % levels);
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g;
    }
  }
  return b;
}

// A final render nobody watches, with the built-in pictures the effects read.
class QuietHost : public BenchHost {
 public:
  QuietHost() {
    busy = true;
    meanColour = {128, 130, 125};
    paper = Grain(256, 256, 140);
    pictures["Image3"] = Grain(512, 166, 150);
    pictures["Form1ImageList1"] = Grain(300, 600, 190);
  }
};

const Bitmap24& Picture(int which) {
  // The shared photograph: smooth shading, shapes with edges and grain (the
  // sketches' cost depends on how many pixels are edges).
  static const Bitmap24 crop = BenchPhoto(800, 800);
  return which == 0 ? BenchPhoto12MP() : crop;
}

TEffectParameters Params(std::array<int, 5> sliders) {
  TEffectParameters p;
  p.SliderValues = sliders;
  p.UseTexture = true;
  return p;
}

using Chain = void (*)(const Bitmap24&, Bitmap24&, const TEffectParameters&, RenderHost&);

void RunChain(benchmark::State& state, Chain chain, std::array<int, 5> sliders) {
  QuietHost host;
  const Bitmap24& src = Picture(static_cast<int>(state.range(0)));
  const TEffectParameters params = Params(sliders);
  for (auto _ : state) {
    Bitmap24 result = src;
    chain(src, result, params, host);
    benchmark::DoNotOptimize(result.Row(0));
  }
  state.SetItemsProcessed(state.iterations() * src.Width() * src.Height());
}

void PencilSketch1(const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
  RenderPencilSketch1Final(s, r, p, h);
}

void BM_PencilSketch1(benchmark::State& state) { RunChain(state, PencilSketch1, {25, 100, 80, 160, 25}); }
void BM_PencilSketch2(benchmark::State& state) { RunChain(state, RenderPencilSketch2, {7, 127, 30, 127, 0}); }
void BM_PencilSketch3(benchmark::State& state) { RunChain(state, RenderPencilSketch3, {10, 200, 20, 50, 50}); }
void BM_PenAndInk1(benchmark::State& state) { RunChain(state, RenderPenAndInkSketch1, {50, 50, 90, 110, 0}); }
void BM_PenAndInk2(benchmark::State& state) { RunChain(state, RenderPenAndInkSketch2, {40, 160, 40, 0, 0}); }

void BM_SmudgeShadingAlone(benchmark::State& state) {
  QuietHost host;
  Bitmap24 ink = Picture(static_cast<int>(state.range(0)));
  const TEffectParameters params = Params({40, 160, 40, 0, 0});
  ApplyPenAndInk2(ink, 100, params, host);
  for (auto _ : state) {
    Bitmap24 work = ink;
    SmudgeShading(work, params, host);
    benchmark::DoNotOptimize(work.Row(0));
  }
}

// Range 0: 4000 x 3000; range 1: the 800 x 800 crop.
BENCHMARK(BM_PencilSketch1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PencilSketch2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PencilSketch3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenAndInk1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenAndInk2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmudgeShadingAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
