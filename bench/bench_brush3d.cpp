// Painting 10 (the 3-D brush painting) on the 12-megapixel benchmark
// photograph with its catalogue defaults and the built-in brush, watched by
// a host that pumps: Painting10Pumps/<threads> (0: every thread) counts the
// pumps, the longest wall-clock gap between two of them (and between the
// start and the first, the last and the end) and labels the run with the
// painting's digest, which must be the same at every thread count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush3d.h"
#include "parameters/effect_catalogue.h"
#include "resources/builtin_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

class PumpingHost : public BenchHost {
 public:
  PumpingHost() {
    brush_ = DecodeBuiltInPictureRgba("PaintBrush3D.png");
    busy = true;
  }
  const Bitmap32* PaintBrush3D() const override { return brush_.Empty() ? nullptr : &brush_; }
  bool PumpDue() const override { return true; }
  void ProcessMessages() override { Mark(); ++pumps; }
  void Start() {
    pumps = 0;
    longest = 0;
    last = Clock::now();
  }
  void Mark() {
    const Clock::time_point now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - last).count();
    longest = std::max(longest, gap);
    last = now;
  }

  int64_t pumps = 0;
  double longest = 0;
  Clock::time_point last;

 private:
  Bitmap32 brush_;
};

void Painting10Pumps(benchmark::State& state) {
  const Bitmap24& source = BenchPhoto12MP();
  static PumpingHost host;
  TEffectParameters parameters;
  parameters.SliderValues = EffectCatalogue[28].Defaults;
  ScopedPictureThreads scope(static_cast<int>(state.range(0)));
  uint64_t digest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap24 result(source);
    RandSeed = 1969;
    state.ResumeTiming();
    host.Start();
    RenderPainting10(source, result, parameters, host);
    host.Mark();
    state.PauseTiming();
    digest = BytesDigest(result);
    state.ResumeTiming();
  }
  state.counters["pumps"] = static_cast<double>(host.pumps);
  state.counters["longest_gap_ms"] = host.longest;
  char label[64];
  std::snprintf(label, sizeof label, "%d threads, digest %016llx", PictureThreadCount(),
                static_cast<unsigned long long>(digest));
  state.SetLabel(label);
}

}  // namespace

BENCHMARK(Painting10Pumps)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
