// The pure arithmetic of the two-pane view, by tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/core/angle_table.h"
#include "mainwindow/pane_background.h"
#include "mainwindow/view_geometry.h"

namespace {

TEST(ViewGeometry, DefaultBoundsAre95PercentCentred) {
  EXPECT_EQ(DefaultWindowBounds(1920, 1080), (TWindowBounds{48, 27, 1824, 1026}));
  EXPECT_EQ(DefaultWindowBounds(1366, 768), (TWindowBounds{35, 20, 1297, 729}));
}

TEST(ViewGeometry, RestoredWindowsFitTheAvailableAreaAndStayPutOnTheNextStart) {
  const TRect fullHd{0, 0, 1920, 1080};
  const TRect small{0, 0, 1024, 768};
  const TRect belowPanel{0, 30, 1920, 1080};  // a 30-pixel panel on top
  const TFrameMargins none;
  const TFrameMargins framed{1, 24, 1, 1};  // title bar and borders
  struct Case {
    TWindowBounds saved;
    TFrameMargins frame;
    TRect area;
    TWindowBounds placed;
  };
  const Case cases[] = {
      {{1800, 100, 800, 600}, none, fullHd, {0, 100, 1920, 600}},  // past the right edge: full width
      {{100, 700, 800, 600}, none, fullHd, {100, 0, 800, 1080}},   // past the bottom: full height
      {{100, 100, 800, 600}, framed, fullHd, {100, 100, 800, 600}},
      // The frame counts: a client of the area's height does not fit under a title bar.
      {{0, 0, 1920, 1080}, framed, fullHd, {0, 0, 1918, 1055}},
      // Saved on a large screen, restored on a small one.
      {{48, 27, 1824, 1026}, framed, small, {0, 0, 1022, 743}},
      {DefaultWindowBounds(1024, 768), framed, small, {26, 0, 972, 743}},
      // A window left of or above the area (a screen that has gone) comes onto it.
      {{-500, 10, 800, 600}, framed, belowPanel, {0, 30, 800, 600}},
      // Never below the minimum size, even where it does not fit.
      {{0, 0, 900, 600}, none, TRect{0, 0, 600, 768}, {0, 0, 770, 600}},
  };
  for (const Case& c : cases) {
    const TWindowBounds placed = FitWindowToArea(c.saved, c.frame, c.area, MainWindowMinWidth, MainWindowMinHeight);
    EXPECT_EQ(placed, c.placed) << c.saved.Left << "," << c.saved.Top << " " << c.saved.Width << "x"
                                << c.saved.Height;
    // Saved as placed, the next start puts it in the same place.
    EXPECT_EQ(FitWindowToArea(placed, c.frame, c.area, MainWindowMinWidth, MainWindowMinHeight), placed);
  }
}

TEST(ViewGeometry, WindowsPlacedBesideAnotherMoveInsideTheArea) {
  const TRect area{0, 30, 1024, 768};
  struct Case {
    TRect frame;
    TPoint at;
  };
  for (const Case& c : {Case{{100, 100, 300, 300}, {100, 100}},      // inside: unchanged
                        Case{{900, 600, 1101, 801}, {823, 567}},     // past the right and bottom
                        Case{{-40, 0, 160, 200}, {0, 30}},           // left of and above it
                        Case{{500, 300, 1600, 1100}, {0, 30}}}) {    // larger: its corner on the area's
    const TPoint at = KeepInsideArea(c.frame, area);
    EXPECT_EQ(at.X, c.at.X) << c.frame.Left;
    EXPECT_EQ(at.Y, c.at.Y) << c.frame.Top;
  }
}

TEST(ViewGeometry, SplitterClampAndPaneWidths) {
  EXPECT_EQ(ClampSplitterOffset(1000, 1000), 490);
  EXPECT_EQ(ClampSplitterOffset(-1000, 1000), -490);
  EXPECT_EQ(ClampSplitterOffset(SplitterDoubleClick, 1000), 490);
  struct Case {
    int cw, offset, sourceWidth, resultWidth, resultLeft;
  };
  for (const Case& c : {Case{1000, 0, 493, 492, 503}, Case{1001, 0, 493, 493, 503}, Case{1000, 490, 3, 982, 13},
                        Case{1000, -490, 983, 2, 993}, Case{1000, 5000, 3, 982, 13}}) {
    const TPaneLayout l = ComputePaneLayout(c.cw, 700, 20, 48, 22, c.offset);
    EXPECT_EQ(l.SourcePane.Width(), c.sourceWidth) << c.cw << " " << c.offset;
    EXPECT_EQ(l.ResultPane.Width(), c.resultWidth) << c.cw << " " << c.offset;
    EXPECT_EQ(l.ResultPane.Left, c.resultLeft);
    EXPECT_EQ(l.SourcePane.Left, 4);
  }
  const TPaneLayout l = ComputePaneLayout(1000, 700, 20, 48, 22, 0);
  EXPECT_EQ(l.Toolbar.Top, 24);
  EXPECT_EQ(l.Toolbar.Width(), 991);
  EXPECT_EQ(l.SourcePane.Top, 76);
  EXPECT_EQ(l.SourcePane.Height(), 700 - 48 - 21 - 22 - 20);
  EXPECT_EQ(l.StatusBar.Top, l.SourcePane.Bottom + 5);
  EXPECT_EQ(l.StatusBar.Bottom, 700 - 8);
  EXPECT_EQ(l.Splitter.Left, 496);
}

TEST(ViewGeometry, BoundingKeepsSmallPicturesInsideAndLargeOnesCovering) {
  struct Case {
    int position, pane, picture, expected;
  };
  for (const Case& c : {Case{-5, 100, 50, 0}, Case{60, 100, 50, 50}, Case{20, 100, 50, 20},  // smaller
                        Case{10, 100, 300, 0}, Case{-250, 100, 300, -200}, Case{-50, 100, 300, -50},  // larger
                        Case{7, 100, 100, 0}, Case{-7, 100, 100, 0}}) {
    EXPECT_EQ(BoundPosition(c.position, c.pane, c.picture), c.expected)
        << c.position << " " << c.pane << " " << c.picture;
  }
  EXPECT_EQ(CenteredPosition(493, 640), -74);
  EXPECT_EQ(CenteredPosition(493, 101), 196);
}

TEST(ViewGeometry, ZoomStepsAndLimits) {
  EXPECT_EQ(RightClickZoomOut(100), 90);
  EXPECT_EQ(RightClickZoomOut(250), 150);
  EXPECT_EQ(RightClickZoomOut(15), 5);
  EXPECT_EQ(RightClickZoomOut(14), 14);
  EXPECT_EQ(RightClickZoomIn(900), 1000);
  EXPECT_EQ(RightClickZoomIn(950), 950);
  EXPECT_EQ(ContinuousZoomStep(100, 1, 3), 103);   // 100 + 0 + 3
  EXPECT_EQ(ContinuousZoomStep(100, 8, 3), 105);   // 100 + 2 + 3
  EXPECT_EQ(ContinuousZoomStep(100, 1, 1), 98);    // 100 - 0 - 2
  EXPECT_EQ(ContinuousZoomStep(100, 10, 1), 96);   // 100 - 2 - 2
  EXPECT_EQ(ContinuousZoomStep(100, 10, -1), 100);
  EXPECT_EQ(ClampZoom(3), 5);
  EXPECT_EQ(ClampZoom(1200), 1000);
  EXPECT_EQ(FitZoom(493, 400, 640, 480), 77);  // min(77, 83)
  EXPECT_EQ(FitZoom(2000, 2000, 100, 100), 2000);  // not capped at 100
  EXPECT_EQ(ZoomedSize(640, 333), 2131);
}

TEST(ViewGeometry, TypedZoom) {
  EXPECT_EQ(ParseTypedZoom("250"), 250);
  EXPECT_EQ(ParseTypedZoom("5"), 5);
  EXPECT_EQ(ParseTypedZoom("1000"), 1000);
  for (const char* bad : {"", "3", "1200", "12a", "-50", " 50", "99999999999999999999", "0000000000100"})
    EXPECT_FALSE(ParseTypedZoom(bad).has_value()) << bad;
}

TEST(ViewGeometry, ToolbarHitTest) {
  const int icon15 = 991 - 37 - 76;  // tool bar 991 wide
  EXPECT_EQ(ToolbarButtonAt(5, icon15), 1);
  EXPECT_EQ(ToolbarButtonAt(42, icon15), 1);
  EXPECT_EQ(ToolbarButtonAt(43, icon15), 2);
  EXPECT_EQ(ToolbarButtonAt(5 + 38 * 13 + 20, icon15), 14);
  EXPECT_EQ(ToolbarButtonAt(icon15 + 1, icon15), 15);
  EXPECT_EQ(ToolbarButtonAt(icon15 + 40, icon15), 16);
  EXPECT_EQ(ToolbarButtonAt(icon15 + 80, icon15), 17);
  // Beyond the last button or in the gap: numbers outside 1..17 are ignored.
  EXPECT_FALSE(ValidToolbarButton(ToolbarButtonAt(icon15 + 200, icon15)));
  EXPECT_FALSE(ValidToolbarButton(0));
  EXPECT_FALSE(ValidToolbarButton(18));
}

TEST(ViewGeometry, InertiaSequence) {
  int v = 20;
  std::vector<int> moves;
  bool running = true;
  while (running) {
    if (PanInertiaEnds(v, 0)) running = false;  // this tick still moves
    moves.push_back(v);
    v = NextPanVelocity(v);
  }
  EXPECT_EQ(moves, (std::vector<int>{20, 17, 14, 11, 9, 7, 5, 4, 3, 2, 1}));
  EXPECT_EQ(NextPanVelocity(-20), -17);
}

TEST(ViewGeometry, ShadowSizes) {
  EXPECT_EQ(ShadowSteps(140), 4);
  EXPECT_EQ(ShadowSteps(700), 7);
  EXPECT_EQ(ShadowSteps(200), 5);
  EXPECT_EQ(ShadowSteps(201), 7);
  EXPECT_EQ(ShadowSteps(34), 0);
}

TEST(ViewGeometry, StopMarker) {
  EXPECT_EQ(StopMarkerLeft(100, 991, 4), 976);
  EXPECT_EQ(StopMarkerLeft(50, 991, 4), 485);
  EXPECT_EQ(StopMarkerLeft(0, 991, 4), -1);
}

uint8_t Red(const Bitmap24& b, int x, int y) { return b.Row(y)[3 * x + 2]; }

TEST(PaneBackground, HatchingAndShadow) {
  Bitmap24 bmp(200, 200);
  // A 100 x 140 picture at (20, 20): shadow of 4 steps.
  DrawPaneBackground(bmp, 400, TPaneStyle::Dark, {true, 20, 20, 100, 140}, true);
  // Plain background and hatch colours only away from the shadow.
  for (int y = 180; y < 200; ++y)
    for (int x = 0; x < 200; ++x) EXPECT_TRUE(Red(bmp, x, y) == 44 || Red(bmp, x, y) == 50) << x << "," << y;
  // Right under the picture, past the blurred band's first column: darker.
  EXPECT_LT(Red(bmp, 60, 160), 44);
  EXPECT_LT(Red(bmp, 121, 100), 44);

  Bitmap24 slate(64, 64);
  DrawPaneBackground(slate, 128, TPaneStyle::Slate, {false}, true);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int r = Red(slate, x, y);
      EXPECT_TRUE(r == 171 || r == 154 || r == 156) << r;
    }
  // No shadow without the flag or when the picture covers the pane.
  Bitmap24 a(100, 100), b(100, 100);
  DrawPaneBackground(a, 200, TPaneStyle::Dark, {true, 10, 10, 50, 50}, false);
  DrawPaneBackground(b, 200, TPaneStyle::Dark, {false}, false);
  EXPECT_TRUE(a.SamePixels(b));
  DrawPaneBackground(a, 200, TPaneStyle::Dark, {true, -10, -10, 300, 300}, true);
  EXPECT_TRUE(a.SamePixels(b));
}

TEST(PaneBackground, ShadowIsClippedToTheBitmap) {
  // Larger than the pane in one direction only, negative left after
  // centring, far outside: nothing may be addressed outside the bitmap
  // (the sanitizers watch this).
  const TPanePicture cases[] = {{true, -300, 10, 900, 50},  {true, 10, -300, 50, 900},  {true, -5, -5, 40, 40},
                                {true, 90, 90, 50, 50},     {true, 95, 20, 300, 300},   {true, -1000, 99, 1100, 5},
                                {true, 5000, 5000, 10, 10}, {true, -9000, -9000, 10, 10}};
  for (const TPanePicture& p : cases) {
    Bitmap24 bmp(100, 100);
    DrawPaneBackground(bmp, 300, TPaneStyle::Dark, p, true);
    EXPECT_EQ(bmp.Width(), 100);
  }
}

TEST(AngleTableTest, FilledByTheRule) {
  FillAngleTable();
  EXPECT_DOUBLE_EQ(AngleAt(0, 0), 3.14159);
  EXPECT_DOUBLE_EQ(AngleAt(0, -255), 3.14159);
  EXPECT_DOUBLE_EQ(AngleAt(10, 0), 1.5707);
  EXPECT_DOUBLE_EQ(AngleAt(1, 1), std::atan(1.0) + 1.5707);
  EXPECT_DOUBLE_EQ(AngleAt(-255, 255), std::atan(-1.0) + 1.5707);
  EXPECT_DOUBLE_EQ(AngleAt(-3, 200), std::atan(200.0 / -3.0) + 1.5707);
}

}  // namespace

TEST(CropRectangle, TheDragsOrderClampAndRefuse) {
  struct Case {
    int sx, sy, ex, ey, w, h;
    bool made;
    TRect r;
  };
  const Case cases[] = {
      {10, 10, 20, 20, 30, 30, true, {10, 10, 21, 21}},
      {20, 20, 10, 10, 30, 30, true, {9, 9, 20, 20}},  // dragged back: one further up and left
      {10, 10, 20, 20, 30, 20, true, {10, 10, 21, 20}},  // row 20 is past a 20-row picture
      {5, 5, 5, 5, 30, 20, true, {5, 5, 6, 6}},
      {29, 19, 40, 40, 30, 20, true, {29, 19, 30, 20}},
      {10, 10, 9, 10, 30, 20, false, {}},
      {-5, -5, 3, 3, 30, 20, true, {0, 0, 4, 4}},
      // 301 wide at zoom 33: the mouse just past the picture (99 x 100 div 33)
      // still keeps the last column.
      {290, 0, 99 * 100 / 33, 5, 301, 10, true, {290, 0, 301, 6}},
      {0, 0, 0, 0, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<TRect> r = CropRectangle(c.sx, c.sy, c.ex, c.ey, c.w, c.h);
    ASSERT_EQ(r.has_value(), c.made) << c.sx << "," << c.sy << " - " << c.ex << "," << c.ey;
    if (!r) continue;
    EXPECT_EQ(r->Left, c.r.Left);
    EXPECT_EQ(r->Top, c.r.Top);
    EXPECT_EQ(r->Right, c.r.Right);
    EXPECT_EQ(r->Bottom, c.r.Bottom);
  }
}

TEST(FullScreenFit, OnAWideScreen) {
  struct Case {
    int w, h;
    TRect r;
  };
  const Case cases[] = {
      {1600, 900, {0, 0, 1920, 1080}},      // the screen's shape: fills it
      {4000, 1000, {0, 300, 1920, 780}},    // a panorama: full width, centred
      {1800, 1200, {150, 0, 1770, 1080}},   // wider than high but too tall at full width
      {1000, 2000, {690, 0, 1230, 1080}},   // tall: full height, centred
      {1, 200, {960, 0, 961, 1080}},        // never narrower than one pixel
  };
  for (const Case& c : cases) {
    const TRect r = FullScreenFit(1920, 1080, c.w, c.h);
    EXPECT_EQ(r.Left, c.r.Left) << c.w << "x" << c.h;
    EXPECT_EQ(r.Top, c.r.Top) << c.w << "x" << c.h;
    EXPECT_EQ(r.Width(), c.r.Width()) << c.w << "x" << c.h;
    EXPECT_EQ(r.Height(), c.r.Height()) << c.w << "x" << c.h;
  }
  const TRect flat = FullScreenFit(1920, 1080, 200, 1);
  EXPECT_GE(flat.Height(), 1);
}
