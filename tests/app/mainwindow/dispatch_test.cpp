// "Draw!" end to end on the offscreen main window: the dispatch tick and its
// guards, the render methods and their one failure path, the final stage,
// the history and the stop question.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <memory>
#include <set>

#include "automation/U_batch.h"
#include "imaging/core/drawing.h"
#include "imaging/filters/finishing.h"
#include "imaging/core/primitives.h"
#include "imaging/core/random.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/idle.h"
#include "platform/pump.h"
#include "platform/timer.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/app/draw_fixture.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"

namespace {

// The tests read this value back as Bgr{0, 0, 255}, so a TColor keeps red in its low byte; the
// final-stage tests use it as the mat colour.
constexpr TColor Red = 0x0000FF;

// The subclasses below get the form, params, UsePictures and Draw helpers of DrawFixture through
// this name, so they all start from the same main window.
class DispatchTest : public DrawFixture {};

TEST_F(DispatchTest, DrawArmsTheTimerAndTheTickWaitsForTheIdleMomentAndAnyPreview) {
  // The step count is taken first so that each held-back tick can be shown to add no history step.
  const int steps = form->History.Pos();
  ASSERT_TRUE(form->RequestDraw());
  EXPECT_EQ(form->Timer1->Interval(), 400);
  EXPECT_TRUE(form->AbortRendering());

  form->Timer1->Tick();  // AbortRendering still set
  EXPECT_EQ(form->History.Pos(), steps);
  EXPECT_EQ(form->Timer1->Interval(), 400);

  // Clearing the flag by hand stands for the idle moment, which would otherwise clear it; until
  // then every tick returns at once.
  form->SetAbortRendering(false);
  // A non-zero PreviewBusy alone must hold the render back, even with the abort flag clear.
  Form4->PreviewBusy = 3;
  form->Timer1->Tick();
  EXPECT_EQ(form->History.Pos(), steps);
  Form4->PreviewBusy = 0;
  form->PreviewRunning = true;  // a preview of effect 0
  form->Timer1->Tick();
  EXPECT_EQ(form->History.Pos(), steps);
  // A held-back tick leaves the interval at 400, so the timer keeps trying until every guard is
  // clear.
  EXPECT_EQ(form->Timer1->Interval(), 400);

  form->PreviewRunning = false;
  // With every guard clear, one tick renders: one more history step, an interval of 0 to stop the
  // timer, and the busy flag and ResultIsSource cleared.
  form->Timer1->Tick();
  EXPECT_EQ(form->History.Pos(), steps + 1);
  EXPECT_EQ(form->Timer1->Interval(), 0);
  EXPECT_EQ(form->Label4->text().toStdString(), "Frame, texture and text only   ");
  EXPECT_FALSE(form->Busy);
  EXPECT_FALSE(form->ResultIsSource);
}

// This runs the real event loop. 900 ms holds more than two 400 ms intervals, so a timer left
// running after its render would render twice; OnFinishing counts the renders.
TEST_F(DispatchTest, TheIdleMomentLetsExactlyOneRenderRun) {
  form->show();
  RunLoopFor(50);
  const int steps = form->History.Pos();
  int renders = 0;
  form->Seams.OnFinishing = [&](int) { ++renders; };
  ASSERT_TRUE(form->RequestDraw());
  RunLoopFor(900);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(form->History.Pos(), steps + 1);
  EXPECT_FALSE(form->Timer1->Running());
}

// With the batch window open, RequestDraw returns false and neither arms the timer nor sets the
// abort flag.
TEST_F(DispatchTest, DrawDoesNothingButCloseWhileTheBatchWindowIsOpen) {
  Form2->show();
  EXPECT_FALSE(form->RequestDraw());
  EXPECT_EQ(form->Timer1->Interval(), 0);
  EXPECT_FALSE(form->AbortRendering());
}

TEST_F(DispatchTest, EveryRunRestoresTheZoomAndEndsWithAStepAndTheLabel) {
  // Zoom 40 is set once and must survive each of the three runs below.
  form->SetZoom(40);
  const int steps = form->History.Pos();
  Draw(14);
  EXPECT_EQ(form->Zoom(), 40);
  EXPECT_EQ(form->History.Pos(), steps + 1);

  // Aborted in the middle: still the zoom, a step and the label.
  form->Seams.OnFinishing = [&](int) { form->SetAbortRendering(true); };
  // The frame and the text are asked for but never come, because OnFinishing sets the abort flag
  // before the final stage; ReshowParameters, which a framed run sets, stays false.
  params.UseFrame = true;
  params.UseText = true;
  int texts = 0;
  form->Seams.LoadFrameChoice = [] { return TFrameChoice{frSolid, 150, 0, 0}; };
  form->Seams.AddText = [&] { ++texts; };
  form->ReshowParameters = false;
  Draw(14);
  EXPECT_EQ(form->Zoom(), 40);
  EXPECT_EQ(form->History.Pos(), steps + 2);
  EXPECT_EQ(form->Label4->text().toStdString(), "Frame, texture and text only   ");
  // The width equals the source width, so no 150-pixel mat was added.
  EXPECT_EQ(form->Image2.Width(), form->SourceWidth);  // no frame
  EXPECT_EQ(texts, 0);
  EXPECT_FALSE(form->ReshowParameters);
  EXPECT_TRUE(form->ActionMainMenuBar1->isVisibleTo(form));
  EXPECT_FALSE(form->Busy);

  // An id outside 0..29 renders nothing but closes the run.
  form->Seams.OnFinishing = {};
  // The abort flag left over from the run above is cleared, so that id 30 is closed by its range
  // and not by the flag.
  form->SetAbortRendering(false);
  const Bitmap24 before = form->Image2;
  // 30 is the first id past 0..29; the picture stays the same, yet the run still adds its step.
  Draw(30);
  EXPECT_EQ(form->History.Pos(), steps + 3);
  EXPECT_TRUE(form->Image2.SamePixels(before));
  EXPECT_FALSE(form->Busy);
}

// Pencil sketch 4 repaints the result pane about every 500 strokes when its
// pump would run events (here always: no throttle); the pane converts at
// most once per interval of its clock, which here moves 10 ms a repaint,
// and shows the finished picture at the end.
TEST_F(DispatchTest, ALiveRenderConvertsTheResultPaneAtMostOncePerIntervalAndEndsOnTheFinishedPicture) {
  // The pump interval is set to 0 for the test and put back by the destructor, even when an ASSERT
  // returns early.
  struct Unthrottled {
    int Was = Pump::Interval();
    Unthrottled() { Pump::SetInterval(0); }
    ~Unthrottled() { Pump::SetInterval(Was); }
  } unthrottled;
  form->show();
  RunLoopFor(50);
  // The stroke picture is a bar from column 8 to 91 and row 46 to 53, on white. Its grey is 60 +
  // (x % 7) * 5, so it runs 60, 65, ... 90 and repeats every 7 columns.
  const Bitmap24 stroke = MakePicture(100, 100, [](int x, int y) {
    return (y >= 46 && y <= 53 && x >= 8 && x <= 91) ? Grey(static_cast<uint8_t>(60 + (x % 7) * 5)) : Grey(255);
  });
  ProgramRenderHost& host = TheRenderHost();
  // Both pencil stroke names get the bar; any other name gets null.
  host.Pictures = [&](std::string_view name) -> const Bitmap24* {
    return name == "PencilStroke" || name == "PencilStroke2" ? &stroke : nullptr;
  };
  UsePictures(NoisePicture(300, 200, 7), NoisePicture(300, 200, 8));
  long long now = 0;
  // The pane clock only moves when a repaint adds 10 ms, so the pane's time depends on the work
  // done and not on the wall clock.
  SetPaneClock([&] { return now; });
  int repaints = 0;
  // The real repaint is kept so the wrapper still calls it, and it is put back once the run ends.
  const auto repaint = host.ResultPaneRepaint;
  host.ResultPaneRepaint = [&] {
    ++repaints;
    now += 10;
    repaint();
  };
  TPane* pane = form->ScrollBox2;
  const int before = pane->DisplayImageBuilds();
  Draw(23);
  const int during = pane->DisplayImageBuilds() - before;
  host.ResultPaneRepaint = repaint;
  EXPECT_FALSE(form->Busy);
  EXPECT_GT(repaints, 50);
  // These are the bounds on builds made during the run: with 100 repaints, at most 12 and at least
  // 5.
  EXPECT_LE(during, repaints / 10 + 2);
  EXPECT_GE(during, repaints / 20);  // the drawing did show as it grew

  // Work over, the next paint shows the finished picture, pixel for pixel.
  const QImage shot = pane->grab().toImage();
  const TPanePicture pic = pane->Picture();
  ASSERT_EQ(pic.Width, form->Image2.Width());
  int differing = 0;
  for (int y = 0; y < pic.Height; ++y)
    for (int x = 0; x < pic.Width; ++x) {
      const QPoint at(pic.Left + x, pic.Top + y);
      // Points that fall outside the grabbed area are skipped; the rest must match exactly.
      if (!shot.rect().contains(at)) continue;
      const uint8_t* p = form->Image2.Row(y) + 3 * x;
      // Image2 keeps its bytes in blue, green, red order, so p[2] is the red given to qRgb.
      differing += shot.pixel(at) != qRgb(p[2], p[1], p[0]);
    }
  EXPECT_EQ(differing, 0);
  // The default pane clock is put back so the tests that follow use real time.
  SetPaneClock({});
}

// The finishing stage ends every effect's render but those that soften and
// texture on their own: with the paper texture on, the result is the
// finishing of the result of the same render with it off, and the eight are
// never finished a second time.
TEST_F(DispatchTest, EveryEffectButTheEightThatFinishThemselvesEndsInTheFinishingStage) {
  // These eight ids apply softening and texture themselves; their textured result must differ from
  // the plain result finished twice.
  const std::set<int> ownFinishing = {0, 1, 2, 3, 5, 6, 18, 24};
  // Their edge strokes follow the texture option too, before the finishing.
  const std::set<int> optionsInside = {4, 15, 16, 27};
  const Bitmap24 source = NoisePicture(48, 36, 5), result = NoisePicture(48, 36, 6);
  // Each id must also have its own row in FinalRenderTable, in id order.
  for (int id = 0; id < EffectCount; ++id) {
    EXPECT_EQ(TForm1::FinalRenderTable[static_cast<size_t>(id)].Id, id);
    auto drawn = [&](bool texture) {
      UsePictures(source, result);
      params.UseTexture = texture;
      params.TextureStrength = 0;
      // The seed is reset before each run, so the plain and textured renders draw the same random
      // strokes and differ only by the texture option.
      RandSeed = 77;
      ScriptedDialogs dialogs;
      Draw(id);
      EXPECT_TRUE(dialogs.requests.empty()) << id;
      EXPECT_EQ(form->Image2.Width(), 48) << id;
      EXPECT_FALSE(form->Busy) << id;
      return form->Image2;
    };
    // The plain run comes first; the textured run starts again from the same two pictures, since
    // drawn calls UsePictures each time.
    const Bitmap24 plain = drawn(false), textured = drawn(true);
    Bitmap24 once, twice;
    // once is the finishing stage applied to the plain render, and twice is that stage applied a
    // second time.
    ApplyFinishingOptions(plain, once, params, TheRenderHost());
    ApplyFinishingOptions(once, twice, params, TheRenderHost());
    if (ownFinishing.count(id)) {
      EXPECT_NE(PixelDigest(textured), PixelDigest(twice)) << id;  // never finished a second time
    } else if (optionsInside.count(id)) {
      EXPECT_NE(PixelDigest(textured), PixelDigest(plain)) << id;
    } else {
      // For every other id, the textured render is exactly the plain render passed once through
      // the finishing stage.
      EXPECT_EQ(PixelDigest(textured), PixelDigest(once)) << id;
    }
  }
  params.UseTexture = false;
}

TEST_F(DispatchTest, AFailedRenderRestoresTheResultRecordsNothingAndTellsWhy) {
  UsePictures(NoisePicture(64, 48, 1), NoisePicture(64, 48, 2));
  const Bitmap24 current = DecodeHistoryPicture(*form->History.CurrentStep(hkResult));
  form->SetZoom(60);
  const int steps = form->History.Pos();
  // Effect 13's work copies are the first allocations of its run.
  PictureMemory::SetFailureHook([armed = true](size_t) mutable { return std::exchange(armed, false); });
  ScriptedDialogs dialogs;
  Draw(13);
  // Exactly one not-enough-memory message is shown.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{NotEnoughMemoryMessage});
  EXPECT_EQ(form->History.Pos(), steps);
  EXPECT_TRUE(form->Image2.SamePixels(current));
  EXPECT_FALSE(form->Busy);
  // A failure sets both the abort flag and the batch stop flag of the batch window.
  EXPECT_TRUE(Form2->AbortRendering);
  EXPECT_TRUE(Form2->StopBatch);
  EXPECT_EQ(form->Zoom(), 60);
  EXPECT_FALSE(form->ProgressBar1->isVisibleTo(form));
  EXPECT_TRUE(form->ActionMainMenuBar1->isVisibleTo(form));
  EXPECT_TRUE(form->ScrollBox2->Picture().Visible);
}

TEST_F(DispatchTest, TheTurnedSketchsOwnMemoryFailureTakesTheSameWay) {
  UsePictures(NoisePicture(60, 40, 3), NoisePicture(60, 40, 4));
  const Bitmap24 current = DecodeHistoryPicture(*form->History.CurrentStep(hkResult));
  const int steps = form->History.Pos();
  // The turned picture is larger than the source: only it fails.
  const size_t sourceBytes = Bitmap24::StrideFor(60) * 40;
  PictureMemory::SetFailureHook([=](size_t bytes) { return bytes > sourceBytes; });
  ScriptedDialogs dialogs;
  Draw(0);
  // The hook is removed right after the run, so it cannot fail allocations in later tests.
  PictureMemory::SetFailureHook({});
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{NotEnoughMemoryMessage});  // once
  EXPECT_EQ(form->History.Pos(), steps);
  EXPECT_EQ(form->Image2.Width(), 60);
  EXPECT_TRUE(form->Image2.SamePixels(current));
  EXPECT_FALSE(form->Busy);
}

TEST_F(DispatchTest, MergeReadsTheOverlapUnscaledWhenTheResultIsSmaller) {
  // The result is 20x10 inside a 40x30 source, so the centred offset is (40 − 20) / 2 = 10 across
  // and (30 − 10) / 2 = 10 down.
  const Bitmap24 source = NoisePicture(40, 30, 7);
  const Bitmap24 result = NoisePicture(20, 10, 8);
  UsePictures(source, result);
  Draw(13);
  // What the blend sees: white, with the result at its centred offset.
  Bitmap24 out(40, 30);
  ::Draw(out, 10, 10, result);
  TEffectParameters p = form->EffectParameters();
  // Busy is set only for the direct blend call and cleared after it, so the test ends with the
  // form idle.
  form->Busy = true;
  AlphaBlendImages(source, out, p, TheRenderHost());
  form->Busy = false;
  Bitmap24 expected;
  // Effect 13 is not one that finishes itself, so the expected picture is the blend passed through
  // the finishing stage.
  ApplyFinishingOptions(out, expected, p, TheRenderHost());
  EXPECT_TRUE(form->Image2.SamePixels(expected));
}

// --- The final stage ---------------------------------------------------------------

class FinalStageTest : public DispatchTest {
 protected:
  // Each final-stage test starts with a red mat, black lines and the frame on; UseFrame then picks
  // the style and the margin.
  void SetUp() override {
    DispatchTest::SetUp();
    Form4->FrameFillColor = Red;
    Form4->FrameLineColor = clBlack;
    params.UseFrame = true;
  }
  void UseFrame(int style, int margin) {
    // Every frame choice here shares the same last two fields, 1 and 2; only the style and the
    // margin change.
    form->Seams.LoadFrameChoice = [=] { return TFrameChoice{style, margin, 1, 2}; };
  }
};

// A margin of 150 turns 400x300 into 550x450, 75 pixels a side, yet columns 75 and 76 still show
// the mat red and the grey picture starts at column 77.
TEST_F(FinalStageTest, SolidMarginPutsThePictureInTheMatWithTwoOutlinePixels) {
  UsePictures(MakePicture(400, 300, [](int, int) { return Grey(100); }), Bitmap24(400, 300));
  UseFrame(frSolid, 150);
  Draw(14);
  ASSERT_EQ(form->Image2.Width(), 550);
  ASSERT_EQ(form->Image2.Height(), 450);
  EXPECT_EQ(form->ResultWidth, 550);
  EXPECT_EQ(PixelAt(form->Image2, 10, 10), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(form->Image2, 75, 75), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(form->Image2, 76, 200), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(form->Image2, 77, 200), Grey(100));
  EXPECT_EQ(PixelAt(form->Image2, 300, 300), Grey(100));
  // A framed run sets ReshowParameters.
  EXPECT_TRUE(form->ReshowParameters);
}

// With the same margin, the lined style draws a one-pixel black line at column 72 and at row 72,
// with mat red on both sides.
TEST_F(FinalStageTest, LinedFrameDrawsOneLineSeventyTwoPixelsIn) {
  UsePictures(MakePicture(400, 300, [](int, int) { return Grey(100); }), Bitmap24(400, 300));
  UseFrame(frLined, 150);
  Draw(14);
  EXPECT_EQ(PixelAt(form->Image2, 72, 200), Grey(0));
  EXPECT_EQ(PixelAt(form->Image2, 71, 200), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(form->Image2, 73, 200), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(form->Image2, 200, 72), Grey(0));
}

// Margin 0 leaves the drawn result equal to the source, with no mat.
TEST_F(FinalStageTest, MarginZeroChangesNothingAndTheTriptychGetsTheMargin) {
  const Bitmap24 source = NoisePicture(50, 40, 9);
  UsePictures(source, Bitmap24(50, 40));
  UseFrame(frSolid, 0);
  Draw(14);
  EXPECT_TRUE(form->Image2.SamePixels(source));

  int triptychMargin = -1;
  // The triptych hook gets the unmatted 50-pixel picture and the margin of 30, and no mat is added
  // after it, so the width stays 50.
  form->Seams.AddTriptych = [&](Bitmap24& r, int margin) {
    EXPECT_EQ(r.Width(), 50);  // no mat first
    triptychMargin = margin;
  };
  UseFrame(frTriptych, 30);
  Draw(14);
  EXPECT_EQ(triptychMargin, 30);
  EXPECT_EQ(form->Image2.Width(), 50);
}

// 43x33 is cut to 40x30 at offset (43 − 40) / 2 = 1 and (33 − 30) / 2 = 1, so pixel (x, y) comes
// from (x + 1, y + 1) of the larger picture.
TEST_F(FinalStageTest, OddSizesAreCutAtTheCentreNotStretched) {
  const Bitmap24 source = NoisePicture(40, 30, 10);
  const Bitmap24 larger = NoisePicture(43, 33, 11);
  UsePictures(source, larger);
  params.UseFrame = false;
  // Finalize is called directly with Busy set, as inside a run, and must clear it.
  form->Busy = true;
  form->Finalize();
  ASSERT_EQ(form->Image2.Width(), 40);
  ASSERT_EQ(form->Image2.Height(), 30);
  for (int y : {0, 15, 29})
    for (int x : {0, 20, 39}) EXPECT_EQ(PixelAt(form->Image2, x, y), PixelAt(larger, x + 1, y + 1));
  EXPECT_FALSE(form->Busy);
}

TEST_F(FinalStageTest, RealisticFramesDarkenThePictureEdgeAndTheMatEdge) {
  UsePictures(MakePicture(200, 100, [](int, int) { return Grey(200); }), Bitmap24(200, 100));
  int framed = 0;
  // The realistic style must call AddFrame exactly once, with 1 as its picture argument.
  form->Seams.AddFrame = [&](Bitmap24&, int picture) {
    EXPECT_EQ(picture, 1);
    ++framed;
  };
  // Margin 40 gives a 20-pixel band on each side: the mat's outer row is darkened by 80, column 5
  // by 40, and the picture rows below the outline go from −64 at row 22 to −40 at row 25 and none
  // by row 31.
  UseFrame(frRealistic, 40);
  Draw(14);
  EXPECT_EQ(framed, 1);
  const Bitmap24& r = form->Image2;
  EXPECT_EQ(PixelAt(r, 100, 0), (Bgr{0, 0, 255 - 80}));    // the mat's edge
  EXPECT_EQ(PixelAt(r, 5, 60), (Bgr{0, 0, 255 - 40}));     // left band, column 5
  // The picture's own top edge, under the two outline rows at 20 and 21.
  EXPECT_EQ(PixelAt(r, 100, 21), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(r, 100, 22), Grey(200 - 64));
  EXPECT_EQ(PixelAt(r, 100, 25), Grey(200 - 40));
  EXPECT_EQ(PixelAt(r, 100, 31), Grey(200));
}

TEST_F(FinalStageTest, BrushStrokeBorderPaintsFourBandsWithTheFrameArguments) {
  UsePictures(MakePicture(60, 50, [](int, int) { return Grey(90); }), Bitmap24(60, 50));
  struct Call {
    int w, h, minimum, maximum, density, edge, precision;
    bool finishing;
  };
  std::vector<Call> calls;
  // The stub fills its output black, so every pixel the border strokes reach shows as black; each
  // call also records whether FinishingBusy was set.
  form->Seams.PaintRandomStrokes = [&](Bitmap24& a, Bitmap24& b, int mn, int mx, int d, int e, int p) {
    calls.push_back({a.Width(), a.Height(), mn, mx, d, e, p, form->FinishingBusy});
    b.Fill(clBlack);
  };
  UseFrame(frBrushstrokes, 5);
  Draw(14);
  // There are four calls: the first two are the full-width 65x10 top and bottom bands, and the
  // last two are 10-pixel-wide side bands with their own stroke arguments.
  ASSERT_EQ(calls.size(), 4u);
  const Bitmap24& r = form->Image2;
  ASSERT_EQ(r.Width(), 65);
  EXPECT_EQ(calls[0].w, 65);
  EXPECT_EQ(calls[0].h, 10);  // bands of 10 for margin 5
  EXPECT_EQ(calls[2].w, 10);
  for (int i : {0, 1}) {
    EXPECT_EQ(calls[i].minimum, 23);
    EXPECT_EQ(calls[i].maximum, 190);
    EXPECT_EQ(calls[i].density, 0);
    EXPECT_EQ(calls[i].edge, 40);
    EXPECT_EQ(calls[i].precision, 150);
  }
  for (int i : {2, 3}) {
    EXPECT_EQ(calls[i].minimum, 21);
    EXPECT_EQ(calls[i].maximum, 230);
    EXPECT_EQ(calls[i].edge, 55);
  }
  for (const Call& c : calls) EXPECT_TRUE(c.finishing);
  // FinishingBusy is set during every stroke call and cleared once the border is done.
  EXPECT_FALSE(form->FinishingBusy);
  // Rows 0..6 take the strokes, row 7 mixes 10 %, row 30 keeps the picture.
  EXPECT_EQ(PixelAt(r, 30, 6), Grey(0));
  // Row 7 keeps 10 % of the picture's grey 90, so 90 * 10 / 100 = 9.
  EXPECT_EQ(PixelAt(r, 30, 7), Grey(90 * 10 / 100));
  EXPECT_EQ(PixelAt(r, 30, 30), Grey(90));
  EXPECT_EQ(PixelAt(r, 30, r.Height() - 1), Grey(0));
}

// Text is added once, after the 20-pixel mat, so AddText already sees the width of the source plus
// 20.
TEST_F(FinalStageTest, TextIsWrittenOnceAfterTheFrame) {
  params.UseText = true;
  int texts = 0;
  form->Seams.AddText = [&] {
    EXPECT_EQ(form->Image2.Width(), form->SourceWidth + 20);
    ++texts;
  };
  UseFrame(frSolid, 20);
  Draw(14);
  EXPECT_EQ(texts, 1);
}

// --- History ------------------------------------------------------------------------

class HistoryFlowTest : public DispatchTest {
 protected:
  // Undo and redo are read from whether their menu actions are enabled.
  bool CanUndo() const { return form->Action("Cancel1")->isEnabled(); }
  bool CanRedo() const { return form->Action("Retablir1")->isEnabled(); }
};

// After one render, undo brings back the design at position 2 and redo brings the render back;
// each of the two resets the preview once, and neither changes the zoom.
TEST_F(HistoryFlowTest, RenderUndoRedo) {
  const Bitmap24 design = DecodeHistoryPicture(*form->History.CurrentStep(hkResult));
  params.SoftenEdges = true;
  Draw(14);
  const Bitmap24 rendered = DecodeHistoryPicture(*form->History.CurrentStep(hkResult));
  EXPECT_TRUE(CanUndo());
  EXPECT_FALSE(CanRedo());
  form->SetZoom(70);
  int resets = 0;
  form->Seams.ResetPreview = [&] { ++resets; };

  form->Annuler1Click();
  EXPECT_TRUE(form->Image2.SamePixels(design));
  EXPECT_EQ(form->History.Pos(), 2);
  EXPECT_FALSE(CanUndo());
  EXPECT_TRUE(CanRedo());
  EXPECT_EQ(form->Zoom(), 70);
  EXPECT_EQ(form->ResultWidth, design.Width());

  form->Rtablir1Click();
  EXPECT_TRUE(form->Image2.SamePixels(rendered));
  EXPECT_FALSE(CanRedo());
  EXPECT_TRUE(CanUndo());
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(form->Label4->text().toStdString(), "Frame, texture and text only   ");
}

// The source step made after the render is undone first, which brings back the source name and the
// label; the second undo brings back the design result, the oldest step.
TEST_F(HistoryFlowTest, UndoWalksBackThroughASourceStepThenTheRender) {
  const Bitmap24 designSource = form->Image1;
  const Bitmap24 designResult = DecodeHistoryPicture(*form->History.CurrentStep(hkResult));
  Draw(14);
  InvertColours(form->Image1);
  form->SourceName = "inverted";
  form->SaveToHistory(hkSource);

  form->Annuler1Click();
  EXPECT_EQ(form->SourceName, "Vellumine image");
  EXPECT_EQ(form->Image1.Width(), designSource.Width());
  EXPECT_TRUE(form->Label1->text().startsWith("Vellumine image - "));
  EXPECT_TRUE(CanUndo());
  form->Annuler1Click();
  EXPECT_TRUE(form->Image2.SamePixels(designResult));
  EXPECT_FALSE(CanUndo());
}

// A render made after an undo drops the redo branch; redo then changes nothing, and one undo
// followed by one redo comes back to the same position.
TEST_F(HistoryFlowTest, ANewStepAfterUndoDropsTheRedoBranch) {
  Draw(14);
  form->Annuler1Click();
  params.SoftenEdges = true;
  Draw(14);
  EXPECT_FALSE(CanRedo());
  const Bitmap24 now = form->Image2;
  const int pos = form->History.Pos();
  form->Rtablir1Click();  // nothing to redo
  EXPECT_EQ(form->History.Pos(), pos);
  EXPECT_TRUE(form->Image2.SamePixels(now));
  form->Annuler1Click();
  form->Rtablir1Click();
  EXPECT_EQ(form->History.Pos(), pos);
}

// A busy form ignores undo and leaves the position unchanged.
TEST_F(HistoryFlowTest, UndoAndRedoAreRefusedWhileARenderRuns) {
  Draw(14);
  form->Busy = true;
  const int pos = form->History.Pos();
  form->Annuler1Click();
  EXPECT_EQ(form->History.Pos(), pos);
  form->Busy = false;
}

// Step i is filled with grey i % 200. Pos must never go past HistoryRoomAt, and walking back must
// still show the greys in order.
TEST_F(HistoryFlowTest, SixHundredStepsStayWithinTheRoomAndWalkBackInOrder) {
  UsePictures(Bitmap24(8, 8), Bitmap24(8, 8));
  for (int i = 0; i < 600; ++i) {
    form->Image2.Fill(static_cast<TColor>((i % 200) * 0x010101));
    form->SaveToHistory(hkResult);
    ASSERT_LE(form->History.Pos(), HistoryRoomAt);
  }
  int previous = 599;
  int undos = 0;
  while (CanUndo()) {
    form->Annuler1Click();
    // previous is decremented before the check, so the first undo must show step 598, grey 198.
    --previous;
    const int grey = PixelAt(form->Image2, 4, 4).G;
    ASSERT_NEAR(grey, (previous % 200), 2) << undos;
    ++undos;
  }
  // At least 500 of the 600 steps must still be there to walk back through.
  EXPECT_GE(undos, 500);
  EXPECT_FALSE(CanUndo());
  EXPECT_TRUE(CanRedo());
}

// --- Stop and cancel -------------------------------------------------------------------

class StopTest : public DispatchTest {};

// With the stop at 50 %, progress 40 asks nothing and 50 asks once. OK sets both batch flags,
// hides the bar, brings back the main menu and shows the parameters window.
TEST_F(StopTest, ReachingTheStopPercentageAsksAndOkStopsTheRun) {
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  bool shown = false;
  form->Seams.ShowParametersWindow = [&] { shown = true; };
  form->StopPercentage = 50;
  form->Busy = true;
  form->ShowProgress(0, 100, 1, 1);
  EXPECT_TRUE(form->ActionMainMenuBar2->isVisibleTo(form));
  form->ShowProgress(40, 100, 1, 1);
  EXPECT_TRUE(dialogs.requests.empty());
  form->ShowProgress(50, 100, 1, 1);
  ASSERT_EQ(dialogs.Texts(), std::vector<std::string>{"Do you really wish to stop the process?"});
  EXPECT_EQ(dialogs.requests[0].Caption, "Interrupt process (ESC)");
  EXPECT_TRUE(Form2->AbortRendering);
  EXPECT_TRUE(Form2->StopBatch);
  EXPECT_FALSE(form->ProgressBar1->isVisibleTo(form));
  EXPECT_TRUE(form->ActionMainMenuBar1->isVisibleTo(form));
  EXPECT_TRUE(shown);
  // The percentage is kept, but progress 60 in the same run does not ask again.
  EXPECT_EQ(form->StopPercentage, 50);  // asks again next time
  form->ShowProgress(60, 100, 1, 1);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  form->Busy = false;
}

// Cancel lets the run go on with the bar shown and moves the stop to 100, both in the field and in
// the edit box, so progress 99 asks nothing.
TEST_F(StopTest, CancelLetsTheRunGoOnAndPutsTheMarkerBackAt100) {
  ScriptedDialogs dialogs(TDialogAnswer::Cancel);
  form->StopPercentage = 50;
  form->StopPercentEdit->setText("50");
  form->Busy = true;
  form->ShowProgress(0, 100, 1, 1);
  form->ShowProgress(55, 100, 1, 1);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_FALSE(Form2->AbortRendering);
  EXPECT_FALSE(Form2->StopBatch);
  EXPECT_EQ(form->StopPercentage, 100);
  EXPECT_EQ(form->StopPercentEdit->text(), "100");
  EXPECT_TRUE(form->ProgressBar1->isVisibleTo(form));
  form->ShowProgress(99, 100, 1, 1);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  form->Busy = false;
}

// With the batch window open, reaching the stop sets only the abort flag, ends the picture without
// a question and leaves the batch going.
TEST_F(StopTest, InABatchRunTheStopPercentageEndsThePictureWithoutAQuestion) {
  ScriptedDialogs dialogs;
  Form2->show();
  form->StopPercentage = 30;
  form->Busy = true;
  form->ShowProgress(0, 100, 1, 1);
  form->ShowProgress(30, 100, 1, 1);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(Form2->AbortRendering);
  EXPECT_FALSE(Form2->StopBatch);
  form->Canceloperation1Click();  // does nothing in batch mode
  EXPECT_TRUE(dialogs.requests.empty());
  form->Busy = false;
}

// With the stop left at its default of 100, reaching 100 % never asks.
TEST_F(StopTest, StopAt100NeverAsks) {
  ScriptedDialogs dialogs;
  form->Busy = true;
  form->ShowProgress(0, 100, 1, 2);
  form->ShowProgress(100, 100, 1, 2);
  form->ShowProgress(99, 100, 2, 2);
  EXPECT_TRUE(dialogs.requests.empty());
  form->Busy = false;
}

// Escape asks only when the form is busy and the batch window is closed; OK then sets the abort
// flag but not the batch stop flag, and the progress display stays shown.
TEST_F(StopTest, EscAsksOnlyWhileARenderRunsOutsideABatch) {
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  form->FormKeyDown(Qt::Key_Escape, false);
  EXPECT_TRUE(dialogs.requests.empty());

  form->Busy = true;
  Form2->show();
  form->FormKeyDown(Qt::Key_Escape, false);
  EXPECT_TRUE(dialogs.requests.empty());
  Form2->hide();

  form->ShowProgress(0, 100, 1, 1);
  form->FormKeyDown(Qt::Key_Escape, false);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_TRUE(Form2->AbortRendering);
  EXPECT_FALSE(Form2->StopBatch);
  EXPECT_TRUE(form->ProgressBar1->isVisibleTo(form));  // the display stays
  form->Busy = false;
}

// When Escape is answered with Cancel, the abort flag stays clear.
TEST_F(StopTest, EscAnsweredCancelChangesNothing) {
  ScriptedDialogs dialogs(TDialogAnswer::Cancel);
  form->Busy = true;
  form->FormKeyDown(Qt::Key_Escape, false);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_FALSE(Form2->AbortRendering);
  form->Busy = false;
}

// The idle gate is checked while the question is open; Cancel keeps the form busy.
TEST_F(StopTest, TheStopQuestionHoldsTheIdleGate) {
  bool gated = false;
  ScriptedDialogs dialogs(TDialogAnswer::Cancel);
  dialogs.during = [&] { gated = Idle::Gated(); };
  form->Busy = true;
  form->Canceloperation1Click();
  EXPECT_TRUE(gated);
  EXPECT_TRUE(form->Busy);
  form->Busy = false;
}

TEST_F(StopTest, DraggingTheMarkerSetsThePercentage) {
  // A width of 809 gives the 800-pixel Panel2 that the positions below rest on.
  form->resize(809, 600);
  form->FormResize();  // a hidden window gets its resize event only when shown
  ASSERT_EQ(form->Panel2->width(), 800);
  // A move with no mouse-down first is ignored, and the stop stays at 100.
  form->StopCursorMouseMove(410);  // not dragging: nothing
  EXPECT_EQ(form->StopPercentage, 100);
  form->StopCursorMouseDown();
  form->StopCursorMouseMove(410);
  form->StopCursorMouseUp();
  // A drag to 410 gives 51 %, puts the marker at 400 and the edit box 20 pixels to its right.
  EXPECT_EQ(form->StopPercentage, 51);
  EXPECT_EQ(form->StopCursor->x(), 400);
  EXPECT_EQ(form->StopPercentEdit->x(), 420);
  EXPECT_EQ(form->StopPercentEdit->text(), "51");
  form->StopCursorMouseDown();
  // A drag far past the panel stops the marker at 785.
  form->StopCursorMouseMove(5000);
  EXPECT_EQ(form->StopCursor->x(), 785);
  form->StopCursorMouseUp();
}

// Three presses of Insert check Obsidian2, then Slate2, then Carbon2 again, one style at a time.
TEST_F(StopTest, InsertCyclesTheThreeStyles) {
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    form->FormKeyDown(Qt::Key_Insert, false);
    for (const char* n : {"Carbon2", "Obsidian2", "Slate2"})
      if (form->Action(n)->isChecked()) seen.push_back(n);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Obsidian2", "Slate2", "Carbon2"}));
}

// Stopped at 30 % with OK, the edge sketch still adds its step, but the 40-pixel frame is never
// drawn, so the width stays 120.
TEST_F(StopTest, AStoppedRenderEndsWithoutFrameButWithItsStep) {
  UsePictures(NoisePicture(120, 90, 12), NoisePicture(120, 90, 13));
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  form->StopPercentage = 30;
  params.UseFrame = true;
  form->Seams.LoadFrameChoice = [] { return TFrameChoice{frSolid, 40, 0, 0}; };
  const int steps = form->History.Pos();
  Draw(1);  // the black-and-white edge sketch reports progress
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(form->History.Pos(), steps + 1);
  EXPECT_EQ(form->Image2.Width(), 120);
  EXPECT_FALSE(form->Busy);
  EXPECT_FALSE(form->ProgressBar1->isVisibleTo(form));
}

}  // namespace
