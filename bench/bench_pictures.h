// The photograph-like picture the benchmarks share, so that a figure and
// its anchor (OpenCV in the same run, or ImageMagick on the same picture
// written out by tools/write_bench_photo) work on the same pixels: soft
// gradients, a few shapes with edges, grain.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imaging/core/bitmap24.h"

inline Bitmap24 BenchPhoto(int w, int h) {
  Bitmap24 b(w, h);
  uint32_t seed = 99;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.Row(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 28) - 8;
      const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
      int r = static_cast<int>(90 + 120 * u), g = static_cast<int>(110 + 90 * v), bl = static_cast<int>(160 - 80 * u);
      if (std::sin(u * 23) * std::cos(v * 17) > 0.6) { r /= 2; g /= 2; bl /= 3; }
      if ((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) < 0.04) { r = 220; g = 190; bl = 60; }
      row[3 * x] = static_cast<uint8_t>(std::clamp(bl + grain, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g + grain, 0, 255));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r + grain, 0, 255));
    }
  }
  return b;
}

inline constexpr int kBenchPhotoWidth = 4000, kBenchPhotoHeight = 3000;

// The 12-megapixel photograph, made once per program: every benchmark that
// reads a 12 MP picture (and its OpenCV anchor) reads this one.
// VELLUMINE_BENCH_PHOTO may name a binary PPM (`convert photo.jpg photo.ppm`)
// to take the figures on a real photograph instead: what a synthetic picture
// hides (long walks on fine texture) shows there.
inline Bitmap24 BenchPhotoFromPpm(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) throw std::runtime_error(std::string("VELLUMINE_BENCH_PHOTO: cannot open ") + path);
  // The header's numbers, past the comment lines converters write.
  const auto number = [f] {
    int c = std::fgetc(f);
    while (c == '#' || std::isspace(c)) {
      if (c == '#')
        while (c != '\n' && c != EOF) c = std::fgetc(f);
      c = std::fgetc(f);
    }
    int v = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(f)) v = v * 10 + (c - '0');
    return c == EOF ? -1 : v;
  };
  const bool magic = std::fgetc(f) == 'P' && std::fgetc(f) == '6';
  const int w = magic ? number() : -1, h = magic ? number() : -1, maxval = magic ? number() : -1;
  if (w <= 0 || h <= 0 || maxval != 255) {
    std::fclose(f);
    throw std::runtime_error(std::string("VELLUMINE_BENCH_PHOTO: not an 8-bit binary PPM: ") + path);
  }
  Bitmap24 b(w, h);
  std::vector<uint8_t> line(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    if (std::fread(line.data(), 1, line.size(), f) != line.size()) {
      std::fclose(f);
      throw std::runtime_error(std::string("VELLUMINE_BENCH_PHOTO: cut short: ") + path);
    }
    uint8_t* row = b.Row(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = line[3 * x + 2];
      row[3 * x + 1] = line[3 * x + 1];
      row[3 * x + 2] = line[3 * x];
    }
  }
  std::fclose(f);
  return b;
}

inline const Bitmap24& BenchPhoto12MP() {
  static const Bitmap24 photo = [] {
    const char* path = std::getenv("VELLUMINE_BENCH_PHOTO");
    return path && *path ? BenchPhotoFromPpm(path) : BenchPhoto(kBenchPhotoWidth, kBenchPhotoHeight);
  }();
  return photo;
}

// 64-bit FNV-1a of the pixel bytes, row after row, padding excluded: the
// figure a benchmark prints to show its bytes are those of before.
inline uint64_t BytesDigest(const Bitmap24& b) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < b.Height(); ++y)
    for (const uint8_t* p = b.Row(y); p < b.Row(y) + 3 * b.Width(); ++p) h = (h ^ *p) * 1099511628211ull;
  return h;
}

// OpenCV's view of a picture's own rows (no copy): BGR bytes, rows 4-byte
// aligned, as cv::Mat takes them with an explicit step.
inline cv::Mat AsMat(const Bitmap24& b) {
  return cv::Mat(b.Height(), b.Width(), CV_8UC3, const_cast<uint8_t*>(b.Row(0)), static_cast<size_t>(b.Stride()));
}

// The histogram equalisation anchor: OpenCV equalises one channel at a time.
inline void CvEqualizeHistPerChannel(const cv::Mat& src, std::vector<cv::Mat>& planes, cv::Mat& dst) {
  cv::split(src, planes);
  for (cv::Mat& p : planes) cv::equalizeHist(p, p);
  cv::merge(planes, dst);
}
