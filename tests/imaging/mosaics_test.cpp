/*
 * Tests the mosaic effects and the drawing pieces they rest on. PolygonSpans is held to the pixels
 * Polygon draws, and FillShadedTriangle to fixed fills and clipping cases. The schedule formulas
 * are checked against worked numbers. ReferenceMosaic replays the effect block by block, with the
 * same seed and the same order of Random calls, so the fast ApplyRandomPolygons and
 * ApplyShadedTriangles must match its pixels and its shape counts exactly. Later tests cover
 * convergence, aborts at a pump, preview panes and the global RandSeed, and pin whole outputs by
 * digest.
 */
#include "imaging/effects/mosaics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "imaging/core/drawing.h"
#include "imaging/core/parallel.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"
#include "tests/support/photo_like.h"
#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// --- Polygon spans ---------------------------------------------------------------

TEST(PolygonSpans, CoverExactlyThePixelsPolygonDraws) {
  // A local linear congruential generator keeps every round reproducible without touching the
  // global RandSeed.
  uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    // Shifting out the low 8 bits drops the generator's shortest-period bits; the result lies in
    // [0, n) for positive n.
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int round = 0; round < 400; ++round) {
    const int w = 1 + next(40), h = 1 + next(40);
    // From 2 to 6 corners, so degenerate two-corner shapes are also compared.
    const int corners = 2 + next(5);
    std::vector<TPoint> points;
    // Corners range from -10 to w + 9 (or h + 9), so many polygons are clipped by the bitmap's
    // edges.
    for (int i = 0; i < corners; ++i) points.push_back({next(w + 20) - 10, next(h + 20) - 10});
    Bitmap24 drawn(w, h);
    drawn.Fill(clWhite);
    // Pen and brush share one colour, so the outline and the fill together form the set of pixels
    // compared.
    drawn.Canvas.Pen.Color = clBlack;
    drawn.Canvas.Brush.Color = clBlack;
    Polygon(drawn, points);
    std::vector<TSpan> spans;
    PolygonSpans(points, w, h, spans);
    Bitmap24 fromSpans(w, h);
    fromSpans.Fill(clWhite);
    // Starting at -1 lets the first span pass the order check.
    int lastY = -1, lastRight = -1;
    for (const TSpan& s : spans) {
      // Runs must be sorted by row and then by Left. Because Right is exclusive, Left > lastRight
      // leaves at least one gap pixel, so touching runs on a row must already have been merged
      // into one.
      ASSERT_TRUE(s.Y > lastY || (s.Y == lastY && s.Left > lastRight)) << "spans out of order or touching";
      lastY = s.Y;
      lastRight = s.Right;
      for (int x = s.Left; x < s.Right; ++x) SetPixelAt(fromSpans, x, s.Y, Grey(0));
    }
    // Equality here is pixel for pixel, so the spans must match Polygon's edge rule exactly, not
    // only approximately.
    ASSERT_TRUE(fromSpans.SamePixels(drawn)) << "round " << round;
  }
}

// The runs of quadrilaterals and of 150-corner rings (as the watercolour's
// daubs are), reaching past the bitmap, whole and in bands of rows: a band
// gives the whole polygon's runs of its rows, and every run keeps its place.
TEST(PolygonSpans, KeepTheirRunsWholeAndInBands) {
  uint32_t seed = 23;
  // Both bounds are inclusive: next(-3, 3) yields one of seven values.
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  struct Shape {
    int corners, w, h, reach;
  };
  // Each entry gives the corner count, the bitmap size and how far corners may reach from the
  // centre; a reach of 3000 puts most corners far outside the bitmap.
  const Shape shapes[] = {{4, 200, 200, 120}, {4, 61, 37, 3000}, {3, 90, 70, 60},  {150, 300, 260, 180},
                          {150, 97, 113, 400}, {7, 40, 40, 25},  {150, 64, 48, 3000}};
  // The digest folds in every run of every round in order (xor, then multiply), so any changed,
  // added or reordered run alters it.
  uint64_t digest = 1469598103934665603ull;
  auto mix = [&digest](int64_t v) { digest = (digest ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  std::vector<TSpan> whole, band, joined;
  for (int round = 0; round < 140; ++round) {
    // Rounds cycle through the seven shapes, 20 rounds each.
    const Shape& s = shapes[round % std::size(shapes)];
    const int cx = next(0, s.w - 1), cy = next(0, s.h - 1);
    std::vector<TPoint> points;
    for (int i = 0; i < s.corners; ++i) {
      if (s.corners == 150) {  // a ring around the centre
        // 150 steps of 0.0419 rad come to about 6.285 rad, just past a full turn, so the ring
        // closes. A fresh random radius at each corner makes it spiky.
        const double a = i * 0.0419, r = next(1, s.reach);
        // floor rather than truncation, so negative offsets round down like positive ones.
        points.push_back({cx + static_cast<int>(std::floor(r * std::cos(a))),
                          cy + static_cast<int>(std::floor(r * std::sin(a)))});
      } else {
        points.push_back({cx + next(-s.reach, s.reach), cy + next(-s.reach, s.reach)});
      }
    }
    PolygonSpans(points, s.w, s.h, whole);
    for (const TSpan& sp : whole) {
      mix(sp.Y);
      mix(sp.Left);
      mix(sp.Right);
    }
    joined.clear();
    // Bands start at row -3 and run past h + 3, so some lie partly or wholly outside the bitmap.
    // Their height, 1 to 23, changes with the round; for example, round 5 asks for rows [-3, 3),
    // [3, 9) and so on.
    for (int first = -3, height = 1 + round % 23; first < s.h + 3; first += height) {
      // This overload returns only the runs whose rows fall in [first, first + height).
      PolygonSpans(points, s.w, s.h, first, first + height, band);
      for (const TSpan& sp : band) ASSERT_TRUE(sp.Y >= first && sp.Y < first + height) << round;
      joined.insert(joined.end(), band.begin(), band.end());
    }
    // The bands put end to end must equal the whole list: no run is dropped, duplicated, split or
    // moved.
    ASSERT_EQ(joined.size(), whole.size()) << round;
    for (size_t i = 0; i < whole.size(); ++i)
      ASSERT_TRUE(joined[i].Y == whole[i].Y && joined[i].Left == whole[i].Left && joined[i].Right == whole[i].Right)
          << round << " run " << i;
  }
  // Pins the exact runs of all 140 rounds.
  EXPECT_EQ(digest, 10450294943549998254ull);
}

// --- FillShadedTriangle ------------------------------------------------------------

TShadedVertex V(int x, int y, float r, float g, float b) { return {x, y, r, g, b}; }

TEST(FillShadedTriangle, FillsRowsAboveTheBottomCornerWithInterpolatedColours) {
  // A right triangle with its corners at (0,0), (4,0) and (0,4), each with its own colour.
  const std::array<TShadedVertex, 3> corners = {V(0, 0, 10, 20, 30), V(4, 0, 50, 60, 70), V(0, 4, 90, 100, 110)};
  Bitmap24 reference(8, 8);
  reference.Fill(clWhite);
  FillShadedTriangle(reference, corners);
  for (int y = 0; y < 8; ++y) {
    // Row y is covered for x < 4 - y, and row 4, which holds the bottom corner, stays empty: y = 1
    // covers x = 0..2.
    const int expected = y < 4 ? 4 - y : 0;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(reference, x, y) != Grey(255), x < expected) << x << "," << y;
  }
  // Bgr lists blue first. Down the left edge at y = 1, red is 10 + (90 - 10) / 4 = 30, green 40
  // and blue 50.
  EXPECT_EQ(PixelAt(reference, 0, 1), (Bgr{50, 40, 30}));
  EXPECT_EQ(PixelAt(reference, 1, 0), (Bgr{38, 28, 18}));

  // Every order of the corners gives the same pixels.
  std::array<int, 3> order = {0, 1, 2};
  // next_permutation, starting from the sorted order, visits all six orders of the corners.
  do {
    Bitmap24 b(8, 8);
    b.Fill(clWhite);
    FillShadedTriangle(b, {corners[order[0]], corners[order[1]], corners[order[2]]});
    EXPECT_TRUE(b.SamePixels(reference)) << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(FillShadedTriangle, EdgeCases) {
  {  // three corners on one row: nothing
    Bitmap24 b(10, 10);
    b.Fill(clWhite);
    // A triangle of zero height fills no pixel.
    FillShadedTriangle(b, {V(0, 3, 0, 0, 0), V(9, 3, 0, 0, 0), V(4, 3, 0, 0, 0)});
    EXPECT_TRUE(b.SamePixels(Flat(10, 10, 255)));
  }
  {  // partly left of the bitmap: the same pixels as the whole triangle shifted
    Bitmap24 clipped(20, 20), shifted(30, 20);
    clipped.Fill(clWhite);
    shifted.Fill(clWhite);
    FillShadedTriangle(clipped, {V(-4, 0, 0, 0, 0), V(4, 0, 0, 0, 0), V(-4, 8, 0, 0, 0)});
    FillShadedTriangle(shifted, {V(4, 0, 0, 0, 0), V(12, 0, 0, 0, 0), V(4, 8, 0, 0, 0)});
    int covered = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool a = PixelAt(clipped, x, y) == Grey(0);
        covered += a;
        EXPECT_EQ(a, PixelAt(shifted, x + 8, y) == Grey(0)) << x << "," << y;
      }
    // Row y spans [-4, 4 - y). The visible widths are 4, 3, 2 and 1 for y = 0..3, which makes 10.
    EXPECT_EQ(covered, 10);
  }
  {  // a channel beyond 255 is drawn 255; beyond the bitmap is clipped
    Bitmap24 b(6, 6);
    b.Fill(clBlack);
    // Red is 300 at every corner, so it must come out 255 everywhere. The black fill would show
    // any pixel that was left undrawn.
    FillShadedTriangle(b, {V(0, 0, 300, 300, 300), V(40, 0, 300, -20, 300), V(0, 40, 300, 300, 300)});
    EXPECT_EQ(PixelAt(b, 0, 0), (Bgr{255, 255, 255}));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(b, x, y).R, 255);
  }
  {  // corners far outside any bitmap
    Bitmap24 b(5, 5);
    // Coordinates near the int limits must not overflow or crash; the test passes as long as the
    // call returns.
    FillShadedTriangle(b, {V(-2000000000, -5, 1, 1, 1), V(2000000000, 3, 1, 1, 1), V(7, 2000, 1, 1, 1)});
    Bitmap24 empty;
    // A default-constructed, empty bitmap must also be accepted.
    FillShadedTriangle(empty, {V(0, 0, 1, 1, 1), V(3, 0, 1, 1, 1), V(0, 3, 1, 1, 1)});
  }
}

// --- Schedules ---------------------------------------------------------------------

TEST(MosaicSchedule, SizesStepsAndRates) {
  EXPECT_EQ(MosaicStepCount(false, 0), 4000);
  EXPECT_EQ(MosaicStepCount(true, 0), 5000);
  EXPECT_EQ(MosaicStepCount(false, 80), 80 * 128 + 4000);
  // Large untested shapes while n > row 2 x 128 + 2000.
  EXPECT_EQ(MosaicShapeSize(2001, 0, 0, 0), 1000);
  EXPECT_EQ(MosaicShapeSize(2000, 0, 0, 0), 20);
  EXPECT_EQ(MosaicShapeSize(0, 0, 0, 0), 20);
  EXPECT_EQ(MosaicShapeSize(2000, 0, 10, 200), (2000 >> 7) + 40);
  EXPECT_EQ(MosaicShapeSize(2000, 0, 10, 12), 44);
  EXPECT_EQ(MosaicShapeSize(12241, 80, 25, 130), 1000);
  EXPECT_EQ(MosaicShapeSize(12240, 80, 25, 130), (12240 >> 7) + 70);
  // Below n = 7000 the term is (7000 - n) / (1315 - 5·s1): 3000 / 1315 gives 2, and 1 / 40 gives
  // 0. At 7000 or above, the previous value passed in is kept.
  EXPECT_EQ(MosaicStepsTerm(4000, 0, 0), 2);
  EXPECT_EQ(MosaicStepsTerm(0, 0, 0), 5);
  EXPECT_EQ(MosaicStepsTerm(7000, 0, 3), 3);  // kept above 7000
  EXPECT_EQ(MosaicStepsTerm(6999, 255, 3), 0);
  // Shapes per step are (w / 102 + h / 77) / 20 + 2: (39 + 38) / 20 + 2 = 5. A preview gets 0.
  EXPECT_EQ(MosaicShapesPerStep(4000, 3000, false), 5);
  EXPECT_EQ(MosaicShapesPerStep(200, 200, false), 2);
  EXPECT_EQ(MosaicShapesPerStep(4000, 3000, true), 0);
}

// --- The literal block-by-block run, to hold the fast one to it ------------------------

void ReferenceMosaic(bool triangles, Bitmap24 src, Bitmap24& dst, const TEffectParameters& params, bool preview,
                     TMosaicStats& st) {
  RecordingHost host;
  const auto& s = params.SliderValues;
  // s4 is raised to at least s3, so the size cap 2·s4 + 20 is never below the growth term's base.
  const int s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3], s4 = std::max(s[4], s[3]);
  dst.Fill(clBlack);
  // A fixed seed, so every Random call below must be matched draw for draw by the fast run.
  RandSeed = 1969;
  const int w = src.Width(), h = src.Height();
  // Edge map. For each interior pixel and channel, the absolute difference from the mean (>> 3) of
  // its eight neighbours is summed over the channels and divided by 3, then stored in the red
  // byte. A grey 80 pixel with grey 40 neighbours scores 40. Border pixels stay 0.
  Bitmap24 edge(w, h);
  edge.Fill(clBlack);
  for (int y = 1; y <= h - 2; ++y)
    for (int x = 1; x <= w - 2; ++x) {
      int sum = 0;
      for (int c = 0; c < 3; ++c) {
        int around = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) around += src.Row(y + dy)[3 * (x + dx) + c];
        sum += std::abs(src.Row(y)[3 * x + c] - (around >> 3));
      }
      edge.Row(y)[3 * x + 2] = static_cast<uint8_t>(sum / 3);
    }
  Bitmap24 scratch(1000, 1000);
  // src is a by-value copy, so it can be changed. The edge map above was already taken from the
  // unadjusted picture, so this order matters.
  EnhanceLocalContrast(src, 2 * s2, host);
  AdjustBrightness(src, s2 / 8);
  // In a preview perStep is 0, so the inner loop runs once for each n.
  const int perStep = preview ? 0 : (w / 102 + h / 77) / 20 + 2;
  const int count = s1 * 128 + (triangles ? 5000 : 4000);
  const int multiplier = params.MaxBoost ? 3 : 1;
  int rejections = 0, steps = 0;
  auto dist = [](const uint8_t* p, const uint8_t* q) {
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
  };
  auto at = [](Bitmap24& b, int x, int y) { return b.Row(y) + 3 * x; };
  // n counts down from count to 0 inclusive, count + 1 passes.
  for (int n = count; n >= 0; --n) {
    // steps stays 0 until n falls below 7000; for example, with s1 = 0 and n = 4000 it becomes 2.
    if (n < 7000) steps = (7000 - n) / (1315 - 5 * s1);
    // The scratch bitmap is replaced whenever n is a multiple of 300, a reset the fast run has to
    // reproduce.
    if (n % 300 == 0) scratch = Bitmap24(1000, 1000);
    // Inclusive bound, so each n tries at least one shape.
    for (int k = 0; k <= multiplier * steps * perStep; ++k) {
      const int size = n > s1 * 128 + 2000 ? 1000 : std::min((n >> 7) + 2 * s3 + 20, 2 * s4 + 20);
      const int half = size >> 1;
      // The threshold rises as n falls: with s0 = 100 and n = 4000 it is 100 - 15 = 85.
      const int t = s0 - (n >> 8);
      int score = -100000, tries = 0, a = 0, b = 0;
      // Random pixels are drawn until the source-to-painting colour distance plus the edge
      // strength there beats t. This favours spots that are still badly matched or lie on edges.
      while (score <= t && tries <= 75) {
        a = Random(w);
        b = Random(h);
        score = dist(at(src, a, b), at(dst, a, b)) + edge.Row(b)[3 * a + 2];
        ++tries;
      }
      // Any pick that used 75 or more draws is dropped, even one whose score passed on the 75th.
      if (tries >= 75) continue;
      const int left = std::max(a - half, 0), top = std::max(b - half, 0);
      // The box is clipped to the bitmap, with exclusive right and bottom bounds, used for
      // scoring.
      const int right = std::min(a + half, w), bottom = std::min(b + half, h);
      // Only shapes up to 500 wide are tested. Larger ones go straight onto dst and are never
      // scored.
      const bool tested = size <= 500;
      if (tested) {
        if (scratch.Width() != size || scratch.Height() != size) scratch.SetSize(size, size);
        // The scratch gets the size × size block of dst at (left, top), unclipped, so the shape is
        // drawn over the current painting.
        CopyRect(scratch, {0, 0, size, size}, dst, {left, top, left + size, top + size});
      }
      long long before = 0, after = 0;
      if (!triangles) {
        int x[4] = {a}, y[4] = {b};
        // Random is consumed in a fixed order: three x offsets, then y[1] with the narrower range
        // size - 7, then y[2] and y[3].
        for (int i = 1; i <= 3; ++i) x[i] = std::clamp(a + Random(size) - half, 0, w - 1);
        y[1] = std::clamp(b + Random(size - 7) - half, 0, h - 1);
        for (int i = 2; i <= 3; ++i) y[i] = std::clamp(b + Random(size) - half, 0, h - 1);
        uint8_t colour[3];
        // The fill colour is the mean, by >> 2, of the source at the four corners, per byte.
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int i = 0; i < 4; ++i) sum += at(src, x[i], y[i])[c];
          colour[c] = static_cast<uint8_t>(sum >> 2);
        }
        // The bytes are in blue-green-red order, so they are passed to RGB in reverse.
        const TColor tc = RGB(colour[2], colour[1], colour[0]);
        Bitmap24& target = tested ? scratch : dst;
        // In the scratch, the corners are moved so that (left, top) becomes the origin.
        const int ox = tested ? left : 0, oy = tested ? top : 0;
        target.Canvas.Pen.Color = tc;
        target.Canvas.Brush.Color = tc;
        const TPoint pts[4] = {{x[0] - ox, y[0] - oy}, {x[1] - ox, y[1] - oy}, {x[2] - ox, y[2] - oy},
                               {x[3] - ox, y[3] - oy}};
        Polygon(target, pts);
        if (!tested) {
          ++st.ShapesUntested;
          continue;
        }
        for (int yy = top; yy < bottom; ++yy)
          for (int xx = left; xx < right; ++xx) {
            const uint8_t* p = at(scratch, xx - left, yy - top);
            // Only pixels now holding exactly the fill colour count as covered, and that includes
            // any that already had it.
            if (p[0] != colour[0] || p[1] != colour[1] || p[2] != colour[2]) continue;
            before += dist(at(src, xx, yy), at(dst, xx, yy));
            after += dist(at(src, xx, yy), colour);
          }
      } else {
        // Triangle corners are offset by d - half + Random(range), with d = size / 16: for size
        // 64, d = 4 and range = 60.
        const int d = size / 16, range = size - d;
        int x[3] = {a}, y[3] = {b};
        x[1] = std::clamp(a + Random(range) + d - half, 0, w - 1);
        x[2] = std::clamp(a + Random(range) + d - half, 0, w - 1);
        y[1] = std::clamp(b + Random(range) + d - half, 0, h - 1);
        y[2] = std::clamp(b + Random(range) + d - half, 0, h - 1);
        const int ox = tested ? left : 0, oy = tested ? top : 0;
        std::array<TShadedVertex, 3> v;
        for (int i = 0; i < 3; ++i) {
          const uint8_t* p = at(src, x[i], y[i]);
          // Vertex colours take red, green and blue from the source's byte order 2, 1, 0.
          v[i] = {x[i] - ox, y[i] - oy, float(p[2]), float(p[1]), float(p[0])};
        }
        FillShadedTriangle(tested ? scratch : dst, v);
        if (!tested) {
          ++st.ShapesUntested;
          continue;
        }
        // Triangles start with (s0 / 8) × size taken off the current error (960 for s0 = 130, size
        // 60), so a triangle must beat the current painting over the whole box by that margin.
        before = -static_cast<long long>(s0 / 8) * size;
        for (int yy = top; yy < bottom; ++yy)
          for (int xx = left; xx < right; ++xx) {
            before += dist(at(src, xx, yy), at(dst, xx, yy));
            after += dist(at(src, xx, yy), at(scratch, xx - left, yy - top));
          }
      }
      ++st.ShapesTested;
      // Strictly better only, so a tie is rejected. Acceptance copies the whole scratch block onto
      // dst.
      if (after < before) {
        Draw(dst, left, top, scratch);
        ++st.ShapesAccepted;
        rejections = 0;
      } else if (++rejections >= 800) {
        st.Converged = true;
        return;
      }
    }
  }
}

// A landscape-like picture: sky gradient, a dark hill, a bright disc and noise.
Bitmap24 Scene(int w, int h) {
  Bitmap24 noise = NoisePicture(w, h, 99);
  return MakePicture(w, h, [&](int x, int y) {
    const Bgr n = PixelAt(noise, x, y);
    // Sky gradient. Below a jagged line around h / 2 (offset -8..8 by (x·x) % 17) is a green hill,
    // and the disc has radius h / 6, centred at (w / 3, h / 4).
    int r = 90 + y, g = 140 + y / 2, b = 230 - y;
    if (y > h / 2 + (x * x) % 17 - 8) r = 40, g = 90, b = 30;
    if ((x - w / 3) * (x - w / 3) + (y - h / 4) * (y - h / 4) < h * h / 36) r = 250, g = 220, b = 120;
    // Noise shifts each channel by (m - 128) / 8, about ±16, clamped to a byte.
    auto mix = [](int v, int m) { return static_cast<uint8_t>(std::clamp(v + (m - 128) / 8, 0, 255)); };
    return Bgr{mix(b, n.B), mix(g, n.G), mix(r, n.R)};
  });
}

struct FastCase {
  bool Triangles;
  std::array<int, 5> Sliders;
  bool Preview;
  bool MaxBoost;
  int W, H;
};

TEST(Mosaics, FastRunMatchesTheBlockByBlockRun) {
  // The third case has s3 = 40 above s4 = 10. In the last case, 2·s4 + 20 = 530 lets shapes grow
  // past the tested limit of 500.
  const FastCase cases[] = {
      {false, {100, 0, 30, 5, 40}, false, false, 90, 70},
      {false, {60, 3, 0, 0, 0}, false, true, 61, 47},
      {false, {100, 0, 60, 40, 10}, true, false, 80, 80},  // inverted radius range
      {true, {130, 0, 10, 15, 30}, false, false, 90, 70},
      {true, {20, 2, 80, 0, 4}, true, true, 64, 50},
      {true, {130, 0, 10, 15, 255}, false, false, 33, 120},  // sizes past the tested limit
  };
  for (const FastCase& c : cases) {
    const Bitmap24 source = Scene(c.W, c.H);
    TEffectParameters p = WithSliders(c.Sliders);
    p.MaxBoost = c.MaxBoost;
    RecordingHost host;
    host.mode = c.Preview ? TRenderMode::PreviewRender : TRenderMode::FinalRender;
    Bitmap24 src(source), dst(c.W, c.H);
    TMosaicStats fast;
    if (c.Triangles)
      ApplyShadedTriangles(src, dst, p, host, &fast);
    else
      ApplyRandomPolygons(src, dst, p, host, &fast);
    Bitmap24 expected(c.W, c.H);
    TMosaicStats slow;
    // source is passed by value, so the reference works on its own copy while the fast run changes
    // src.
    ReferenceMosaic(c.Triangles, source, expected, p, c.Preview, slow);
    EXPECT_TRUE(dst.SamePixels(expected)) << "triangles " << c.Triangles << " w " << c.W;
    EXPECT_EQ(fast.ShapesTested, slow.ShapesTested);
    EXPECT_EQ(fast.ShapesAccepted, slow.ShapesAccepted);
    EXPECT_EQ(fast.ShapesUntested, slow.ShapesUntested);
    // Guards against the comparison passing only because nothing was ever drawn.
    EXPECT_GT(fast.ShapesAccepted, 0);
    EXPECT_FALSE(host.abort);
  }
}

TEST(Mosaics, ConvergedRunEndsWithoutCancelling) {
  for (bool triangles : {false, true}) {
    RecordingHost host;
    // A black source stays black through the adjustments at slider 2 = 0. t = -(n >> 8) is
    // negative, so each pick succeeds at once; every shape then ties with a black dst and is
    // rejected, and the 800th rejection ends the run.
    Bitmap24 src = Flat(50, 40, 0), dst(50, 40);
    dst.Fill(clWhite);
    TMosaicStats st;
    const TEffectParameters p = WithSliders({0, 0, 0, 0, 0});
    if (triangles)
      ApplyShadedTriangles(src, dst, p, host, &st);
    else
      ApplyRandomPolygons(src, dst, p, host, &st);
    EXPECT_TRUE(st.Converged);
    EXPECT_EQ(st.ShapesTested, 800);
    EXPECT_EQ(st.ShapesAccepted, 0);
    // dst ends black, so the white it was given was overwritten from the start.
    EXPECT_TRUE(dst.SamePixels(Flat(50, 40, 0)));
    EXPECT_FALSE(host.abort);
    EXPECT_FALSE(host.stopBatch);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), (ProgressCall{110, 100, 1, 1}));
  }
}

TEST(Mosaics, InvertedRadiusRangeRunsWithRowFiveRaised) {
  struct SliderHost : RecordingHost {
    void SetSliderValue(int slot, int value) override { writes.push_back({slot, value}); }
    std::vector<std::pair<int, int>> writes;
  } host;
  Bitmap24 src = Scene(60, 40), dst(60, 40);
  TMosaicStats st;
  // s3 = 60 exceeds s4 = 10, so the radius range is inverted and slot 4 must be written, once,
  // with 60.
  ApplyRandomPolygons(src, dst, WithSliders({100, 0, 30, 60, 10}), host, &st);
  EXPECT_EQ(st.MaximumRadius, 60);
  EXPECT_EQ(host.writes, (std::vector<std::pair<int, int>>{{4, 60}}));
  EXPECT_FALSE(host.abort);
  EXPECT_GT(st.ShapesAccepted, 0);
}

TEST(Mosaics, AbortStopsAtTheNextTestPoint) {
  for (bool triangles : {false, true}) {
    RecordingHost host;
    host.onPump = [](RecordingHost& h) {
      // Abort is raised during the third pump; no later pump may happen.
      if (h.pumps == 3) h.abort = true;
    };
    Bitmap24 src = Scene(60, 40), dst(60, 40);
    TMosaicStats st;
    if (triangles)
      ApplyShadedTriangles(src, dst, WithSliders({100, 80, 30, 25, 130}), host, &st);
    else
      ApplyRandomPolygons(src, dst, WithSliders({100, 80, 30, 25, 130}), host, &st);
    EXPECT_EQ(host.pumps, 3);
    EXPECT_EQ(host.progress.back(), (ProgressCall{110, 100, 1, 1}));
    // The count is 80 × 128 + 4000 = 14240, and shapes are untested while n > 12240, so the abort
    // comes within the first 2000 large, untested shapes.
    EXPECT_EQ(st.ShapesTested, 0);  // still in the large-shape phase
  }
}

// A host whose parameters window can close in the middle of a preview.
class PaneHost : public RecordingHost {
 public:
  // The pane stands in as the result picture, and repaints of it are counted.
  Bitmap24* ResultPicture() override { return &pane; }
  void RepaintResultPane() override { ++paneRepaints; }
  Bitmap24 pane;
  int paneRepaints = 0;
};

TEST(Mosaics, PreviewWhoseWindowClosesNeverDrawsOnTheResult) {
  for (bool triangles : {false, true}) {
    const Bitmap24 crop = Scene(200, 200);
    const TEffectParameters p = WithSliders({100, 10, 30, 25, 130});
    Bitmap24 quiet(200, 200), closed(200, 200);
    PaneHost a;
    a.mode = TRenderMode::PreviewRender;
    a.pane = Flat(200, 200, 77);
    (triangles ? PreviewShadedTriangles : PreviewRandomPolygons)(crop, quiet, p, a);
    PaneHost b;
    b.mode = TRenderMode::PreviewRender;
    b.pane = Flat(200, 200, 77);
    b.onPump = [](RecordingHost& h) {
      // Leaving preview mode at the second pump acts as the parameters window closing mid-run.
      if (h.pumps == 2) h.mode = TRenderMode::FinalRender;
    };
    (triangles ? PreviewShadedTriangles : PreviewRandomPolygons)(crop, closed, p, b);
    // The closed run must still finish the same picture, and must never touch or repaint the pane.
    EXPECT_TRUE(closed.SamePixels(quiet));
    EXPECT_TRUE(b.pane.SamePixels(Flat(200, 200, 77)));
    EXPECT_EQ(b.paneRepaints, 0);
  }
}

TEST(Mosaics, FinalRenderShowsTheDrawingOnTheResultPane) {
  PaneHost host;
  host.busy = true;
  const Bitmap24 source = Scene(120, 90);
  host.pane = source;
  RenderRandomPolygons(source, host.pane, WithSliders({100, 0, 30, 25, 130}), host);
  EXPECT_GT(host.paneRepaints, 0);
  // The brush leaves the pane alone.
  struct BrushHost : PaneHost {
    // In brush mode the patch is drawn only into out.
    bool BrushMode() const override { return true; }
  } brushHost;
  brushHost.pane = source;
  Bitmap24 out(120, 90);
  PatchShadedTriangles(source, out, WithSliders({130, 0, 10, 15, 180}), brushHost);
  EXPECT_EQ(brushHost.paneRepaints, 0);
  EXPECT_TRUE(brushHost.pane.SamePixels(source));
}

TEST(Mosaics, SameDrawingWhateverThePriorSeedAndTinyPictures) {
  const Bitmap24 source = Scene(70, 50);
  const TEffectParameters p = WithSliders({100, 0, 30, 25, 130});
  Bitmap24 first(70, 50), second(70, 50);
  RecordingHost host;
  // Different seeds beforehand must give the same drawing, so the render sets its own seed.
  RandSeed = 5;
  RenderShadedTriangles(source, first, p, host);
  RandSeed = 123456;
  RenderShadedTriangles(source, second, p, host);
  EXPECT_TRUE(first.SamePixels(second));

  // Pictures of 1 and 2 pixels must not break the edge map, the picks or the shape boxes.
  for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 2}}) {
    for (bool triangles : {false, true}) {
      Bitmap24 src = Scene(w, h), dst(w, h);
      TMosaicStats st;
      if (triangles)
        ApplyShadedTriangles(src, dst, WithSliders({0, 0, 100, 0, 0}), host, &st);
      else
        ApplyRandomPolygons(src, dst, WithSliders({0, 0, 100, 0, 0}), host, &st);
      EXPECT_EQ(dst.Width(), w);
    }
  }
}

// --- Whole outputs, pinned ---------------------------------------------------------

uint64_t Digest(const Bitmap24& b) {
  // Width and height are folded in first, then only the 3 × width pixel bytes of each row, so any
  // row padding is left out.
  uint64_t h = 1469598103934665603ull;
  h = (h ^ static_cast<uint64_t>(b.Width())) * 1099511628211ull;
  h = (h ^ static_cast<uint64_t>(b.Height())) * 1099511628211ull;
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < 3 * b.Width(); ++i) h = (h ^ b.Row(y)[i]) * 1099511628211ull;
  return h;
}

// Digests taken from the plainly written drawing before its hot loops were
// rewritten: any change of a byte shows.
TEST(Mosaics, OutputsKeepTheirDigests) {
  struct Case {
    const char* name;
    bool triangles;
    Bitmap24 picture;
    std::array<int, 5> sliders;
    bool maxBoost;
    TRenderMode mode;
    uint64_t digest;
  };
  // Both one-pixel cases share a digest: on a 1 × 1 picture, both effects give the same bytes.
  const Case cases[] = {
      {"polygons portrait preview", false, Portrait(211, 173), {100, 80, 30, 25, 130}, false,
       TRenderMode::PreviewRender, 12920269238109335182ull},
      {"polygons sky final", false, Sky(161, 97), {100, 0, 30, 5, 40}, true, TRenderMode::FinalRender, 9659257998191054947ull},
      {"polygons dark final", false, DarkScene(97, 131), {60, 20, 0, 40, 255}, false, TRenderMode::FinalRender, 18221802852954185581ull},
      {"polygons one pixel", false, NoisePicture(1, 1, 3), {100, 80, 30, 25, 130}, false,
       TRenderMode::PreviewRender, 554222728563911639ull},
      {"polygons strip", false, NoisePicture(57, 3, 4), {100, 0, 30, 25, 130}, false, TRenderMode::FinalRender, 3055213590285967313ull},
      {"triangles portrait preview", true, Portrait(203, 180), {130, 100, 10, 15, 180}, false,
       TRenderMode::PreviewRender, 7011606592852809883ull},
      {"triangles sky final", true, Sky(149, 101), {130, 0, 10, 15, 30}, true, TRenderMode::FinalRender, 8160994579607622968ull},
      {"triangles dark final", true, DarkScene(95, 127), {20, 30, 80, 0, 255}, false, TRenderMode::FinalRender, 8773029917108535125ull},
      {"triangles one pixel", true, NoisePicture(1, 1, 3), {130, 100, 10, 15, 180}, false,
       TRenderMode::PreviewRender, 554222728563911639ull},
      {"triangles column", true, NoisePicture(2, 63, 6), {130, 0, 10, 15, 180}, false, TRenderMode::FinalRender, 17992392314283855237ull},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.mode = c.mode;
    TEffectParameters p = WithSliders(c.sliders);
    p.MaxBoost = c.maxBoost;
    Bitmap24 out(c.picture.Width(), c.picture.Height());
    (c.triangles ? RenderShadedTriangles : RenderRandomPolygons)(c.picture, out, p, host);
    EXPECT_EQ(Digest(out), c.digest) << c.name;
  }
}

// The live preview's chains at full zoom and at 25 % (the 200 x 200 and
// 800 x 800 crops) with the catalogue's settings, softened and textured as
// the preview finishes them, pinned at one thread and at eight.
TEST(Mosaics, PreviewCropsKeepTheirDigests) {
  struct Case {
    const char* name;
    bool triangles;
    int side;
    std::array<int, 5> sliders;
    uint64_t digest;
  };
  const Case cases[] = {
      {"polygons 200", false, 200, {100, 80, 30, 25, 130}, 12080206673794915544ull},
      {"polygons 800", false, 800, {100, 80, 30, 25, 130}, 18097265845836299355ull},
      {"triangles 200", true, 200, {130, 100, 10, 15, 180}, 13169179062723574720ull},
      {"triangles 800", true, 800, {130, 100, 10, 15, 180}, 588798697144351915ull},
  };
  const Bitmap24 tile = NoisePicture(256, 256, 9);
  for (const Case& c : cases)
    for (int threads : {1, 8}) {
      // Each case runs at one thread and at eight, and both must give the same digest, so the
      // split across threads never changes a byte.
      ScopedPictureThreads scope(threads);
      RecordingHost host;
      host.mode = TRenderMode::PreviewRender;
      host.paperTile = &tile;
      TEffectParameters p = WithSliders(c.sliders);
      p.SoftenEdges = true;
      p.UseTexture = true;
      p.TextureStrength = 1;
      const Bitmap24 crop = Portrait(c.side, c.side);
      Bitmap24 out(c.side, c.side);
      (c.triangles ? PreviewShadedTriangles : PreviewRandomPolygons)(crop, out, p, host);
      EXPECT_EQ(Digest(out), c.digest) << c.name << " threads " << threads;
    }
}

// Polygons and shaded triangles reaching far past the bitmap (the triangles
// sideways only: their rows are walked one by one), and small ones on it,
// drawn over each other.
TEST(Mosaics, PrimitivesKeepTheirDigests) {
  uint32_t seed = 11;
  auto next = [&seed](int64_t lo, int64_t hi) {
    seed = seed * 1664525u + 1013904223u;
    // Widening to 64 bits lets ranges up to about 4·10⁹ + 1 values be reached.
    const uint64_t v = (static_cast<uint64_t>(seed) << 16) ^ (seed >> 7);
    return static_cast<int>(lo + static_cast<int64_t>(v % static_cast<uint64_t>(hi - lo + 1)));
  };
  Bitmap24 polygons(67, 53), triangles(67, 53);
  polygons.Fill(clWhite);
  triangles.Fill(clWhite);
  uint64_t polygonDigests = 0, triangleDigests = 0;  // after every shape
  for (int round = 0; round < 300; ++round) {
    // Reach cycles through ±2·10⁹, ±3000 and ±80.
    const int64_t reach = round % 3 == 0 ? 2000000000 : round % 3 == 1 ? 3000 : 80;
    std::vector<TPoint> points;
    const int corners = 3 + round % 4;
    for (int i = 0; i < corners; ++i) points.push_back({next(-reach, reach), next(-reach, reach)});
    const TColor colour = RGB(next(0, 255), next(0, 255), next(0, 255));
    // Pen widths of 1 to 3 also exercise the outline drawn around the fill.
    polygons.Canvas.Pen = TPen{colour, 1 + round % 3, TPenStyle::psSolid};
    polygons.Canvas.Brush = TBrush{colour, TBrushStyle::bsSolid};
    Polygon(polygons, points);
    std::array<TShadedVertex, 3> v;
    for (auto& c : v)
      c = {next(-reach, reach), next(-80, 130), static_cast<float>(next(-40, 300)),
           static_cast<float>(next(0, 255)), static_cast<float>(next(0, 255))};
    FillShadedTriangle(triangles, v);
    // Folding in a digest after every shape catches a difference even when a later shape covers
    // it.
    polygonDigests = polygonDigests * 31 + Digest(polygons);
    triangleDigests = triangleDigests * 31 + Digest(triangles);
  }
  EXPECT_EQ(polygonDigests, 3248475772479434519ull);
  EXPECT_EQ(triangleDigests, 16766402455454525639ull);
}

}  // namespace
