// The About window's banner: one frame of the turning strip (it must fit
// well inside the 16 ms between frames) and the strip's two text lines
// through the text service.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>

#include "bench/bench_report.h"
#include "imaging/core/cylinder_banner.h"
#include "platform/text_service.h"

namespace {

// Fills all three bytes of each pixel with a pattern that varies along both axes, so the renders
// do not work on flat data.
Bitmap24 Strip() {
  Bitmap24 strip(BannerStripWidth, BannerHeight);
  for (int y = 0; y < strip.Height(); ++y)
    for (int x = 0; x < 3 * strip.Width(); ++x) strip.Row(y)[x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
  return strip;
}

void BM_RenderBannerFrame(benchmark::State& state) {
  const Bitmap24 strip = Strip();
  Bitmap24 banner(BannerWidth, BannerHeight);
  int s = 0;
  for (auto _ : state) {
    RenderBannerFrame(strip, s, banner);
    // The offset advances once per iteration and wraps at the strip width, so successive runs
    // render different frames.
    s = (s + 1) % BannerStripWidth;
    benchmark::DoNotOptimize(banner.Row(0));
  }
}

void BM_TextServiceOnStrip(benchmark::State& state) {
  Bitmap24 strip = Strip();
  TTextFont version;
  version.Points = 11;
  version.Color = RGB(255, 0, 0);
  TTextFont makers;
  makers.Points = 15;
  makers.Color = RGB(128, 128, 128);
  for (auto _ : state) {
    DrawTextLine(strip, 535, 82, "Version 3.30 ", version);
    DrawTextLine(strip, 640, 40, QString::fromUtf8("\u00A9 the Vellumine team"), makers);
    benchmark::DoNotOptimize(strip.Row(0));
  }
}

}  // namespace

BENCHMARK(BM_RenderBannerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextServiceOnStrip)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // The final 0 keeps any QT_QPA_PLATFORM already set. Otherwise the offscreen platform lets the
  // QGuiApplication start with no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  // Qt gets its own argument vector holding only the program name, so the benchmark flags in argv
  // never reach it.
  char name[] = "bench_about";
  char* qtArgv[] = {name, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  return RunBenchmarks(argc, argv);
}
