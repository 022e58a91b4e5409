// The frames window: its controls and their preview delays, the preview of
// every style, the brush-stroke bands, the colours kept on the parameters
// window, "[Frames]" in the settings file, and the picture frames and the
// triptych as the final stage adds them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include "imageio/picture_codec.h"
#include "imaging/core/drawing.h"
#include "mainwindow/settings_file.h"
#include "resources/builtin_pictures.h"
#include "tests/app/app_support.h"
#include "tests/app/draw_fixture.h"
#include "tests/support/pictures.h"
#include "tools/U_controls2.h"
#include "tools/U_printpreview.h"

namespace {

// Each test gets a fresh TForm5 on top of DrawFixture, held both in the global Form5 and in
// `frames`. The colour dialog is replaced by a hook, so colour clicks run without a real dialog
// and the test can see which colour each click offered.
class FramesWindowTest : public DrawFixture {
 protected:
  // The base fixture is set up first, so the window is built inside a running draw fixture.
  void SetUp() override {
    DrawFixture::SetUp();
    Form5 = new TForm5;
    frames = Form5;
    // Every call records the colour the window offers in `offered` and returns `answer`. An empty
    // `answer` acts as a cancelled dialog, as ColoursLiveOnTheParametersWindow relies on.
    frames->ChooseColour = [this](TColor initial) -> std::optional<TColor> {
      offered.push_back(initial);
      return answer;
    };
  }
  // The window is deleted and the global cleared before the base teardown, so Form5 never points
  // at a deleted window.
  void TearDown() override {
    delete Form5;
    Form5 = nullptr;
    DrawFixture::TearDown();
  }
  // The index is set and the change handler is then called directly. The handler is what sets the
  // form's FrameType, shows the style's controls and arms the preview timer.
  void Choose(int style) {
    frames->ComboBox1->setCurrentIndex(style);
    frames->ComboBox1Change();
  }
  TForm5* frames = nullptr;
  std::vector<TColor> offered;
  // Empty by default, so a colour click with no answer set counts as cancelled.
  std::optional<TColor> answer;
};

// Short alias for PixelAt, to keep the pixel checks below on one line.
Bgr At(const Bitmap24& b, int x, int y) { return PixelAt(b, x, y); }

// Types into the edit as the keyboard would.
void Type(QLineEdit* edit, int key, const QString& text = {}) {
  // sendEvent delivers the press and the release at once, so the edit's reaction can be checked as
  // soon as this returns.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(edit, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(edit, &release);
}
// One key per character: the key code is the character's Unicode value and the event text is the
// character itself.
void Type(QLineEdit* edit, const QString& text) {
  for (QChar c : text) Type(edit, c.unicode(), QString(c));
}

}  // namespace

// The empty string counts as a number, and leading zeros are fine. A sign, a blank, a letter or a
// digit outside 0-9 fails. Each case is checked through all three argument types the function
// takes.
TEST(FramesWindowDigits, IsNumberTakesOnlyTheDigitsZeroToNine) {
  struct Case {
    const char* text;
    bool number;
  };
  const Case cases[] = {{"", true}, {"0150", true}, {"-5", false}, {" 5", false}, {"5a", false},
                        {"\u0665", false}, {"12 ", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TForm5::IsNumber(c.text), c.number) << c.text;
    EXPECT_EQ(TForm5::IsNumber(QString::fromUtf8(c.text)), c.number) << c.text;
    EXPECT_EQ(TForm5::IsNumber(std::string(c.text)), c.number) << c.text;
  }
}

// The band is one less than the margin but never below 10: 8 and 0 give 10, 61 gives 60, 349 gives
// 348. From 350 up nothing is painted, so no sizes are checked.
TEST(FramesWindowBands, BrushStrokeBandsFollowTheMargin) {
  struct Case {
    int margin;
    bool painted;
    int band, top, left;
  };
  const Case cases[] = {{8, true, 10, 23, 21}, {0, true, 10, 23, 21}, {61, true, 60, 40, 38},
                        {349, true, 348, 120, 100}, {350, false, 0, 0, 0}, {1000, false, 0, 0, 0}};
  for (const Case& c : cases) {
    const TBrushPreviewBands b = BrushPreviewBands(c.margin);
    EXPECT_EQ(b.Painted, c.painted) << c.margin;
    if (!c.painted) continue;
    EXPECT_EQ(b.Band, c.band) << c.margin;
    EXPECT_EQ(b.TopSize, c.top) << c.margin;
    EXPECT_EQ(b.LeftSize, c.left) << c.margin;
  }
}

// The margin controls show for every style. The line controls show only for lined, UpDown2 only
// for realistic, and UpDown3 and the track bars only for coloured. The distance controls show only
// for the triptych, and UpDown4 never shows.
TEST_F(FramesWindowTest, EachStyleShowsItsControls) {
  frames->show();
  struct Case {
    int style;
    bool line, realistic, offsets, distance;
  };
  const Case cases[] = {{frSolid, false, false, false, false},    {frLined, true, false, false, false},
                        {frRealistic, false, true, false, false}, {frColored, false, false, true, false},
                        {frTriptych, false, false, false, true},  {frBrushstrokes, false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Choose(c.style);
    EXPECT_EQ(form->FrameType, c.style);
    // Choosing a style arms the preview with 200 ms.
    EXPECT_EQ(frames->Timer1->Interval(), 200);
    EXPECT_TRUE(frames->Shape1->isVisible());
    EXPECT_TRUE(frames->Edit1->isVisible());
    EXPECT_TRUE(frames->UpDown1->isVisible());
    EXPECT_EQ(frames->Shape2->isVisible(), c.line);
    EXPECT_EQ(frames->Image2->isVisible(), c.line);
    EXPECT_EQ(frames->UpDown2->isVisible(), c.realistic);
    EXPECT_EQ(frames->UpDown3->isVisible(), c.offsets);
    for (QSlider* t : frames->TrackBars) EXPECT_EQ(t->isVisible(), c.offsets);
    EXPECT_EQ(frames->Edit2->isVisible(), c.distance);
    EXPECT_EQ(frames->UpDown5->isVisible(), c.distance);
    EXPECT_FALSE(frames->UpDown4->isVisible());
  }
}

// Each control arms Timer1 with its own delay: a margin step 300 ms, a mouse-up under brush
// strokes 100, a colour swap 50, a track bar 200 and typed digits 500.
TEST_F(FramesWindowTest, ControlsArmThePreviewWithTheirDelays) {
  frames->show();
  EXPECT_FALSE(frames->FramesClosed);
  Choose(frSolid);
  // The margin starts at 150, so one step up shows 151.
  frames->UpDown1->Step(1);
  EXPECT_EQ(frames->Edit1->text(), "151");
  EXPECT_EQ(frames->Timer1->Interval(), 300);

  Choose(frBrushstrokes);
  // The timer is cleared first so the test can see whether the held step arms it. Under brush
  // strokes it does not, and the preview waits for the mouse-up.
  frames->Timer1->SetInterval(0);
  frames->UpDown1->Step(1);  // held: no preview yet
  EXPECT_EQ(frames->Timer1->Interval(), 0);
  frames->UpDown1MouseUp();
  EXPECT_EQ(frames->Timer1->Interval(), 100);

  frames->Image2Click();
  EXPECT_EQ(frames->Timer1->Interval(), 50);
  frames->TrackBars[0]->setValue(-40);
  EXPECT_EQ(frames->Timer1->Interval(), 200);
  // The track bar's tooltip shows its value.
  EXPECT_EQ(frames->TrackBars[0]->toolTip(), "-40");

  // Typed digits become the margin; Enter is swallowed and closes.
  frames->Edit1->setText("");
  // The edit was cleared first, so typing "42" makes the margin 42.
  Type(frames->Edit1, "42");
  EXPECT_EQ(frames->UpDown1->Position, 42);
  EXPECT_EQ(frames->Timer1->Interval(), 500);
  // A non-digit key is refused and the margin stays 42.
  Type(frames->Edit1, "x");
  EXPECT_EQ(frames->UpDown1->Position, 42);
  // Enter hides the window, marks it closed and disarms the preview (interval 0).
  Type(frames->Edit1, Qt::Key_Return, "\r");
  EXPECT_FALSE(frames->isVisible());
  EXPECT_TRUE(frames->FramesClosed);
  EXPECT_EQ(frames->Timer1->Interval(), 0);
}

// The realistic and coloured list items carry the picture number that the arrows set.
TEST_F(FramesWindowTest, PictureNumbersNameTheListItems) {
  frames->show();
  Choose(frRealistic);
  // Real clicks on the arrows: the list names the number the click made.
  ClickWidget(frames->UpDown2->Up);
  // One click up from 1 gives 2 and arms the 300 ms preview.
  EXPECT_EQ(frames->UpDown2->Position, 2);
  EXPECT_EQ(frames->Timer1->Interval(), 300);
  // The English caption ends in a blank: two blanks before the number.
  EXPECT_EQ(frames->ComboBox1->itemText(frRealistic), "Realistic frame  2");
  ClickWidget(frames->UpDown2->Up);
  ClickWidget(frames->UpDown2->Up);
  // From 2, up, up, down ends on 3, and the selected item stays the realistic one.
  ClickWidget(frames->UpDown2->Down);
  EXPECT_EQ(frames->ComboBox1->itemText(frRealistic), "Realistic frame  3");
  EXPECT_EQ(frames->ComboBox1->currentIndex(), frRealistic);
  Choose(frColored);
  ClickWidget(frames->UpDown3->Up);
  // The coloured caption has a single blank before its number.
  EXPECT_EQ(frames->ComboBox1->itemText(frColored), "Colored frame 2");
  // A mouse-up under another style leaves the items.
  frames->UpDown2MouseUp();
  EXPECT_EQ(frames->ComboBox1->itemText(frRealistic), "Realistic frame  3");
  EXPECT_EQ(frames->Choice().RealisticPicture, 3);
  EXPECT_EQ(frames->Choice().ColouredPicture, 2);
}

// The fill and line colours are stored on Form4. They start black and white, and each Image2Click
// swaps them.
TEST_F(FramesWindowTest, ColoursLiveOnTheParametersWindow) {
  EXPECT_EQ(Form4->FrameFillColor, clBlack);
  EXPECT_EQ(Form4->FrameLineColor, clWhite);
  frames->Image2Click();
  EXPECT_EQ(Form4->FrameFillColor, clWhite);
  EXPECT_EQ(Form4->FrameLineColor, clBlack);
  frames->Image2Click();
  EXPECT_EQ(Form4->FrameFillColor, clBlack);
  EXPECT_EQ(Form4->FrameLineColor, clWhite);

  answer = RGB(10, 20, 30);
  // The dialog is offered the current fill (black) and its answer becomes the new fill.
  frames->Shape1Click();
  EXPECT_EQ(Form4->FrameFillColor, RGB(10, 20, 30));
  answer.reset();  // cancelled
  // A cancelled dialog leaves the line colour white. The line dialog was offered white, the
  // current line colour.
  frames->Shape2Click();
  EXPECT_EQ(Form4->FrameLineColor, clWhite);
  EXPECT_EQ(offered, (std::vector<TColor>{clBlack, clWhite}));
  // The fill swatch repaints in the chosen colour.
  EXPECT_EQ(frames->Shape1->palette().color(QPalette::Window), QColor(10, 20, 30));
}

// On a flat grey-90 picture with margin 40, the test checks the pixels that tell each style's
// preview apart.
TEST_F(FramesWindowTest, PreviewOfEachStyle) {
  UsePictures(Flat(300, 200, 90), Flat(300, 200, 90));
  form->ScrollBox1->SetPictureSize(300, 200);  // shown at its natural size
  frames->show();
  frames->UpDown1->Position = 40;  // half 20
  auto tick = [&](int style) {
    Choose(style);
    // The test ticks the timer by hand and reads back the picture it built.
    frames->Timer1->Tick();
    return frames->Preview;
  };
  const Bitmap24 solid = tick(frSolid);
  // Columns 0 to 19 are black (border and fill), and the source starts at column 20.
  EXPECT_EQ(At(solid, 0, 0), Grey(0));   // the border
  EXPECT_EQ(At(solid, 1, 100), Grey(0));
  EXPECT_EQ(At(solid, 5, 5), Grey(0));   // the fill colour
  EXPECT_EQ(At(solid, 30, 30), Grey(90));  // the source from (20, 20)
  EXPECT_EQ(At(solid, 19, 100), Grey(0));
  EXPECT_EQ(At(solid, 20, 100), Grey(90));

  const Bitmap24 lined = tick(frLined);
  // The white line sits at row and column 18, with black fill still at 17.
  EXPECT_EQ(At(lined, 18, 100), Grey(255));  // the line, in white
  EXPECT_EQ(At(lined, 100, 18), Grey(255));
  EXPECT_EQ(At(lined, 17, 100), Grey(0));

  // The realistic frame's corner: the opening's corner is filled with the
  // fill colour and the source sits half a margin in.
  const Bitmap24 realistic = tick(frRealistic);
  // Scanning up column 180 from the bottom, the first pixel that is neither the grey source nor
  // the black fill is the frame picture's edge, t. The source shows again 21 rows below it and the
  // fill 5 rows below it.
  int t = -1;
  for (int y = 199; y >= 0 && t < 0; --y)
    if (!(At(realistic, 180, y) == Grey(90)) && !(At(realistic, 180, y) == Grey(0))) t = y;
  ASSERT_GT(t, 20);
  EXPECT_LT(t, 150);
  EXPECT_EQ(At(realistic, 180, t + 21), Grey(90));
  EXPECT_EQ(At(realistic, 180, t + 5), Grey(0));

  const Bitmap24 plain = tick(frColored);
  // Track bar 0 moves red and track bar 1 moves green. At ±255 the frame's red is full and its
  // green gone, while a pixel inside the opening is the same as before.
  frames->TrackBars[0]->setValue(255);
  frames->TrackBars[1]->setValue(-255);
  const Bitmap24 shifted = tick(frColored);
  // Only the frame changes: its red channel up, green gone.
  EXPECT_EQ(At(shifted, 180, 180), At(plain, 180, 180));
  EXPECT_EQ(At(shifted, 5, 100).G, 0);
  EXPECT_EQ(At(shifted, 5, 100).R, 255);

  // The triptych in a band through the middle: 2 x 40 + 300 + 150 wide,
  // 80 + 200 high: k = 52, rows 48..151 on a white ground.
  const Bitmap24 triptych = tick(frTriptych);
  // Rows above 48 are the white ground. Row 48 is the triptych's black border.
  EXPECT_EQ(At(triptych, 100, 20), Grey(255));
  EXPECT_EQ(At(triptych, 100, 47), Grey(255));
  EXPECT_EQ(At(triptych, 10, 48), Grey(0));
  // The expected band is AddTriptych on the same picture, stretched over rows 48 to 151 of a white
  // 200x200 ground. Columns 2 to 197 are compared.
  Bitmap24 expected = Flat(300, 200, 90);
  ASSERT_EQ(AddTriptych(expected, 40, 75, clBlack), TFramingOutcome::Framed);
  Bitmap24 band = Flat(200, 200, 255);
  StretchDraw(band, TRect{0, 48, 200, 152}, expected);
  for (int y = 48; y < 152; ++y)
    for (int x = 2; x < 198; ++x) ASSERT_EQ(At(triptych, x, y), At(band, x, y)) << x << "," << y;
}

// The stroke painter is replaced by a recorder. It checks the form is Busy while painting, records
// its arguments and fills the strokes red.
TEST_F(FramesWindowTest, BrushStrokePreviewPaintsTwoBandsWithTheirSizes) {
  UsePictures(Flat(300, 200, 90), Flat(300, 200, 90));
  struct Call {
    int w, h, size, maximum, density, edge, precision;
  };
  std::vector<Call> calls;
  form->Seams.PaintRandomStrokes = [&](Bitmap24& s, Bitmap24& d, int size, int maximum, int density, int edge,
                                            int precision) {
    EXPECT_TRUE(form->Busy);
    calls.push_back({s.Width(), s.Height(), size, maximum, density, edge, precision});
    d.Fill(RGB(200, 0, 0));
  };
  frames->show();
  Choose(frBrushstrokes);
  frames->UpDown1->Position = 8;
  frames->Timer1->Tick();
  // Margin 8 gives band 10. The top band is 200x10 with size 23 and the left band 10x200 with size
  // 21, matching BrushPreviewBands(8).
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].w, 200);
  EXPECT_EQ(calls[0].h, 10);
  EXPECT_EQ(calls[0].size, 23);
  EXPECT_EQ((std::array{calls[0].maximum, calls[0].density, calls[0].edge, calls[0].precision}),
            (std::array{190, 0, 40, 150}));
  EXPECT_EQ(calls[1].w, 10);
  EXPECT_EQ(calls[1].h, 200);
  EXPECT_EQ(calls[1].size, 21);
  EXPECT_EQ((std::array{calls[1].maximum, calls[1].density, calls[1].edge, calls[1].precision}),
            (std::array{230, 0, 55, 150}));
  // Busy is cleared when painting ends, but FinishingBusy stays set.
  EXPECT_FALSE(form->Busy);
  EXPECT_TRUE(form->FinishingBusy);  // until the next idle moment
  // The strokes take the band up to g div 2 + 1, then fade over 20 pixels.
  EXPECT_EQ(At(frames->Preview, 100, 6), (Bgr{0, 0, 200}));
  EXPECT_EQ(At(frames->Preview, 100, 30), Grey(90));

  calls.clear();
  // From a margin of 350 no band is painted, so the painter is never called.
  frames->UpDown1->Position = 350;
  frames->Timer1->Tick();
  EXPECT_TRUE(calls.empty());

  // Closed while painting: the second band is not painted.
  frames->UpDown1->Position = 100;
  // This painter closes the window during the first band. The preview stops after that one call
  // and still clears Busy.
  form->Seams.PaintRandomStrokes = [&](Bitmap24&, Bitmap24&, int size, int, int, int, int) {
    calls.push_back({0, 0, size, 0, 0, 0, 0});
    frames->close();
  };
  frames->Timer1->Tick();
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(form->Busy);
}

// Draw(14) runs the finishing stage with UseFrame on, using the style and numbers set in the
// window.
TEST_F(FramesWindowTest, FinalStageFramesWithTheWindowsChoice) {
  const Bitmap24 source = MakePicture(400, 300, [](int x, int y) { return Bgr{uint8_t(x), uint8_t(y), 50}; });
  params.UseFrame = true;

  // A solid mat in black by default.
  UsePictures(source, source);
  Choose(frSolid);
  frames->UpDown1->Position = 150;
  Draw(14);
  // Margin 150 on a 400-wide source gives 550. Source (125,125) lands at (200,200), so the source
  // sits 75 (half the margin) in on both axes.
  ASSERT_EQ(form->Image2.Width(), 550);
  EXPECT_EQ(At(form->Image2, 10, 10), Grey(0));
  EXPECT_EQ(At(form->Image2, 200, 200), At(source, 125, 125));

  // The realistic frame 2: the mat, its shadows, then the frame picture.
  struct Case {
    int style;
    int number;
  };
  // For realistic 2 and coloured 3, the expected size comes from placing a 420x320 picture (source
  // plus margin 20) in the named built-in frame picture.
  for (const Case c : {Case{frRealistic, 2}, Case{frColored, 3}}) {
    SCOPED_TRACE(c.style);
    UsePictures(source, source);
    Choose(c.style);
    frames->UpDown1->Position = 20;
    frames->UpDown2->Position = c.number;
    frames->UpDown3->Position = c.number;
    frames->TrackBars[2]->setValue(c.style == frColored ? 100 : 0);
    Draw(14);
    Bitmap24 frame = DecodePicture(BuiltInPictureFile(c.style == frRealistic ? "Frame2.jpg" : "Frame8.jpg"));
    TFramePlacement place;
    ASSERT_TRUE(PlaceInFrame(frame.Width(), frame.Height(), FindFrameOpening(frame), 420, 320, place));
    EXPECT_EQ(form->Image2.Width(), place.Width);
    EXPECT_EQ(form->Image2.Height(), place.Height);
    EXPECT_EQ(form->ResultWidth, place.Width);
    // The source sits half the margin (10) inside the placed opening.
    EXPECT_EQ(At(form->Image2, place.X + 10 + 200, place.Y + 10 + 150), At(source, 200, 150));
    // The coloured frame's blue rises with the offset.
    if (c.style == frColored) {
      // Track bar 2 at 100 lifts the frame's blue at its left edge to at least 100.
      EXPECT_GE(At(form->Image2, 3, place.Height / 2).B, 100);
    }
  }

  UsePictures(source, source);
  Choose(frTriptych);
  frames->UpDown1->Position = 150;
  frames->UpDown5->Position = 20;
  Draw(14);
  // With margin 150 and distance 20: width 400 + 40 + 150 − 1 = 589 and height 300 + 150 = 450.
  EXPECT_EQ(form->Image2.Width(), 400 + 40 + 150 - 1);
  EXPECT_EQ(form->Image2.Height(), 450);
  // A source pixel at column 133 + 50 lands at 75 + 133 + 20 + 50: half the margin, 133 columns of
  // source, then the 20-pixel distance.
  EXPECT_EQ(At(form->Image2, 75 + 133 + 20 + 50, 75 + 50), At(source, 133 + 50, 50));
}

TEST_F(FramesWindowTest, AFramedSizeBeyondTheMemoryLeftShowsTheMessageAndKeepsTheResult) {
  ScriptedDialogs dialogs;
  Bitmap24 result = Flat(3000, 2000, 90);
  // The pool is released first so InUse() counts only live pictures before the budget is narrowed.
  PictureMemory::ReleasePool();
  const size_t budget = PictureMemory::Budget();
  // Room for the frame picture and its copy, not for the framed result.
  PictureMemory::SetBudget(PictureMemory::InUse() + 12000000);
  const bool framed = frames->AddFrame(result, 1);
  // The budget is restored before any check, so a failed check cannot leave later tests short of
  // memory.
  PictureMemory::SetBudget(budget);
  EXPECT_FALSE(framed);
  EXPECT_EQ(result.Width(), 3000);
  // The result keeps its size, and exactly one not-enough-memory message is shown.
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{NotEnoughMemoryMessage}));

  Bitmap24 wide = Flat(32000, 2, 90);
  // The triptych also fails with a message, leaving the 32000-wide picture as it was.
  EXPECT_FALSE(frames->AddTriptych(wide, 1000));
  EXPECT_EQ(wide.Width(), 32000);
  EXPECT_EQ(dialogs.Texts().size(), 2u);
}

// Each window value is written through the settings text and read back into a fresh window.
TEST_F(FramesWindowTest, FramesSectionSurvivesAWriteAndARead) {
  const std::vector<std::string> headers = form->WindowSettings.Headers();
  EXPECT_NE(std::find(headers.begin(), headers.end(), "[Frames]"), headers.end());
  Choose(frColored);
  frames->UpDown2->Position = 7;
  frames->UpDown3->Position = 4;
  frames->UpDown4->Position = 2;
  frames->TrackBars[0]->setValue(-12);
  frames->TrackBars[1]->setValue(34);
  frames->TrackBars[2]->setValue(255);
  Form4->FrameFillColor = RGB(1, 2, 3);
  Form4->FrameLineColor = RGB(4, 5, 6);
  frames->Edit1->setText("321");
  // EditChanged passes the typed margin and distance on to their up-downs.
  frames->EditChanged(1);
  frames->Edit2->setText("12");
  frames->EditChanged(2);
  TSettings out;
  form->WindowSettings.CollectAll(out);
  const TSettings in = ParseSettings(FormatSettings(out));

  // A fresh window and default colours make sure only the read settings can restore the values.
  delete Form5;
  Form5 = frames = new TForm5;
  Form4->FrameFillColor = clBlack;
  Form4->FrameLineColor = clWhite;
  form->WindowSettings.ApplyAll(in);
  EXPECT_EQ(frames->ComboBox1->currentIndex(), frColored);
  EXPECT_EQ(form->FrameType, frColored);
  EXPECT_EQ(frames->UpDown2->Position, 7);
  EXPECT_EQ(frames->UpDown3->Position, 4);
  EXPECT_EQ(frames->UpDown4->Position, 2);
  EXPECT_EQ(frames->TrackBars[0]->value(), -12);
  EXPECT_EQ(frames->TrackBars[1]->value(), 34);
  EXPECT_EQ(frames->TrackBars[2]->value(), 255);
  EXPECT_EQ(Form4->FrameFillColor, RGB(1, 2, 3));
  EXPECT_EQ(Form4->FrameLineColor, RGB(4, 5, 6));
  EXPECT_EQ(frames->UpDown1->Position, 321);
  EXPECT_EQ(frames->Edit1->text(), "321");
  EXPECT_EQ(frames->UpDown5->Position, 12);

  // Junk in the margin text keeps the design value; no file keeps the defaults.
  TSettings junk = in;
  junk.FrameMarginText = "abc";
  delete Form5;
  Form5 = frames = new TForm5;
  form->WindowSettings.ApplyAll(junk);
  EXPECT_EQ(frames->UpDown1->Position, 150);
  EXPECT_EQ(frames->Edit1->text(), "150");
  // Empty settings give the lined style and the black and white colours.
  form->WindowSettings.ApplyAll(TSettings{});
  EXPECT_EQ(frames->ComboBox1->currentIndex(), frLined);
  EXPECT_EQ(Form4->FrameFillColor, clBlack);
  EXPECT_EQ(Form4->FrameLineColor, clWhite);
}

// LoadFrameChoice reads the style from the form and the margin from the window without showing it.
// While the window is hidden, a tick leaves Busy unset.
TEST_F(FramesWindowTest, TheFinalStageActivatesTheWindowWithoutShowingIt) {
  form->FrameType = frTriptych;
  frames->UpDown1->Position = 60;
  const TFrameChoice choice = form->Seams.LoadFrameChoice();
  EXPECT_EQ(choice.Style, frTriptych);
  EXPECT_EQ(choice.Margin, 60);
  EXPECT_FALSE(frames->isVisible());
  // Its preview does not run while it is hidden.
  frames->Timer1->Tick();
  EXPECT_FALSE(form->Busy);
}
