// Effects 12, 18, 19, 23 and 24 on a 12-megapixel picture and on the
// 800 x 800 preview crop. OpenCV has no operation that matches them; its
// single-threaded setting is kept for the runs' comparability.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "bench/bench_host.h"
#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imaging/core/bitmap24.h"
#include "imaging/effects/colour_ink.h"
#include "imaging/effects/pencil_sketch4.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/core/random.h"
#include "imaging/core/render_host.h"

namespace {

// Draws a band on a 100 x 100 bitmap: rows 46 to 53, columns 8 to 91. Each pixel's grey is the
// given grey plus (x % 7) x 5, so grey 60 gives values from 60 to 90.
Bitmap24 StrokeStamp(int grey) {
  Bitmap24 b(100, 100);
  for (int y = 46; y <= 53; ++y)
    for (int x = 8; x <= 91; ++x) {
      uint8_t* p = b.Row(y) + 3 * x;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(grey + (x % 7) * 5);
    }
  return b;
}

// Fills the picture map with four generated bitmaps under the names the effects request.
class QuietHost : public BenchHost {
 public:
  QuietHost() {
    pictures["PencilStroke"] = StrokeStamp(60);
    pictures["PencilStroke2"] = StrokeStamp(90);
    Bitmap24 sheet(1280, 410);
    for (int y = 0; y < 410; ++y)
      for (int x = 0; x < 1280; ++x)
        if ((x + y) % 6 < 2) {
          uint8_t* p = sheet.Row(y) + 3 * x;
          p[0] = p[1] = p[2] = static_cast<uint8_t>(20 + 23 * (x / 256 + 5 * (y / 205)));
        }
    pictures["RepositoryPencilImageList"] = std::move(sheet);
    Bitmap24 oldPaper(1452, 1032);
    for (int y = 0; y < 1032; ++y)
      for (int x = 0; x < 1452; ++x) {
        uint8_t* p = oldPaper.Row(y) + 3 * x;
        // Greys from 170 to 209, varying along a diagonal pattern.
        p[0] = p[1] = p[2] = static_cast<uint8_t>(170 + (x * 7 + y * 3) % 40);
      }
    pictures["Image1"] = std::move(oldPaper);
  }
};

// Built on the first call of F(). large refers to the shared 12-megapixel photo, while crop holds
// its own 800 x 800 copy.
struct Fixture {
  const Bitmap24& large = BenchPhoto12MP();
  Bitmap24 crop = BenchPhoto(800, 800);
  QuietHost host;
};

Fixture& F() {
  static Fixture f;
  return f;
}

TEffectParameters Params(int a, int b, int c, int d, int e) {
  TEffectParameters p;
  p.SliderValues = {a, b, c, d, e};
  return p;
}

// range(0) of 0 picks the 12-megapixel picture; any other value picks the crop.
const Bitmap24& Picture(const benchmark::State& state) { return state.range(0) == 0 ? F().large : F().crop; }

void BM_Vivify(benchmark::State& state) {
  for (auto _ : state) {
    // The copy and the default-constructed dst are made inside the loop, so the copying and any
    // allocation dst needs are timed on each pass.
    Bitmap24 src = Picture(state), dst;
    ApplyVivify(src, dst, Params(35, 100, 55, 128, 20), F().host);
  }
}
void BM_VintagePhoto(benchmark::State& state) {
  for (auto _ : state) {
    Bitmap24 src = Picture(state), dst;
    ApplySepia(src, dst, Params(255, 127, 50, 220, 140), F().host);
  }
}
void BM_Vignette(benchmark::State& state) {
  for (auto _ : state) {
    Bitmap24 src = Picture(state);
    // Works in place on the copy, so the shared picture stays unchanged between passes.
    ApplyVignette(src);
  }
}
void BM_ColourInk(benchmark::State& state) {
  for (auto _ : state) {
    Bitmap24 src = Picture(state), dst;
    ApplyColourInk(src, dst, Params(30, 30, 10, 127, 0), F().host);
  }
}
void BM_NewPencilSketch(benchmark::State& state) {
  const Bitmap24& src = Picture(state);
  // dst is allocated once and reused, so the loop times only the effect.
  Bitmap24 dst(src.Width(), src.Height());
  ApplyNewPencilSketch(src, dst, 20, 101, 25, 10, 140, F().host);  // the stamp table, built once
  for (auto _ : state) ApplyNewPencilSketch(src, dst, 20, 101, 25, 10, 140, F().host);
}
void BM_PencilSketch5(benchmark::State& state) {
  const Bitmap24& src = Picture(state);
  for (auto _ : state) {
    Bitmap24 dst(src.Width(), src.Height());
    // The same seed on every pass, so each sketch starts from the same random state.
    RandSeed = 1969;
    ApplyPencilSketch5(src, dst, Params(50, 150, 25, 128, 200), F().host);
  }
}

// Argument 0: 4000 x 3000; 1: the 800 x 800 preview crop.
BENCHMARK(BM_Vivify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VintagePhoto)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vignette)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColourInk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NewPencilSketch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PencilSketch5)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
