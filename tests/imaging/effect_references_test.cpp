// The hard effects written plainly, slow and small, straight from what each
// effect does: every pixel reached by its coordinates, no tables, no early
// exits, no batching. The effects must match them byte for byte, so speed
// work on the effects has something true to hold to. Library filters and
// drawing primitives an effect merely calls are called here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/core/hls.h"
#include "imaging/core/parallel.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/paint_textures.h"
#include "imaging/effects/painting9.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/random_strokes.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/paint_texture_pictures.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

using i64 = int64_t;

// Returns the first of a pixel's three bytes, with pixels packed three bytes each along a row.
// Byte 0 is blue and byte 2 is red, as the RGB(p[2], p[1], p[0]) calls below show. There is no
// bounds check, so callers keep x in 0..W-1 and y in 0..H-1.
uint8_t* At(Bitmap24& b, int x, int y) { return b.Row(y) + 3 * x; }
const uint8_t* At(const Bitmap24& b, int x, int y) { return b.Row(y) + 3 * x; }
// Clamps in 64 bits before narrowing, so sums that overflow a byte end up at the edges, for
// example -40 gives 0 and 300 gives 255.
int Clamp255(i64 v) { return static_cast<int>(std::clamp<i64>(v, 0, 255)); }
// Sum of the absolute differences over the three channels, from 0 to 765. The bytes promote to
// int, so a negative difference is fine: (10,20,30) against (0,0,0) gives 60.
int Diff3(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// --- Built-in pictures the effects read ---------------------------------------------

// Soft dark blots on white, 250 x 250 each, five across and eight down.
Bitmap24 TipSheet() {
  // Forty tiles of 250 pixels: 1250 / 250 gives five columns and 2000 / 250 gives eight rows. The
  // horizontal radius grows with the tile row and the vertical radius with the tile column. Inside
  // the ellipse (d < 1) grey rises from 30 at the centre toward 230 at the rim; outside it is 255.
  // ExtractBrushTile picks a tile by column and row, and i % 5, i / 5 with Random(38) reaches the
  // first 38 tiles.
  return MakePicture(1250, 2000, [](int x, int y) {
    const double u = (x % 250 - 125) / 125.0, v = (y % 250 - 125) / 125.0;
    const double d = u * u / (0.5 + 0.05 * (y / 250)) + v * v / (0.05 + 0.02 * (x / 250));
    return Grey(static_cast<uint8_t>(d >= 1 ? 255 : 30 + 200 * d));
  });
}

// One grey-60 ellipse, u² + 6v² < 0.8, so it is much wider than tall. Along any row, one pixel in
// every five has (7x + 13y) % 5 == 0 and stays white, which gives the stroke a grain.
Bitmap24 PastelStroke() {
  return MakePicture(500, 500, [](int x, int y) {
    const double u = (x - 250) / 250.0, v = (y - 250) / 250.0;
    const bool grain = ((x * 7 + y * 13) % 5) == 0;
    return Grey(static_cast<uint8_t>(u * u + 6 * v * v < 0.8 && !grain ? 60 : 255));
  });
}

// Ten diagonal shadings from dark to light, 256 x 205 each, five across.
Bitmap24 PencilTiles() {
  // k is the tile index from 0 to 9. Base grey 48 + 22k rises with k, so higher tiles are lighter.
  // Diagonal lines every 3 + k pixels subtract 60, and (5x + 3y) % 9 adds 0 to 8. For k = 0 a line
  // pixel clamps to 0..8; for k = 9 the base is 246, with lines every twelfth diagonal.
  return MakePicture(1280, 410, [](int x, int y) {
    const int k = x / 256 + 5 * (y / 205);
    const int line = ((x + y) % (3 + k)) == 0 ? 60 : 0;
    return Grey(static_cast<uint8_t>(std::clamp(48 + 22 * k - line + (x * 5 + y * 3) % 9, 0, 255)));
  });
}

// Registers the three pictures under the names the effects look them up by, plus the paint texture
// pictures. Slider updates pushed by an effect are dropped.
struct ReferenceHost : RecordingHost {
  ReferenceHost() {
    pictures["Form1ImageList2"] = TipSheet();
    pictures["PencilImage"] = PastelStroke();
    pictures["RepositoryPencilImageList"] = PencilTiles();
    GivePaintTexturePictures(*this);
  }
  void SetSliderValue(int, int) override {}
};

// --- Effects 15 and 16: random turned stamps ---------------------------------------

struct TStampRun {
  // Filled from the five sliders in order (see the stamps case below). Maximum and Minimum bound
  // the stamp size, Density scales the stamp count, EdgeStrength scales the final darkening, and
  // Precision sets the pick threshold and the acceptance factor.
  bool Pastel = false;
  int Minimum = 0, Maximum = 0, Density = 0, EdgeStrength = 0, Precision = 0;
};

// Stamps tips of size s, starting at Maximum + 6 and shrinking by ten percent each time c reaches
// N, while s stays at least Minimum + 5. Each stamp is placed at a random pixel where dst still
// differs from src. It fills the tip with the mean source colour under it and is kept only if it
// lowers the error enough. The guide edge drawing then darkens the result. src is
// contrast-enhanced in place, so callers pass a copy.
void ReferenceStamps(Bitmap24& src, Bitmap24& dst, TStampRun run, ReferenceHost& host) {
  const int W = src.Width(), H = src.Height();
  // Both branches leave Minimum no greater than Maximum. In the pastel branch, Maximum <= Minimum
  // sets Minimum = Maximum, which is the same min.
  if (!run.Pastel) run.Minimum = std::min(run.Minimum, run.Maximum);
  if (run.Pastel && run.Maximum <= run.Minimum) run.Minimum = run.Maximum;
  EnhanceLocalContrast(src, 10, host);
  // Only the painting branch reseeds here; the pastel branch keeps the seed the caller set.
  if (!run.Pastel) RandSeed = 1969;
  const int S0 = run.Maximum + 6;
  const i64 area2 = i64{W} * H / 2;
  // A is a total stamped area, and N = A / s² stamps are made at each size. Worked for 53 x 41
  // with Minimum 10, Maximum 60, Density 30: area2 = 1086, (60 - 10) / 100 + 1 = 1, so A = 1086 *
  // 30 * 4 = 130320. With s = 66, N = 130320 / 4356 = 29.
  const i64 A = run.Pastel
                    ? std::min<i64>(area2 * run.Density / ((run.Maximum - run.Minimum) / 100 + 1) * 2, 5'000'000'000)
                    : std::min<i64>(area2 * run.Density / ((run.Maximum - run.Minimum) / 100 + 1) * 4, 700'000'000);
  const TColor canvas = run.Pastel ? 0xF0FFFF : 0xFBFFFF;
  dst.SetSize(W, H);
  dst.Fill(canvas);
  Bitmap24 guide(W, H);
  // The guide is read only by the final darkening pass.
  DrawEdgeStrokes(src, guide, 4, 180, 20, TEffectParameters{}, host);

  int s = S0;
  i64 N = A / (i64{s} * s);
  Bitmap24 brush(250, 250), tip(s, s), patch(s, s);
  if (run.Pastel) {
    // Pastel stamps use the whole stroke picture; the painting branch starts from tile (0, 0) of
    // the tip sheet.
    brush = *host.BuiltInPicture("PencilImage");
  } else {
    ExtractBrushTile(*host.BuiltInPicture("Form1ImageList2"), brush, 250, 250, 0, 0);
  }
  // This unrotated tip serves until the first refresh at c % 500 == 0. c starts at 1 in the
  // painting branch and is raised before the check in the pastel branch, so no refresh happens on
  // the first pass.
  StretchDraw(tip, {0, 0, s, s}, brush);
  int half = s >> 1;
  // While opening holds (painting branch only), c advances only when Random(100) <= 15, so the
  // first tip lasts longer. Stamps in that phase get base 300000, which makes them easy to accept.
  // Opening ends at the first size change or refresh.
  bool opening = !run.Pastel;
  // A pixel is only a candidate if its red channel differs from dst by at least this much. For
  // Precision 190 that is 65 / 10 = 6. The do-while below retries until it finds one.
  const int threshold = (255 - run.Precision) / 10;
  // The acceptance test is e1 < (e0 >> 10) * factor, so the new error must fall below about factor
  // / 1024 of the old. Precision 190 gives 894, about 0.87; pastel Precision 200 gives 940, about
  // 0.92. Because e0 is shifted, any e0 below 1024 can never be beaten.
  const i64 factor = run.Pastel ? run.Precision * 150 / 100 + 640 : 2 * run.Precision + 514;
  i64 c = run.Pastel ? 0 : 1;
  while (run.Minimum + 5 <= s) {
    if (!opening || Random(100) <= 15) ++c;
    int x = 0, y = 0;
    do {
      x = Random(W);
      y = Random(H);
    } while (std::abs(At(src, x, y)[2] - At(dst, x, y)[2]) < threshold);
    // Shrinking to s * 90 / 100 (66, 59, 53, ...) resets c to 0. The refresh just below then fires
    // in the same pass and rebuilds the tip at the new size.
    if (c >= N) {
      opening = false;
      s = s * 90 / 100;
      N = A / (i64{s} * s);
      tip.SetSize(s, s);
      patch.SetSize(s, s);
      half = s >> 1;
      c = 0;
    }
    if (c % 500 == 0) {
      opening = false;
      if (run.Pastel) {
        StretchBilinear15(brush, tip);
      } else {
        const int i = Random(38);
        brush.Fill(clWhite);
        ExtractBrushTile(*host.BuiltInPicture("Form1ImageList2"), brush, 250, 250, i % 5, i / 5);
        StretchBilinear(brush, tip);
      }
      // The window of s x s is centred on the rotated result, whose size may exceed s. The window
      // is copied back as the tip, then the patch is cut to s x s.
      RotateBitmap(tip, patch, Random(360), host);
      const int ox = (patch.Width() - s) / 2, oy = (patch.Height() - s) / 2;
      CopyRect(tip, {0, 0, s - 1, s - 1}, patch, {ox, oy, ox + s, oy + s});
      patch.SetSize(s, s);
    }
    // base is added to the current error before the test. It is zero for pastel and large while
    // opening. Otherwise it is (Precision - 255) * half, which is not positive for Precision up to
    // 255, so acceptance gets harder: 190 with half 29 gives -1885.
    const i64 base = run.Pastel ? 0 : opening ? 300000 : i64{run.Precision - 255} * half;
    // Stroke at (x, y).
    const int left = x - half, top = y - half;
    // Excludes the one-pixel border, so mean and error only use pixels with a full neighbourhood.
    auto strictlyInside = [&](int px, int py) { return px > 0 && px < W - 1 && py > 0 && py < H - 1; };
    // A tip pixel counts as covered when its red byte is below 250. sum gives the mean source
    // colour under the tip, and e0 is the error dst already has there.
    i64 sum[3] = {0, 0, 0}, count = 0, e0 = 0;
    for (int j = 0; j < s; ++j)
      for (int i = 0; i < s; ++i)
        if (At(tip, i, j)[2] < 250 && strictlyInside(left + i, top + j)) {
          for (int ch = 0; ch < 3; ++ch) sum[ch] += At(src, left + i, top + j)[ch];
          e0 += Diff3(At(src, left + i, top + j), At(dst, left + i, top + j));
          ++count;
        }
    int m[3];
    // With no covered pixel inside, the mean is black. e0 is then 0 plus base, and is clamped at
    // 0.
    for (int ch = 0; ch < 3; ++ch) m[ch] = count ? static_cast<int>(sum[ch] / count) : 0;
    e0 = std::max<i64>(e0 + base, 0);
    // The block of 2 half pixels spread over the patch; off the canvas, the
    // nearest canvas pixel.
    for (int j = 0; j < s; ++j)
      for (int i = 0; i < s; ++i) {
        // The index i * 2half / s equals i for even s. For odd s it lags slightly, for example s =
        // 59, half 29, i = 58 gives 57. Coordinates are clamped to the canvas, so the patch starts
        // as a copy of dst.
        const int bx = std::clamp(left + i * (2 * half) / s, 0, W - 1);
        const int by = std::clamp(top + j * (2 * half) / s, 0, H - 1);
        std::copy(At(dst, bx, by), At(dst, bx, by) + 3, At(patch, i, j));
      }
    // Only the inner s-2 square is tinted, so the patch's outer ring stays as sampled from dst.
    // The blend divides by 256, not 255: a = 0 with m = 200 gives 199.
    for (int j = 1; j < s - 1; ++j)
      for (int i = 1; i < s - 1; ++i) {
        const int a = At(tip, i, j)[2];
        if (a >= 250) continue;
        for (int ch = 0; ch < 3; ++ch) At(patch, i, j)[ch] = static_cast<uint8_t>((At(patch, i, j)[ch] * a + (255 - a) * m[ch]) >> 8);
      }
    // e1 uses the same mask as e0 but without base, so base alone shifts how strict the test is.
    i64 e1 = 0;
    for (int j = 0; j < s; ++j)
      for (int i = 0; i < s; ++i)
        if (At(tip, i, j)[2] < 250 && strictlyInside(left + i, top + j))
          e1 += Diff3(At(src, left + i, top + j), At(patch, i, j));
    // On acceptance the whole patch is written, covered or not, clipped to the canvas.
    if (e1 < (e0 >> 10) * factor)
      for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i)
          if (left + i >= 0 && left + i < W && top + j >= 0 && top + j < H)
            std::copy(At(patch, i, j), At(patch, i, j) + 3, At(dst, left + i, top + j));
  }
  // Skips the last row and column. Each channel adds (|dst - src| + 2 * (255 - guide)) / 3. With
  // dst = src and a black guide, d = 510, then (510 / 3) * 30 / 300 = 17 is subtracted at
  // EdgeStrength 30.
  for (int y = 0; y <= H - 2; ++y)
    for (int x = 0; x <= W - 2; ++x) {
      int d = 0;
      for (int ch = 0; ch < 3; ++ch) d += (std::abs(At(dst, x, y)[ch] - At(src, x, y)[ch]) + 2 * (255 - At(guide, x, y)[ch])) / 3;
      const int v = (d / 3) * run.EdgeStrength / 300;
      for (int ch = 0; ch < 3; ++ch) At(dst, x, y)[ch] = static_cast<uint8_t>(Clamp255(At(dst, x, y)[ch] - v));
    }
  if (run.Pastel) {
    AdjustSaturation(dst, 10, host);
    EnhanceLocalContrast(dst, 10, host);
  }
}

// --- Effect 27: daubs grown along rays ---------------------------------------------

void ReferencePainting9(const Bitmap24& src, Bitmap24& dst, const std::array<int, 5>& a, ReferenceHost& host) {
  // Grows daubs on a white canvas. Each round picks seed pixels and casts 150 rays from each. A
  // ray runs until the colour difference it meets uses up its energy, and the ray ends become
  // polygon vertices. The polygon is filled with the seed colour on work, textured, and blended
  // into dst within its box. An HLS lightening and an edge-drawing multiply finish the image. a[0]
  // sets the rounds, a[1] the ray cost k, a[2] the seed budget, a[3] the edge weight and a[4] the
  // lightening.
  const int W = src.Width(), H = src.Height();
  // Higher a[1] makes rays cheaper and so longer: 170 gives k = 5, 236 gives k = 1.
  const int k = (255 - a[1]) / 20 + 1;
  dst.SetSize(W, H);
  dst.Fill(clWhite);
  EnsurePaintTextures(host);
  RandSeed = 1969;
  const int M = WatercolorTextureMean;
  // The 150 angles step by 0.0419, so 150 * 0.0419 = 6.285 covers about a full turn. The values
  // are stored as float, and floorTimes multiplies the float-rounded value in double before
  // flooring.
  float cosines[150], sines[150];
  for (int i = 0; i < 150; ++i) {
    cosines[i] = static_cast<float>(std::cos(i * 0.0419));
    sines[i] = static_cast<float>(std::sin(i * 0.0419));
  }
  auto floorTimes = [](int s, float f) { return static_cast<int>(std::floor(static_cast<double>(s) * f)); };
  // work starts as a copy of dst. Before each polygon its box is refreshed from dst, so outside
  // the polygon work equals dst there.
  Bitmap24 work(dst);
  Bitmap24 edges(W, H);
  edges.Fill(clWhite);
  // Without edges the map stays white, and the final blend with a[3] = 0 leaves dst as it is.
  if (a[3] > 0) DrawEdgeStrokes(src, edges, 50 - a[3] / 8, 210, 15, TEffectParameters{}, host);
  // Attempts per round grow with area, from 1 to 100; 53 x 41 gives 2173 / 40000 = 0, clamped to
  // 1. Both loops are inclusive, so a[0] = 1 gives 76 rounds of 2 attempts.
  const int n = std::clamp(W * H / 40000, 1, 100);
  const int b = 105 - a[2];
  for (int t = 0; t <= 75 * a[0]; ++t)
    for (int attempt = 0; attempt <= n; ++attempt) {
      // The seed budget lies from 2b up: with a[2] = 90, b = 15, so Random(90) + 30.
      const int budget = Random(6 * b) + 2 * b;
      int failures = 0, x0 = 0, y0 = 0, diff = 0;
      const uint8_t* C = nullptr;
      bool taken = false;
      // Up to ten tries. A seed is taken at once if dst is still white there and the source is not
      // near white (sum below 700). Otherwise the try counts as a failure, and the seed is still
      // taken if dst differs from source by more than the budget. A tenth failure ends the search
      // with nothing taken.
      while (!taken && failures < 10) {
        x0 = Random(W - 1);
        y0 = Random(H - 1);
        // In the first 12 * a[0] rounds, up to four redraws move a seed that landed on painted
        // canvas, favouring uncovered white.
        if (t < 12 * a[0])
          for (int r = 0; r < 4 && At(dst, x0, y0)[0] + At(dst, x0, y0)[1] + At(dst, x0, y0)[2] < 765; ++r) {
            x0 = Random(W - 1);
            y0 = Random(H - 1);
          }
        C = At(src, x0, y0);
        diff = Diff3(At(dst, x0, y0), C);
        const bool white = At(dst, x0, y0)[0] + At(dst, x0, y0)[1] + At(dst, x0, y0)[2] == 765;
        if (white && C[0] + C[1] + C[2] < 700) {
          taken = true;
        } else {
          ++failures;
          if (failures < 10 && diff > budget) taken = true;
        }
      }
      if (taken) {
        // Energy per ray falls slowly with the round: 1850 at t = 0, 1848 at t = 76.
        const int reach = (185000 - 2 * t) / 100;
        int minX = W, minY = H, maxX = 0, maxY = 0, prev = 0;
        std::vector<TPoint> vertices(150);
        for (int i = 0; i < 150; ++i) {
          int s = 1;
          i64 energy = reach;
          while (energy > 0) {
            const int px = x0 + floorTimes(s, cosines[i]), py = y0 + floorTimes(s, sines[i]);
            if (px < 0 || py < 0 || px >= W || py >= H) break;
            minX = std::min(minX, px);
            minY = std::min(minY, py);
            maxX = std::max(maxX, px);
            maxY = std::max(maxY, py);
            // Cost per step is the source's distance from the seed colour minus a nineteenth of
            // dst's distance, doubled above 120 and quadrupled above 300, times k. A negative cost
            // refills energy. For example, source difference 150 and dst 0 gives 300 * k = 1500 at
            // k = 5, so a 1850 budget lasts two steps.
            i64 d = Diff3(At(src, px, py), C) - Diff3(At(dst, px, py), C) / 19;
            if (d > 300)
              d *= 4;
            else if (d > 120)
              d *= 2;
            energy -= d * k;
            ++s;
          }
          // Each ray length is pulled toward the previous ray's final length: s = 10 after prev =
          // 21 gives (40 + 147) / 11 = 17. The first ray, or one after a zero length, is left as
          // walked. Then Random(6) trims a few percent.
          if (prev > 0) s = (4 * s + 7 * prev) / 11;
          const int len = (100 - Random(6)) * s / 100;
          prev = len;
          vertices[static_cast<size_t>(i)] = {x0 + floorTimes(len, cosines[i]), y0 + floorTimes(len, sines[i])};
        }
        // The box covers every walked ray pixel, with an exclusive right and bottom edge as
        // CopyRect takes it.
        const TRect box{minX, minY, maxX + 1, maxY + 1};
        CopyRect(work, box, dst, box);
        const TColor colour = RGB(C[2], C[1], C[0]);
        work.Canvas.Pen = TPen{colour, 1, TPenStyle::psSolid};
        work.Canvas.Brush = TBrush{colour, TBrushStyle::bsSolid};
        Polygon(work, vertices);
        // Texture only goes on daubs whose box spans at least 20 in width plus height, and only on
        // box pixels exactly equal to the seed colour. Each channel moves by (M - q) * 64 / 255,
        // so q 51 above the mean gives -12.
        if (std::abs(minX - maxX) + std::abs(minY - maxY) >= 20)
          for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
              uint8_t* p = At(work, x, y);
              if (p[0] != C[0] || p[1] != C[1] || p[2] != C[2]) continue;
              const int q = WatercolorTextureTable[PaintTextureIndex((x + C[2]) % 1023, y % 767)];
              for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(Clamp255(C[ch] + (M - q) * 64 / 255));
            }
        // Close colour matches give a wider random floor: diff 0 makes m range over 5..34.
        const int m = Random(30 - diff * 30 / 765) + 5;
        for (int x = minX; x <= maxX; ++x)
          for (int y = minY; y <= maxY; ++y) {
            // The old-colour weight w grows by one per six pixels from the seed and is capped at
            // 90, so dst always takes at least 10% of work. Where work equals dst, the sum is d *
            // 100 and the pixel stays exactly the same.
            const int dist = static_cast<int>(std::floor(std::sqrt(static_cast<double>((y - y0) * (y - y0) + (x - x0) * (x - x0)))));
            const int w = std::min(dist / 6 + m + Random(5), 90);
            for (int ch = 0; ch < 3; ++ch)
              At(dst, x, y)[ch] = static_cast<uint8_t>((At(dst, x, y)[ch] * w + At(work, x, y)[ch] * (100 - w)) / 100);
          }
      }
    }
  // Lightens low-saturation pixels. With sat 40, light 128 and a[4] = 200: (200 * 2) * 255 / (55 *
  // 32 + 2) = 102000 / 1762 = 57, so light goes to 185, capped at 240. a[4] / 5 is then added to
  // every channel, capped at 255.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* p = At(dst, x, y);
      int hue = 0, light = 0, sat = 0;
      ColorRGBToHLS(RGB(p[2], p[1], p[0]), hue, light, sat);
      if (a[4] > 0) {
        const i64 u = (i64{240 - sat} * 2 + (light - 128) / 2) * 255 / (i64{255 - a[4]} * 32 + 2);
        if (u > 0) light = static_cast<int>(std::min<i64>(light + u, 240));
      }
      const TColor toned = ColorHLSToRGB(hue, light, sat);
      p[0] = static_cast<uint8_t>(std::min(GetBValue(toned) + a[4] / 5, 255));
      p[1] = static_cast<uint8_t>(std::min(GetGValue(toned) + a[4] / 5, 255));
      p[2] = static_cast<uint8_t>(std::min(GetRValue(toned) + a[4] / 5, 255));
    }
  // Skips the last row and column. g is the mean edge grey with each channel floored at 20, so ink
  // never fully blackens. With c = 200, g = 20 and a[3] = 127: c * g / 255 = 15, and (15 * 127 +
  // 200 * 128) / 255 = 107.
  for (int y = 0; y <= H - 2; ++y)
    for (int x = 0; x <= W - 2; ++x) {
      const uint8_t* e = At(edges, x, y);
      const int g = (std::max<int>(e[0], 20) + std::max<int>(e[1], 20) + std::max<int>(e[2], 20)) / 3;
      for (int ch = 0; ch < 3; ++ch) {
        const int c = At(dst, x, y)[ch];
        At(dst, x, y)[ch] = static_cast<uint8_t>(((c * g / 255) * a[3] + c * (255 - a[3])) / 255);
      }
    }
}

// --- Effect 24: pencil lines, outline strokes, tiles and colour --------------------

void ReferencePencilSketch5(const Bitmap24& source, Bitmap24& dst, const TEffectParameters& params,
                            ReferenceHost& host) {
  const auto& v = params.SliderValues;
  const int T = v[0], I = v[1], B = v[2], D = v[3], C = v[4];
  const int W = source.Width(), H = source.Height();
  const Bitmap24 work(source);
  dst.SetSize(W, H);
  dst.Fill(clWhite);
  // Darkness from 0 for white to 255 for black, from the untouched copy of the source.
  auto tone = [&](int x, int y) {
    const uint8_t* p = At(work, x, y);
    return 255 - (p[0] + p[1] + p[2]) / 3;
  };
  // Coordinates are clamped to the canvas, so strokes running off the picture pile up on border
  // pixels. Each channel loses s, floored at 0.
  auto darken = [&](i64 x, i64 y, int s) {
    uint8_t* p = At(dst, static_cast<int>(std::clamp<i64>(x, 0, W - 1)), static_cast<int>(std::clamp<i64>(y, 0, H - 1)));
    for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(std::max(p[ch] - s, 0));
  };
  auto fl = [](double d) { return static_cast<i64>(std::floor(d)); };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int t = tone(x, y);
      // The hatch angle starts between -0.799 and -0.7 radians; a roll on Random(t / 20 + 100) >=
      // 95 adds 1.8 to turn it.
      double a = -(Random(100) + 700) / 1000.0;
      if (Random(t / 20 + 100) >= 95) a += 1.8;
      auto line = [&] {
        // Stroke strength falls with D and randomness; each step lowers it by one, down to 1. For
        // t = 120 and D = 128: 20 - Random(10) - 16, so only small rolls draw. Length is Random(t
        // / 35) + 1 steps, mirrored both ways.
        int j = t / 6 - Random(10) - D / 8;
        if (j > 0 && Random(256 - t / 2) <= 150) {
          const int count = Random(t / 35) + 1;
          for (int h = 0; h < count; ++h) {
            j = std::max(j - 1, 1);
            darken(x + fl(std::sin(a) * h), y + fl(std::cos(a) * h), j);
            darken(x - fl(std::sin(a) * h), y - fl(std::cos(a) * h), j);
          }
        }
      };
      line();
      // The second line reuses the first's angle unless a rare roll forces -0.65.
      if (Random(t / 20 + 100) >= 99) a = -0.65;
      line();
    }
  // Uses a 3-10-3 gradient kernel per channel and keeps each axis's maximum over channels. theta
  // adds about a quarter turn, so strokes run along the edge. For white above black: vy = 16 * 255
  // = 4080, mY = 1020, and pass 2 gives E = 204 and 204 / 12 + 1 = 18 steps each way. Pass 3
  // divides by 8 and 14, so it is weaker.
  auto outline = [&](int pass) {
    for (int y = 1; y <= H - 2; ++y)
      for (int x = 1; x <= W - 2; ++x) {
        int gy = 0, gx = 0;
        for (int ch = 0; ch < 3; ++ch) {
          auto p = [&](int dx, int dy) { return At(work, x + dx, y + dy)[ch]; };
          const int vy = 3 * p(-1, -1) + 10 * p(0, -1) + 3 * p(1, -1) - 3 * p(-1, 1) - 10 * p(0, 1) - 3 * p(1, 1);
          const int vx = 3 * p(-1, -1) + 10 * p(-1, 0) + 3 * p(-1, 1) - 3 * p(1, -1) - 10 * p(1, 0) - 3 * p(1, 1);
          gy = ch == 0 ? vy : std::max(gy, vy);
          gx = ch == 0 ? vx : std::max(gx, vx);
        }
        const int mY = gy / 4, mX = gx / 4;
        const int E = (std::abs(mX) + std::abs(mY)) / (pass == 2 ? 5 : 8);
        const double theta = std::atan2(static_cast<double>(mY), static_cast<double>(mX)) + 1.5707;
        const int t = tone(x, y);
        if (E < T) continue;
        const int count = E / (pass == 2 ? 12 : 14);
        for (int h = 0; h <= count; ++h) {
          const int val = std::min(t / 20 + (count - h) / 8, 255);
          const int s = std::max(val - (135 - I) / 8, 1);
          darken(x + fl(std::cos(theta) * h), y + fl(std::sin(theta) * h), s);
          darken(x - fl(std::cos(theta) * h), y - fl(std::sin(theta) * h), s);
        }
      }
  };
  // Pass 2 runs over the hatched dst and reads gradients from the source copy.
  outline(2);
  // The pencil tiles by tone.
  RandSeed = 1969;
  std::vector<Bitmap24> tiles(10);
  for (int k = 0; k < 10; ++k) {
    tiles[static_cast<size_t>(k)].SetSize(256, 205);
    ExtractBrushTile(*host.BuiltInPicture("RepositoryPencilImageList"), tiles[static_cast<size_t>(k)], 256, 205, k % 5, k / 5);
    // Only the middle tiles 2 to 7 are sharpened; the two darkest and two lightest are left as
    // drawn.
    if (k >= 2 && k <= 7) Sharpen3x3(tiles[static_cast<size_t>(k)]);
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* d = At(dst, x, y);
      const uint8_t* s = At(source, x, y);
      // How light the drawing already is, with blue counted twice and capped at 255. Lighter
      // pixels take more of the tile.
      const int g = std::min((d[2] + d[1] + 2 * d[0]) / 3, 255);
      // Source brightness shifted by D / 2 - 120, with blue-dominant pixels pushed darker. For
      // example blue 200, green 100, red 50 and D = 128: 116 + 64 - 120 = 60, minus (150 + 100) /
      // 3 = 83, clamps to 0.
      int e = (s[0] + s[1] + s[2]) / 3 + D / 2 - 120;
      if (s[2] <= s[0] && s[0] >= s[1]) e -= ((s[0] - s[2]) + (s[0] - s[1])) / 3;
      e = std::clamp(e, 0, 255);
      // Tile kk is mixed with tile kk + 1 by r out of 24. e = 60 gives tiles 2 and 3 at 12/24
      // each; indices of 10 and above read as white.
      const int kk = e / 24, r = e % 24;
      for (int ch = 0; ch < 3; ++ch) {
        const int pa = kk >= 10 ? 255 : At(tiles[static_cast<size_t>(kk)], x % 256, y % 205)[ch];
        const int pb = kk + 1 >= 10 ? 255 : At(tiles[static_cast<size_t>(kk + 1)], x % 256, y % 205)[ch];
        const int P = (pb * r) / 24 + ((24 - r) * pa) / 24;
        const int Q = (d[ch] * (255 - g) + g * P) / 255;
        // Mixes toward Q by 2B / 255, so B = 25 moves about a fifth of the way.
        d[ch] = static_cast<uint8_t>((d[ch] * (255 - 2 * B) + 2 * B * Q) / 255);
      }
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const int w = At(work, x, y)[ch], d = At(dst, x, y)[ch];
        // Screen blend of source and drawing, mixed in by C / 255. For w = 100, d = 200: m = 155 *
        // 55 / 256 = 33, so the screen value is 222, and C = 200 gives (11000 + 44400) / 255 =
        // 217.
        const int m = ((255 - w) * (255 - d)) / 256;
        At(dst, x, y)[ch] = static_cast<uint8_t>((d * (255 - C) + (255 - m) * C) / 255);
      }
  outline(3);
  if (C > 50) AdjustSaturation(dst, C / 2, host);
  AdaptiveSharpen(dst, dst, 15);
  if (C > 50) EqualizeHistogram(dst, 0.2f);
  if (params.SoftenEdges) Soften3x3(dst);
}

// --- Effect 4: grey strokes from an edge drawing, colour walks, texture ------------

// The stamped stroke engine, size even, on src into dst.
void ReferenceStrokeEngine(const Bitmap24& src, Bitmap24& dst, int size, int budget, int range, int pass,
                           const TEffectParameters& params, ReferenceHost& host) {
  // Works in two phases sharing one Record per pixel. The first scans all pixels and rolls for
  // candidates, with edges more likely and a cooldown after good fits. It scores all ten rotated
  // tips by colour spread under each, keeps the best tip with its mean colour, and stamps it if
  // the score is under a jittered threshold. The second visits a grid of cells and restamps each
  // cell's lowest-scoring pixels, best one last, marking each used pixel's score as spent.
  const int W = src.Width(), H = src.Height();
  RandSeed = 1969;
  if (size % 2) ++size;
  const int half = size / 2;
  // The 99,999,999 score marks a pixel never scored or already used in the second phase.
  struct Record {
    int tip = 0;
    i64 score = 99'999'999;
    int mean[3] = {0, 0, 0};
  };
  std::vector<Record> rec(static_cast<size_t>(W) * H);
  auto R = [&](int x, int y) -> Record& { return rec[static_cast<size_t>(y) * W + x]; };
  // Local contrast: per channel, the distance from the pixel to its eight neighbours' mean,
  // averaged over channels, and 0 on the border. A pixel of 100 among neighbours of 20 gives 80.
  auto E = [&](int x, int y) {
    if (x < 1 || y < 1 || x > W - 2 || y > H - 2) return 0;
    int e = 0;
    for (int ch = 0; ch < 3; ++ch) {
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx || dy) n += At(src, x + dx, y + dy)[ch];
      e += std::abs(At(src, x, y)[ch] - (n >> 3));
    }
    return e / 3;
  };
  Bitmap24 base(250, 250);
  // Tile column 1, with row 2 for pass 1 and row 7 otherwise.
  ExtractBrushTile(*host.BuiltInPicture("Form1ImageList2"), base, 250, 250, 1, pass == 1 ? 2 : 7);
  std::vector<Bitmap24> tips(10);
  // Tips 0 and 5 are exact quarter-turn copies at 0 and 90 degrees; the others turn by 18i, so the
  // set covers 0 to 162 in steps of 18.
  for (int i = 0; i < 10; ++i) {
    Bitmap24 scaled(size, size);
    StretchBilinear(base, scaled);
    tips[static_cast<size_t>(i)].SetSize(size, size);
    if (i == 0)
      Rotate90Copy(0, scaled, tips[0]);
    else if (i == 5)
      Rotate90Copy(90, scaled, tips[5]);
    else
      RotateBitmap(scaled, tips[static_cast<size_t>(i)], 18 * i, host);
  }
  // K is the darkness of tip 0 over its covered pixels. The stamp threshold T scales with it and
  // with 125 minus slider 2.
  i64 K = 0;
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i)
      if (At(tips[0], i, j)[2] < 245) K += 255 - At(tips[0], i, j)[2];
  const i64 T = (125 - params.SliderValues[2]) * K / 5;
  int cool = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // t and r are drawn for every pixel, stamped or not, so the generator sequence does not
      // depend on the skips.
      const i64 t = Random(static_cast<uint32_t>(T) >> 3) + T;
      const int e = E(x, y);
      // Contrast of 5 or more cancels the cooldown, so edges are never skipped. The counter
      // carries on across row ends.
      if (e >= 5) cool = 0;
      if (cool > 0) --cool;
      const int r = Random(range);
      // With range 100 and e = 0, only rolls of 97 and above go on; e of 97 and above always goes
      // on.
      if (r < 97 - e || cool != 0) continue;
      Record& rc = R(x, y);
      for (int n = 0; n < 10; ++n) {
        const Bitmap24& tip = tips[static_cast<size_t>(n)];
        i64 sum[3] = {0, 0, 0}, count = 0;
        // The mean leaves out the last row and column, while the score below uses the whole
        // clipped square. Tip pixels with weight 10 or less are skipped. Difference 30 at weight
        // 200 adds 6000 >> 5 = 187.
        for (int j = 0; j < size; ++j)
          for (int i = 0; i < size; ++i) {
            const int sx = x + i - half, sy = y + j - half;
            if (At(tip, i, j)[2] < 245 && sx >= 0 && sx <= W - 2 && sy >= 0 && sy <= H - 2) {
              for (int ch = 0; ch < 3; ++ch) sum[ch] += At(src, sx, sy)[ch];
              ++count;
            }
          }
        int m[3];
        for (int ch = 0; ch < 3; ++ch) m[ch] = count ? static_cast<int>(sum[ch] / count) : 0;
        i64 score = 0;
        for (int sy = std::max(y - half, 0); sy <= std::min(H, y + half) - 1; ++sy)
          for (int sx = std::max(x - half, 0); sx <= std::min(W, x + half) - 1; ++sx) {
            const int a = 255 - At(tip, sx - x + half, sy - y + half)[2];
            if (a <= 10) continue;
            const uint8_t* p = At(src, sx, sy);
            score += ((std::abs(p[0] - m[0]) + std::abs(p[1] - m[1]) + std::abs(p[2] - m[2])) * a) >> 5;
          }
        // Strict comparison keeps the earlier tip on ties.
        if (rc.score > score) {
          rc.tip = n;
          rc.score = score;
          std::copy(m, m + 3, rc.mean);
        }
      }
      if (rc.score > t) continue;
      // A fit within an eighth of t starts a cooldown of 33 - slider1 / 8 pixels.
      if (rc.score <= (t >> 3)) cool = 33 - (params.SliderValues[1] >> 3);
      // Jitter shrinks on edges: e = 0 gives jj = 14, offsets -7..6, and e >= 12 gives jj = 2,
      // offsets -1..0. The drawn window is trimmed by |dx| and |dy| on both sides so the shifted
      // tip index stays within 0..size-1.
      const int jj = 14 - std::min(e, 12);
      const int dx = Random(jj) - jj / 2;
      const int dy = Random(jj) - jj / 2;
      const Bitmap24& tip = tips[static_cast<size_t>(rc.tip)];
      for (int py = y - half + std::abs(dy); py <= y + half - 1 - std::abs(dy); ++py)
        for (int px = x - half + std::abs(dx); px <= x + half - 1 - std::abs(dx); ++px) {
          if (px < 0 || py < 0 || px >= W || py >= H) continue;
          const int a = At(tip, px - x + half - dx, py - y + half - dy)[2];
          if (a >= 245) continue;
          for (int ch = 0; ch < 3; ++ch)
            At(dst, px, py)[ch] = static_cast<uint8_t>((At(dst, px, py)[ch] * a + rc.mean[ch] * (255 - a)) >> 8);
        }
    }
  // Second-phase picks must score within 40% of T.
  const i64 T2 = T * 100 / 250;
  Bitmap24 work(size, size);
  // Cells of size x size are centred on grid points from the far corner inward. Their ranges do
  // not overlap, and they start at size - half, so every window stays on the canvas.
  for (int gy = H / size - 1; gy >= 1; --gy)
    for (int gx = W / size - 1; gx >= 1; --gx) {
      std::vector<TPoint> list(static_cast<size_t>(budget) + 1);
      int k0 = -1;
      // Fills list from the top down with ever worse minima; list[budget] is the best. The first
      // minimum above T2 stops the search and is not drawn, while k0 = -1 means all budget + 1 are
      // drawn.
      for (int k = budget; k >= 0; --k) {
        i64 best = 99'999'999;
        TPoint at{0, 0};
        for (int cx = gx * size - half; cx <= gx * size + half - 1; ++cx)
          for (int cy = gy * size - half; cy <= gy * size + half - 1; ++cy)
            if (R(cx, cy).score < best) {
              best = R(cx, cy).score;
              at = {cx, cy};
            }
        list[static_cast<size_t>(k)] = at;
        R(at.X, at.Y).score = 99'999'999;
        if (best > T2) {
          k0 = k;
          break;
        }
      }
      // Drawing goes from the worst accepted pick to the best, so the best lands on top. d is each
      // pick's rank from the best.
      for (int k = k0 + 1; k <= budget; ++k) {
        const int x = list[static_cast<size_t>(k)].X, y = list[static_cast<size_t>(k)].Y;
        const Record& rc = R(x, y);
        const Bitmap24& tip = tips[static_cast<size_t>(rc.tip)];
        const int d = budget - k;
        CopyRect(work, {0, 0, size, size}, dst, {x - half, y - half, x + half, y + half});
        // The three best picks on strong edges (E >= 10) get a softer, lifted blend. vv = mean + d
        // - 1, and the result averages the plain blend with (w + vv) / 2.
        const bool edge = d <= 2 && E(x, y) >= 10;
        for (int j = 0; j < size; ++j)
          for (int i = 0; i < size; ++i) {
            const int a = At(tip, i, j)[2];
            uint8_t* w = At(work, i, j);
            for (int ch = 0; ch < 3; ++ch) {
              const int m = rc.mean[ch];
              if (edge) {
                if (a >= 240) continue;
                const int vv = std::clamp(m + d - 1, 0, 255);
                w[ch] = static_cast<uint8_t>(((w[ch] + vv) / 2 + ((w[ch] * a + m * (255 - a)) >> 8)) >> 1);
              } else {
                if (a >= 245) continue;
                w[ch] = static_cast<uint8_t>((w[ch] * a + m * (255 - a)) >> 8);
              }
            }
          }
        Draw(dst, x - half, y - half, work);
      }
    }
}

// Optionally builds a stroke layer from an edge drawing through the stroke engine. It then runs
// v[2] + 1 passes of a walker that steps to the closest-coloured neighbour, carrying and mixing
// colour with a slight saturation boost. Brightness, a 12% colour push and local contrast follow,
// then a multiply by the stroke layer mixed by v[1], and texture noise scaled by v[4].
void ReferencePainting1(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params, ReferenceHost& host) {
  const auto& v = params.SliderValues;
  const int W = src.Width(), H = src.Height();
  EnsurePaintTextures(host);
  Bitmap24 strokes(W, H);
  strokes.Fill(clWhite);
  // v[1] of 10 or less skips the stroke layer here and its multiply below.
  if (v[1] > 10) {
    Bitmap24 edges(W, H);
    DrawEdgeStrokes(src, edges, 15, 180 + v[1] / 20, 15 + v[1] / 20, params, host);
    EnhanceLocalContrast(edges, 35, host);
    ReferenceStrokeEngine(edges, strokes, 10, 100, 100, 2, params, host);
    EnhanceLocalContrast(strokes, 35, host);
  }
  dst = src;
  // Walker state persists across steps and passes. D = 10000 forces a fresh random start on the
  // first step.
  int D = 10000, dx = 0, dy = 0, x = 0, y = 0;
  for (int p = 0; p <= v[2]; ++p) {
    dx = -100;
    for (i64 n = 0; n <= i64{W} * H; ++n) {
      bool restart = true;
      // The walk continues only if the last step found a neighbour with difference from 4 up to
      // v[0] - 1. Otherwise, or once it leaves the inner area, it restarts at a random inner
      // pixel.
      if (v[0] > D && D > 3) {
        x += dx;
        y += dy;
        restart = false;
      }
      if (restart || x < 1 || x > W - 2 || y < 1 || y > H - 2) {
        x = Random(W - 2) + 1;
        y = Random(H - 2) + 1;
      }
      uint8_t carried[3];
      std::copy(At(dst, x, y), At(dst, x, y) + 3, carried);
      // Every (v[2] / 2 + 210 - v[0] / 2)th step the carried colour gains 2% saturation, capped at
      // 240. v = {90, 110, 1, ...} gives every 165th step.
      if (n % (v[2] / 2 + 210 - v[0] / 2) == 0) {
        int hue = 0, light = 0, sat = 0;
        ColorRGBToHLS(RGB(carried[2], carried[1], carried[0]), hue, light, sat);
        const TColor c = ColorHLSToRGB(hue, light, std::min(sat * 102 / 100, 240));
        carried[0] = GetBValue(c);
        carried[1] = GetGValue(c);
        carried[2] = GetRValue(c);
      }
      // Resetting D to 500 and dx to -100 means that if no neighbour differs by more than 3, D
      // stays 500 and the step is dropped.
      D = 500;
      dx = -100;
      // The neighbour with the smallest difference above 3 wins. Random(3) lets a neighbour up to
      // 2 worse win, and the ex-outer, ey-inner order fixes the draws.
      for (int ex = -1; ex <= 1; ++ex)
        for (int ey = -1; ey <= 1; ++ey) {
          if (!ex && !ey) continue;
          const int d = Diff3(At(dst, x + ex, y + ey), At(dst, x, y));
          const int r = Random(3);
          if (d <= D - r && d > 3) {
            D = d;
            dx = ex;
            dy = ey;
          }
        }
      // For v[0] = 90, differences up to 23 copy the carried colour into the neighbour.
      // Differences from 24 to 105 average it with the neighbour into both pixels, adding 1 when n
      // % 8 is 5 to 7. Larger differences skip.
      if (D > v[0] + 15) continue;
      uint8_t* N = At(dst, x + dx, y + dy);
      if (D <= v[0] / 5 + 5) {
        std::copy(carried, carried + 3, N);
      } else {
        const int add = static_cast<int>(n % 8) / 5;
        for (int ch = 0; ch < 3; ++ch) {
          const uint8_t c = static_cast<uint8_t>(std::min(add + (N[ch] + carried[ch]) / 2, 255));
          N[ch] = c;
          At(dst, x, y)[ch] = c;
        }
      }
    }
  }
  // (v[3] - 127) / 3 truncates toward zero: 140 gives 4, 100 gives -9.
  AdjustBrightness(dst, (v[3] - 127) / 3);
  for (int yy = 0; yy < H; ++yy)
    for (int xx = 0; xx < W; ++xx) {
      uint8_t* p = At(dst, xx, yy);
      // Pushes each channel 12% further from the pixel's grey mean: 200 with mean 150 becomes 206.
      const int m = (p[0] + p[1] + p[2]) / 3;
      for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(Clamp255(p[ch] + (p[ch] - m) * 12 / 100));
    }
  EnhanceLocalContrast(dst, 25, host);
  if (v[1] > 10)
    for (int yy = 0; yy < H; ++yy)
      for (int xx = 0; xx < W; ++xx) {
        const uint8_t* s = At(strokes, xx, yy);
        // Only stroke pixels with red below 254 darken; each channel is multiplied by the stroke
        // and mixed in by v[1] / 255.
        if (s[2] >= 254) continue;
        uint8_t* p = At(dst, xx, yy);
        for (int ch = 0; ch < 3; ++ch) {
          const int q = p[ch] * s[ch] / 255;
          p[ch] = static_cast<uint8_t>((p[ch] * (255 - v[1]) + v[1] * q) / 255);
        }
      }
  const int M = WatercolorTextureMean;
  for (int yy = 0; yy < H; ++yy)
    for (int xx = 0; xx < W; ++xx)
      for (int ch = 0; ch < 3; ++ch) {
        // Two generator draws per channel, so six per pixel. The texture wraps at 1023 x 767, and
        // v[4] = 200 with a texture value 51 below the mean adds 40.
        const int ty = (Random(1) + yy) % 767, tx = (Random(1) + xx) % 1023;
        const int t = WatercolorTextureTable[PaintTextureIndex(tx, ty)];
        At(dst, xx, yy)[ch] = static_cast<uint8_t>(Clamp255(At(dst, xx, yy)[ch] + (M - t) * v[4] / 255));
      }
}

// --- The table ----------------------------------------------------------------------

struct Case {
  // Name tags failure messages. Effect runs the library effect and Reference the plain version,
  // each writing into out.
  std::string Name;
  std::function<void(const Bitmap24&, Bitmap24&, ReferenceHost&)> Effect, Reference;
};

TEST(EffectReferences, EveryHardEffectMatchesItsPlainReference) {
  // Paired with the call at the end, so the paint texture state is reset both on entry and on
  // exit.
  ResetPaintTextures();
  const std::vector<Bitmap24> pictures = {Portrait(53, 41), Sky(64, 48), NoisePicture(37, 29, 5)};
  // Both sides copy the input because stamping enhances its source in place, and both seed the
  // generator to 77. The pastel variant takes the sliders packed by WithSliders; painting 7 takes
  // them one by one.
  auto stamps = [](bool pastel, std::array<int, 5> v) {
    return Case{std::string(pastel ? "oil pastel " : "painting 7 ") + std::to_string(v[0]) + "," + std::to_string(v[1]),
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) {
                  Bitmap24 src(in);
                  RandSeed = 77;
                  if (pastel)
                    ApplyPencilStrokes(src, out, WithSliders(v), host);
                  else
                    PaintRandomStrokes(src, out, v[0], v[1], v[2], v[3], v[4], TEffectParameters{}, host);
                },
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) {
                  Bitmap24 src(in);
                  RandSeed = 77;
                  ReferenceStamps(src, out, {pastel, v[0], v[1], v[2], v[3], v[4]}, host);
                }};
  };
  // No seed is set here; ReferencePainting9 sets its own after EnsurePaintTextures.
  auto painting9 = [](std::array<int, 5> v) {
    return Case{"painting 9 " + std::to_string(v[0]) + "," + std::to_string(v[1]),
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) {
                  out.SetSize(in.Width(), in.Height());
                  ApplyPainting9(in, out, v[0], v[1], v[2], v[3], v[4], TEffectParameters{}, host);
                },
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) { ReferencePainting9(in, out, v, host); }};
  };
  // The seed matters because hatching draws before the reference reseeds partway through.
  auto sketch5 = [](std::array<int, 5> v, bool soften) {
    TEffectParameters p = WithSliders(v);
    p.SoftenEdges = soften;
    return Case{"pencil sketch 5 " + std::to_string(v[0]) + "," + std::to_string(v[4]),
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) {
                  RandSeed = 1969;
                  out.SetSize(in.Width(), in.Height());
                  ApplyPencilSketch5(in, out, p, host);
                },
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) {
                  RandSeed = 1969;
                  ReferencePencilSketch5(in, out, p, host);
                }};
  };
  auto painting1 = [](std::array<int, 5> v) {
    return Case{"painting 1 " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]),
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) {
                  RandSeed = 99;
                  out.SetSize(in.Width(), in.Height());
                  ApplyPainting(in, out, WithSliders(v), host);
                },
                [=](const Bitmap24& in, Bitmap24& out, ReferenceHost& host) {
                  RandSeed = 99;
                  ReferencePainting1(in, out, WithSliders(v), host);
                }};
  };
  // The sets cover both stamp variants and both softening settings. Painting 1 with v[1] = 5 skips
  // the stroke layer, and with v[4] = 0 adds no texture.
  const std::vector<Case> cases = {
      stamps(false, {10, 60, 30, 30, 190}), stamps(false, {16, 21, 60, 0, 230}),
      stamps(true, {0, 60, 20, 100, 200}),  stamps(true, {10, 45, 30, 50, 120}),
      painting9({1, 170, 90, 127, 10}),     painting9({2, 236, 40, 0, 200}),
      sketch5({50, 150, 25, 128, 200}, false), sketch5({0, 60, 80, 30, 40}, true),
      painting1({90, 110, 1, 140, 50}),     painting1({0, 5, 0, 100, 200}), painting1({200, 240, 2, 127, 0}),
  };
  for (const Case& c : cases)
    for (size_t i = 0; i < pictures.size(); ++i) {
      // The plain result is made once per picture with its own host. The effect then runs with one
      // and eight threads, each on a fresh host, and must match it pixel for pixel.
      Bitmap24 want;
      ReferenceHost quiet;
      c.Reference(pictures[i], want, quiet);
      // The effects split their work among threads.
      for (int threads : {1, 8}) {
        ScopedPictureThreads scope(threads);
        ReferenceHost host;
        Bitmap24 got;
        c.Effect(pictures[i], got, host);
        EXPECT_TRUE(got.SamePixels(want)) << c.Name << " on picture " << i << " threads " << threads;
      }
    }
  ResetPaintTextures();
}

}  // namespace
