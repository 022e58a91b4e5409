// The photograph-like picture the benchmarks share, so that a figure and
// its anchor (OpenCV in the same run, or ImageMagick on the same picture
// written out by tools/write_bench_photo) work on the same pixels: soft
// gradients, a few shapes with edges, grain.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
inline const Bitmap24& BenchPhoto12MP() {
  static const Bitmap24 photo = BenchPhoto(kBenchPhotoWidth, kBenchPhotoHeight);
  return photo;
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
