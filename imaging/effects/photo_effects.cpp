#include "imaging/effects/photo_effects.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/vector_targets.h"
#include "imaging/filters/tone_filters.h"

namespace {

using i64 = int64_t;
__extension__ typedef __int128 i128;

// c -> clamp(c + shift) for every byte value.
std::array<uint8_t, 256> ShiftTable(int shift) {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = ClampByte(c + shift);
  return t;
}

void ShiftRow(uint8_t* p, int count, const std::array<uint8_t, 256>& shift) {
  for (int i = 0; i < 3 * count; ++i) p[i] = shift[p[i]];
}

// The vivify edge test and darkening for the columns x0..x1 of every row but
// the last.
void VivifyColumns(const Bitmap24& src, Bitmap24& dst, int x0, int x1, int y0, int y1, int threshold, int divisor,
                   const std::array<uint8_t, 256>& shift) {
  for (int y = y0; y < y1; ++y) {
    const uint8_t* s = src.Row(y) + 3 * x0;
    const uint8_t* below = src.Row(y + 1) + 3 * x0;
    uint8_t* d = dst.Row(y) + 3 * x0;
    for (int x = x0; x <= x1; ++x, s += 3, below += 3, d += 3) {
      int g = 0;
      for (int c = 0; c < 3; ++c) g += std::abs(s[c] - s[c + 3]) + std::abs(s[c] - below[c]);
      const int lum = (s[0] + s[1] + s[2]) / 3;
      const int e = ((256 - lum) * (g / 4)) / divisor;
      if (e < threshold) {
        for (int c = 0; c < 3; ++c) d[c] = shift[s[c]];
      } else {
        const int keep = std::max(255 - e, 0);
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(s[c] * keep / 255);
      }
    }
  }
}

// One in-place blur pass: the interior row by row (neighbours above and to
// the left already blurred), then the four borders; corners stay. A border
// whose inner neighbour row or column does not exist is left alone.
// Quotients n div divisor of every sum n a blur pass can make.
std::vector<uint8_t> QuotientTable(int maxSum, int divisor) {
  std::vector<uint8_t> q(static_cast<size_t>(maxSum) + 1);
  for (int n = 0; n <= maxSum; ++n) q[static_cast<size_t>(n)] = static_cast<uint8_t>(n / divisor);
  return q;
}

// Everything of an interior byte's blur sum but its left neighbour, which
// the pass has already blurred: the row above (blurred), the right
// neighbour and the row below (not yet), and the byte itself a times.
VELLUMINE_CLONES void SepiaRowSums(const uint8_t* __restrict up, const uint8_t* __restrict cur,
                                   const uint8_t* __restrict down, int a, int32_t* __restrict sums, size_t n) {
  for (size_t i = 3; i < n; ++i)
    sums[i] = up[i - 3] + up[i] + up[i + 3] + cur[i + 3] + down[i - 3] + down[i] + down[i + 3] + a * cur[i];
}

// The same sums without the row above, for a row whose row above is blurred
// alongside it.
VELLUMINE_CLONES void SepiaRowSumsBelow(const uint8_t* __restrict cur, const uint8_t* __restrict down, int a,
                                        int32_t* __restrict sums, size_t n) {
  for (size_t i = 3; i < n; ++i) sums[i] = cur[i + 3] + down[i - 3] + down[i] + down[i + 3] + a * cur[i];
}

void SepiaBlurPass(Bitmap24& p, int a, const std::vector<uint8_t>& div8, const std::vector<uint8_t>& div5) {
  const int w = p.Width(), h = p.Height();
  const size_t end = static_cast<size_t>(3 * std::max(w - 1, 1));
  std::vector<int32_t> sums(std::max<size_t>(end, 3)), below(std::max<size_t>(end, 3));
  // The left neighbours chain each channel's bytes; a chain's step is a
  // table read, so two rows go together, the lower two pixels behind, for
  // six chains at once. A pixel of the lower row needs the upper row's
  // blurred pixels up to one to its right, which are then done.
  auto step = [&div8](int& v, int32_t sum) {
    v = div8[static_cast<size_t>(sum + v)];
    return static_cast<uint8_t>(v);
  };
  int y = 1;
  for (; y + 2 < h && w >= 4; y += 2) {
    uint8_t* upper = p.Row(y);
    uint8_t* lower = p.Row(y + 1);
    SepiaRowSums(p.Row(y - 1), upper, lower, a, sums.data(), end);
    SepiaRowSumsBelow(lower, p.Row(y + 2), a, below.data(), end);
    int ub = upper[0], ug = upper[1], ur = upper[2];
    int lb = lower[0], lg = lower[1], lr = lower[2];
    auto upperPixel = [&](size_t j) {
      upper[j] = step(ub, sums[j]);
      upper[j + 1] = step(ug, sums[j + 1]);
      upper[j + 2] = step(ur, sums[j + 2]);
    };
    auto lowerPixel = [&](size_t i) {
      for (size_t c = 0; c < 3; ++c) {
        int& v = c == 0 ? lb : c == 1 ? lg : lr;
        const size_t k = i + c;
        lower[k] = step(v, below[k] + upper[k - 3] + upper[k] + upper[k + 3]);
      }
    };
    upperPixel(3);
    upperPixel(6);
    for (size_t j = 9; j < end; j += 3) {
      upperPixel(j);
      lowerPixel(j - 6);
    }
    lowerPixel(end - 6);
    lowerPixel(end - 3);
  }
  for (; y + 1 < h; ++y) {
    const uint8_t* up = p.Row(y - 1);
    uint8_t* cur = p.Row(y);
    const uint8_t* down = p.Row(y + 1);
    if (w < 3) continue;
    SepiaRowSums(up, cur, down, a, sums.data(), end);
    int b = cur[0], g = cur[1], r = cur[2];
    for (size_t i = 3; i < end; i += 3) {
      cur[i] = step(b, sums[i]);
      cur[i + 1] = step(g, sums[i + 1]);
      cur[i + 2] = step(r, sums[i + 2]);
    }
  }
  auto rowBorder = [&](int y, int yNext) {
    uint8_t* cur = p.Row(y);
    const uint8_t* nb = p.Row(yNext);
    for (int i = 3; i < 3 * (w - 1); ++i) {
      const int n = cur[i - 3] + cur[i + 3] + nb[i - 3] + nb[i] + nb[i + 3] + a * cur[i];
      cur[i] = div5[static_cast<size_t>(n)];
    }
  };
  if (h >= 2) {
    rowBorder(0, 1);
    rowBorder(h - 1, h - 2);
  }
  auto columnBorder = [&](int x, int xNext) {
    for (int y = 1; y + 1 < h; ++y) {
      uint8_t* c = p.Row(y) + 3 * x;
      const uint8_t* above = p.Row(y - 1) + 3 * x;
      const uint8_t* below = p.Row(y + 1) + 3 * x;
      const int o = 3 * (xNext - x);
      for (int k = 0; k < 3; ++k) {
        const int n = above[k] + below[k] + above[k + o] + c[k + o] + below[k + o] + a * c[k];
        c[k] = div5[static_cast<size_t>(n)];
      }
    }
  };
  if (w >= 2) {
    columnBorder(0, 1);
    columnBorder(w - 1, w - 2);
  }
}

// The stain, sepia, strength and grey steps for count pixels, each pixel's
// stain given; plain per-pixel arithmetic that the compiler puts in lanes.
VELLUMINE_CLONES void SepiaPixels(const uint8_t* __restrict s, uint8_t* __restrict d, const int32_t* __restrict stains,
                                  int count, int s0, int s3, int shift) {
  for (int x = 0; x < count; ++x, s += 3, d += 3) {
    const int st = stains[x];
    const int b = ClampByte(s[0] + st), g = ClampByte(s[1] + st), r = ClampByte(s[2] + st);
    const int sepia[3] = {ClampByte((272 * r + 534 * g + 131 * b) / 1000),
                          ClampByte((349 * r + 686 * g + 168 * b) / 1000),
                          ClampByte((420 * r + 769 * g + 189 * b) / 1000)};
    const int grey = ((255 - s3) * ((r + g + b) / 3)) / 255;
    for (int c = 0; c < 3; ++c) {
      const int mixed = (s[c] * (255 - s0)) / 255 + (s0 * sepia[c]) / 255;
      d[c] = ClampByte((mixed * s3) / 255 + shift + grey);
    }
  }
}

// The sepia steps for columns x0..x1, the stain read from the paper's
// red channel, which repeats every px columns and py rows.
void SepiaColourColumns(const Bitmap24& src, const Bitmap24* paper, Bitmap24& dst, int x0, int x1, int y0, int y1,
                        const TEffectParameters& params) {
  const int s0 = params.SliderValues[kSepiaStrength], s3 = params.SliderValues[kSepiaColouring];
  const int shift = params.SliderValues[kSepiaDarken] - 127;
  std::array<int, 256> stain{};
  for (int t = 0; t < 256; ++t) stain[static_cast<size_t>(t)] = ((190 - t) * params.SliderValues[kSepiaStains]) / 50;
  const int px = paper ? std::max(paper->Width() - 1, 1) : 1;
  const int py = paper ? std::max(paper->Height() - 1, 1) : 1;
  const int count = x1 - x0 + 1;
  if (count <= 0) return;
  std::vector<int32_t> stains(static_cast<size_t>(count), 0);

  for (int y = y0; y < y1; ++y) {
    if (paper) {
      const uint8_t* paperRow = paper->Row(y % py);
      for (int x = x0, tx = x0 % px; x <= x1; ++x) {
        stains[static_cast<size_t>(x - x0)] = stain[paperRow[3 * tx + 2]];
        if (++tx == px) tx = 0;
      }
    }
    SepiaPixels(src.Row(y) + 3 * x0, dst.Row(y) + 3 * x0, stains.data(), count, s0, s3, shift);
  }
}

}  // namespace

void ApplyVivify(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  const bool showOnPane = host.Busy() && !host.BrushMode();
  if (Bitmap24* pane = showOnPane ? host.ResultPicture() : nullptr) {
    FillRect(*pane, {0, 0, pane->Width(), pane->Height()});
    host.RepaintResultPane();
  }

  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(w, h);
  dst.Fill(clWhite);
  host.ShowProgress(0, w, 1, 1);
  if (params.SliderValues[kVivifyContrast] >= 2)
    EnhanceLocalContrast(source, params.SliderValues[kVivifyContrast] / 2, host);

  const auto shift = ShiftTable(params.SliderValues[kVivifyDarken] - 127);
  const int divisor = std::max(256 - params.SliderValues[kVivifyIntensity], 1);
  // Column strips ending on the columns that report progress; the strips of
  // about 20 ms of work at a time go through together, their rows among
  // threads, and then their progress reports follow in order.
  const int batchColumns = std::max(20, RowsPerBatch(h, 3.0));
  for (int x0 = 0; x0 <= w - 2;) {
    std::vector<int> reports;
    int x1 = x0 - 1;
    while (x1 < w - 2 && (x1 - x0 + 1 < batchColumns || reports.empty())) {
      const int strip0 = x1 + 1;
      x1 = std::min(strip0 == 0 ? 0 : (strip0 + 19) / 20 * 20, w - 2);
      if (x1 % 20 == 0) reports.push_back(x1);
      if (x1 % 20 != 0) break;
    }
    ParallelFor(0, h - 1, GrainRows(x1 - x0 + 1, 2048), [&](int first, int last) {
      VivifyColumns(source, dst, x0, x1, first, last, params.SliderValues[kVivifyThreshold], divisor, shift);
    });
    for (int x : reports) host.ShowProgress(x, w, 1, 1);
    x0 = x1 + 1;
  }
  if (w > 0 && h > 0) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* s = source.Row(y) + 3 * (w - 1);
      uint8_t* d = dst.Row(y) + 3 * (w - 1);
      for (int c = 0; c < 3; ++c) d[c] = shift[s[c]];
    }
    std::copy(source.Row(h - 1), source.Row(h - 1) + 3 * w, dst.Row(h - 1));
    ShiftRow(dst.Row(h - 1), w, shift);
  }

  AdjustSaturation(dst, (params.SliderValues[kVivifySaturation] - 50) * 2, host);
  if (params.SliderValues[kVivifySaturation] > 50) BoostColours(dst, dst);
  host.ShowProgress(100, 100, 1, 1);
  if (Bitmap24* pane = showOnPane ? host.ResultPicture() : nullptr) {
    Draw(*pane, 0, 0, dst);
    host.RepaintResultPane();
  }
  host.SetBusy(false);
}

void ApplyVignette(Bitmap24& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int half = std::max(w, h) / 2;
  if (half <= 0) return;
  CheckColumns(w);
  // The mask holds the shade of the outermost ring through each pixel; ring i
  // is the ellipse inscribed in (-i, -i) - (w + i, h + i). Along a half row
  // the ring only grows outward, so one walk per half row finds them all.
  std::vector<uint8_t> shade(static_cast<size_t>(half) + 1);
  for (int i = 0; i <= half; ++i)
    shade[static_cast<size_t>(i)] = static_cast<uint8_t>(std::max(((half - (16 * i) / 10) * 255) / half, 0));
  ParallelFor(0, h, GrainRows(w, 2048), [&](int firstRow, int lastRow) {
  std::vector<uint8_t> rowMask(static_cast<size_t>(w));
  for (int y = firstRow; y < lastRow; ++y) {
    const i64 dy = 2 * i64{y} + 1 - h;
    int ring = 0;
    for (int x = (w - 1) / 2 + (w % 2 == 0 ? 1 : 0); x < w; ++x) {
      const i64 dx = 2 * i64{x} + 1 - w;
      for (; ring < half; ++ring) {
        const i64 a = w + 2 * i64{ring}, b = h + 2 * i64{ring};
        if (i128{dx * dx} * (b * b) + i128{dy * dy} * (a * a) <= i128{a * a} * (b * b)) break;
      }
      const uint8_t v = shade[static_cast<size_t>(ring)];
      rowMask[static_cast<size_t>(x)] = v;
      rowMask[static_cast<size_t>(w - 1 - x)] = v;
    }
    uint8_t* p = picture.Row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const int m = rowMask[static_cast<size_t>(x)];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * m) >> 8);
    }
  }
  });
}

void ApplySepia(Bitmap24& source, Bitmap24& dst, const TEffectParameters& params, RenderHost& host) {
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  host.SetBusy(true);
  const bool final = !IsPreviewRender(host);
  if (final) ApplyVignette(source);
  const Bitmap24* paper = host.BuiltInPicture("Image1");
  if (paper && paper->Empty()) paper = nullptr;

  dst.Canvas.Pen.Color = clWhite;
  dst.Canvas.Brush.Color = clWhite;
  dst.SetSize(w, h);
  dst.Fill(clWhite);

  const int blur = std::clamp(params.SliderValues[kSepiaBlur], 0, 255);
  const int a = 255 - blur, passes = blur / 10 + 1;
  if (final) host.ShowProgress(0, passes, 1, 2);
  const auto div8 = QuotientTable(255 * (a + 8), a + 8), div5 = QuotientTable(255 * (a + 8), a + 5);
  for (int i = 0; i < passes; ++i) {
    if (final) host.ShowProgress(i, passes, 1, 2);
    host.ProcessMessages();
    SepiaBlurPass(source, a, div8, div5);
  }

  if (final) host.ShowProgress(0, w - 1, 2, 2);
  // Strips of columns, each pixel on its own, then the per-column pumps; the
  // strips of about 20 ms of work at a time together, their rows among
  // threads, and then their columns' pumps in order.
  constexpr int Strip = 32;
  const int batchColumns = std::max(Strip, RowsPerBatch(h, 4.0) / Strip * Strip);
  for (int x0 = 0; x0 < w; x0 += batchColumns) {
    const int x1 = std::min(x0 + batchColumns, w) - 1;
    ParallelFor(0, h, GrainRows(x1 - x0 + 1, 2048), [&](int first, int last) {
      for (int s0 = x0; s0 <= x1; s0 += Strip)
        SepiaColourColumns(source, paper, dst, s0, std::min(s0 + Strip - 1, x1), first, last, params);
    });
    for (int x = x0; x <= x1; ++x) {
      host.ProcessMessages();
      if (final) host.ShowProgress(x, w - 1, 2, 2);
    }
  }
  if (final) host.ShowProgress(100, 100, 2, 2);
  host.SetBusy(false);
}

void RenderVivify(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = source, out(source.Width(), source.Height());
  ApplyVivify(in, out, params, host);
  ApplyFinishingOptions(out, result, params, host);
}

void PreviewVivify(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = source;
  crop.Canvas.Brush.Color = clWhite;
  ApplyVivify(in, crop, params, host);
  ApplyFinishingOptions(crop, crop, params, host);
}

void RenderSepia(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = source, out(source.Width(), source.Height());
  ApplySepia(in, out, params, host);
  ApplyFinishingOptions(out, result, params, host);
}

void PreviewSepia(const Bitmap24& source, Bitmap24& crop, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = source;
  host.SetBusy(true);
  crop.Canvas.Brush.Color = clWhite;
  ApplySepia(in, crop, params, host);
  ApplyFinishingOptions(crop, crop, params, host);
}

void PatchVivify(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = p;
  ApplyVivify(in, q, params, host);
  const Bitmap24 rendered = q;
  ApplyFinishingOptions(rendered, q, params, host);
}

void PatchSepia(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = p;
  ApplySepia(in, q, params, host);
  const Bitmap24 rendered = q;
  ApplyFinishingOptions(rendered, q, params, host);
}
