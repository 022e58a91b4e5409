/*
 * Checks the drawing routines on Bitmap24 pictures against results worked out plainly: character
 * masks for fills, lines and shapes, pixel-by-pixel loops for flood fill and scaled copies, and a
 * 64-bit reference for the HLS conversions. Mask and PenAndBrush turn a picture into text, so a
 * whole result compares as one string and a failure prints a readable picture. Each test builds
 * its own canvas through Canvas() with pen and brush set, draws, then checks exact pixels,
 * clipping at the int limits and where PenPos is left. The last test drives ShowInPreview through
 * a recording host.
 */
#include "imaging/core/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pictures.h"
#include "tests/support/recording_host.h"

namespace {

// Ink and Paint differ from each other and from white, the colour of a new picture, so pen, brush
// and background can be told apart in the masks.
constexpr TColor Ink = 0x0000FF;    // red
constexpr TColor Paint = 0x00FF00;  // green

// The picture as rows of '#' (pixels of `colour`) and '.' (anything else).
std::string Mask(const Bitmap24& b, TColor colour) {
  std::string s;
  // One character per pixel and a newline per row, so a w x h picture gives h * (w + 1)
  // characters; only exact TColor matches count as '#'.
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) s += GetPixel(b, x, y) == colour ? '#' : '.';
    s += '\n';
  }
  return s;
}

// The picture as rows of 'p' (pen), 'b' (brush) and '.' (anything else).
std::string PenAndBrush(const Bitmap24& b) {
  std::string s;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const TColor c = GetPixel(b, x, y);
      // Every other colour, including the white background and clInvalid, prints as '.'.
      s += c == Ink ? 'p' : c == Paint ? 'b' : '.';
    }
    s += '\n';
  }
  return s;
}

// A white w x h picture with the pen set to Ink and the brush to Paint; pen width and both styles
// vary per case.
Bitmap24 Canvas(int w, int h, int penWidth = 1, TPenStyle pen = TPenStyle::psSolid,
                TBrushStyle brush = TBrushStyle::bsSolid) {
  Bitmap24 b(w, h);
  b.Canvas.Pen = {Ink, penWidth, pen};
  b.Canvas.Brush = {Paint, brush};
  return b;
}

// Counts exact matches; used where a whole mask would be too large to read.
int Count(const Bitmap24& b, TColor colour) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += GetPixel(b, x, y) == colour;
  return n;
}

TEST(Drawing, FillRectCoversExactlyItsPixelsClipped) {
  Bitmap24 b = Canvas(6, 4);
  // FillRect's rectangle is half-open: {1, 1, 4, 3} covers columns 1 to 3 and rows 1 to 2, as the
  // mask shows.
  FillRect(b, {1, 1, 4, 3});
  EXPECT_EQ(Mask(b, Paint),
            "......\n"
            ".###..\n"
            ".###..\n"
            "......\n");
  // After clipping this leaves columns 4 and 5 of row 0, the '##' at the top right below.
  FillRect(b, {4, -5, 100, 1});  // partly outside
  FillRect(b, {5, 3, 2, 1});     // reversed: empty
  // The extreme coordinates must not overflow; with Top at INT_MAX - 1 the rectangle lies below
  // the picture and adds nothing.
  FillRect(b, {INT_MIN, INT_MAX - 1, INT_MAX, INT_MAX});
  EXPECT_EQ(Mask(b, Paint),
            "....##\n"
            ".###..\n"
            ".###..\n"
            "......\n");
  b.Canvas.Brush.Style = TBrushStyle::bsClear;
  FillRect(b, {0, 3, 6, 4});
  // A clear brush paints nothing, so the count stays at the 6 + 2 pixels painted above.
  EXPECT_EQ(Count(b, Paint), 8);

  // On an empty picture the call is only required not to fail.
  Bitmap24 empty;
  FillRect(empty, {0, 0, 5, 5});
}

// One line drawn from `from` to `to` with the given pen width and style, and the Ink mask it must
// leave on an 8 x 5 canvas.
struct LineCase {
  const char* name;
  TPoint from, to;
  int width;
  TPenStyle style;
  const char* picture;
};

class Lines : public testing::TestWithParam<LineCase> {};

TEST_P(Lines, ColourExactlyTheirPixelsAndEndAtTheTarget) {
  const LineCase& c = GetParam();
  Bitmap24 b = Canvas(8, 5, c.width, c.style);
  MoveTo(b, c.from.X, c.from.Y);
  // LineTo draws the start pixel and leaves out the target: Horizontal from 1 to 6 colours 1 to 5,
  // and Leftward from 6 to 1 colours 6 down to 2.
  LineTo(b, c.to.X, c.to.Y);
  EXPECT_EQ(Mask(b, Ink), c.picture);
  // PenPos ends at the target even when nothing was drawn or the line was clipped.
  EXPECT_EQ(b.Canvas.PenPos.X, c.to.X);
  EXPECT_EQ(b.Canvas.PenPos.Y, c.to.Y);
}

// The masks fix the rules: Point draws nothing, since its only pixel is the omitted end; a pen of
// width 2 covers each line pixel and the pixels up and to the left of it, and width 4 a square
// from two before to one after, so a line on row 2 fills rows 0 to 3; far-away and int-limit
// endpoints clip to what a short line would draw.
INSTANTIATE_TEST_SUITE_P(
    Drawing, Lines,
    testing::Values(
        LineCase{"Horizontal", {1, 1}, {6, 1}, 1, TPenStyle::psSolid,
                 "........\n.#####..\n........\n........\n........\n"},
        LineCase{"Leftward", {6, 1}, {1, 1}, 1, TPenStyle::psSolid,
                 "........\n..#####.\n........\n........\n........\n"},
        LineCase{"Vertical", {2, 0}, {2, 4}, 1, TPenStyle::psSolid,
                 "..#.....\n..#.....\n..#.....\n..#.....\n........\n"},
        LineCase{"Diagonal", {0, 0}, {4, 4}, 1, TPenStyle::psSolid,
                 "#.......\n.#......\n..#.....\n...#....\n........\n"},
        LineCase{"Shallow", {0, 0}, {6, 2}, 1, TPenStyle::psSolid,
                 "##......\n..###...\n.....#..\n........\n........\n"},
        LineCase{"Steep", {7, 4}, {5, 0}, 1, TPenStyle::psSolid,
                 "........\n.....#..\n......#.\n......#.\n.......#\n"},
        LineCase{"Point", {3, 3}, {3, 3}, 1, TPenStyle::psSolid,
                 "........\n........\n........\n........\n........\n"},
        LineCase{"Width2", {1, 2}, {6, 2}, 2, TPenStyle::psSolid,
                 "........\n######..\n######..\n........\n........\n"},
        LineCase{"Width2Vertical", {3, 1}, {3, 4}, 2, TPenStyle::psSolid,
                 "..##....\n..##....\n..##....\n..##....\n........\n"},
        LineCase{"Width4", {2, 2}, {5, 2}, 4, TPenStyle::psSolid,
                 "######..\n######..\n######..\n######..\n........\n"},
        LineCase{"Dotted", {0, 1}, {7, 1}, 1, TPenStyle::psDot,
                 "........\n#.#.#.#.\n........\n........\n........\n"},
        LineCase{"DottedDiagonal", {0, 0}, {5, 5}, 1, TPenStyle::psDot,
                 "#.......\n........\n..#.....\n........\n....#...\n"},
        LineCase{"DottedWidth2", {1, 1}, {8, 1}, 2, TPenStyle::psDot,
                 "###.###.\n###.###.\n........\n........\n........\n"},
        LineCase{"Clear", {0, 0}, {7, 4}, 1, TPenStyle::psClear,
                 "........\n........\n........\n........\n........\n"},
        LineCase{"ClippedFromFarAway", {-1000000000, 2}, {1000000000, 2}, 1, TPenStyle::psSolid,
                 "........\n........\n########\n........\n........\n"},
        LineCase{"ClippedDiagonal", {-3, -3}, {3, 3}, 1, TPenStyle::psSolid,
                 "#.......\n.#......\n..#.....\n........\n........\n"},
        LineCase{"IntLimits", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 4, TPenStyle::psSolid,
                 "####....\n#####...\n######..\n#######.\n.#######\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Drawing, ConsecutiveLinesJoinWithoutGapOrDoubleEnd) {
  Bitmap24 b = Canvas(5, 5);
  // Each LineTo leaves out its end point, which the next line starts on, so every corner of the
  // square is drawn exactly once and none is missing.
  MoveTo(b, 0, 0);
  LineTo(b, 4, 0);
  LineTo(b, 4, 4);
  LineTo(b, 0, 4);
  LineTo(b, 0, 0);
  EXPECT_EQ(Mask(b, Ink),
            "#####\n"
            "#...#\n"
            "#...#\n"
            "#...#\n"
            "#####\n");
  Bitmap24 empty;
  // On an empty picture LineTo still moves PenPos.
  LineTo(empty, 3, 3);
  EXPECT_EQ(empty.Canvas.PenPos.X, 3);
}

// One shape drawn by `draw` between the corners (x1, y1) and (x2, y2) on a w x h canvas, and the
// PenAndBrush picture it must give.
struct ShapeCase {
  const char* name;
  void (*draw)(Bitmap24&, int, int, int, int);
  int x1, y1, x2, y2;
  int w, h;
  TPenStyle pen;
  TBrushStyle brush;
  const char* picture;  // p pen, b brush
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, FillWithTheBrushAndOutlineWithThePen) {
  const ShapeCase& c = GetParam();
  Bitmap24 b = Canvas(c.w, c.h, 1, c.pen, c.brush);
  c.draw(b, c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(PenAndBrush(b), c.picture);
}

constexpr auto Solid = TPenStyle::psSolid;
constexpr auto NoPen = TPenStyle::psClear;
constexpr auto Filled = TBrushStyle::bsSolid;
constexpr auto Hollow = TBrushStyle::bsClear;

// Rectangles are half-open like FillRect: (1, 0)-(5, 4) outlines columns 1 to 4 and rows 0 to 3; a
// 1 x 1 rectangle is one pen pixel and a zero-width one draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Drawing, Shapes,
    testing::Values(
        ShapeCase{"Rectangle", Rectangle, 5, 4, 1, 0, 7, 5, Solid, Filled,  // corners in any order
                  ".pppp..\n.pbbp..\n.pbbp..\n.pppp..\n.......\n"},
        ShapeCase{"RectangleHollow", Rectangle, 1, 0, 5, 4, 7, 5, Solid, Hollow,
                  ".pppp..\n.p..p..\n.p..p..\n.pppp..\n.......\n"},
        ShapeCase{"RectangleNoPen", Rectangle, 0, 0, 3, 2, 4, 3, NoPen, Filled, "bbb.\nbbb.\n....\n"},
        ShapeCase{"RectanglePixel", Rectangle, 1, 1, 2, 2, 4, 3, Solid, Filled, "....\n.p..\n....\n"},
        ShapeCase{"RectangleColumn", Rectangle, 3, 0, 4, 3, 4, 3, Solid, Filled, "...p\n...p\n...p\n"},
        ShapeCase{"RectangleEmpty", Rectangle, 1, 1, 1, 3, 4, 3, Solid, Filled, "....\n....\n....\n"},
        ShapeCase{"Ellipse", Ellipse, 0, 0, 7, 5, 7, 5, Solid, Filled,
                  ".ppppp.\npbbbbbp\npbbbbbp\npbbbbbp\n.ppppp.\n"},
        ShapeCase{"EllipseHollow", Ellipse, 7, 5, 0, 0, 7, 5, Solid, Hollow,
                  ".ppppp.\np.....p\np.....p\np.....p\n.ppppp.\n"},
        ShapeCase{"EllipseNoPen", Ellipse, 0, 0, 7, 5, 7, 5, NoPen, Filled,
                  ".bbbbb.\nbbbbbbb\nbbbbbbb\nbbbbbbb\n.bbbbb.\n"},
        ShapeCase{"EllipseCircle", Ellipse, 0, 0, 10, 10, 10, 10, Solid, Hollow,
                  "..pppppp..\n.p......p.\np........p\np........p\np........p\n"
                  "p........p\np........p\np........p\n.p......p.\n..pppppp..\n"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// True when any of the four neighbours has neither inside colour; a neighbour off the picture
// reads as clInvalid, so the picture's edge counts as outside.
bool FourConnectedToOutside(const Bitmap24& b, int x, int y, TColor inside1, TColor inside2) {
  const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
  for (int k = 0; k < 4; ++k) {
    const TColor c = GetPixel(b, x + dx[k], y + dy[k]);
    if (c != inside1 && c != inside2) return true;
  }
  return false;
}

TEST(Drawing, EllipseIsSymmetricTouchesItsRectangleAndKeepsItsOutlineThin) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {2, 9}, {7, 5}, {10, 10}, {31, 12}, {64, 65}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Bitmap24 b = Canvas(w + 4, h + 4);
    // The ellipse's half-open bounding rectangle is [2, w + 2) by [2, h + 2), centred in a 2-pixel
    // white margin.
    Ellipse(b, 2, 2, w + 2, h + 2);
    int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const TColor c = GetPixel(b, x, y);
        if (c == clWhite) continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        // The canvas is w + 4 wide, so the mirror of column x about the centre is w + 3 - x; the
        // next line does the same for rows.
        EXPECT_EQ(c, GetPixel(b, w + 3 - x, y)) << x << "," << y;
        EXPECT_EQ(c, GetPixel(b, x, h + 3 - y)) << x << "," << y;
        // Pen exactly on the region's border, brush strictly inside.
        EXPECT_EQ(c == Ink, FourConnectedToOutside(b, x, y, Ink, Paint)) << x << "," << y;
      }
    // The drawn pixels reach exactly the first and last columns and rows of the rectangle, so even
    // a 1 x 1 ellipse covers its single pixel.
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX, w + 1);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxY, h + 1);
  }
}

// Rings drawn one pixel apart with a 2-pixel pen, each darker than the last
// (the vignette mask), must leave no gap: the shade never rises from the
// centre outward, along rows or columns.
TEST(Drawing, WidePenEllipseRingsLeaveNoGaps) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{60, 40}, {33, 71}, {100, 100}, {300, 200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Bitmap24 m(w, h);
    m.Canvas.Brush.Style = TBrushStyle::bsClear;
    m.Canvas.Pen.Width = 2;
    const int half = std::max(w, h) / 2;
    for (int i = 0; i <= half; ++i) {
      // v falls from 255 at i = 0 to 0 at i = half; for 60 x 40, half is 30 and ring 1 is 255 - 8,
      // ring 2 is 255 - 17.
      const int v = std::max(0, 255 - i * 255 / half);
      m.Canvas.Pen.Color = RGB(v, v, v);
      Ellipse(m, -i, -i, w + i, h + i);
    }
    // Every ring is grey, so the blue byte stands for the shade; unpainted pixels stay white at
    // 255 and would show as a rise.
    auto shade = [&](int x, int y) { return PixelAt(m, x, y).B; };
    for (int y = 0; y < h; ++y) {
      for (int x = w / 2; x + 1 < w; ++x) ASSERT_LE(shade(x + 1, y), shade(x, y)) << x << "," << y;
      for (int x = (w - 1) / 2; x > 0; --x) ASSERT_LE(shade(x - 1, y), shade(x, y)) << x << "," << y;
    }
    for (int x = 0; x < w; ++x) {
      for (int y = h / 2; y + 1 < h; ++y) ASSERT_LE(shade(x, y + 1), shade(x, y)) << x << "," << y;
      for (int y = (h - 1) / 2; y > 0; --y) ASSERT_LE(shade(x, y - 1), shade(x, y)) << x << "," << y;
    }
    // The centre lies inside ring 0, white either way, while the corner lies under outer rings and
    // must be darker.
    EXPECT_EQ(shade(w / 2, h / 2), 255);
    EXPECT_LT(shade(0, 0), 255);
  }
}

TEST(Drawing, EllipseWithHugeOrOffsetRectangleIsClipped) {
  Bitmap24 b = Canvas(10, 10);
  // Bounds from INT_MIN to INT_MAX put the picture near the ellipse's centre, deep in its fill, so
  // all 100 pixels take the brush.
  Ellipse(b, INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // the bitmap sits at the centre
  EXPECT_EQ(Count(b, Paint), 100);
  Bitmap24 c = Canvas(10, 10);
  // The centre falls on pixel corner (0, 0) and the lower right quarter shows: brush at (0, 0),
  // outline at (9, 0) where the curve meets row 0, white at (9, 9) beyond the curve.
  Ellipse(c, -10, -10, 10, 10);  // a quarter shows
  EXPECT_EQ(GetPixel(c, 0, 0), Paint);
  EXPECT_EQ(GetPixel(c, 9, 0), Ink);
  EXPECT_EQ(GetPixel(c, 9, 9), clWhite);
  Bitmap24 wide = Canvas(10, 10, 4, TPenStyle::psSolid, TBrushStyle::bsClear);
  // A very flat, very wide ellipse with a 4-pixel pen must still leave outline pixels on the 10 x
  // 10 picture.
  Ellipse(wide, -1000000000, 3, 1000000000, 7);
  EXPECT_GT(Count(wide, Ink), 0);
}

TEST(Drawing, PolygonFillsAlternateAndCoversItsVertices) {
  Bitmap24 square = Canvas(6, 6);
  const TPoint sq[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
  // Unlike LineTo, Polygon's outline covers every vertex and closes back to the first, so the pen
  // ring spans columns and rows 1 to 4.
  Polygon(square, sq);
  EXPECT_EQ(PenAndBrush(square),
            "......\n"
            ".pppp.\n"
            ".pbbp.\n"
            ".pbbp.\n"
            ".pppp.\n"
            "......\n");
  // Polygon leaves PenPos where it was, 0 on this fresh canvas.
  EXPECT_EQ(square.Canvas.PenPos.X, 0);

  // A pentagram: the alternate rule leaves its central pentagon unfilled.
  Bitmap24 star = Canvas(41, 41, 1, TPenStyle::psClear);
  // The vertices go round in star order, each edge skipping a point, so the edges cross and the
  // central pentagon lies inside two edges, which the alternate rule leaves unfilled.
  const TPoint pts[] = {{20, 0}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
  Polygon(star, pts);
  EXPECT_EQ(GetPixel(star, 20, 22), clWhite);  // centre
  EXPECT_EQ(GetPixel(star, 20, 5), Paint);     // top point
  EXPECT_EQ(GetPixel(star, 5, 15), Paint);     // left point
  EXPECT_EQ(GetPixel(star, 30, 34), Paint);    // lower right point
  EXPECT_EQ(GetPixel(star, 3, 30), clWhite);   // outside
  // The star is symmetric about x = 20 (a pixel corner), so the fill of
  // pixel x mirrors that of pixel 39 - x.
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(GetPixel(star, x, y), GetPixel(star, 39 - x, y)) << x << "," << y;

  // Clear brush: outline only; far-away vertices are clipped.
  Bitmap24 outline = Canvas(5, 5, 1, TPenStyle::psSolid, TBrushStyle::bsClear);
  const TPoint tri[] = {{0, 0}, {4, 0}, {0, 4}};
  Polygon(outline, tri);
  // Only the three edges, the sloping one through (3, 1), (2, 2) and (1, 3); the clear brush
  // leaves the inside white.
  EXPECT_EQ(PenAndBrush(outline), "ppppp\np..p.\np.p..\npp...\np....\n");
  Bitmap24 huge = Canvas(8, 8, 1, TPenStyle::psClear);
  // A square at the int limits covers all 64 pixels of the 8 x 8 picture.
  const TPoint big[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
  Polygon(huge, big);
  EXPECT_EQ(Count(huge, Paint), 64);
  // An empty vertex list must draw nothing and not fail.
  Polygon(huge, std::span<const TPoint>{});
}

// The fill is the 4-connected patch of the start pixel's colour, found here
// pixel by pixel, on noisy pictures wide enough for long runs and narrow
// ones, with a third colour that shares two of the bytes.
TEST(Drawing, FloodFillCoversTheConnectedPatchExactly) {
  for (const auto& [w, h] : {std::pair{1, 1}, {17, 1}, {1, 19}, {37, 23}, {131, 61}}) {
    uint32_t seed = static_cast<uint32_t>(w * 31 + h);
    // An LCG seeded from the size picks each pixel; (seed >> 27) == 0 happens for about one pixel
    // in 32 and gives the colour one byte away from the surface colour.
    const Bitmap24 start = MakePicture(w, h, [&](int, int y) {
      seed = seed * 1664525u + 1013904223u;
      if ((seed >> 27) == 0) return Bgr{0x80, 0x80, 0x81};
      // Near two in three of the surface colour: thin winding paths, and a
      // long run across every tenth row.
      return (y % 10 == 4 || (seed >> 24) < 168) ? Bgr{0x80, 0x80, 0x80} : Bgr{0x10, 0x20, 0x30};
    });
    // Starts at a corner, the middle and the far corner; the surface is whatever colour the start
    // pixel has, so some fills run over the dark or the rare colour.
    for (const auto& [sx, sy] : {std::pair{0, 0}, {w / 2, h / 2}, {w - 1, h - 1}}) {
      Bitmap24 fast = start;
      fast.Canvas.Brush.Color = Paint;
      const TColor surface = GetPixel(start, sx, sy);
      // FloodFill replaces the 4-connected region of `surface` around the start with the brush
      // colour.
      FloodFill(fast, sx, sy, surface);
      Bitmap24 plain = start;
      // Reference fill with an explicit stack: a pixel is painted before its neighbours are
      // pushed, and Paint matches none of the picture's colours, so painted pixels fail the
      // surface test and the loop ends.
      std::vector<std::pair<int, int>> todo{{sx, sy}};
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (x < 0 || y < 0 || x >= w || y >= h || GetPixel(plain, x, y) != surface) continue;
        SetPixel(plain, x, y, Paint);
        todo.insert(todo.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
      }
      EXPECT_TRUE(fast.SamePixels(plain)) << w << "x" << h << " from " << sx << "," << sy;
    }
  }
}

TEST(Drawing, FloodFillStopsAtAColourOneStepAway) {
  // A ring of 0x808081 around a 0x808080 interior, on a 0x808080 outside:
  // the fill must not leak through the ring, nor through its diagonal gap.
  Bitmap24 b(7, 7);
  b.Fill(0x808080);
  b.Canvas.Pen.Color = 0x808081;
  MoveTo(b, 1, 1);
  LineTo(b, 5, 1);
  LineTo(b, 5, 5);
  LineTo(b, 1, 5);
  // Each LineTo leaves out its end, so this side stops at (1, 3) and pixel (1, 2) keeps the
  // surface colour, joined to the outside through (0, 2).
  LineTo(b, 1, 2);
  SetPixel(b, 2, 2, 0x808081);  // leaves (1,1)-(2,2) corner touching only diagonally
  b.Canvas.Brush.Color = Paint;
  FloodFill(b, 3, 3, 0x808080);
  // The 3 x 3 interior minus (2, 2), which now has the ring colour: eight pixels.
  EXPECT_EQ(Mask(b, Paint),
            ".......\n"
            ".......\n"
            "...##..\n"
            "..###..\n"
            "..###..\n"
            ".......\n"
            ".......\n");
  // A start pixel of another colour, a point outside, a clear brush and a
  // brush equal to the surface change nothing.
  const Bitmap24 before = b;
  // The start pixel is 0x808080, not 0x123456, so nothing matches.
  FloodFill(b, 0, 0, 0x123456);
  // A start off the picture.
  FloodFill(b, -1, 3, 0x808080);
  b.Canvas.Brush.Color = 0x808080;
  // Brush equal to the surface: filling could change no pixel.
  FloodFill(b, 0, 0, 0x808080);
  b.Canvas.Brush = {Ink, TBrushStyle::bsClear};
  FloodFill(b, 0, 0, 0x808080);
  EXPECT_TRUE(b.SamePixels(before));
}

TEST(Drawing, FloodFillHandlesLargeAndWindingRegions) {
  Bitmap24 big(2000, 2000);
  big.Canvas.Brush.Color = Paint;
  // One white region of four million pixels must be filled completely.
  FloodFill(big, 1000, 1000, clWhite);
  EXPECT_EQ(Count(big, Paint), 2000 * 2000);

  // A serpentine corridor: every row is open at alternating ends.
  Bitmap24 maze(301, 301);
  maze.Canvas.Pen.Color = clBlack;
  // Odd rows are walls: when y % 4 == 1 the wall runs from x = 0 and, with the end omitted, stops
  // at 299, leaving column 300 open; the others run from 1 to 300 and leave column 0 open, so the
  // corridor snakes down the picture.
  for (int y = 1; y < 300; y += 2) {
    MoveTo(maze, y % 4 == 1 ? 0 : 1, y);
    LineTo(maze, y % 4 == 1 ? 300 : 301, y);
  }
  maze.Canvas.Brush.Color = Paint;
  FloodFill(maze, 0, 0, clWhite);
  EXPECT_EQ(Count(maze, clWhite), 0);
  // Rows 0, 2, ..., 300 are 151 open rows of 301 pixels, and each of the 150 walls has one gap:
  // 301 * 151 + 150 = 45601.
  EXPECT_EQ(Count(maze, Paint), 301 * 151 + 150);  // open rows plus one gap per wall
}

TEST(Drawing, PixelsOutsideAreInvalidAndIgnored) {
  Bitmap24 b(3, 2);
  SetPixel(b, 2, 1, 0x123456);
  EXPECT_EQ(GetPixel(b, 2, 1), 0x123456u);
  EXPECT_EQ(PixelAt(b, 2, 1), (Bgr{0x12, 0x34, 0x56}));
  SetPixel(b, 3, 0, 0);
  SetPixel(b, -1, 0, 0);
  SetPixel(b, 0, INT_MAX, 0);
  // Only the in-range write changed a pixel, so 5 of the 6 stay white; the writes at x = 3, x = -1
  // and y = INT_MAX were dropped.
  EXPECT_EQ(Count(b, clWhite), 5);
  EXPECT_EQ(GetPixel(b, 3, 0), clInvalid);
  EXPECT_EQ(GetPixel(b, 0, -1), clInvalid);
  EXPECT_EQ(GetPixel(Bitmap24{}, 0, 0), clInvalid);
}

Bitmap24 Numbered(int w, int h) {
  // Blue holds x and green holds y, red is fixed at 7, so each pixel of a picture up to 256 wide
  // shows where it came from.
  return MakePicture(w, h, [](int x, int y) { return Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7}; });
}

TEST(Drawing, StretchDrawRepeatsAndKeepsWholePixels) {
  const Bitmap24 src = MakePicture(2, 2, [](int x, int y) { return Grey(x == y ? 0 : 255); });
  Bitmap24 dst(6, 6);
  // The 2 x 2 source onto the 4 x 4 block (1, 1)-(5, 5): each source pixel becomes a 2 x 2 block
  // with no blending.
  StretchDraw(dst, {1, 1, 5, 5}, src);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      const uint8_t want = !inside ? 255 : ((x - 1) / 2 == (y - 1) / 2 ? 0 : 255);
      EXPECT_EQ(PixelAt(dst, x, y), Grey(want)) << x << "," << y;
    }

  // Shrinking keeps every other pixel.
  const Bitmap24 ramp = Numbered(8, 4);
  Bitmap24 small(4, 2);
  // Halving maps destination x to source x * 8 / 4 = 2x, and y likewise.
  StretchDraw(small, {0, 0, 4, 2}, ramp);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(small, x, y), PixelAt(ramp, 2 * x, 2 * y));

  // Clipped by the destination: the visible part is the same as unclipped.
  Bitmap24 whole(16, 8), clipped(6, 3);
  StretchDraw(whole, {0, 0, 16, 8}, ramp);
  // The destination starts at (-10, -5) and is 16 x 8 like `whole`, so the 6 x 3 picture shows
  // whole's part from (10, 5).
  StretchDraw(clipped, {-10, -5, 6, 3}, ramp);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(clipped, x, y), PixelAt(whole, x + 10, y + 5));

  // Empty source, empty or reversed rectangle: nothing.
  Bitmap24 untouched(4, 4);
  StretchDraw(untouched, {0, 0, 4, 4}, Bitmap24{});
  StretchDraw(untouched, {2, 2, 2, 4}, ramp);
  StretchDraw(untouched, {4, 4, 0, 0}, ramp);
  StretchDraw(untouched, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Bitmap24{});
  EXPECT_EQ(Count(untouched, clWhite), 16);
  // The destination is 2^32 - 1 wide; pixel 0 is 2^31 in, and 2^31 * 2 / (2^32 - 1) = 1, so both
  // axes pick source pixel (1, 1), black since x == y.
  StretchDraw(untouched, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, src);  // the centre of a huge stretch
  EXPECT_EQ(PixelAt(untouched, 0, 0), Grey(0));
}

TEST(Drawing, DrawAndCopyRectAreExactAndClipped) {
  const Bitmap24 src = Numbered(5, 4);
  Bitmap24 dst(6, 6);
  // Destination (x, y) takes source (x + 2, y - 3); the 5 x 4 source covers columns 0 to 2 and
  // rows 3 to 5 of the 6 x 6 picture.
  Draw(dst, -2, 3, src);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool covered = x < 3 && y >= 3;
      EXPECT_EQ(PixelAt(dst, x, y), covered ? PixelAt(src, x + 2, y - 3) : Grey(255)) << x << "," << y;
    }
  // Both positions lie wholly outside and must be accepted without drawing.
  Draw(dst, INT_MAX, INT_MAX, src);
  Draw(dst, INT_MIN, 0, src);

  // A source block partly outside its picture copies only what exists.
  Bitmap24 c(4, 4);
  // Both blocks are 4 x 4, so this is a plain copy; source column 5 and row -1 don't exist, and
  // their destination pixels stay white.
  CopyRect(c, {0, 0, 4, 4}, src, {2, -1, 6, 3});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool exists = x + 2 < 5 && y - 1 >= 0;
      EXPECT_EQ(PixelAt(c, x, y), exists ? PixelAt(src, x + 2, y - 1) : Grey(255)) << x << "," << y;
    }

  // Different sizes scale like StretchDraw.
  Bitmap24 a(7, 7), b(7, 7);
  // A 6 x 4 destination from the 5 x 4 source scales and must match StretchDraw of the whole
  // source.
  CopyRect(a, {1, 1, 7, 5}, src, {0, 0, 5, 4});
  StretchDraw(b, {1, 1, 7, 5}, src);
  EXPECT_TRUE(a.SamePixels(b));
}

// The scaled copy against each pixel worked out on its own: shrinks,
// enlargements, a stretch by one pixel, blocks clipped on every side and
// sources partly outside their picture.
TEST(Drawing, ScaledCopyRectEqualsThePixelByPixelCopy) {
  const Bitmap24 src = Numbered(13, 11);
  struct Case {
    TRect dst, src;
  };
  // Enlargement to 20 x 20, a shrink to 5 x 4, destinations clipped at the top left, sources
  // starting at (-4, -3) or running past (13, 11), a 17 x 3 stretch of one source column, and a 1
  // x 1 destination.
  const Case cases[] = {{{0, 0, 20, 20}, {0, 0, 13, 11}},  {{0, 0, 5, 4}, {0, 0, 13, 11}},
                        {{2, 1, 12, 11}, {3, 3, 12, 12}},  {{-3, -2, 9, 8}, {1, 1, 12, 10}},
                        {{10, 12, 25, 24}, {-4, -3, 9, 8}}, {{0, 0, 17, 3}, {5, 0, 6, 11}},
                        {{1, 1, 16, 16}, {8, 6, 20, 18}},  {{4, 4, 5, 5}, {0, 0, 13, 11}}};
  for (const Case& k : cases) {
    Bitmap24 fast = Numbered(16, 16), plain = fast;
    CopyRect(fast, k.dst, src, k.src);
    // 64-bit, so the products in the mapping below can't overflow.
    const int64_t dw = k.dst.Right - k.dst.Left, dh = k.dst.Bottom - k.dst.Top;
    const int64_t sw = k.src.Right - k.src.Left, sh = k.src.Bottom - k.src.Top;
    for (int y = std::max(k.dst.Top, 0); y < std::min(k.dst.Bottom, 16); ++y)
      for (int x = std::max(k.dst.Left, 0); x < std::min(k.dst.Right, 16); ++x) {
        // Truncating map from destination to source; for the 20 x 20 case, x = 19 gives 19 * 13 /
        // 20 = 12, the last source column.
        const int64_t sx = k.src.Left + (x - k.dst.Left) * sw / dw, sy = k.src.Top + (y - k.dst.Top) * sh / dh;
        // Source pixels outside the 13 x 11 picture leave the destination pixel as Numbered(16,
        // 16) drew it.
        if (sx < 0 || sy < 0 || sx >= 13 || sy >= 11) continue;
        std::copy_n(src.Row(static_cast<int>(sy)) + 3 * sx, 3, plain.Row(y) + 3 * x);
      }
    EXPECT_TRUE(fast.SamePixels(plain)) << k.dst.Left << "," << k.dst.Top << " from " << k.src.Left << "," << k.src.Top;
  }
}

TEST(Drawing, CopyRectWithinOneBitmapHandlesOverlap) {
  const Bitmap24 original = Numbered(9, 9);
  struct Move {
    TRect dst, src;
  };
  for (const Move m : {Move{{0, 0, 6, 6}, {2, 3, 8, 9}}, Move{{2, 3, 8, 9}, {0, 0, 6, 6}},
                       Move{{1, 0, 9, 9}, {0, 0, 8, 9}}, Move{{0, 0, 9, 9}, {0, 0, 3, 3}}}) {
    Bitmap24 self = original, reference = original;
    // Source and destination are the same picture and overlap; the result must equal copying from
    // an untouched original.
    CopyRect(self, m.dst, self, m.src);
    CopyRect(reference, m.dst, original, m.src);
    EXPECT_TRUE(self.SamePixels(reference)) << m.dst.Left << "," << m.dst.Top;
  }
}

// The hexcone conversions written plainly, with 64-bit ratios and a
// division each, as the reference for the table-driven ones.
namespace plain_hls {
using i64 = int64_t;
// H, L and S run from 0 to 240 and RGB channels to 255; a hue sector is 240 / 6 = 40.
constexpr int HlsMax = 240;
constexpr int RgbMax = 255;
constexpr int Sector = HlsMax / 6;

// Rounds num / den to the nearest integer with halves going up, for den > 0: RoundDiv(3, 2) is 8 /
// 4 = 2, and RoundDiv(-3, 2) has twice = -4, d = 4 and gives -(7 / 4) = -1.
i64 RoundDiv(i64 num, i64 den) {
  const i64 twice = 2 * num + den, d = 2 * den;
  return twice >= 0 ? twice / d : -((-twice + d - 1) / d);
}

// The hue is wrapped once into [0, 240), enough for the hue plus or minus 80 the callers pass; the
// level rises from m1 to m2 over 0 to 40, holds m2 to 120, falls back over 120 to 160 and holds
// m1, all scaled by Sector.
i64 HueLevel(i64 m1, i64 m2, int hue) {
  if (hue < 0) hue += HlsMax;
  if (hue >= HlsMax) hue -= HlsMax;
  if (hue < Sector) return m1 * Sector + (m2 - m1) * hue;
  if (hue < HlsMax / 2) return m2 * Sector;
  if (hue < HlsMax * 2 / 3) return m1 * Sector + (m2 - m1) * (HlsMax * 2 / 3 - hue);
  return m1 * Sector;
}

int ChannelOf(i64 m1, i64 m2, int hue) {
  // m1 and m2 carry a factor of 240 * 240 from l and s, and HueLevel adds one of Sector, so
  // dividing level * 255 by Scale gives the channel on 0 to 255.
  constexpr i64 Scale = i64{HlsMax} * HlsMax * Sector;
  return std::clamp(static_cast<int>(RoundDiv(HueLevel(m1, m2, hue) * RgbMax, Scale)), 0, 255);
}

void ToHls(int r, int g, int b, int& hue, int& luminance, int& saturation) {
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  const int sum = cMax + cMin, delta = cMax - cMin;
  // Luminance is (max + min) * 240 / 510 rounded; pure red gives 255 * 240 / 510 = 120.
  luminance = static_cast<int>(RoundDiv(i64{sum} * HlsMax, 2 * RgbMax));
  if (delta == 0) {
    saturation = 0;
    hue = HlsMax * 2 / 3;
    return;
  }
  // Saturation is delta over sum when luminance is at most 120, else over 510 - sum; RGB(255, 128,
  // 128) has delta 127 over 510 - 383 = 127, so 240.
  const int spread = luminance <= HlsMax / 2 ? sum : 2 * RgbMax - sum;
  saturation = static_cast<int>(RoundDiv(i64{delta} * HlsMax, spread));
  i64 h;
  if (r == cMax)
    h = RoundDiv(i64{g - b} * Sector, delta);
  else if (g == cMax)
    h = HlsMax / 3 + RoundDiv(i64{b - r} * Sector, delta);
  else
    h = HlsMax * 2 / 3 + RoundDiv(i64{r - g} * Sector, delta);
  // The hue is offset within the max channel's sector, then wrapped into [0, 240), so a small
  // negative offset on red becomes a hue near 240.
  hue = static_cast<int>((h % HlsMax + HlsMax) % HlsMax);
}

TColor ToRgb(int hue, int luminance, int saturation) {
  hue %= HlsMax;
  if (hue < 0) hue += HlsMax;
  const i64 l = std::clamp(luminance, 0, HlsMax), s = std::clamp(saturation, 0, HlsMax);
  // For hue 0, l 120, s 240: m2 = 120 * 480 = 57600 and m1 = 57600 - 57600 = 0; red at hue 80
  // holds m2 and gives 255, while green and blue give 0.
  const i64 m2 = l <= HlsMax / 2 ? l * (HlsMax + s) : (l + s) * HlsMax - l * s;
  const i64 m1 = 2 * l * HlsMax - m2;
  return RGB(ChannelOf(m1, m2, hue + HlsMax / 3), ChannelOf(m1, m2, hue), ChannelOf(m1, m2, hue - HlsMax / 3));
}
}  // namespace plain_hls

TEST(Drawing, HlsEqualsThePlainConversionsOnEveryInput) {
  // Every colour one way; every hue, luminance and saturation the other,
  // and a grid of hues a turn either side and values past both ends.
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        int h, l, s, ph, pl, ps;
        // All 16,777,216 colours are compared against the plain conversion.
        ColorRGBToHLS(RGB(r, g, b), h, l, s);
        plain_hls::ToHls(r, g, b, ph, pl, ps);
        // FAIL stops the test at the first mismatch, so a wrong table gives one message rather
        // than millions.
        if (h != ph || l != pl || s != ps) FAIL() << r << "," << g << "," << b << ": " << h << " " << l << " " << s;
      }
  for (int h = 0; h < 240; ++h)
    for (int l = 0; l <= 240; ++l)
      for (int s = 0; s <= 240; ++s)
        if (ColorHLSToRGB(h, l, s) != plain_hls::ToRgb(h, l, s)) FAIL() << h << " " << l << " " << s;
  // Hues a whole turn either side and luminance and saturation 3 past both ends, so wrapping and
  // clamping must match the reference too.
  for (int h = -240; h < 480; h += 7)
    for (int l = -3; l <= 243; l += 3)
      for (int s = -3; s <= 243; s += 3)
        if (ColorHLSToRGB(h, l, s) != plain_hls::ToRgb(h, l, s)) FAIL() << h << " " << l << " " << s;
  // Values at the int limits in each argument position; hue INT_MIN still wraps into [0, 240).
  for (int v : {INT_MIN, -1000, 300, INT_MAX})
    for (int w : {0, 17, 120, 240})
      for (int h : {0, 97, 239}) {
        EXPECT_EQ(ColorHLSToRGB(h, v, w), plain_hls::ToRgb(h, v, w));
        EXPECT_EQ(ColorHLSToRGB(h, w, v), plain_hls::ToRgb(h, w, v));
        EXPECT_EQ(ColorHLSToRGB(v, w, w), plain_hls::ToRgb(v, w, w));
      }
}

TEST(Drawing, HlsOfGreysAndPrimaries) {
  // 256 greys share 241 luminance levels: a grey comes back within 1, and
  // black, middle grey and white exactly.
  for (int v = 0; v < 256; ++v) {
    int h, l, s;
    ColorRGBToHLS(RGB(v, v, v), h, l, s);
    // Greys take hue 160 and saturation 0, as ToHls gives for delta 0.
    EXPECT_EQ(h, 160);
    EXPECT_EQ(s, 0);
    // v * 240 / 255 rounded half up; for v = 128 it is (61440 + 255) / 510 = 120.
    EXPECT_EQ(l, (2 * v * 240 + 255) / 510);
    const TColor back = ColorHLSToRGB(h, l, s);
    EXPECT_EQ(GetRValue(back), GetBValue(back));
    EXPECT_EQ(GetGValue(back), GetBValue(back));
    EXPECT_LE(std::abs(GetRValue(back) - v), v == 0 || v == 128 || v == 255 ? 0 : 1) << v;
  }
  struct Case {
    TColor colour;
    int h, l, s;
  };
  // The six primaries and secondaries lie 40 hue steps apart at luminance 120 and full saturation;
  // RGB(128, 0, 0) gives luminance 128 * 240 / 510 = 60.
  for (const Case c : {Case{RGB(255, 0, 0), 0, 120, 240}, Case{RGB(255, 255, 0), 40, 120, 240},
                       Case{RGB(0, 255, 0), 80, 120, 240}, Case{RGB(0, 255, 255), 120, 120, 240},
                       Case{RGB(0, 0, 255), 160, 120, 240}, Case{RGB(255, 0, 255), 200, 120, 240},
                       Case{RGB(128, 0, 0), 0, 60, 240}, Case{RGB(255, 128, 128), 0, 180, 240}}) {
    int h, l, s;
    ColorRGBToHLS(c.colour, h, l, s);
    EXPECT_EQ(h, c.h) << std::hex << c.colour;
    EXPECT_EQ(l, c.l) << std::hex << c.colour;
    EXPECT_EQ(s, c.s) << std::hex << c.colour;
  }
  for (const TColor c : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255),
                         RGB(255, 0, 255)}) {
    int h, l, s;
    ColorRGBToHLS(c, h, l, s);
    EXPECT_EQ(ColorHLSToRGB(h, l, s), c) << std::hex << c;
  }
}

TEST(Drawing, HlsRoundTripStaysClose) {
  int worst = 0;
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7) {
        int h, l, s;
        ColorRGBToHLS(RGB(r, g, b), h, l, s);
        // Every component of every sampled colour must stay within 0 to 240.
        ASSERT_TRUE(h >= 0 && h <= 240 && l >= 0 && l <= 240 && s >= 0 && s <= 240) << r << "," << g << "," << b;
        const TColor back = ColorHLSToRGB(h, l, s);
        worst = std::max({worst, std::abs(GetRValue(back) - r), std::abs(GetGValue(back) - g),
                          std::abs(GetBValue(back) - b)});
      }
  // A sector has 40 hue steps for up to 255 channel levels, so half a step
  // moves a channel by up to 3.2; luminance rounding can add half a level.
  EXPECT_LE(worst, 4);
}

TEST(Drawing, HlsToRgbClampsAndWraps) {
  // Luminance above 240 clamps to 240, which is white whatever the hue and saturation.
  EXPECT_EQ(ColorHLSToRGB(0, 300, 0), clWhite);
  EXPECT_EQ(ColorHLSToRGB(37, 250, 200), clWhite);
  EXPECT_EQ(ColorHLSToRGB(37, -10, 200), clBlack);
  // Saturation 999 clamps to 240, full red at hue 0.
  EXPECT_EQ(ColorHLSToRGB(0, 120, 999), RGB(255, 0, 0));
  // Hue 320 wraps to 80, pure green; -80 below wraps to 160, pure blue.
  EXPECT_EQ(ColorHLSToRGB(240 + 80, 120, 240), RGB(0, 255, 0));
  EXPECT_EQ(ColorHLSToRGB(-80, 120, 240), RGB(0, 0, 255));
  // Luminance INT_MAX clamps to 240 and gives white whatever the hue and saturation.
  EXPECT_EQ(ColorHLSToRGB(INT_MAX, INT_MAX, INT_MIN), clWhite);
  // Raising the lightness never darkens a colour.
  for (int l = 0; l <= 260; ++l) {
    // l runs past 240 so the clamped range is checked too; the channel sum must never fall as l
    // rises.
    const TColor a = ColorHLSToRGB(30, l, 200), b = ColorHLSToRGB(30, l + 1, 200);
    EXPECT_GE(GetRValue(b) + GetGValue(b) + GetBValue(b), GetRValue(a) + GetGValue(a) + GetBValue(a)) << l;
  }
}

TEST(Drawing, ShowInPreviewDrawsOnlyInAPreviewRender) {
  const Bitmap24 crop = MakePicture(99, 99, [](int x, int y) { return Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 3}; });
  RecordingHost host;
  // Outside a preview render the host's 200 x 200 preview stays white and is not repainted.
  ShowInPreview(crop, host);
  EXPECT_EQ(Count(host.preview, clWhite), 200 * 200);
  EXPECT_EQ(host.previewRepaints, 0);

  host.mode = TRenderMode::PreviewRender;
  ShowInPreview(crop, host);
  EXPECT_EQ(host.previewRepaints, 1);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool border = x == 0 || y == 0 || x == 199 || y == 199;
      // Inside a 1-pixel white border each crop pixel is doubled: preview (x, y) shows crop ((x -
      // 1) / 2, (y - 1) / 2), so the 99 x 99 crop fills 198 x 198.
      const Bgr want = border ? Grey(255) : PixelAt(crop, (x - 1) / 2, (y - 1) / 2);
      ASSERT_EQ(PixelAt(host.preview, x, y), want) << x << "," << y;
    }
}

}  // namespace
