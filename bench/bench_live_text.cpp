// The add-text window's live text on a 12-megapixel result: one change (a
// letter typed) composes the text box's block again from the result, with
// the shadow and the text each written with smoothed edges. Measured alone
// and through the window's own change path (measure, place, compose, mark
// the pane's box for repainting), and the check a repaint makes to see
// whether the result under the box changed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>

#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "platform/startup_arguments.h"
#include "tools/U_text.h"

namespace {

const Bitmap24& Result() { return BenchPhoto12MP(); }

// points: the font size; the box at the bottom right, as by default. The
// same text each time: the result changed under it.
void BM_LiveTextCompose_12MP(benchmark::State& state) {
  TTextFont font = DefaultTextFont();
  font.Points = static_cast<int>(state.range(0));
  const QString line = "Vellumine, summer 2026 ";
  const TTextExtent e = MeasureTextLine(line, font);
  const TRect box{4000 - e.Width - 60, 3000 - e.Height - 30, 4000 - 10, 3000 - 10};
  TLiveText live;
  for (auto _ : state) {
    live.Compose(Result(), box, {line, font, true});
    benchmark::DoNotOptimize(live.Block().Row(0));
  }
}

void BM_LiveTextStaleCheck_12MP(benchmark::State& state) {
  TLiveText live;
  live.Compose(Result(), TRect{3700, 2950, 3990, 2995}, {"Vellumine, summer 2026 ", DefaultTextFont(), true});
  for (auto _ : state) benchmark::DoNotOptimize(live.Stale(Result()));
}

// The window's text change (a new text, so the doubled text is written
// anew) with the main window's 12-megapixel result; points as above.
void BM_AddTextWindowChange_12MP(benchmark::State& state) {
  SetStartupArguments({});
  auto* main = new TForm1;
  main->Image1 = Result();
  main->Image2 = Result();
  main->SourceWidth = main->ResultWidth = 4000;
  main->SourceHeight = main->ResultHeight = 3000;
  main->ScrollBox2->SetPicture(&main->Image2);
  auto* text = new TForm9;
  Form9 = text;
  text->TextSize = static_cast<int>(state.range(0));
  text->FormActivate();
  bool odd = false;
  for (auto _ : state) {
    text->Edit1->setText(odd ? "Vellumine, summer 2026" : "Vellumine, summer 2027");
    odd = !odd;
    benchmark::DoNotOptimize(text->LiveText().Block().Row(0));
  }
  delete text;
  delete main;
}

}  // namespace

BENCHMARK(BM_LiveTextCompose_12MP)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveTextStaleCheck_12MP)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddTextWindowChange_12MP)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  char name[] = "bench_live_text";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  return RunBenchmarks(argc, argv);
}
