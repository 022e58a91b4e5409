// The add-text window: where the anchors put the text, what the position
// edits accept, the smoothed writing, and the live text that stays off the
// result until OK (closing, cancelling, undo, swap, a new picture and the
// settings file leave no trace of it).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "automation/U_script.h"
#include "imaging/core/supersample.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"
#include "mainwindow/settings_file.h"
#include "parameters/U_controls.h"
#include "platform/text_service.h"
#include "tests/app/app_support.h"
#include "tests/app/draw_fixture.h"
#include "tests/support/pictures.h"
#include "tools/U_text.h"
#include "tools/text_placement.h"

namespace {

bool Same(const Bitmap24& a, const Bitmap24& b) { return a.SamePixels(b); }

// The block (x, y, w, h) of a picture, white where it lies outside.
Bitmap24 Block(const Bitmap24& b, int x, int y, int w, int h) {
  // A fresh w-by-h picture is the starting point, so any pixel whose source lies outside b keeps
  // the fill a new Bitmap24 is made with.
  Bitmap24 out(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (x + c >= 0 && x + c < b.Width() && y + r >= 0 && y + r < b.Height())
        SetPixelAt(out, c, r, PixelAt(b, x + c, y + r));
  return out;
}

// Every pixel where the two pictures differ lies inside the box.
bool ChangesOnlyInside(const Bitmap24& before, const Bitmap24& after, const TRect& box) {
  // The box is half-open: Left and Top count as inside, Right and Bottom do not, so box {20, 10,
  // 50, 30} allows x from 20 to 49 and y from 10 to 29.
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x)
      if (!(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) &&
          PixelAt(before, x, y) != PixelAt(after, x, y))
        return false;
  return true;
}

TTextFont Dejavu(int points, TColor colour) {
  // Starts from DefaultTextFont so every other field keeps its default and only the size and
  // colour differ between the tests that use it.
  TTextFont f = DefaultTextFont();
  f.Points = points;
  f.Color = colour;
  return f;
}

}  // namespace

// --- Placement (pure) -------------------------------------------------------------

TEST(TextPlacement, AnchorsPlaceTheScrollBarsByTheResultAndTheFrame) {
  // Read from the cases: the first field is the width (897 = 1000 - 3 - 100), the last is the
  // height (783 = 800 + 3 - 20), and 104 is the width used for italic alone (893 = 1000 - 3 -
  // 104).
  const TTextMetrics m{100, 104, 20};
  const TTextPlacementArea plain{false, 1000, 800, 1000, 800};
  // A frame that made the result 300 larger each way.
  const TTextPlacementArea framed{true, 1300, 1100, 1000, 800};
  // With the flag false the anchors use the full 1300 by 1100 (1197 = 1300 - 3 - 100). With it
  // true they use the inner 1000 by 800, set (1300 - 1000) / 2 = 150 in from each edge (1047 = 150
  // + 1000 - 3 - 100, 153 = 150 + 3).
  const TTextPlacementArea frameOff{false, 1300, 1100, 1000, 800};
  struct Case {
    int anchor;
    TTextPlacementArea area;
    bool italicOnly;
    TTextPosition expected;
  };
  // Middle centres the box: 450 = (1000 - 100) / 2 and 390 = (800 - 20) / 2. Left and top keep a
  // margin of 3, right subtracts 3 more than the width, and bottom adds 3 before subtracting the
  // height.
  const Case cases[] = {
      {anBottomRight, plain, false, {897, 783}},
      {anTopLeft, plain, false, {3, 3}},
      {anMiddle, plain, false, {450, 390}},
      {anTopMiddle, plain, false, {450, 3}},
      {anMiddleRight, plain, false, {897, 390}},
      {anBottomLeft, plain, false, {3, 783}},
      {anBottomRight, framed, false, {1047, 933}},
      {anTopLeft, framed, false, {153, 153}},
      {anBottomRight, frameOff, false, {1197, 1083}},
      // Italic alone is measured with its trailing blank.
      {anBottomRight, plain, true, {893, 783}},
      {anTopRight, plain, true, {893, 3}},
      {anBottomLeft, plain, true, {3, 783}},
      // The user's place, and an anchor outside the list, stay.
      {anUserDefined, plain, false, {12, -7}},
      {10, plain, false, {12, -7}},
      {-1, plain, false, {12, -7}},
  };
  for (const Case& c : cases) {
    // The last argument is the place currently held; SetPos hands it back unchanged for the
    // user-defined anchor and for out-of-list anchors such as 10 and -1.
    const TTextPosition p = SetPos(c.anchor, c.area, m, c.italicOnly, {12, -7});
    EXPECT_EQ(p, c.expected) << "anchor " << c.anchor << " italic " << c.italicOnly;
  }
}

TEST(TextPlacement, PositionEditsTakeOnlyDigitsWithinTheRange) {
  struct Case {
    const char* text;
    bool moves;
    int position;
    const char* shown;
  };
  // The scroll bar stands at 40 of 0..1000.
  const Case cases[] = {
      {"-", false, 40, "40"},          {"-5", false, 40, "40"},         {"a", false, 40, "40"},
      {" 5", false, 40, "40"},         {"5a", false, 40, "40"},         {"1001", false, 40, "40"},
      {"99999999999", false, 40, "40"}, {"\xd9\xa5", false, 40, "40"},  // an Arabic-Indic five
      {"", true, 0, "0"},              {"0150", true, 150, ""},         {"1000", true, 1000, ""},
      {"0", true, 0, ""},
  };
  for (const Case& c : cases) {
    // Arguments are the edit's text, the scroll bar's current value 40 and its maximum 1000. Every
    // rejected text leaves the value at 40 and asks for "40" to be shown again. Of the accepted
    // ones, only the empty edit also sets the shown text, to "0".
    const TPositionEdit e = ReadPositionEdit(c.text, 40, 1000);
    EXPECT_EQ(e.Moves, c.moves) << c.text;
    EXPECT_EQ(e.Position, c.position) << c.text;
    EXPECT_EQ(e.Shown, c.shown) << c.text;
  }
  // The minimum is -150 * w / 100 in integer arithmetic: for 101 that is -15150 / 100 = -151.5,
  // cut to -151 rather than rounded down to -152.
  EXPECT_EQ(PositionMinimum(101), -151);  // truncated toward zero
  EXPECT_EQ(PositionMinimum(20), -30);
  EXPECT_EQ(PositionMinimum(0), 0);
}

// --- Writing with smooth edges -------------------------------------------------------

TEST(WriteAntiAlias, WhiteOnBlackTakesFiveLevelsInsideItsBlockOnly) {
  TestApp();
  Bitmap24 b = Flat(240, 60, 0);
  const TTextFont font = Dejavu(12, clWhite);
  const QString line = "Vellumine ";
  WriteAntiAlias(b, 20, 10, line, font);
  const TTextExtent e = MeasureTextLine(line, font);
  // The allowed block runs 10 pixels past the measured width, the same w = e.Width + 10 the
  // reference comparison further down uses.
  const TRect block{20, 10, 20 + e.Width + 10, 10 + e.Height};
  EXPECT_TRUE(ChangesOnlyInside(Flat(240, 60, 0), b, block));
  int full = 0, between = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const Bgr p = PixelAt(b, x, y);
      // White text on a black picture must leave every pixel grey; a coloured pixel would mean the
      // channels were averaged apart.
      ASSERT_TRUE(p.B == p.G && p.G == p.R) << x << "," << y;
      // Four pixels of the doubled text, each black or white, shifted right by 2.
      ASSERT_TRUE(p.B == 0 || p.B == 63 || p.B == 127 || p.B == 191 || p.B == 255) << int(p.B);
      full += p.B == 255;
      between += p.B == 63 || p.B == 127 || p.B == 191;
    }
  // More than 20 full-white pixels shows text was written at all; more than 20 in-between pixels
  // shows its edges were smoothed.
  EXPECT_GT(full, 20);
  EXPECT_GT(between, 20);
}

TEST(WriteAntiAlias, AWriteOverAnEdgeEqualsThatPartOfTheSameWriteInside) {
  TestApp();
  const Bitmap24 noise = NoisePicture(300, 200, 7);
  const TTextFont font = Dejavu(14, RGB(250, 200, 20));
  const QString line = "Edge of the picture ";
  struct Case {
    int x, y;  // where the small picture's origin lies in the large one
  };
  // c places a 60-by-30 window on the noise, and each point in the inner loop is the text origin
  // relative to that window. The points include spots left of it, above it and far left of it, so
  // the small write always crosses its picture's edges.
  for (const Case c : {Case{100, 80}, Case{10, 5}, Case{200, 150}}) {
    for (const TPoint at : {TPoint{-30, -8}, TPoint{40, 20}, TPoint{-200, 25}, TPoint{50, -40}}) {
      Bitmap24 large = noise;
      Bitmap24 small = Block(noise, c.x, c.y, 60, 30);
      WriteAntiAlias(large, c.x + at.X, c.y + at.Y, line, font);
      WriteAntiAlias(small, at.X, at.Y, line, font);
      // Equal blocks show that the pixels a write leaves inside a picture do not depend on how
      // much picture lies beyond the edges it crosses.
      EXPECT_TRUE(Same(small, Block(large, c.x, c.y, 60, 30))) << at.X << "," << at.Y;
    }
  }
  Bitmap24 empty;
  // An empty picture takes the write without failing and stays empty.
  WriteAntiAlias(empty, 0, 0, line, font);  // nothing to write on
  EXPECT_TRUE(empty.Empty());
}

TEST(WriteAntiAlias, EqualsTheMeanOfTheDoubledBlockWithTheTextWrittenOnIt) {
  TestApp();
  const Bitmap24 noise = NoisePicture(320, 140, 9);
  // The fonts cover bold with italic, underline at a large size and strikeout at a small one, so
  // each style's extra lines go through the same doubling.
  TTextFont bold = Dejavu(20, RGB(230, 30, 40));
  bold.Bold = bold.Italic = true;
  TTextFont lined = Dejavu(48, RGB(20, 200, 90));
  lined.Underline = true;
  TTextFont strike = Dejavu(9, clBlack);
  strike.Strikeout = true;
  for (const TTextFont& font : {Dejavu(12, clWhite), bold, lined, strike}) {
    // (-7, -3) puts the block partly above and left of the picture; (250, 100) puts it past the
    // right and bottom edges of the 320-by-140 noise.
    for (const TPoint at : {TPoint{10, 5}, TPoint{-7, -3}, TPoint{250, 100}}) {
      const QString line = "Quay, fjord & wharf ";
      Bitmap24 actual = noise;
      WriteAntiAlias(actual, at.X, at.Y, line, font);
      // The plain way: the block, doubled, the text on it, averaged back.
      const TTextExtent e = MeasureTextLine(line, font);
      const int w = e.Width + 10, h = e.Height;
      Bitmap24 small = Block(noise, at.X, at.Y, w, h);
      // Nearest-neighbour doubling: big pixel (x, y) copies small pixel (x / 2, y / 2), so each
      // source pixel becomes a 2-by-2 square.
      Bitmap24 big(2 * w, 2 * h);
      for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x) SetPixelAt(big, x, y, PixelAt(small, x / 2, y / 2));
      TTextFont doubled = font;
      // Twice the points with smoothing off: the doubled text is hard-edged, and the smoothing
      // comes only from the 2-by-2 averaging afterwards.
      doubled.Points *= 2;
      doubled.Antialiased = false;
      // The doubled text starts 2 doubled pixels, one pixel at the original size, left of the
      // block; WriteAntiAlias is expected to place it the same way.
      DrawTextLine(big, -2, 0, line, doubled);
      // Averages each 2-by-2 square of big back into one pixel of small.
      AverageDown2x2(big, small);
      Bitmap24 expected = noise;
      // Only the part of the block that lies on the 320-by-140 picture is pasted back, matching
      // what a clipped write can change.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (at.X + x >= 0 && at.X + x < 320 && at.Y + y >= 0 && at.Y + y < 140)
            SetPixelAt(expected, at.X + x, at.Y + y, PixelAt(small, x, y));
      EXPECT_TRUE(Same(actual, expected)) << font.Points << " at " << at.X << "," << at.Y;
    }
  }
}

TEST(WriteAntiAlias, AHugeTextWorksOnlyOnThePictureItCovers) {
  TestApp();
  // Without clipping the work pictures of this line would take gigabytes.
  Bitmap24 b = Flat(300, 200, 40);
  // Every picture allocation above 2 << 20 = 2,097,152 bytes is made to fail. Even the 300-by-200
  // picture doubled is 600 × 400 × 3 = 720,000 bytes, so work limited to the covered area fits
  // while work sized to the line does not.
  PictureMemory::SetFailureHook([](size_t bytes) { return bytes > (size_t{2} << 20); });
  // 400 copies of "Wide " make a 2000-character line, which at 100 points runs far past both sides
  // of the picture.
  const QString line = QString("Wide ").repeated(400);
  TTextFont font = Dejavu(100, clWhite);
  // Starting at x = -5000, the line's middle still crosses the picture, so this write must draw
  // the covered part from a clipped work area.
  EXPECT_NO_THROW(WriteAntiAlias(b, -5000, -20, line, font));
  EXPECT_NO_THROW(WriteAntiAlias(b, 100000, 0, line, font));  // wholly outside
  // Cleared here so later tests allocate without the limit.
  PictureMemory::SetFailureHook({});
  // The picture changing proves the first write really drew the part of the line over it instead
  // of giving up.
  EXPECT_FALSE(Same(b, Flat(300, 200, 40)));
}

// --- The window ---------------------------------------------------------------------

class AddTextTest : public ::testing::Test {
 protected:
  void Install(const Bitmap24& source, const Bitmap24& result) { windows_.InstallPictures(source, result); }
  // A repaint of the result pane, as the screen would have it.
  void PaintResultPane() { (void)main->ScrollBox2->grab(); }
  void Type(QWidget* w, const QString& letters) {
    for (QChar c : letters) {
      // Qt key codes for letters are the upper-case code, while the event's text carries the
      // letter as typed, so lower-case letters reach a line edit as lower case.
      const int key = c.toUpper().unicode();
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &release);
    }
  }
  size_t ResultSteps() const { return main->History.ResultStepCount(); }

  // Form9 is made between the main window and the parameters window, where
  // MainAndParametersWindows makes tool windows. Members start in declaration order, so main and
  // text read the pointers only after windows_ has set them.
  MainAndParametersWindows windows_{[](WindowsInOrder& tools) { tools.Make(Form9); }};
  TForm1* main = windows_.main;
  TForm9* text = Form9;
};

TEST_F(AddTextTest, NothingIsDrawnBeforeTheFirstActivation) {
  Install(Flat(400, 300, 30), Flat(400, 300, 90));
  text->Edit1->setText("Changed before showing");
  text->CheckBox1->click();
  // Edits and ticks before the first showing only change the controls; Activated stays false and
  // no live text is built.
  EXPECT_FALSE(text->Activated);
  EXPECT_TRUE(text->LiveText().Empty());
  EXPECT_FALSE(main->ScrollBox2->HasOverlay(olText));
  EXPECT_TRUE(Same(main->Image2, Flat(400, 300, 90)));
}

TEST_F(AddTextTest, ShowingPlacesTheLiveTextAtItsAnchorOverTheResult) {
  Install(Flat(1000, 800, 30), Flat(1000, 800, 90));
  const size_t steps = ResultSteps();
  text->show();
  ASSERT_TRUE(text->Activated);
  ASSERT_TRUE(text->TextPreviewDrawn);
  const TTextMetrics m = text->Metrics();
  ASSERT_GT(m.Width, 20);
  // Bottom right, 12-point white DejaVu Sans.
  EXPECT_EQ(text->Font.Family, "DejaVu Sans");
  EXPECT_EQ(text->Font.Points, 12);
  EXPECT_EQ(text->Font.Color, clWhite);
  EXPECT_EQ(text->ComboBox1->currentIndex(), anBottomRight);
  // Bottom right puts the scroll bar place at 1000 - 3 - width across and 800 + 3 - height down.
  EXPECT_EQ(text->ScrollBar1->value(), 1000 - 3 - m.Width);
  EXPECT_EQ(text->ScrollBar2->value(), 800 + 3 - m.Height);
  // The text itself is drawn 1 pixel left of and 5 pixels above the scroll bar place.
  EXPECT_EQ(text->TextX, text->ScrollBar1->value() - 1);
  EXPECT_EQ(text->TextY, text->ScrollBar2->value() - 5);
  EXPECT_EQ(text->Edit2->text(), QString::number(text->ScrollBar1->value()));
  // The bars may go left of the picture by one and a half text widths, as PositionMinimum
  // computes.
  EXPECT_EQ(text->ScrollBar1->minimum(), -150 * m.Width / 100);
  EXPECT_EQ(text->ScrollBar1->maximum(), 1000);
  EXPECT_EQ(text->ScrollBar2->maximum(), 800);
  EXPECT_TRUE(main->ScrollBox2->HasOverlay(olText));
  // Shown, not written.
  EXPECT_TRUE(Same(main->Image2, Flat(1000, 800, 90)));
  EXPECT_EQ(ResultSteps(), steps);
  // The top-left anchor puts the box above the picture's top.
  text->ComboBox1->setCurrentIndex(anTopLeft);
  text->ComboBox1Change();
  // Top left gives the place (3, 3), so TextX is 3 - 1 = 2 and TextY is 3 - 5 = -2.
  EXPECT_EQ(text->TextX, 2);
  EXPECT_EQ(text->TextY, -2);
  EXPECT_EQ(text->AnchorIndex, anTopLeft);
  text->close();
  EXPECT_FALSE(main->ScrollBox2->HasOverlay(olText));
  EXPECT_FALSE(text->TextPreviewDrawn);
}

TEST_F(AddTextTest, OkWritesExactlyTheShownTextOnceAndRecordsOneStep) {
  const Bitmap24 result = NoisePicture(400, 300, 3);
  // The three anchors, and a user's place at the far corner (the box almost
  // wholly past the picture).
  for (int anchor : {int(anTopLeft), int(anMiddle), int(anBottomRight), int(anUserDefined)}) {
    SCOPED_TRACE(anchor);
    Install(Flat(400, 300, 30), result);
    const size_t steps = ResultSteps();
    text->AnchorIndex = anchor;
    // UserX and UserY only matter for the user-defined anchor; (400, 300) is the picture's far
    // corner.
    text->UserX = 400;
    text->UserY = 300;
    text->show();
    text->Edit1->setText("Hello, text");
    // The pane is painted first so the live text taken next is built on the current result.
    PaintResultPane();
    const TLiveText shown = text->LiveText();
    const int x = text->TextX, y = text->TextY;
    text->Button1->click();
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(main->ScrollBox2->HasOverlay(olText));
    EXPECT_EQ(ResultSteps(), steps + 1);
    // The shadow and the text, each written once on the untouched result.
    Bitmap24 expected = result;
    TTextFont black = text->Font;
    black.Color = clBlack;
    WriteAntiAlias(expected, x + 1, y + 1, "Hello, text ", black);
    WriteAntiAlias(expected, x, y, "Hello, text ", text->Font);
    EXPECT_TRUE(Same(main->Image2, expected));
    // At the user place (400, 300) the text can miss the picture altogether, so only the anchored
    // places must change it.
    if (anchor != anUserDefined) {
      EXPECT_FALSE(Same(main->Image2, result));
    }
    EXPECT_TRUE(ChangesOnlyInside(result, main->Image2, shown.Box()));
    // What was shown before OK is what OK wrote.
    const TRect v = shown.Visible();
    // The visible part of the live text's block must equal the same rectangle of the written
    // result pixel for pixel.
    EXPECT_TRUE(Same(shown.Block(), Block(main->Image2, v.Left, v.Top, v.Width(), v.Height())));
  }
}

TEST_F(AddTextTest, TheLiveTextFollowsTheResultUnderIt) {
  Install(Flat(400, 300, 30), Flat(400, 300, 90));
  text->show();
  PaintResultPane();
  // The live text's background is copied from the result under it: grey 90 here.
  EXPECT_EQ(PixelAt(text->LiveText().Background(), 5, 5), Grey(90));
  // Another result (an undo, a render, a swap) shows under the same text.
  main->Image2 = Flat(400, 300, 200);
  main->ScrollBox2->PictureChanged();
  // Replacing the result marks the live text stale until the next paint rebuilds its background.
  EXPECT_TRUE(text->LiveText().Stale(main->Image2));
  PaintResultPane();
  EXPECT_FALSE(text->LiveText().Stale(main->Image2));
  EXPECT_EQ(PixelAt(text->LiveText().Background(), 5, 5), Grey(200));
  EXPECT_TRUE(Same(main->Image2, Flat(400, 300, 200)));
  // A new picture replaces the result: the live text goes, nothing written.
  main->Seams.ClearTextPreview();
  EXPECT_FALSE(text->TextPreviewDrawn);
  EXPECT_FALSE(main->ScrollBox2->HasOverlay(olText));
}

TEST_F(AddTextTest, ClosingWithoutOkLeavesTheResultAndHistoryAsWithoutTheWindow) {
  // The same commands twice, with and without the window open; every
  // picture and history step after each command must be the same.
  struct Trace {
    std::vector<Bitmap24> pictures;
    std::vector<std::vector<uint8_t>> steps;
  };
  auto run = [this](bool withWindow) {
    Trace t;
    Install(NoisePicture(320, 240, 11), NoisePicture(320, 240, 12));
    auto note = [&] {
      t.pictures.push_back(main->Image1);
      t.pictures.push_back(main->Image2);
      // Steps are compared by their stored JPEG bytes, so an extra, missing or altered history
      // step shows up as a difference.
      t.steps.push_back(main->History.CurrentStep(hkSource)->Jpeg);
      t.steps.push_back(main->History.CurrentStep(hkResult)->Jpeg);
    };
    // Both dialogs are answered by lambdas, so no modal dialog opens and the restyle clicks below
    // have fixed outcomes.
    text->ChooseColour = [](TColor) { return std::optional<TColor>(RGB(255, 40, 40)); };
    text->ChooseFont = [](const TTextFont& f) {
      TTextFont g = f;
      g.Points = 20;
      g.Italic = true;
      return std::optional<TTextFont>(g);
    };
    if (withWindow) {
      text->show();
      text->Edit1->setText("Overlay integrity");  // type
      text->Edit2->setText("50");                 // move
      text->Edit2Change();
      text->BitBtn2->click();  // restyle
      text->BitBtn1->click();
      text->CheckBox1->click();
      main->Seams.TextDragUserDefined();  // drag
      main->Seams.TextDragMoveTo(100, 120);
      PaintResultPane();
    }
    note();
    // Showing the parameters window, allowing rendering and firing its timer once makes one
    // preview render.
    Form4->show();  // a preview tick
    main->SetAbortRendering(false);
    Form4->Timer1->SetInterval(100);
    Form4->Timer1->Tick();
    Form4->hide();
    if (withWindow) PaintResultPane();
    note();
    main->Invert1Execute();
    if (withWindow) PaintResultPane();
    note();
    main->undo();
    // The drag runs only in the window run; moving the live text must not reach the result or the
    // history.
    if (withWindow) main->Seams.TextDragMoveTo(300, 230);
    note();
    main->Swap1Click();
    if (withWindow) PaintResultPane();
    note();
    if (withWindow) text->Button3->click();  // Cancel
    note();
    return t;
  };
  // Each run begins with Install, so both start from the same two noise pictures and their history
  // steps.
  const Trace without = run(false);
  const Trace with = run(true);
  ASSERT_EQ(with.pictures.size(), without.pictures.size());
  for (size_t i = 0; i < with.pictures.size(); ++i) EXPECT_TRUE(Same(with.pictures[i], without.pictures[i])) << i;
  EXPECT_EQ(with.steps, without.steps);
  EXPECT_FALSE(text->isVisible());
  EXPECT_FALSE(main->ScrollBox2->HasOverlay(olText));
}

TEST_F(AddTextTest, ThePositionEditsAndTheDragMoveTheText) {
  Install(Flat(1000, 800, 30), Flat(1000, 800, 90));
  text->show();
  const int x = text->ScrollBar1->value();
  // Each rejected text puts the old value back into the edit and leaves the bar where it was.
  for (const char* junk : {"-", "a", "1001", "99999999999"}) {
    text->Edit2->setText(junk);
    text->Edit2Change();
    EXPECT_EQ(text->Edit2->text(), QString::number(x)) << junk;
    EXPECT_EQ(text->ScrollBar1->value(), x) << junk;
  }
  // Focusing an edit makes the place user-defined (an anchor would put the
  // text back at once).
  text->MakeUserDefined();
  text->Edit2->setText("0150");
  text->Edit2Change();
  EXPECT_EQ(text->ScrollBar1->value(), 150);
  EXPECT_EQ(text->Edit2->text(), "150");
  // 149 is the scroll bar place 150 less the 1-pixel offset; UserX keeps the place itself.
  EXPECT_EQ(text->TextX, 149);
  EXPECT_EQ(text->UserX, 150);
  text->Edit3->setText("");
  text->Edit3Change();
  EXPECT_EQ(text->Edit3->text(), "0");
  // An empty edit reads as 0, so TextY is 0 - 5.
  EXPECT_EQ(text->TextY, -5);
  // Grabbing the text makes the place user-defined; it follows the pointer.
  main->Seams.TextDragUserDefined();
  EXPECT_EQ(text->ComboBox1->currentIndex(), anUserDefined);
  EXPECT_EQ(text->AnchorIndex, anUserDefined);
  const TTextMetrics m = text->Metrics();
  main->Seams.TextDragMoveTo(500, 400);
  // A drag centres the text box on the pointer: the place is the pointer less half the width and
  // half the height.
  EXPECT_EQ(text->ScrollBar1->value(), 500 - m.Width / 2);
  EXPECT_EQ(text->ScrollBar2->value(), 400 - m.Height / 2);
  EXPECT_EQ(text->Edit3->text(), QString::number(400 - m.Height / 2));
  const TRect box = main->Seams.TextDragBox();
  EXPECT_EQ(box.Left, text->TextX);
  EXPECT_EQ(box.Right, text->TextX + m.Width);
  EXPECT_EQ(box.Bottom, text->TextY + m.Height);
  EXPECT_TRUE(main->Seams.TextDragVisible());
  // The next showing keeps the user's place.
  text->close();
  text->show();
  EXPECT_EQ(text->ScrollBar1->value(), 500 - m.Width / 2);
  EXPECT_EQ(text->ComboBox1->currentIndex(), anUserDefined);
}

TEST_F(AddTextTest, ResamplingWithTheWindowOpenPutsThePositionBarsAtZero) {
  Install(Flat(400, 300, 30), Flat(400, 300, 90));
  text->AnchorIndex = anUserDefined;
  text->UserX = 200;
  text->UserY = 150;
  text->show();
  ASSERT_EQ(text->ScrollBar1->value(), 200);
  // Resizing the source while the window is open sets both places to 0, sets the maxima to the new
  // size and writes nothing on the result.
  main->resizesource(800, 500);
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(text->ScrollBar1->value(), 0);
  EXPECT_EQ(text->ScrollBar2->value(), 0);
  EXPECT_EQ(text->ScrollBar1->maximum(), 800);
  EXPECT_EQ(text->ScrollBar2->maximum(), 500);
  // -1 and -5 are the place (0, 0) less the drawing offsets.
  EXPECT_EQ(text->TextX, -1);
  EXPECT_EQ(text->TextY, -5);
  EXPECT_TRUE(Same(main->Image2, Flat(800, 500, 90)));
}

TEST_F(AddTextTest, TheDialogsRestyleTheLiveTextAndCancelKeepsIt) {
  Install(Flat(600, 400, 0), Flat(600, 400, 0));
  text->show();
  int asked = 0;
  std::optional<TColor> colour = RGB(255, 0, 0);
  // Counts the calls. The first one is offered the default white, and the window must be hidden
  // while the dialog is up.
  text->ChooseColour = [&](TColor current) {
    if (++asked == 1) {
      EXPECT_EQ(current, clWhite);
    }
    EXPECT_FALSE(text->isVisible());  // the window steps aside meanwhile
    return colour;
  };
  text->BitBtn2->click();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(text->TextColor, int(RGB(255, 0, 0)));
  EXPECT_EQ(text->Font.Color, RGB(255, 0, 0));
  bool red = false;
  const Bitmap24& block = text->LiveText().Block();
  for (int y = 0; y < block.Height(); ++y)
    for (int x = 0; x < block.Width(); ++x) red |= PixelAt(block, x, y) == (Bgr{0, 0, 255});
  EXPECT_TRUE(red);
  colour.reset();
  // With the answer empty the dialog counts as cancelled and the colour stays red.
  text->BitBtn2->click();  // cancelled
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(text->TextColor, int(RGB(255, 0, 0)));

  const int before = text->Metrics().Width;
  text->ChooseFont = [](const TTextFont& f) {
    TTextFont g = f;
    g.Points = 24;
    g.Bold = true;
    return std::optional<TTextFont>(g);
  };
  text->BitBtn1->click();
  EXPECT_EQ(text->TextSize, 24);
  EXPECT_TRUE(text->Font.Bold);
  // The font dialog's answer replaces size and weight but not the colour chosen before.
  EXPECT_EQ(text->Font.Color, RGB(255, 0, 0));  // the font keeps its colour
  EXPECT_GT(text->Metrics().Width, before);
  // The bigger text is placed again by its bottom-right anchor, 600 - 3 - the new width.
  EXPECT_EQ(text->ScrollBar1->value(), 600 - 3 - text->Metrics().Width);
  EXPECT_TRUE(Same(main->Image2, Flat(600, 400, 0)));
}

TEST_F(AddTextTest, WhileShownTypedLettersReachTheTextAndTheMainShortcutsRest) {
  Install(Flat(300, 200, 30), Flat(300, 200, 90));
  const char* const actions[] = {"Collerpressepapier1", "Copierpressepapier1", "RotLeft1", "RotRight1"};
  const char* const keys[] = {"Ctrl+V", "Ctrl+C", "L", "R"};
  text->show();
  // While the window is shown, the paste, copy and rotate shortcuts are cleared, so typing r and l
  // in the edit cannot turn the pictures.
  for (const char* a : actions) EXPECT_TRUE(main->Action(a)->shortcut().isEmpty()) << a;
  text->Edit1->setFocus();
  text->Edit1->setText("Vellumine");
  text->Edit1->end(false);
  Type(text->Edit1, "rl");
  EXPECT_EQ(text->Edit1->text(), "Velluminerl");
  EXPECT_EQ(main->Image1.Width(), 300);  // nothing turned
  EXPECT_EQ(main->Image2.Width(), 300);
  text->close();
  // Closing gives each action back its key in the same order as the actions list.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(main->Action(actions[i])->shortcut(), QKeySequence(keys[i]));
  // The command opens the window.
  EXPECT_TRUE(main->Action("AjouterTexte1")->isEnabled());
  main->Action("AjouterTexte1")->trigger();
  EXPECT_TRUE(text->isVisible());
  text->close();
}

TEST_F(AddTextTest, TheTextSectionSurvivesAWriteAndARead) {
  const std::vector<std::string> headers = main->WindowSettings.Headers();
  // The settings file has a [Text] section among its headers.
  EXPECT_NE(std::ranges::find(headers, "[Text]"), headers.end());
  Install(Flat(800, 600, 30), Flat(800, 600, 90));
  text->Edit1->setText("Été à Paris");
  text->AnchorIndex = anTopRight;
  text->TextColor = 0x123456;
  text->TextSize = 20;
  text->Font.Bold = true;
  text->Font.Italic = true;
  TSettings written;
  // Collecting from a window that was never shown must not build or draw any live text.
  main->WindowSettings.CollectAll(written);
  // Collecting leaves no live text behind on a window that was not shown.
  EXPECT_FALSE(main->ScrollBox2->HasOverlay(olText));
  EXPECT_TRUE(Same(main->Image2, Flat(800, 600, 90)));
  // Formatting to text and parsing back checks the round trip, accented letters included.
  const TSettings read = ParseSettings(FormatSettings(written));
  EXPECT_EQ(read.Text, std::optional<std::string>("Été à Paris"));
  EXPECT_EQ(read.AnchorIndex, anTopRight);
  EXPECT_EQ(read.TextSize, 20);
  EXPECT_EQ(read.TextColor, 0x123456);

  // Other values in the window, then the file's back.
  text->Edit1->setText("other");
  text->AnchorIndex = anMiddle;
  // -1 values are put in so that ApplySettings has to restore each value from the file.
  text->TextColor = -1;
  text->TextSize = -1;
  text->Font.Bold = text->Font.Italic = false;
  text->ApplySettings(read);
  EXPECT_EQ(text->Edit1->text(), "Été à Paris");
  EXPECT_EQ(text->AnchorIndex, anTopRight);
  EXPECT_EQ(text->TextSize, 20);
  EXPECT_EQ(text->TextColor, 0x123456);
  EXPECT_EQ(text->Font.Family, "DejaVu Sans");
  EXPECT_TRUE(text->Font.Bold && text->Font.Italic && !text->Font.Underline && !text->Font.Strikeout);
  EXPECT_EQ(text->UserX, read.UserX);
  // A window that was never placed by the user still writes a non-negative UserX.
  EXPECT_GE(read.UserX, 0);
}

TEST_F(AddTextTest, DamagedTextLinesGiveTheDefaults) {
  struct Case {
    const char* what;
    std::function<void(TSettings&)> damage;
    std::function<void(const TForm9&)> check;
  };
  const Case cases[] = {
      {"anchor past the list", [](TSettings& s) { s.AnchorIndex = 42; },
       [](const TForm9& f) { EXPECT_EQ(f.AnchorIndex, -1); }},
      {"negative anchor", [](TSettings& s) { s.AnchorIndex = -7; },
       [](const TForm9& f) { EXPECT_EQ(f.AnchorIndex, -1); }},
      {"size 0", [](TSettings& s) { s.TextSize = 0; },
       [](const TForm9& f) {
         EXPECT_EQ(f.TextSize, -1);
         EXPECT_EQ(f.Font.Points, 12);
       }},
      {"huge size", [](TSettings& s) { s.TextSize = 1000000; },
       [](const TForm9& f) {
         EXPECT_EQ(f.TextSize, -1);
         EXPECT_EQ(f.Font.Points, 12);
       }},
      {"missing font", [](TSettings& s) { s.FontName = "No Such Font Anywhere"; },
       [](const TForm9& f) { EXPECT_EQ(f.Font.Family, "DejaVu Sans"); }},
      {"empty font", [](TSettings& s) { s.FontName = ""; },
       [](const TForm9& f) { EXPECT_EQ(f.Font.Family, "DejaVu Sans"); }},
      {"system colour", [](TSettings& s) { s.TextColor = -16777201; },
       [](const TForm9& f) { EXPECT_EQ(f.TextColor, -1); }},
      {"colour past 24 bits", [](TSettings& s) { s.TextColor = 0x1000000; },
       [](const TForm9& f) { EXPECT_EQ(f.TextColor, -1); }},
      {"negative positions", [](TSettings& s) {
         s.UserX = -99;
         s.UserY = -2;
       },
       [](const TForm9& f) {
         EXPECT_EQ(f.UserX, -1);
         EXPECT_EQ(f.UserY, -1);
       }},
  };
  Install(Flat(500, 400, 30), Flat(500, 400, 90));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh TSettings carries only the text and the one damaged field, so each case tests a
    // single bad value.
    TSettings s;
    s.Text = "Damaged";
    c.damage(s);
    text->ApplySettings(s);
    c.check(*text);
    // It still shows its text where the defaults put it.
    text->show();
    EXPECT_TRUE(text->TextPreviewDrawn);
    // Whatever the damage, showing picks a real entry in the anchor list and draws the live text
    // without writing it.
    EXPECT_GE(text->ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(Same(main->Image2, Flat(500, 400, 90)));
    text->close();
  }
}

// --- The final stage ---------------------------------------------------------------

class FinalStageTextTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    // The render's final stage finds the window through the global Form9, so it is set as soon as
    // the window is made; the window is deleted before the fixture is torn down.
    text = new TForm9;
    Form9 = text;
  }
  void TearDown() override {
    delete text;
    DrawFixture::TearDown();
  }
  TForm9* text = nullptr;
};

TEST_F(FinalStageTextTest, AddTextWritesTheTextWithItsOwnResultStep) {
  const Bitmap24 picture = NoisePicture(400, 300, 5);
  // The same noise is source and result in both draws, so the only difference between them is the
  // text.
  UsePictures(picture, picture);
  params.UseText = false;
  Draw(14);
  const Bitmap24 plain = form->Image2;

  UsePictures(picture, picture);
  const size_t before = form->History.ResultStepCount();
  params.UseText = true;
  Draw(14);
  // The text's step, then the render's.
  EXPECT_EQ(form->History.ResultStepCount(), before + 2);
  EXPECT_FALSE(text->isVisible());
  EXPECT_FALSE(text->TextPreviewDrawn);
  EXPECT_FALSE(form->ScrollBox2->HasOverlay(olText));
  // The default text at the bottom right, and nothing else changed.
  Bitmap24 expected = plain;
  TTextFont black = text->Font;
  black.Color = clBlack;
  // The default window text "Vellumine" is written with its trailing blank at the place the window
  // computed: shadow first, then the text.
  WriteAntiAlias(expected, text->TextX + 1, text->TextY + 1, "Vellumine ", black);
  WriteAntiAlias(expected, text->TextX, text->TextY, "Vellumine ", text->Font);
  EXPECT_TRUE(Same(form->Image2, expected));
  EXPECT_FALSE(Same(form->Image2, plain));
  // With no settings applied, the default bottom-right anchor gives 400 - 3 - width.
  EXPECT_EQ(text->ScrollBar1->value(), 400 - 3 - text->Metrics().Width);
}

TEST_F(AddTextTest, TheParametersWindowsTextButtonTicksAddTextAndOpensTheWindow) {
  Install(Flat(300, 200, 30), Flat(300, 200, 90));
  Form4->show();
  EXPECT_TRUE(Form4->CheckBox4->isEnabled());
  // The parameters window's text button ticks Add text, opens the text window and turns UseText on
  // in the effect's parameters.
  Form4->Button3Click();
  EXPECT_TRUE(Form4->CheckBox4->isChecked());
  EXPECT_TRUE(text->isVisible());
  EXPECT_TRUE(Form4->EffectParameters().UseText);
  text->close();
}
