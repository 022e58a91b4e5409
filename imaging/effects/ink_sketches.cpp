#include "imaging/effects/ink_sketches.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/filters/blur_filters.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"

namespace {

constexpr int HatchTileWidth = 100;
constexpr int HatchTileHeight = 200;
constexpr int HatchTileCount = 9;

inline int AbsDiff(int a, int b) { return a > b ? a - b : b - a; }

// The nine tiles cut from the sheet. Without the sheet each tile is a flat
// grey in the middle of its tone band, so the tones still read.
std::array<Bitmap24, HatchTileCount> CutHatchTiles(const Bitmap24* sheet) {
  std::array<Bitmap24, HatchTileCount> tiles;
  for (int k = 0; k < HatchTileCount; ++k) {
    tiles[k] = Bitmap24(HatchTileWidth, HatchTileHeight);
    if (sheet)
      ExtractBrushTile(*sheet, tiles[k], HatchTileWidth, HatchTileHeight, k % 3, k / 3);
    else
      tiles[k].Fill(RGB(25 * k + 12, 25 * k + 12, 25 * k + 12));
  }
  return tiles;
}

}  // namespace

void ApplyPenAndInkSketch(Bitmap24& source, Bitmap24& destination, const TEffectParameters& params,
                          RenderHost& host) {
  RandSeed = 1969;
  const int w = source.Width(), h = source.Height();
  CheckRowTable(h);
  CheckColumns(w);
  if (&source != &destination) {
    destination.SetSize(w, h);
    destination.Canvas.Pen.Color = clWhite;
    destination.Canvas.Brush.Color = clWhite;
    destination.Fill(clWhite);
  }
  const std::array<Bitmap24, HatchTileCount> tiles = CutHatchTiles(host.BuiltInPicture(HatchTilesPictureName));

  BoxBlur3x3(source);
  AdjustBrightness(source, 10);
  AdjustSaturation(source, 25, host);
  // One picture for both: work from a copy of the filtered source.
  Bitmap24 holder;
  const Bitmap24* from = &source;
  if (&source == &destination) {
    holder = source;
    from = &holder;
    destination.Canvas.Pen.Color = clWhite;
    destination.Canvas.Brush.Color = clWhite;
    destination.Fill(clWhite);
  }
  const Bitmap24& src = *from;

  const auto& v = params.SliderValues;
  const int threshold = v[kInk1Threshold], outlineGrey = 255 - v[kInk1OutlineIntensity], shift = v[kInk1Darken] - 127;
  const bool finalRender = !IsPreviewRender(host);
  // Each row reads the source and writes its own row; the host sees its
  // progress, pump and abort test before each row, ahead of the batch.
  auto poll = [&](int y) {
    host.ShowProgress(y - 1, h - 2, 1, 1);
    if (finalRender) host.ProcessMessages();
    return !host.AbortRendering();
  };
  auto rows = [&](int first, int last) {
  for (int y = first; y < last; ++y) {
    std::array<const uint8_t*, HatchTileCount> tileRow;
    for (int k = 0; k < HatchTileCount; ++k) tileRow[k] = tiles[k].Row(y % HatchTileHeight);
    const uint8_t* up = src.Row(y - 1);
    const uint8_t* row = src.Row(y);
    uint8_t* out = destination.Row(y);
    for (int x = 1; x <= w - 1; ++x) {
      const uint8_t* p = row + 3 * x;
      const uint8_t* u = up + 3 * x;
      const uint8_t* l = p - 3;
      const int tone = ClampByte((p[0] + p[1] + p[2]) / 3 + shift);
      const int level = tone / 25;
      const int vertical = AbsDiff(u[2], p[2]) + AbsDiff(u[1], p[1]) + AbsDiff(u[0], p[0]);
      const int across = AbsDiff(l[2], p[2]) + AbsDiff(l[1], p[1]) + AbsDiff(l[0], p[0]);
      uint8_t* o = out + 3 * x;
      if (vertical > threshold || across > threshold) {
        const uint8_t g = ClampByte(level + outlineGrey - (vertical + across));
        o[0] = o[1] = o[2] = g;
      } else if (level <= 8) {
        const uint8_t* t = tileRow[level] + 3 * (x % HatchTileWidth);
        o[0] = t[0];
        o[1] = t[1];
        o[2] = t[2];
      }
    }
  }
  };
  if (!ParallelPolledRows(1, h, RowsPerBatch(w, 4.0), GrainRows(w, 2048), poll, rows)) return;

  if (params.SoftenEdges) Soften3x3(destination);
  const Bitmap24* tile = host.PaperTile();
  if (params.UseTexture && tile && !tile->Empty())
    ApplyPaperTexture(destination, 2 * TextureStrengthValue(params.TextureStrength), *tile, tile->Width(),
                      tile->Height());
}

namespace {

// Sum of R + G + B over the 5 x 5 block of every pixel whose block lies
// inside (columns and rows 2 .. size - 3), by running column sums.
void EdgeStage(const Bitmap24& softened, Bitmap24& picture, int threshold) {
  const int w = softened.Width(), h = softened.Height();
  if (w < 5 || h < 5) return;
  std::vector<int> lum(static_cast<size_t>(w) * h);
  ParallelFor(0, h, GrainRows(w), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* p = softened.Row(y);
      int* l = lum.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x, p += 3) l[x] = p[0] + p[1] + p[2];
    }
  });
  // Rows among threads, each task with the running column sums of its first row.
  ParallelFor(2, h - 2, GrainRows(w, 2048), [&](int first, int last) {
  std::vector<int> column(w, 0);
  for (int y = first - 2; y < first + 3; ++y)
    for (int x = 0; x < w; ++x) column[x] += lum[static_cast<size_t>(y) * w + x];
  for (int y = first; y < last; ++y) {
    if (y > first) {
      const int* add = lum.data() + static_cast<size_t>(y + 2) * w;
      const int* sub = lum.data() + static_cast<size_t>(y - 3) * w;
      for (int x = 0; x < w; ++x) column[x] += add[x] - sub[x];
    }
    const int* centre = lum.data() + static_cast<size_t>(y) * w;
    const int* twoBelow = lum.data() + static_cast<size_t>(y + 2) * w;
    uint8_t* out = picture.Row(y);
    int box = column[0] + column[1] + column[2] + column[3] + column[4];
    for (int x = 2; x <= w - 3; ++x) {
      if (x > 2) box += column[x + 2] - column[x - 3];
      // Weights: -1 everywhere, 30 at the centre, -5 two rows below it.
      const int e = 31 * centre[x] - 4 * twoBelow[x] - box;
      if (e < threshold) {
        uint8_t* o = out + 3 * x;
        o[0] = o[1] = o[2] = 0;
      }
    }
  }
  });
}

}  // namespace

void ApplyPenAndInk2(Bitmap24& picture, int ignored, const TEffectParameters& params, RenderHost& host) {
  (void)ignored;
  const int w = picture.Width(), h = picture.Height();
  CheckRowTable(h, 18);
  CheckColumns(w, MaxImageColumns, 18);
  if (picture.Empty()) return;
  const WaitCursorScope hourglass(host);

  const bool finalRender = !IsPreviewRender(host);
  if (finalRender) host.ShowProgress(0, h - 1, 1, 2);
  Bitmap24 softened = picture;
  Soften3x3(softened);
  Bitmap24 padded = PaddedCopy(picture, 9, {{0, 0}, {9, 0}, {0, 9}, {9, 9}});
  Soften3x3(padded);

  const TMeanColour mean = host.SourceMeanColour();
  const int64_t lighten = 192 - params.SliderValues[kInk2Lighten];
  const int64_t base[3] = {mean.Blue + lighten, mean.Green + lighten, mean.Red + lighten};
  const int pw = padded.Width();
  // After each row, in one thread: the pump every 50 copy rows while Busy,
  // the progress every 25 in a final render, the abort test; polled here
  // before the next row, and once more after the last.
  auto afterRow = [&](int y) {
    const int r = y + 5;
    if (r % 50 == 0 && host.Busy()) host.ProcessMessages();
    if (r % 25 == 0 && finalRender) host.ShowProgress(r, h - 1, 1, 2);
    return !host.AbortRendering();
  };
  auto rows = [&](int first, int last) {
  // Channel sums of the 9 rows of each padded column under the current row.
  std::vector<int> column(static_cast<size_t>(3) * pw, 0);
  for (int r = first + 5; r < first + 14; ++r) {
    const uint8_t* p = padded.Row(r);
    for (int i = 0; i < 3 * pw; ++i) column[i] += p[i];
  }
  for (int y = first; y < last; ++y) {
    if (y > first) {
      const uint8_t* add = padded.Row(y + 13);
      const uint8_t* sub = padded.Row(y + 4);
      for (int i = 0; i < 3 * pw; ++i) column[i] += add[i] - sub[i];
    }
    const uint8_t* centreRow = padded.Row(y + 9);
    uint8_t* out = picture.Row(y);
    int box[3] = {0, 0, 0};
    for (int cx = 5; cx < 14; ++cx)
      for (int c = 0; c < 3; ++c) box[c] += column[3 * cx + c];
    for (int x = 0; x < w; ++x) {
      if (x > 0)
        for (int c = 0; c < 3; ++c) box[c] += column[3 * (x + 13) + c] - column[3 * (x + 4) + c];
      const uint8_t* centre = centreRow + 3 * (x + 9);
      int64_t reference = 0;
      for (int c = 0; c < 3; ++c) reference += ((box[c] - centre[c]) / 20 + base[c]) / 6;
      const uint8_t value = reference < centre[0] + centre[1] + centre[2] ? 255 : 0;
      uint8_t* o = out + 3 * x;
      o[0] = o[1] = o[2] = value;
    }
  }
  };
  if (!ParallelPolledRows(0, h, RowsPerBatch(w, 5.0), GrainRows(w, 2048),
                          [&](int y) { return y == 0 || afterRow(y - 1); }, rows) ||
      !afterRow(h - 1))
    return;

  EdgeStage(softened, picture, 5 * (params.SliderValues[kInk2Detail] - 15));
}

void SmudgeShading(Bitmap24& picture, const TEffectParameters& params, RenderHost& host) {
  const int h = params.SliderValues[kInk2Smudge];
  if (h == 0 || host.AbortRendering()) {
    host.ShowProgress(101, 100, 2, 2);
    return;
  }
  const int width = picture.Width(), height = picture.Height();
  CheckRowTable(height, 6);
  CheckColumns(width, MaxImageColumns, 6);
  const int qw = width + 6, qh = height + 6;
  // The red channel of the picture with a white 3-pixel margin.
  std::vector<uint8_t> q(static_cast<size_t>(qw) * qh, 255);
  if (!IsPreviewRender(host)) host.ShowProgress(0, 10 * height, 2, 2);
  const int lo = 175 * h, hi = 175 * (255 - h);

  for (int k = 0; k <= 10; ++k) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* p = picture.Row(y);
      uint8_t* d = q.data() + static_cast<size_t>(y + 3) * qw + 3;
      for (int x = 0; x < width; ++x) d[x] = p[3 * x + 2];
    }
    // Rows among threads, each reading the margin copy and writing its own
    // red bytes; the changes are counted per row and added in row order.
    // After each row the one-thread loop reported and pumped every 50 rows
    // while Busy and tested the abort flag: polled before the next row.
    std::vector<int> rowChanges(static_cast<size_t>(height), 0);
    auto afterRow = [&](int y) {
      if (y % 50 == 0 && host.Busy()) {
        host.ShowProgress(k * height + y, 10 * height, 2, 2);
        host.ProcessMessages();
      }
      return !host.AbortRendering();
    };
    auto rows = [&](int firstRow, int lastRow) {
    std::vector<int> columnSum(qw), columnWeighted(qw);
    for (int y = firstRow; y < lastRow; ++y) {
      int changes = 0;
      // Weight 7 - |dx| - |dy| = (7 - |dx|) - |dy|: first the column sums
      // plain and weighted by |dy|, then across with 7 - |dx|.
      const uint8_t* top = q.data() + static_cast<size_t>(y) * qw;
      for (int x = 0; x < qw; ++x) {
        const uint8_t* c = top + x;
        const int r0 = c[0], r1 = c[qw], r2 = c[2 * qw], r3 = c[3 * qw], r4 = c[4 * qw], r5 = c[5 * qw],
                  r6 = c[6 * qw];
        columnSum[x] = r0 + r1 + r2 + r3 + r4 + r5 + r6;
        columnWeighted[x] = 3 * (r0 + r6) + 2 * (r1 + r5) + (r2 + r4);
      }
      uint8_t* row = picture.Row(y);
      for (int x = 0; x < width; ++x) {
        const int* s = columnSum.data() + x;
        const int* t = columnWeighted.data() + x;
        const int a = 4 * (s[0] + s[6]) + 5 * (s[1] + s[5]) + 6 * (s[2] + s[4]) + 7 * s[3] -
                      (t[0] + t[1] + t[2] + t[3] + t[4] + t[5] + t[6]);
        uint8_t& red = row[3 * x + 2];
        if (a <= lo && red == 255) {
          red = 0;
          ++changes;
        } else if (a >= hi && red == 0) {
          red = 255;
          ++changes;
        }
      }
      rowChanges[static_cast<size_t>(y)] = changes;
    }
    };
    if (!ParallelPolledRows(0, height, RowsPerBatch(width, 6.0), GrainRows(width, 2048),
                            [&](int y) { return y == 0 || afterRow(y - 1); }, rows) ||
        (height > 0 && !afterRow(height - 1))) {
      host.ShowProgress(101, 100, 2, 2);
      return;
    }
    int changes = 0;
    for (int c : rowChanges) changes += c;
    if (changes < 20) break;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* p = picture.Row(y);
    for (int x = 0; x < width; ++x, p += 3) p[0] = p[1] = p[2];
  }
  host.ShowProgress(101, 100, 2, 2);
}

void RenderPenAndInkSketch1(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                            RenderHost& host) {
  Bitmap24 in = source;
  ApplyPenAndInkSketch(in, result, params, host);
}

void RenderPenAndInkSketch2(const Bitmap24& source, Bitmap24& result, const TEffectParameters& params,
                            RenderHost& host) {
  Bitmap24 work = source;
  ApplyPenAndInk2(work, 100, params, host);
  SmudgeShading(work, params, host);
  ApplyFinishingOptions(work, result, params, host);
}

void PatchPenAndInkSketch1(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 in = p;
  ApplyPenAndInkSketch(in, q, params, host);
}

void PatchPenAndInkSketch2(const Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host) {
  Bitmap24 work = p;
  ApplyPenAndInk2(work, 100, params, host);
  for (int pass = 0; pass < 3; ++pass) SmudgeShading(work, params, host);
  ApplyFinishingOptions(work, q, params, host);
}
