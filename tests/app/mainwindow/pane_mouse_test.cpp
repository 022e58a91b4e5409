// The panes' mouse in the main window: pan and its inertia, the crop
// selection and its question, the text grab, the full-screen view and the
// manual brush's stroke and release, driven by the handlers (and one path by
// real mouse events), with scripted questions.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QMouseEvent>

#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_manualbrush.h"
#include "parameters/U_controls.h"
#include "platform/pump.h"
#include "tests/app/draw_fixture.h"

namespace {

// A picture whose every pixel differs from its neighbours.
Bitmap24 Gradient(int w, int h) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(y * 5), p[2] = static_cast<uint8_t>(x + y);
    }
  return b;
}

Bitmap24 Plain(int w, int h, TColor c) {
  Bitmap24 b(w, h);
  b.Fill(c);
  return b;
}

TPaneMouse At(int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::NoButton) {
  TPaneMouse m;
  m.Pos = m.PanePos = QPoint(x, y);
  m.Global = QPoint(x + 1000, y + 1000);
  m.Button = button;
  m.Buttons = held;
  return m;
}

TPaneMouse Held(int x, int y) { return At(x, y, Qt::NoButton, Qt::LeftButton); }

bool SameBlock(const Bitmap24& whole, const TRect& r, const Bitmap24& block) {
  if (block.Width() != r.Width() || block.Height() != r.Height()) return false;
  for (int y = 0; y < r.Height(); ++y)
    if (std::memcmp(whole.Row(r.Top + y) + 3 * r.Left, block.Row(y), 3 * static_cast<size_t>(r.Width())) != 0)
      return false;
  return true;
}

class PaneMouseTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    Form13 = new TForm13;
    Form7 = new TForm7;
    form->Seams.ResetPreviewPosition = [this](int l, int t) { previewOrigins.push_back({l, t}); };
  }
  void TearDown() override {
    delete Form7;
    Form7 = nullptr;
    delete Form13;
    Form13 = nullptr;
    DrawFixture::TearDown();
  }
  void Pictures(const Bitmap24& source, const Bitmap24& result) {
    UsePictures(source, result);
    form->SetZoom(100);
    form->TrackBar3Change();
    form->CenterImages();
  }
  std::vector<TPoint> previewOrigins;
};

}  // namespace

// --- Crop --------------------------------------------------------------------------

TEST_F(PaneMouseTest, SourceCropAsksCropsAndRecordsOneSourceStep) {
  const Bitmap24 source = Gradient(30, 30), result = Gradient(30, 30);
  Pictures(source, result);
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  const int pos = form->History.Pos();
  form->CropStart();
  EXPECT_TRUE(form->CropArmed);
  form->Image1MouseDown(At(10, 10));
  form->Image1MouseMove(Held(20, 20));
  // The band is over the pane, never in the pictures.
  EXPECT_EQ(form->CropBand().Left, 10);
  EXPECT_EQ(form->CropBand().Right, 21);
  EXPECT_TRUE(form->Image1.SamePixels(source));
  EXPECT_TRUE(form->ScrollBox1->HasOverlay(olCropBand));
  form->Image1MouseUp(At(20, 20));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].Text, "Do you wish to crop the image?");
  EXPECT_EQ(dialogs.requests[0].Caption, "?");
  EXPECT_TRUE(SameBlock(source, {10, 10, 21, 21}, form->Image1));
  EXPECT_EQ(form->SourceWidth, 11);
  EXPECT_TRUE(form->Image2.SamePixels(result));
  EXPECT_EQ(form->History.Pos(), pos + 1);
  EXPECT_EQ(form->History.KindAt(pos + 1), hkSource);
  ASSERT_EQ(previewOrigins.size(), 1u);
  EXPECT_EQ(previewOrigins[0].X, 0);
  EXPECT_FALSE(form->CropArmed);
  EXPECT_FALSE(form->ScrollBox1->HasOverlay(olCropBand));
}

// While the question shows, the pane shows the block that would be kept,
// brightened in its dotted outline; the band goes with the answer.
TEST_F(PaneMouseTest, TheCropQuestionShowsTheBlockItWouldKeep) {
  struct Case {
    bool source;
    TDialogAnswer answer;
  };
  for (const Case c : {Case{true, TDialogAnswer::Cancel}, Case{false, TDialogAnswer::Ok}}) {
    SCOPED_TRACE(c.source ? "source" : "result");
    Pictures(Gradient(30, 30), Gradient(30, 30));
    TPane* pane = c.source ? form->ScrollBox1 : form->ScrollBox2;
    ScriptedDialogs dialogs(c.answer);
    TRect shown{};
    bool overlay = false, armed = true;
    QImage during;
    TPanePicture pic{};
    dialogs.during = [&] {
      pic = pane->Picture();
      shown = form->CropBand();
      overlay = pane->HasOverlay(olCropBand);
      armed = form->CropArmed;
      during = pane->grab().toImage();
    };
    const QImage before = pane->grab().toImage();
    form->CropStart();
    // From (20, 20) back to (10, 10): the block from (9, 9) to (20, 20).
    if (c.source) {
      form->Image1MouseDown(At(20, 20));
      form->Image1MouseMove(Held(10, 10));
      form->Image1MouseUp(At(10, 10));
    } else {
      form->Image2MouseDown(At(20, 20));
      form->Image2MouseMove(Held(10, 10));
      form->Image2MouseUp(At(10, 10));
    }
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(overlay);
    EXPECT_FALSE(armed);
    EXPECT_EQ(shown.Left, 9);
    EXPECT_EQ(shown.Top, 9);
    EXPECT_EQ(shown.Right, 20);
    EXPECT_EQ(shown.Bottom, 20);
    // Brighter inside the band than the picture is there, the same outside it.
    const QPoint inside(pic.Left + 14, pic.Top + 14), outside(pic.Left + 25, pic.Top + 25);
    EXPECT_GT(qGray(during.pixel(inside)), qGray(before.pixel(inside)));
    EXPECT_EQ(during.pixel(outside), before.pixel(outside));
    EXPECT_FALSE(pane->HasOverlay(olCropBand));
  }
}

TEST_F(PaneMouseTest, CancelledOrTinyCropChangesNothing) {
  const Bitmap24 source = Gradient(30, 20);
  Pictures(source, source);
  const int pos = form->History.Pos();
  {
    ScriptedDialogs dialogs(TDialogAnswer::Cancel);
    form->CropStart();
    form->Image1MouseDown(At(20, 15));
    form->Image1MouseMove(Held(10, 10));
    form->Image1MouseUp(At(10, 10));
    EXPECT_EQ(dialogs.requests.size(), 1u);
  }
  EXPECT_TRUE(form->Image1.SamePixels(source));
  {
    // Dragged back by one column: under 1 x 1, no question.
    ScriptedDialogs dialogs(TDialogAnswer::Ok);
    form->CropStart();
    form->Image1MouseDown(At(10, 10));
    form->Image1MouseUp(At(9, 10));
    EXPECT_TRUE(dialogs.requests.empty());
  }
  EXPECT_TRUE(form->Image1.SamePixels(source));
  EXPECT_EQ(form->History.Pos(), pos);
}

// Either pane refuses to start a selection under a render or a preview.
TEST_F(PaneMouseTest, NoSelectionUnderWork) {
  Pictures(Gradient(30, 20), Gradient(30, 20));
  form->CropStart();
  form->Busy = true;
  form->Image1MouseDown(At(5, 5));
  form->Image2MouseDown(At(5, 5));
  EXPECT_FALSE(form->CropSelecting);
  form->Busy = false;
  form->PreviewRunning = true;
  form->Image1MouseDown(At(5, 5));
  EXPECT_FALSE(form->CropSelecting);
}

TEST_F(PaneMouseTest, ResultCropRecordsAResultStepAndLeavesThePreview) {
  const Bitmap24 source = Gradient(30, 20), result = Gradient(40, 30);
  Pictures(source, result);
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  const int pos = form->History.Pos();
  form->SetZoom(50);
  form->CropStart();
  // At zoom 50 the pane's (4, 6) is the picture's (8, 12).
  form->Image2MouseDown(At(4, 6));
  form->Image2MouseMove(Held(30, 30));
  EXPECT_EQ(form->CropBand().Right, 40);  // the band stops at the picture's edge
  form->Image2MouseUp(At(30, 30));
  EXPECT_TRUE(SameBlock(result, {8, 12, 40, 30}, form->Image2));
  EXPECT_EQ(form->ResultWidth, 32);
  EXPECT_TRUE(form->Image1.SamePixels(source));
  EXPECT_EQ(form->History.KindAt(pos + 1), hkResult);
  EXPECT_TRUE(previewOrigins.empty());
  EXPECT_EQ(form->Zoom(), 50);
}

// Real mouse events on the source pane reach the handlers with the picture's
// own coordinates.
TEST_F(PaneMouseTest, PaneForwardsRealMouseEvents) {
  Pictures(Gradient(60, 40), Gradient(60, 40));
  ScriptedDialogs dialogs(TDialogAnswer::Cancel);
  form->CropStart();
  const TPanePicture pic = form->ScrollBox1->Picture();
  const QPoint corner(pic.Left, pic.Top);
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(form->ScrollBox1->mapToGlobal(at)), button, held, {});
    QCoreApplication::sendEvent(form->ScrollBox1, &e);
  };
  send(QEvent::MouseButtonPress, corner + QPoint(5, 6), Qt::LeftButton, Qt::LeftButton);
  QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(15, 16)), QPointF(corner + QPoint(15, 16)),
                   Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(form->ScrollBox1, &move);
  EXPECT_EQ(form->CropBand().Left, 5);
  EXPECT_EQ(form->CropBand().Top, 6);
  EXPECT_EQ(form->CropBand().Right, 16);
  send(QEvent::MouseButtonRelease, corner + QPoint(15, 16), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(dialogs.requests.size(), 1u);
}

// The result pane's hint keeps the text its language gave it when the mouse
// moves; a press puts it away without changing it.
TEST_F(PaneMouseTest, TheResultHintKeepsItsLanguage) {
  Pictures(Gradient(60, 40), Gradient(60, 40));
  const QString french = QString::fromUtf8("Double-cliquez pour voir en plein écran");
  form->ScrollBox2->setToolTip(french);  // as the language binding writes it
  const TPanePicture pic = form->ScrollBox2->Picture();
  const QPoint at(pic.Left + 5, pic.Top + 5);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(form->ScrollBox2->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, {});
  QCoreApplication::sendEvent(form->ScrollBox2, &move);
  EXPECT_EQ(form->ScrollBox2->toolTip(), french);
  EXPECT_TRUE(form->ResultHintAllowed);
  form->ResultHintAllowed = false;  // after a press on the pane
  QCoreApplication::sendEvent(form->ScrollBox2, &move);
  EXPECT_EQ(form->ScrollBox2->toolTip(), french);
}

// --- Pan ----------------------------------------------------------------------------

TEST_F(PaneMouseTest, InertiaOnlyAfterAFastDiagonalDrag) {
  Pictures(Gradient(3000, 2000), Gradient(3000, 2000));
  struct Case {
    bool source;
    int dx, dy;
    bool glides;
  };
  // Speeds are twice the last step: above 10 (source) or 7 (result) on both axes.
  for (const Case c : {Case{true, 6, 6, true}, Case{true, 5, 6, false}, Case{true, 12, 2, false},
                       Case{false, 4, 4, true}, Case{false, 3, 9, false}}) {
    form->AccelTimer->SetInterval(0);
    const TPanePicture before = form->ScrollBox1->Picture();
    if (c.source) {
      form->Image1MouseDown(At(100, 100));
      form->Image1MouseMove(Held(100 + c.dx, 100 + c.dy));
      form->Image1MouseUp(At(100 + c.dx, 100 + c.dy));
    } else {
      form->Image2MouseDown(At(100, 100));
      form->Image2MouseMove(Held(100 + c.dx, 100 + c.dy));
      form->Image2MouseUp(At(100 + c.dx, 100 + c.dy));
    }
    EXPECT_EQ(form->ScrollBox1->Picture().Left, before.Left + c.dx) << c.source << " " << c.dx;
    EXPECT_EQ(form->AccelTimer->Running(), c.glides) << c.source << " " << c.dx << "," << c.dy;
    EXPECT_FALSE(form->PanActive);
  }
}

// --- Text grab ---------------------------------------------------------------------------

TEST_F(PaneMouseTest, GrabbingTheTextMakesItsPlaceUserDefined) {
  Pictures(Gradient(100, 80), Gradient(100, 80));
  int userDefined = 0;
  std::vector<TPoint> moves;
  form->Seams.TextDragVisible = [] { return true; };
  form->Seams.TextDragBox = [] { return TRect{20, 10, 60, 30}; };
  form->Seams.TextDragMoveTo = [&](int x, int y) { moves.push_back({x, y}); };
  form->Seams.TextDragUserDefined = [&] { ++userDefined; };
  form->Image2MouseDown(At(60, 30));  // the box's far corner counts
  EXPECT_TRUE(form->TextDragActive);
  EXPECT_FALSE(form->PanActive);
  EXPECT_EQ(userDefined, 1);
  form->Image2MouseMove(Held(70, 40));
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].X, 70);
  form->Image2MouseUp(At(70, 40));
  EXPECT_FALSE(form->TextDragActive);
  form->Image2MouseDown(At(61, 30));  // beside the box: a pan
  EXPECT_TRUE(form->PanActive);
  EXPECT_EQ(userDefined, 1);
}

// --- Full-screen view -----------------------------------------------------------------------

TEST_F(PaneMouseTest, FullScreenViewBlocksPressesUntilTimer2) {
  Pictures(Gradient(160, 90), Gradient(160, 90));
  QMetaObject::invokeMethod(Form7, [] { Form7->Image1Click(); }, Qt::QueuedConnection);
  form->Image2DblClick();
  EXPECT_TRUE(form->FullScreenShown);
  ASSERT_NE(Form7->Image1, nullptr);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const TRect fit = FullScreenFit(screen->geometry().width(), screen->geometry().height(), 160, 90);
  EXPECT_EQ(Form7->Image1->pixmap().width(), fit.Width());
  EXPECT_FALSE(Form7->isVisible());
  EXPECT_TRUE(form->Timer2->Running());
  form->Image2MouseDown(At(10, 10));
  EXPECT_FALSE(form->PanActive);  // the closing click does not act
  RunLoopFor(299);
  form->Image2MouseDown(At(10, 10));
  EXPECT_FALSE(form->PanActive);  // nor any press until 300 ms have passed
  RunLoopFor(1);
  EXPECT_FALSE(form->FullScreenShown);
  form->Image2MouseDown(At(10, 10));
  EXPECT_TRUE(form->PanActive);

  // A click on the window closes only the full-screen view; a key too.
  form->FullScreenShown = false;
  Form7->show();
  Form7->FormClick();
  EXPECT_TRUE(Form7->isVisible());
  form->FullScreenShown = true;
  Form7->FormKeyDown(Qt::Key_A);
  EXPECT_FALSE(Form7->isVisible());
}

TEST_F(PaneMouseTest, NoFullScreenInBrushModeOrOfNothing) {
  Pictures(Gradient(60, 40), Gradient(60, 40));
  form->SetBrushMode(true);
  form->Image2DblClick();
  EXPECT_FALSE(form->FullScreenShown);
  EXPECT_FALSE(form->ShowFullScreen(Bitmap24()));
  EXPECT_FALSE(form->FullScreenShown);
}

// --- Brush stroke and release -----------------------------------------------------------------

namespace {

void PaintBlack(Bitmap24&, Bitmap24& q, const TEffectParameters&, RenderHost&) { q.Fill(clBlack); }
void PaintBlackAndStop(Bitmap24& p, Bitmap24& q, const TEffectParameters& e, RenderHost& h) {
  PaintBlack(p, q, e, h);
  h.SetAbortRendering();  // Esc answered OK during the patch
}

// What the program looked like while the patch ran.
struct PatchSeen {
  bool busy = false, previewRunning = false, parametersVisible = true;
  int previewBusy = -1;
  Bitmap24 p, q;
};
PatchSeen seen;

// A patch that lets the queued events in, as a long render does, and paints
// black unless it was stopped meanwhile.
void PaintBlackUnlessStopped(Bitmap24& p, Bitmap24& q, const TEffectParameters& e, RenderHost& h) {
  seen.busy = h.Busy();
  seen.previewRunning = Form1->PreviewRunning;
  seen.previewBusy = Form4->PreviewBusy;
  seen.parametersVisible = Form4->isVisible();
  seen.p = p;
  seen.q = q;
  h.ProcessMessages();
  if (!h.AbortRendering()) PaintBlack(p, q, e, h);
}

class BrushStrokeTest : public PaneMouseTest {
 protected:
  void Brush(const Bitmap24& source, const Bitmap24& result, int size = 9) {
    Pictures(source, result);
    Form13->TrackBar1->setValue(size);
    form->SetBrushMode(true);
    form->SetAbortRendering(false);
    form->Seams.ManualBrushPatchOverride = PaintBlack;
  }
  void Stroke(int x, int y) {
    form->Image2MouseDown(At(x, y));
    form->Image2MouseMove(Held(x, y));
    form->Image2MouseMove(Held(x + 2, y));
  }
};

}  // namespace

TEST_F(BrushStrokeTest, StrokeBlackensItsCentreOnlyAfterTheRelease) {
  const Bitmap24 white = Plain(60, 60, clWhite);
  Brush(white, white);
  const int pos = form->History.Pos();
  Stroke(30, 30);
  // The tint shows on the pane; the result itself is untouched.
  EXPECT_TRUE(form->Image2.SamePixels(white));
  EXPECT_FALSE(form->StrokeTint().Empty());
  EXPECT_EQ(form->StrokeTint().Pixel(30, 30)[3], 255);
  EXPECT_EQ(form->History.Pos(), pos);
  form->Image2MouseUp(At(32, 30));
  EXPECT_EQ(form->History.Pos(), pos + 1);
  EXPECT_EQ(form->History.KindAt(pos + 1), hkResult);
  EXPECT_EQ(form->Image2.Row(30)[3 * 31], 0);
  // The tip of size 9 (10 pixels) and the 10-pixel margin: far pixels keep every byte.
  for (const TPoint p : {TPoint{2, 2}, TPoint{55, 30}, TPoint{30, 50}})
    EXPECT_EQ(std::memcmp(form->Image2.Row(p.Y) + 3 * p.X, white.Row(p.Y) + 3 * p.X, 3), 0) << p.X << "," << p.Y;
  EXPECT_EQ(form->ManualBrushMask.At(30, 30), 255);  // reset for the next stroke
  EXPECT_TRUE(form->ManualBrushTip.Empty());
  EXPECT_FALSE(Form4->isVisible());
}

TEST_F(BrushStrokeTest, StoppedBusyOrResizedStrokesRecordNothing) {
  const Bitmap24 white = Plain(60, 60, clWhite);
  Brush(white, white);
  const int pos = form->History.Pos();

  Stroke(30, 30);
  form->Busy = true;
  form->Image2MouseUp(At(32, 30));
  form->Busy = false;
  EXPECT_TRUE(form->Image2.SamePixels(white));

  form->Seams.ManualBrushPatchOverride = PaintBlackAndStop;
  Stroke(30, 30);
  form->Image2MouseUp(At(32, 30));
  EXPECT_TRUE(form->Image2.SamePixels(white));
  EXPECT_EQ(form->ManualBrushMask.At(30, 30), 255);
  form->SetAbortRendering(false);

  // The result changes size under the stroke (an undo): the stroke is dropped.
  form->Seams.ManualBrushPatchOverride = PaintBlack;
  Stroke(30, 30);
  form->Image2 = Plain(50, 50, clWhite);
  form->Image2MouseUp(At(32, 30));
  EXPECT_TRUE(form->Image2.SamePixels(Plain(50, 50, clWhite)));

  // Entirely off the picture.
  form->Image2 = white;
  form->Image2MouseDown(At(300, 300));
  form->Image2MouseUp(At(300, 300));
  EXPECT_TRUE(form->Image2.SamePixels(white));
  EXPECT_EQ(form->History.Pos(), pos);
}

// Corner strokes on a result framed by 40 pixels, over a source smaller in
// both directions, in one only, or larger: everything outside the stroke's
// box keeps its bytes (under ASan: nothing read or written outside the
// pictures), and the patch comes from the source under the frame's offset.
TEST_F(BrushStrokeTest, CornerStrokesOnAFramedResultStayInside) {
  struct Case {
    int sourceW, sourceH;
    TPoint at;
  };
  const Bitmap24 result = Plain(130, 160, clWhite);
  for (const Case c : {Case{50, 80, {1, 1}}, Case{50, 80, {127, 158}}, Case{50, 160, {127, 158}},
                       Case{50, 160, {1, 1}}, Case{200, 200, {127, 158}}}) {
    SCOPED_TRACE(std::to_string(c.sourceW) + " x " + std::to_string(c.sourceH) + " at " + std::to_string(c.at.X));
    const Bitmap24 source = Gradient(c.sourceW, c.sourceH);
    Brush(source, result, 39);
    form->Seams.ManualBrushPatchOverride = PaintBlackUnlessStopped;
    const int pos = form->History.Pos();
    Stroke(c.at.X, c.at.Y);
    form->Image2MouseUp(At(c.at.X + 2, c.at.Y));
    EXPECT_EQ(form->History.Pos(), pos + 1);
    // The tip of 40 pixels round the stroke and the 10-pixel margin.
    const TRect box{std::max(0, c.at.X - 30), std::max(0, c.at.Y - 30), std::min(130, c.at.X + 2 + 30),
                    std::min(160, c.at.Y + 30)};
    for (int y = 0; y < result.Height(); ++y)
      for (int x = 0; x < result.Width(); ++x)
        if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) {
          ASSERT_EQ(std::memcmp(form->Image2.Row(y) + 3 * x, result.Row(y) + 3 * x, 3), 0) << x << "," << y;
        }
    EXPECT_EQ(form->Image2.Row(c.at.Y)[3 * (c.at.X + 1)], 0);
    // The patch: the source's block under the stroke, moved by the frame
    // only when the source is smaller both ways; outside the source, white.
    const bool framed = c.sourceW < 130 && c.sourceH < 160;
    const int ox = framed ? 40 : 0, oy = framed ? 40 : 0;
    ASSERT_FALSE(seen.p.Empty());
    EXPECT_EQ(seen.p.Width(), seen.q.Width());
    // The box reaches the corner the stroke is in.
    const int left = c.at.X < 65 ? 0 : 130 - seen.p.Width(), top = c.at.Y < 80 ? 0 : 160 - seen.p.Height();
    for (int y = 0; y < seen.p.Height(); ++y)
      for (int x = 0; x < seen.p.Width(); ++x) {
        const int sx = left + x - ox, sy = top + y - oy;
        const bool inside = sx >= 0 && sy >= 0 && sx < c.sourceW && sy < c.sourceH;
        const uint8_t white[3] = {255, 255, 255};
        ASSERT_EQ(std::memcmp(seen.p.Row(y) + 3 * x, inside ? source.Row(sy) + 3 * sx : white, 3), 0)
            << x << "," << y;
      }
    form->SetBrushMode(false);
    // The next idle moment ends the patch's preview mark.
    Form4->PreviewBusy = 0;
    form->PreviewRunning = false;
  }
}

// The patch runs as work: busy, the preview marked running under the
// effect's number, the parameters window hidden, and Esc asks the stop
// question. OK: nothing reaches the result, no step, the mask reset;
// Cancel: the stroke goes on.
TEST_F(BrushStrokeTest, EscDuringThePatchAsksAndOkDropsTheStroke) {
  const Bitmap24 white = Plain(60, 60, clWhite);
  Pump::SetInterval(0);  // every pump of the patch lets the queued key in
  for (const TDialogAnswer answer : {TDialogAnswer::Ok, TDialogAnswer::Cancel}) {
    const bool stop = answer == TDialogAnswer::Ok;
    SCOPED_TRACE(stop ? "OK" : "Cancel");
    Brush(white, white);
    Form4->show();
    form->Seams.ManualBrushPatchOverride = PaintBlackUnlessStopped;
    seen = {};
    const int pos = form->History.Pos();
    ScriptedDialogs dialogs(answer);
    Stroke(30, 30);
    QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    form->Image2MouseUp(At(32, 30));
    EXPECT_TRUE(seen.busy);
    EXPECT_TRUE(seen.previewRunning);
    EXPECT_EQ(seen.previewBusy, 14);
    EXPECT_FALSE(seen.parametersVisible);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].Text, "Do you really wish to stop the process?");
    EXPECT_EQ(form->Image2.SamePixels(white), stop);
    EXPECT_EQ(form->History.Pos(), pos + (stop ? 0 : 1));
    EXPECT_EQ(form->ManualBrushMask.At(30, 30), 255);
    EXPECT_FALSE(form->Busy);
    if (stop) {
      EXPECT_EQ(Form4->PreviewBusy, 0);
      EXPECT_FALSE(form->PreviewRunning);
    }
    form->SetBrushMode(false);
    form->SetAbortRendering(false);
    Form4->PreviewBusy = 0;
    form->PreviewRunning = false;
  }
  Pump::SetInterval(20);
}

// Effect 13 merges the source with the result under the stroke.
TEST_F(BrushStrokeTest, MergeBlendsWithTheResult) {
  Brush(Plain(60, 60, clBlack), Plain(60, 60, clWhite));
  form->Seams.ManualBrushPatchOverride = nullptr;
  effect = 13;
  Stroke(30, 30);
  form->Image2MouseUp(At(32, 30));
  const int centre = form->Image2.Row(30)[3 * 31];
  EXPECT_GT(centre, 0);
  EXPECT_LT(centre, 255);
  EXPECT_FALSE(form->Busy);
  EXPECT_EQ(Form4->PreviewBusy, 0);
}

// In brush mode the result pane neither pans nor opens the full-screen view.
TEST_F(BrushStrokeTest, BrushTakesTheResultPane) {
  Brush(Plain(60, 60, clWhite), Plain(60, 60, clWhite));
  form->Image2MouseDown(At(30, 30));
  EXPECT_FALSE(form->PanActive);
  form->Image2MouseUp(At(30, 30));
  form->Image2DblClick();
  EXPECT_FALSE(form->FullScreenShown);
  // A crop turns the brush off.
  form->CropStart();
  EXPECT_FALSE(form->BrushMode);
}
