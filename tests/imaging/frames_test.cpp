// Picture frames and the triptych: the opening search, the placement, the
// portrait turn, the colour offsets, the panels and their shading, and the
// sizes that are refused before anything is allocated.
#include <gtest/gtest.h>

#include "imaging/effects/frames.h"
#include "tests/support/pictures.h"

namespace {

// A 100 x 80 frame picture: a grey border around a white opening of
// columns 20..79 and rows 15..64, with a dark marker in its top-left corner.
Bitmap24 SyntheticFrame() {
  return MakePicture(100, 80, [](int x, int y) {
    if (x < 4 && y < 4) return Grey(10);
    const bool open = x >= 20 && x <= 79 && y >= 15 && y <= 64;
    return open ? Grey(255) : Grey(128);
  });
}

}  // namespace

TEST(PictureFrame, WhiteTestOnTheColourValue) {
  struct Case {
    uint8_t r, g, b;
    bool white;
  };
  const Case cases[] = {
      {255, 239, 210, false}, {0, 240, 210, true}, {0, 0, 211, true}, {255, 255, 209, false}, {255, 255, 255, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFrameWhite(c.r, c.g, c.b), c.white) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(PictureFrame, OpeningIsTheWhiteRunTakenTwoPixelsLarger) {
  const TFrameOpening o = FindFrameOpening(SyntheticFrame());
  EXPECT_EQ(o.Left, 20);
  EXPECT_EQ(o.Right, 18);
  EXPECT_EQ(o.Top, 15);
  EXPECT_EQ(o.Bottom, 13);
}

TEST(PictureFrame, DrawingScaledFrameAroundIt) {
  struct Case {
    int w, h;
    int framedW, framedH, x, y;
  };
  const Case cases[] = {
      {124, 104, 200, 159, 40, 30},
      {100, 60, 161, 91, 32, 17},
      {60, 100, 92, 160, 17, 32},  // portrait: the frame is turned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    Bitmap24 drawing = MakePicture(c.w, c.h, [](int x, int y) { return Bgr{uint8_t(x), uint8_t(y), 7}; });
    const Bitmap24 original = drawing;
    ASSERT_EQ(AddPictureFrame(drawing, SyntheticFrame()), TFramingOutcome::Framed);
    EXPECT_EQ(drawing.Width(), c.framedW);
    EXPECT_EQ(drawing.Height(), c.framedH);
    // The drawing sits unscaled at its corner, its last pixel included.
    EXPECT_EQ(PixelAt(drawing, c.x, c.y), PixelAt(original, 0, 0));
    EXPECT_EQ(PixelAt(drawing, c.x + c.w - 1, c.y + c.h - 1), PixelAt(original, c.w - 1, c.h - 1));
    // Outside it, the frame's grey.
    EXPECT_EQ(PixelAt(drawing, c.x - 3, c.y + c.h / 2), Grey(128));
  }
}

TEST(PictureFrame, PortraitDrawingTurnsTheFrameClockwise) {
  Bitmap24 portrait = Flat(60, 100, 40);
  ASSERT_EQ(AddPictureFrame(portrait, SyntheticFrame()), TFramingOutcome::Framed);
  // The top-left marker of the landscape frame ends at the top right.
  EXPECT_EQ(PixelAt(portrait, portrait.Width() - 1, 0), Grey(10));
  EXPECT_EQ(PixelAt(portrait, 0, 0), Grey(128));
  // A square drawing keeps the frame as it is.
  Bitmap24 square = Flat(70, 70, 40);
  ASSERT_EQ(AddPictureFrame(square, SyntheticFrame()), TFramingOutcome::Framed);
  EXPECT_EQ(PixelAt(square, 0, 0), Grey(10));
}

TEST(PictureFrame, ColourOffsetsShiftTheFrameNotTheOpeningMeasure) {
  Bitmap24 plain = Flat(124, 104, 90), shifted = plain;
  const Bitmap24 white = MakePicture(100, 80, [](int x, int y) {
    const bool open = x >= 20 && x <= 79 && y >= 15 && y <= 64;
    return open || y >= 70 ? Grey(255) : Grey(128);
  });
  ASSERT_EQ(AddPictureFrame(plain, white), TFramingOutcome::Framed);
  const TColourOffsets offsets{255, -255, 0};
  ASSERT_EQ(AddPictureFrame(shifted, white, &offsets), TFramingOutcome::Framed);
  EXPECT_EQ(shifted.Width(), plain.Width());
  EXPECT_EQ(shifted.Height(), plain.Height());
  // A white frame pixel (the bottom band) becomes red 255, green 0, blue 255.
  EXPECT_EQ(PixelAt(shifted, 100, shifted.Height() - 2), (Bgr{255, 0, 255}));
  EXPECT_EQ(PixelAt(shifted, 60, 60), Grey(90));
}

TEST(PictureFrame, SizeBeyondTheLimitsOrTheBudgetLeavesTheDrawing) {
  // Beyond the layer's rows: a portrait drawing of 10000 rows turns the frame
  // and scales its 100 rows by 10000 / 62.
  Bitmap24 tall = Flat(10, 10000, 60);
  const Bitmap24 original = tall;
  EXPECT_EQ(AddPictureFrame(tall, SyntheticFrame()), TFramingOutcome::TooLarge);
  EXPECT_TRUE(tall.SamePixels(original));

  Bitmap24 drawing = Flat(600, 400, 60);
  const size_t budget = PictureMemory::Budget();
  PictureMemory::ReleasePool();
  PictureMemory::SetBudget(PictureMemory::InUse() + 200000);
  const TFramingOutcome outcome = AddPictureFrame(drawing, SyntheticFrame());
  PictureMemory::SetBudget(budget);
  EXPECT_EQ(outcome, TFramingOutcome::NoMemory);
  EXPECT_EQ(drawing.Width(), 600);
  EXPECT_EQ(drawing.Height(), 400);
}

TEST(PictureFrame, FrameWithoutAnOpeningLeavesTheDrawing) {
  Bitmap24 drawing = Flat(50, 40, 60);
  EXPECT_EQ(AddPictureFrame(drawing, Flat(100, 80, 128)), TFramingOutcome::Framed);
  // No white found: every margin is 0, the frame is scaled to the drawing.
  EXPECT_EQ(drawing.Width(), 50);
  EXPECT_EQ(drawing.Height(), 39);
}

TEST(Triptych, PanelsOnTheBackground) {
  Bitmap24 white = Flat(300, 200, 255);
  ASSERT_EQ(AddTriptych(white, 150, 75, RGB(0, 0, 0)), TFramingOutcome::Framed);
  EXPECT_EQ(white.Width(), 599);
  EXPECT_EQ(white.Height(), 350);
  for (int x0 : {75, 250, 425}) {
    SCOPED_TRACE(x0);
    // A white panel's left column after the corner rises 175, 183, ... 247, 255.
    for (int dx = 0; dx <= 10; ++dx) EXPECT_EQ(PixelAt(white, x0 + dx, 75 + 50).R, 175 + 8 * dx);
    EXPECT_EQ(PixelAt(white, x0 + 3, 75 + 3), Grey(199));
    EXPECT_EQ(PixelAt(white, x0 + 50, 75 + 198), Grey(255));  // the panel's last row
    EXPECT_EQ(PixelAt(white, x0 + 99, 75 + 100), Grey(255));  // its last column
    EXPECT_EQ(PixelAt(white, x0 + 100, 75 + 100), Grey(0));   // the background beside it
    EXPECT_EQ(PixelAt(white, x0 - 1, 75 + 100), Grey(0));
  }
  // The row below each panel lies in the left band: background darkened
  // below 0 stays 0, so look on a grey background.
  Bitmap24 onGrey = Flat(300, 200, 255);
  ASSERT_EQ(AddTriptych(onGrey, 150, 75, RGB(100, 100, 100)), TFramingOutcome::Framed);
  EXPECT_EQ(PixelAt(onGrey, 75, 75 + 199), Grey(20));
  EXPECT_EQ(PixelAt(onGrey, 75 + 10, 75 + 199), Grey(100));
  EXPECT_EQ(PixelAt(onGrey, 75, 75 + 200), Grey(100));

  Bitmap24 black = Flat(300, 200, 0);
  ASSERT_EQ(AddTriptych(black, 150, 75, RGB(0, 0, 0)), TFramingOutcome::Framed);
  for (int y = 0; y < black.Height(); ++y)
    for (int x = 0; x < black.Width(); ++x) ASSERT_EQ(PixelAt(black, x, y), Grey(0));
}

TEST(Triptych, PanelsComeFromTheirThirds) {
  Bitmap24 p = MakePicture(300, 200, [](int x, int y) { return Bgr{uint8_t(x / 3), uint8_t(y), 200}; });
  const Bitmap24 original = p;
  ASSERT_EQ(AddTriptych(p, 150, 75, clWhite), TFramingOutcome::Framed);
  EXPECT_EQ(PixelAt(p, 75 + 60, 75 + 60), PixelAt(original, 60, 60));
  EXPECT_EQ(PixelAt(p, 250 + 60, 75 + 60), PixelAt(original, 160, 60));
  EXPECT_EQ(PixelAt(p, 425 + 99, 75 + 198), PixelAt(original, 299, 198));
}

TEST(Triptych, Sizes) {
  struct Case {
    int w, h, margin, gap;
    int tw, th;
  };
  const Case cases[] = {
      {301, 200, 150, 75, 600, 350},
      {300, 200, 151, 75, 600, 351},
      {300, 200, 0, 75, 449, 200},  // panel 3's last column falls outside: clipped
      {3, 2, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " margin " << c.margin);
    Bitmap24 p = Flat(c.w, c.h, 200);
    ASSERT_EQ(AddTriptych(p, c.margin, c.gap, clBlack), TFramingOutcome::Framed);
    EXPECT_EQ(p.Width(), c.tw);
    EXPECT_EQ(p.Height(), c.th);
  }
  // Margin 0: the panels touch the top and left border.
  Bitmap24 p = Flat(300, 200, 255);
  AddTriptych(p, 0, 75, clBlack);
  EXPECT_EQ(PixelAt(p, 0, 50), Grey(175));
  EXPECT_EQ(PixelAt(p, 448, 100), Grey(255));
}

TEST(Triptych, TooSmallOrTooLargeIsLeftAsItIs) {
  for (auto [w, h] : {std::pair{2, 50}, std::pair{50, 1}}) {
    Bitmap24 p = Flat(w, h, 77);
    const Bitmap24 original = p;
    AddTriptych(p, 150, 75, clBlack);
    EXPECT_TRUE(p.SamePixels(original));
  }
  Bitmap24 wide = Flat(32000, 2, 77);
  EXPECT_EQ(AddTriptych(wide, 1000, 500, clBlack), TFramingOutcome::TooLarge);
  EXPECT_EQ(wide.Width(), 32000);

  Bitmap24 p = Flat(600, 400, 77);
  const size_t budget = PictureMemory::Budget();
  PictureMemory::ReleasePool();
  PictureMemory::SetBudget(PictureMemory::InUse() + 100000);
  const TFramingOutcome outcome = AddTriptych(p, 150, 75, clBlack);
  PictureMemory::SetBudget(budget);
  EXPECT_EQ(outcome, TFramingOutcome::NoMemory);
  EXPECT_EQ(p.Width(), 600);
}

TEST(Triptych, ShadingIsClippedToThePicture) {
  Bitmap24 p = Flat(20, 20, 200);
  ShadePanelEdges(p, -5, -5, 40, 40);
  // dx = dy = 5 at (0, 0): the left band, 200 - 40.
  EXPECT_EQ(PixelAt(p, 0, 0), Grey(160));
  EXPECT_EQ(PixelAt(p, 19, 0), Grey(160));  // dy 5 < dx 24: the top band
  EXPECT_EQ(PixelAt(p, 19, 19), Grey(200));
}
