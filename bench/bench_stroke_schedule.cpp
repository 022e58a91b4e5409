// The stroke painters' look-ahead on the 12-megapixel benchmark photograph
// with the catalogue's defaults, on every thread (VELLUMINE_THREADS or every
// core), wall clock: StrokeSchedule/<effect id>. Besides the time, the
// strokes the painter committed, how many a worker had worked out before
// their turn, how many were worked out again and how many positions waited,
// as "schedule <id> <strokes> <ahead> <redone> <waits>" lines for
// scripts/bench's summary.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

void StrokeSchedule(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  static StrokeBenchHost host;
  TEffectParameters parameters;
  parameters.SliderValues = EffectCatalogue[static_cast<size_t>(id)].Defaults;
  const auto& v = parameters.SliderValues;
  ScopedPictureThreads scope(0);
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap24 src(BenchPhoto12MP()), dst;
    TRandomStrokeProbe probe;
    RandSeed = 1969;
    state.ResumeTiming();
    if (id == 15)
      PaintRandomStrokes(src, dst, v[0], v[1], v[2], v[3], v[4], parameters, host, &probe);
    else
      ApplyPencilStrokes(src, dst, parameters, host, &probe);
    state.PauseTiming();
    probe.StrokeSides.clear();
    Counts[id] = probe;
    state.ResumeTiming();
  }
  const TRandomStrokeProbe& p = Counts[id];
  state.counters["strokes"] = static_cast<double>(p.Strokes);
  state.counters["ahead"] = static_cast<double>(p.Ahead);
  state.counters["redone"] = static_cast<double>(p.Redone);
  state.counters["waits"] = static_cast<double>(p.Waits);
}

}  // namespace

BENCHMARK(StrokeSchedule)->Arg(15)->Arg(16)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
