// What a batch run spends on each file besides the render: reading and
// decoding the input, the result made a copy of the source, encoding the
// result and writing it through a temporary, for a 12-megapixel JPEG, PNG
// and BMP; then each of those steps alone. The inputs are the shared
// photograph written by our own encoders, the files that
// tools/write_bench_photo writes for ImageMagick's `convert` in
// scripts/bench --summary. Single-threaded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/bench_report.h"
#include "imageio/picture_codec.h"

namespace {

namespace fs = std::filesystem;

// 0 JPEG, 1 PNG, 2 BMP: the benchmarks' argument.
const char* const kExtensions[] = {".jpg", ".png", ".bmp"};

// The writer the batch uses for an output of that format.
std::vector<uint8_t> Encode(const Bitmap24& picture, int format) {
  switch (format) {
    case 0: return EncodeJpeg(picture);  // quality 95
    case 1: return EncodeSavedPng(picture);
    default: return EncodeBmp(picture);
  }
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("vellumine-bench-batch-" + std::to_string(getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// The input file of a format, written once.
std::string Input(int format) {
  const fs::path path = Folder() / (std::string("photo") + kExtensions[format]);
  if (!fs::exists(path)) WriteFileBytes(path.string(), Encode(BenchPhoto12MP(), format));
  return path.string();
}

std::string Output(int format) {
  return (Folder() / (std::string("photo_Vellumine") + kExtensions[format])).string();
}

// One file as the batch takes it: read and decoded into a temporary, which
// becomes the source; the result a copy of it (the render would start from
// here); the result encoded and written beside the target, then renamed.
// Source and result keep their storage from file to file, as the panes do.
void BM_BatchFile(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  const std::string in = Input(format), out = Output(format);
  Bitmap24 source, result;
  for (auto _ : state) {
    source = DecodePicture(ReadFileBytes(in));
    result = source;
    WriteFileBytes(out, Encode(result, format));
  }
}

void BM_BatchDecode(benchmark::State& state) {
  const std::string in = Input(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(ReadFileBytes(in)));
}

void BM_BatchEncode(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Encode(BenchPhoto12MP(), format));
}

void BM_BatchWrite(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  const std::vector<uint8_t> bytes = Encode(BenchPhoto12MP(), format);
  const std::string out = Output(format);
  for (auto _ : state) WriteFileBytes(out, bytes);
}

BENCHMARK(BM_BatchFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchEncode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchWrite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int code = RunBenchmarks(argc, argv);
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return code;
}
