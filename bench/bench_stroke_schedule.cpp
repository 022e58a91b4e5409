// The stroke painters' look-ahead on the 12-megapixel benchmark photograph
// with the catalogue's defaults, on every thread (VELLUMINE_THREADS or every
// core), wall clock: StrokeSchedule/<effect id>/<schedule>. Besides the time, the
// strokes the painter committed, how many a worker had worked out before
// their turn, how many were worked out again and how many positions waited,
// as "schedule <id> <strokes> <ahead> <redone> <waits>" lines for
// scripts/bench's summary. StrokePreview/<effect id>/<side>/<schedule> paints a
// side x side crop of the photograph with the program's own tips, as the live
// preview does (the preview benchmark's host has no tips). With
// VELLUMINE_STROKE_DUMP=<prefix> each painting's bytes are also written to
// <prefix>-<id>-<side>.raw, for comparing outputs across builds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/random_strokes.h"
#include "parameters/effect_catalogue.h"
#include "resources/builtin_pictures.h"

namespace {

// The tips and the pastel stamp, as the program holds them.
struct StrokeBenchHost : BenchHost {
  StrokeBenchHost() {
    for (const BuiltInPictureEntry& e : BuiltInPictureEntries()) {
      const std::string stem = std::filesystem::path(e.Name).stem().string();
      if (stem == "Form1ImageList2" || stem == "PencilImage") pictures[stem] = DecodeBuiltInPicture(e.Name);
    }
    busy = true;
  }
};

std::map<int, TRandomStrokeProbe> Counts;

// The picture's pixels without the rows' padding.
void Dump(const Bitmap24& b, int id, int side) {
  const char* prefix = std::getenv("VELLUMINE_STROKE_DUMP");
  if (!prefix || !*prefix) return;
  std::ofstream out(std::string(prefix) + "-" + std::to_string(id) + "-" + std::to_string(side) + ".raw",
                    std::ios::binary);
  for (int y = 0; y < b.Height(); ++y)
    out.write(reinterpret_cast<const char*>(b.Row(y)), 3 * static_cast<std::streamsize>(b.Width()));
}

Bitmap24 Crop(int side) {
  const Bitmap24& photo = BenchPhoto12MP();
  Bitmap24 crop(side, side);
  const int left = (photo.Width() - side) / 2, top = (photo.Height() - side) / 2;
  for (int y = 0; y < side; ++y)
    std::copy(photo.Row(top + y) + 3 * left, photo.Row(top + y) + 3 * (left + side), crop.Row(y));
  return crop;
}

void Paint(int id, Bitmap24& src, Bitmap24& dst, const TEffectParameters& parameters, RenderHost& host,
           TRandomStrokeProbe* probe) {
  const auto& v = parameters.SliderValues;
  if (id == 15)
    PaintRandomStrokes(src, dst, v[0], v[1], v[2], v[3], v[4], parameters, host, probe);
  else
    ApplyPencilStrokes(src, dst, parameters, host, probe);
}

void StrokeSchedule(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  static StrokeBenchHost host;
  TEffectParameters parameters;
  parameters.SliderValues = EffectCatalogue[static_cast<size_t>(id)].Defaults;
  ScopedPictureThreads scope(0);
  TRandomStrokeProbe last;
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap24 src(BenchPhoto12MP()), dst;
    TRandomStrokeProbe probe;
    probe.Lookahead = static_cast<TStrokeLookahead>(state.range(1));
    RandSeed = 1969;
    state.ResumeTiming();
    Paint(id, src, dst, parameters, host, &probe);
    state.PauseTiming();
    Dump(dst, id, 0);
    probe.StrokeSides.clear();
    last = probe;
    // The summary's counts are of the painter's own schedule.
    if (state.range(1) == 0) Counts[id] = probe;
    state.ResumeTiming();
  }
  const TRandomStrokeProbe& p = last;
  state.counters["strokes"] = static_cast<double>(p.Strokes);
  state.counters["ahead"] = static_cast<double>(p.Ahead);
  state.counters["redone"] = static_cast<double>(p.Redone);
  state.counters["waits"] = static_cast<double>(p.Waits);
  state.counters["kept"] = static_cast<double>(p.Accepted);
}

// The live preview's painting: a previewing host with the tips.
struct StrokePreviewHost : StrokeBenchHost {
  TRenderMode RenderMode() const override { return TRenderMode::PreviewRender; }
};

void StrokePreview(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const int side = static_cast<int>(state.range(1));
  static StrokePreviewHost host;
  TEffectParameters parameters;
  parameters.SliderValues = EffectCatalogue[static_cast<size_t>(id)].Defaults;
  ScopedPictureThreads scope(0);
  const Bitmap24 crop = Crop(side);
  Bitmap24 dst;
  for (auto _ : state) {
    Bitmap24 src(crop);
    RandSeed = 1969;
    TRandomStrokeProbe probe;
    probe.Lookahead = static_cast<TStrokeLookahead>(state.range(2));
    Paint(id, src, dst, parameters, host, &probe);
  }
  Dump(dst, id, side);
}

}  // namespace

// The third argument: 0 the painter's own schedule, 1 one stroke at a time, 2 laid ahead.
BENCHMARK(StrokePreview)->ArgsProduct({{15, 16}, {800, 200}, {0, 1, 2}})->UseRealTime()->Unit(benchmark::kMillisecond);
// StrokeSchedule/<id>/<schedule>: as StrokePreview's third argument; oil pastel
// also laid ahead, which its painter does not choose on its own.
BENCHMARK(StrokeSchedule)->Args({15, 0})->Args({16, 0})->Args({16, 2})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TimeKeepingReporter&) {
    const char* path = std::getenv("VELLUMINE_BENCH_TIMES");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
      for (const auto& [id, p] : Counts)
        std::fprintf(f, "schedule %d %lld %lld %lld %lld\n", id, static_cast<long long>(p.Strokes),
                     static_cast<long long>(p.Ahead), static_cast<long long>(p.Redone), static_cast<long long>(p.Waits));
      std::fclose(f);
    }
  });
}
