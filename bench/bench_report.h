// The one main of every benchmark program: runs what was asked for with a
// reporter that keeps each benchmark's processor time (the median over repetitions
// where they were asked for, the only run otherwise), prints as usual, and
// when VELLUMINE_BENCH_TIMES names a file appends "time <name> <ms>" to it
// per benchmark, for scripts/bench's summary.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

// From imaging/core/parallel.h, whose oneTBB headers do not mix with the Qt
// headers some benchmark programs include first.
void SetPictureThreadCount(int threads);
int PictureThreadCount();

// A benchmark of either side on every thread (VELLUMINE_THREADS, else every
// core) for both libraries; registered with real time. Both go back to one
// thread after it.
template <void (*Bench)(benchmark::State&)>
void AllThreads(benchmark::State& state) {
  SetPictureThreadCount(0);
  cv::setNumThreads(PictureThreadCount());
  Bench(state);
  cv::setNumThreads(1);
  SetPictureThreadCount(1);
}

class TimeKeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // Processor time: a benchmark on one thread, where on a shared machine
      // the wall clock also counts the others' work; the wall clock for
      // those that ask for real time (the ones on every thread).
      const std::string name = r.run_name.str();
      const bool wall = name.find("/real_time") != std::string::npos;
      const double ms = (wall ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime()) /
                        benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") medians_[name] = ms;
      } else if (r.iterations > 0) {
        runs_[name].push_back(ms);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Milliseconds per iteration; negative when the benchmark did not run.
  double Milliseconds(const std::string& name) const {
    if (auto m = medians_.find(name); m != medians_.end()) return m->second;
    auto r = runs_.find(name);
    if (r == runs_.end() || r->second.empty()) return -1;
    std::vector<double> v = r->second;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  void WriteTimes() const {
    const char* path = std::getenv("VELLUMINE_BENCH_TIMES");
    if (!path || !*path) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    std::map<std::string, bool> names;
    for (const auto& [name, _] : medians_) names[name] = true;
    for (const auto& [name, _] : runs_) names[name] = true;
    for (const auto& [name, _] : names) std::fprintf(f, "time %s %.4f\n", name.c_str(), Milliseconds(name));
    std::fclose(f);
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, std::vector<double>> runs_;
};

// Single-threaded OpenCV and picture routines (a benchmark that wants every
// thread asks with ScopedPictureThreads(0) and real time), the reporter
// above; after the runs, `after` may print more from the reporter's times.
template <typename After>
int RunBenchmarks(int argc, char** argv, After after) {
  cv::setNumThreads(1);
  SetPictureThreadCount(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  after(reporter);
  reporter.WriteTimes();
  benchmark::Shutdown();
  return 0;
}

inline int RunBenchmarks(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TimeKeepingReporter&) {});
}
