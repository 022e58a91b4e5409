#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "imaging/effects/manual_brush.h"

namespace {

Bitmap24 Grey(int w, int h, int v) {
  Bitmap24 b(w, h);
  b.Fill(RGB(v, v, v));
  return b;
}

}  // namespace

TEST(ManualBrush, CursorAndTipSides) {
  struct Case {
    int zoom, size;
    bool doubled;
    int side;
  };
  for (const Case& c : {Case{100, 99, false, 83}, Case{100, 5, false, 17}, Case{400, 199, false, 251},
                        Case{400, 199, true, 502}, Case{5, 199, false, 17}, Case{100, 99, true, 166}})
    EXPECT_EQ(BrushCursorSide(c.zoom, c.size, c.doubled), c.side) << c.zoom << " " << c.size << " " << c.doubled;
  EXPECT_EQ(ManualBrushTipSide(99, false), 100);
  EXPECT_EQ(ManualBrushTipSide(99, true), 200);
  EXPECT_EQ(ManualBrushTipSide(5, false), 6);
  EXPECT_EQ(ManualBrushTipSide(100, false), 100);
}

TEST(ManualBrush, MaskFloorTintAndBlend) {
  EXPECT_EQ(MaskValueForTip(0, 100), 0);
  EXPECT_EQ(MaskValueForTip(0, 50), 127);
  EXPECT_EQ(MaskValueForTip(0, 5), 242);
  EXPECT_EQ(MaskValueForTip(255, 5), 254);  // white never paints
  EXPECT_EQ(MaskValueForTip(255, 100), 255);

  const TRgb grey{128, 128, 128};
  EXPECT_EQ(TintPixel(grey, 0), (TRgb{150, 0, 150}));
  EXPECT_EQ(TintPixel(grey, 40), (TRgb{128, 120, 128}));
  EXPECT_EQ(TintPixel(grey, 250), grey);
  EXPECT_EQ(TintPixel(grey, 249), (TRgb{128, 128, 128}));

  EXPECT_EQ(BlendThroughMaskChannel(255, 17, 200), 17);
  EXPECT_EQ(BlendThroughMaskChannel(0, 17, 200), 200);
  EXPECT_EQ(BlendThroughMaskChannel(127, 0, 255), 128);
}

TEST(ManualBrush, WheelKeepsTheSizeRange) {
  EXPECT_EQ(BrushSizeAfterWheel(7, true), 5);
  EXPECT_EQ(BrushSizeAfterWheel(5, true), 5);
  EXPECT_EQ(BrushSizeAfterWheel(197, false), 199);
  EXPECT_EQ(BrushSizeAfterWheel(99, false), 104);
}

// A black tip stamped over a corner: only the mask inside the result is
// lowered, the box covers exactly the lowered pixels, the tint layer takes
// the tinted result there and stays clear elsewhere.
TEST(ManualBrush, StampClipsToTheResultAndGrowsTheBox) {
  const Bitmap24 result = Grey(30, 20, 128);
  Bitmap24 tip = Grey(8, 8, 255);
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) std::fill_n(tip.Row(y) + 3 * x, 3, uint8_t{0});
  TBrushMask mask;
  mask.Reset(30, 20);
  Bitmap32 tint(30, 20);
  TStrokeBox box;
  StampManualBrush(tip, 100, -3, -4, mask, box, &result, &tint);
  // Tip columns 2..5 land on x -1..2, rows 2..5 on y -2..1.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool under = x <= 2 && y <= 1;
      EXPECT_EQ(mask.At(x, y), under ? 0 : 255) << x << "," << y;
      EXPECT_EQ(tint.Pixel(x, y)[3], under ? 255 : 0) << x << "," << y;
    }
  EXPECT_EQ(tint.Pixel(0, 0)[2], 150);
  EXPECT_EQ(tint.Pixel(0, 0)[1], 0);
  EXPECT_EQ(box.MinX, 0);
  EXPECT_EQ(box.MaxX, 2);
  EXPECT_EQ(box.MinY, 0);
  EXPECT_EQ(box.MaxY, 1);
  const TRect r = box.Widened(30, 20);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Right, 12);
  EXPECT_EQ(r.Bottom, 11);

  // Entirely off the picture: nothing.
  TStrokeBox off;
  StampManualBrush(tip, 100, 40, 40, mask, off, &result, &tint);
  EXPECT_TRUE(off.Empty());
  // The minimum rule: a weaker stamp never raises a value.
  StampManualBrush(tip, 50, -3, -4, mask, box);
  EXPECT_EQ(mask.At(0, 0), 0);
}

// The blend writes only inside the result and the box, reads white beyond q.
TEST(ManualBrush, BlendStaysInsideTheResult) {
  Bitmap24 result = Grey(10, 10, 200);
  TBrushMask mask;
  mask.Reset(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) mask.At(x, y) = 0;
  const Bitmap24 q = Grey(3, 3, 0);
  const Bitmap24 before = result;
  BlendThroughMask(result, q, mask, TRect{8, 8, 14, 14});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const int expected = x < 8 || y < 8 ? 200 : 0;
      EXPECT_EQ(result.Row(y)[3 * x], expected) << x << "," << y;
    }
  // A box larger than q: the part beyond q blends with white.
  result = before;
  BlendThroughMask(result, q, mask, TRect{0, 0, 5, 5});
  EXPECT_EQ(result.Row(1)[3], 0);
  EXPECT_EQ(result.Row(4)[3 * 4], 255);
  EXPECT_EQ(result.Row(6)[3 * 6], 200);
}

TEST(ManualBrush, ClippedBlockIsWhiteOutsideTheSource) {
  Bitmap24 from = Grey(4, 3, 10);
  Bitmap24 to(5, 5);
  CopyClippedBlock(from, -1, 1, to);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inside = x >= 1 && x <= 4 && y <= 1;
      EXPECT_EQ(to.Row(y)[3 * x + 1], inside ? 10 : 255) << x << "," << y;
    }
}

TEST(ManualBrush, MaskTooLargeFailsAsMemory) {
  PictureMemory::SetFailureHook([](size_t bytes) { return bytes >= 1000; });
  TBrushMask mask;
  EXPECT_THROW(mask.Reset(100, 100), std::bad_alloc);
  EXPECT_TRUE(mask.Empty());
  PictureMemory::SetFailureHook({});
  mask.Reset(100, 100);
  EXPECT_EQ(mask.Width(), 100);
}

TEST(ManualBrush, StampCentresFillTheSegment) {
  struct Case {
    TPoint from, to;
    int spacing;
    std::vector<std::pair<int, int>> centres;
  };
  const Case cases[] = {
      {{3, 4}, {3, 4}, 5, {{3, 4}}},  // a repeated position: one stamp, as before
      {{0, 0}, {10, 0}, 5, {{5, 0}, {10, 0}}},
      {{0, 0}, {11, 3}, 5, {{4, 1}, {7, 2}, {11, 3}}},
      {{0, 0}, {11, 2}, 5, {{4, 1}, {7, 1}, {11, 2}}},  // 2/3 and 4/3 rounded
      {{10, 10}, {0, 0}, 4, {{7, 7}, {3, 3}, {0, 0}}},
      {{0, 0}, {2, -1}, 0, {{1, -1}, {2, -1}}},  // spacing at least 1
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> got;
    for (const TPoint p : StampCentresAlong(c.from, c.to, c.spacing)) got.emplace_back(p.X, p.Y);
    EXPECT_EQ(got, c.centres) << c.to.X << "," << c.to.Y;
  }
  EXPECT_EQ(StampSpacing(100), 12);
  EXPECT_EQ(StampSpacing(6), 1);
}

// Two pointer reports 260 pixels apart leave one even stroke: the core is
// painted all along the line and the soft edge beside it does not swell and
// shrink from dab to dab.
TEST(ManualBrush, AFastMoveLeavesAContinuousStroke) {
  const int side = 40;
  Bitmap24 tip(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x - side / 2 + 0.5, y - side / 2 + 0.5);
      const int grey = d < 6 ? 0 : (d > 18 ? 255 : static_cast<int>((d - 6) * 255 / 12));
      std::fill_n(tip.Row(y) + 3 * x, 3, static_cast<uint8_t>(grey));
    }
  TBrushMask mask;
  mask.Reset(300, 100);
  TStrokeBox box;
  StampManualBrushAlong(tip, 100, {20, 50}, {280, 50}, mask, box);
  for (int x = 20; x <= 280; ++x) EXPECT_EQ(mask.At(x, 50), 0) << x;
  int lo = 255, hi = 0;
  for (int x = 40; x <= 260; ++x) lo = std::min<int>(lo, mask.At(x, 60)), hi = std::max<int>(hi, mask.At(x, 60));
  EXPECT_LT(hi, 255);
  EXPECT_LE(hi - lo, 24);
  // The first stamp lies one spacing after the segment's start.
  EXPECT_EQ(box.MinX, 20 + StampSpacing(side) - side / 2 + 2);
  EXPECT_EQ(box.MaxX, 280 + side / 2 - 3);
}
