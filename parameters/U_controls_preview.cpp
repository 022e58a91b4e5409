// The parameters window's live preview: the tick that renders the crop,
// the extra controls each effect shows, and panning and zooming the crop.
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>

#include "mainwindow/U_Main.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "platform/pump.h"
#include "platform/text_fit.h"
#include "platform/timer.h"

// --- The preview -------------------------------------------------------------------------------

void TForm4::ShowExtraControls(TEffectId effect) {
  // These flags go into Selection, and SyncFromModel applies them to the widgets. Effect 15 gets
  // CheckBox6, and effect 28 gets CheckBox8 and Buttons 6 and 7. The two skin buttons are set
  // directly, for effects 15 and 20.
  Selection.CheckBox6Visible = effect == 15;
  Selection.CheckBox8Visible = Selection.Button6Visible = Selection.Button7Visible = effect == 28;
  spSkinButton1->setVisible(effect == 15 || effect == 20);
  spSkinButton2->setVisible(effect == 15 || effect == 20);
  // maxSlot picks the row whose value label can read MAX: row 2 for effect 15, row 1 for effects
  // 22 and 25, and none (-1) otherwise.
  const int maxSlot = effect == 15 ? 2 : (effect == 22 || effect == 25) ? 1 : -1;
  if (maxSlot >= 0) {
    QLabel* label = ValueLabels[maxSlot];
    // Image4 sits 8 pixels above the label. It is 3 pixels further right while the position is
    // below 100: a value of 99 puts it at x 469, and 100 at 466. TrackBarChange repeats this
    // placement as the slider moves.
    Image4->move(Selection.Rows[maxSlot].Position() < 100 ? 469 : 466, label->y() - 8);
    Image4->show();
    Image4->raise();
    // The hand cursor marks the label as clickable. The preview tick unsets it on both rows before
    // calling this again.
    label->setCursor(Qt::PointingHandCursor);
  }
}

// Each of the four buttons gets the width of the widest text among them, with 80 as the minimum.
// The window is re-widened only when it is not collapsed and a brush button is visible.
void TForm4::FitBrushButtons() {
  int width = 80;
  for (QPushButton* b : {spSkinButton1, spSkinButton2, Button6, Button7})
    width = std::max(width, TextExtentOf(b).width());
  BrushButtonWidth = width;
  for (QPushButton* b : {spSkinButton1, spSkinButton2, Button6, Button7}) b->resize(width, b->height());
  if (!Collapsed && (spSkinButton1->isVisibleTo(this) || Button6->isVisibleTo(this)))
    SetClientWidth(ParametersClientWidth(Selection.CurrentEffect, BrushButtonWidth));
}

// The width is set first, then the Selection flags, and SyncFromModel comes last so that those
// flags reach the widgets.
void TForm4::ShowEffectControls(TEffectId effect) {
  if (!Collapsed) SetClientWidth(ParametersClientWidth(effect, BrushButtonWidth));
  ShowExtraControls(effect);
  SyncFromModel();
}

void TForm4::SetClientWidth(int w) {
  if (width() != w) resize(w, height());
}

void TForm4::Timer1Timer() {
  // A stale preview is never left on screen: while a render is being
  // stopped or another preview runs, the tick stays armed and tries again.
  if (TheRenderHost().AbortRendering() || PreviewInProgress()) return;
  // The interval is cleared before the checks below. Those returns leave the tick cleared, unlike
  // the ones above, which return with it still set.
  Timer1->SetInterval(0);
  if (LeftButtonDown() || Busy() || !isVisible() || !SourcePicture()) return;
  if (Form1) Form1->FinishingBusy = false;

  // PreviewBusy holds the effect being rendered. EndOfPreview's destructor resets it and the
  // running flag on every way out of this method.
  PreviewBusy = Selection.CurrentEffect;
  SetPreviewRunning(true);
  struct EndOfPreview {
    TForm4* form;
    ~EndOfPreview() {
      form->PreviewBusy = 0;
      form->SetPreviewRunning(false);
    }
  } endOfPreview{this};
  ProgramRenderHost& host = TheRenderHost();

  const int side = PreviewCropSide(PreviewZoom);
  CropSide = side;
  Bitmap24 s = PreviewSourceCrop(*SourcePicture(), PreviewOrigin, side);
  PreviewImage.Canvas.Brush.Color = clWhite;
  // The unprocessed crop is drawn first, so it shows while the chain runs. The pumps let that
  // paint and other pending events through between the steps.
  DrawRawCrop(s, PreviewImage);
  PreviewCrop = Bitmap24();
  Pump::PumpEvents();
  PreviewCrop = Bitmap24(side, side);
  Pump::PumpEvents();
  DrawPreviewFrame(PreviewImage);
  Image2->repaint();
  Pump::PumpEvents();

  // The effect can be swapped for the preview, given the widths of the main window's two pictures.
  // The width, the rows and the extra controls below all follow the swapped effect.
  if (Form1) Selection.CurrentEffect = PreviewEffectFor(Selection.CurrentEffect, Form1->Image1.Width(),
                                                        Form1->Image2.Width());
  const TEffectId effect = Selection.CurrentEffect;
  if (!Collapsed) SetClientWidth(ParametersClientWidth(effect, BrushButtonWidth));
  CaptionLabels[0]->show();
  CaptionLabels[1]->show();
  // Image4 and the label cursors are reset here. ShowExtraControls then brings them back only for
  // effects 15, 22 and 25.
  Image4->hide();
  ValueLabels[1]->unsetCursor();
  ValueLabels[2]->unsetCursor();

  // Minimum brush size never above maximum brush size; a silent write, so
  // the tick neither stops itself nor arms the next one.
  if (effect == 15 && Selection.Rows[1].Position() < Selection.Rows[0].Position())
    Selection.SetSliderValueSilently(0, Selection.Rows[1].Position());
  Selection.ShowRowsOf(effect);
  ShowExtraControls(effect);
  SyncFromModel();

  TEffectParameters parameters = EffectParameters();
  // Only MergeEffect gets a second crop, taken from the main window's Image2 at the same origin
  // and side. Every other effect gets an empty bitmap.
  const Bitmap24 resultCrop =
      effect == MergeEffect && Form1 ? PreviewSourceCrop(Form1->Image2, PreviewOrigin, side) : Bitmap24();
  TPreviewChainInput input{s, PreviewCrop, resultCrop, parameters, host};
  RunPreviewChain(effect, input);
  PreviewOutcomeToImage(PreviewCrop, PreviewImage, PreviewZoom, effect);
  Image2->repaint();
}

// --- Pan and zoom ------------------------------------------------------------------------------

void TForm4::Image2MouseDown(int x, int y) {
  // Pressing on the preview disables the tick, aborts any render and records the anchor for
  // panning. The zoom is read again from the slider.
  Timer1->SetEnabled(false);
  SetAbort();
  Panning = true;
  PanAnchor = {x, y};
  PreviewZoom = PreviewZoomForSlider(TrackBar6->value());
}

void TForm4::PanStep(int x, int y) {
  const Bitmap24* source = SourcePicture();
  if (!source) return;
  // The origin moves by the pointer's offset from the last anchor. The anchor is then reset so
  // that each step uses only the new movement.
  PreviewOrigin = PanPreviewOrigin(PreviewOrigin, x - PanAnchor.X, y - PanAnchor.Y, PreviewZoom, source->Width(),
                                   source->Height());
  CropSide = PreviewCropSide(PreviewZoom);
  const Bitmap24 crop = PreviewSourceCrop(*source, PreviewOrigin, CropSide);
  // While panning, only the raw crop is redrawn. The effect waits for the tick, which each step
  // pushes further out.
  DrawRawCrop(crop, PreviewImage);
  Image2->repaint();
  PanAnchor = {x, y};
  LengthenPreview(PreviewDelay::PanStep, PreviewDelay::PanStepCap);
}

void TForm4::Image2MouseMove(int x, int y) {
  if (Panning) PanStep(x, y);
}

void TForm4::Image2MouseUp() {
  Timer1->SetEnabled(true);
  Panning = false;
  // The release enables the tick again and passes the pending delay through CappedDelay with
  // PanEndCap.
  Timer1->SetInterval(CappedDelay(Timer1->Interval(), PreviewDelay::PanEndCap));
}

void TForm4::TrackBar6Change() {
  PreviewZoom = PreviewZoomForSlider(TrackBar6->value());
  const int side = PreviewCropSide(PreviewZoom);
  // The origin is recentred from the old side (CropSide) to the new one. CropSide must therefore
  // still hold the old value here.
  PreviewOrigin = RecentreForZoom(PreviewOrigin, CropSide, side);
  CropSide = side;
  // With the anchor and the step both at (100, 100) the offset is zero, so PanStep only redraws
  // the crop at the new zoom.
  PanAnchor = {100, 100};
  const QString hint = QString::number(PreviewZoom) + "%";
  TrackBar6->setToolTip(hint);
  // The zoom tooltip appears at a fixed x of the window and just above the pointer.
  if (isVisible()) QToolTip::showText(QPoint(mapToGlobal(QPoint(437, 500)).x(), QCursor::pos().y() - 5), hint, this);
  const bool wasPanning = Panning;
  Panning = true;
  PanStep(100, 100);
  Panning = wasPanning;
  LengthenPreview(PreviewDelay::ZoomStep, PreviewDelay::ZoomCap);
}
