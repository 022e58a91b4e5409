// The manual retouch brush of the main window: switching it, the stroke on
// the result pane (a tint on the pane's overlay, the mask lowered under the
// tip) and the release that renders the effect on a patch of the source and
// blends it into the result through the stroke's mask.
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "imaging/effects/brush3d.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/colour_ink.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/halftone_abstract.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/manual_brush.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/painting9.h"
#include "imaging/effects/pencil_sketch.h"
#include "imaging/effects/pencil_sketch4.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/effects/plain_effects.h"
#include "imaging/effects/random_strokes.h"
#include "imaging/effects/region_growing.h"
#include "imaging/filters/finishing.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "resources/builtin_pictures.h"

// clang-format off
const std::array<TManualBrushRow, 30> TForm1::ManualBrushTable = {{
  ManualBrushRow(PencilSketch1Effect),
  ManualBrushRow(PencilSketch2Effect),
  ManualBrushRow(PencilSketch3Effect),
  ManualBrushRow(PenAndInk1Effect),
  ManualBrushRow(Painting1Effect),
  ManualBrushRow(Painting2Effect),
  ManualBrushRow(Painting3Effect),
  ManualBrushRow(Painting4Effect),
  ManualBrushRow(WatercolorRegionsEffect),
  ManualBrushRow(ImpastoRegionsEffect),
  ManualBrushRow(ColouredSquaresEffect),
  ManualBrushRow(ColouredCirclesEffect),
  ManualBrushRow(VivifyEffect),
  ManualBrushRow(MergeImagesEffect),
  ManualBrushRow(FinishingOnlyEffect),
  ManualBrushRow(Painting7Effect),
  ManualBrushRow(OilPastelEffect),
  ManualBrushRow(Cartoon1Effect),
  ManualBrushRow(ColourInkEffect),
  ManualBrushRow(SepiaEffect),
  ManualBrushRow(Painting8Effect),
  ManualBrushRow(PenAndInk2Effect),
  ManualBrushRow(RandomPolygonsEffect),
  ManualBrushRow(NewPencilSketchEffect),
  ManualBrushRow(PencilSketch5Effect),
  ManualBrushRow(ShadedTrianglesEffect),
  ManualBrushRow(HalfToneLinesEffect),
  ManualBrushRow(Painting9Effect),
  ManualBrushRow(Painting10Effect),
  ManualBrushRow(AbstractEffect),
}};
// clang-format on

void TForm1::SetBrushMode(bool on) {
  if (on == BrushMode) return;
  if (on) {
    // The mask first: when it does not fit, nothing has changed.
    ManualBrushMask.Reset(Image2.Width(), Image2.Height());
    if (Form13) Form13->show();
    BrushMode = true;
    ScrollBox2->setCursor(Qt::CrossCursor);
    BrushChanged();
    SaveToHistory(hkResult);
    return;
  }
  BrushMode = false;
  EndStroke();
  ManualBrushMask.Free();
  strokeTint_ = Bitmap32();
  if (Form13 && Form13->isVisible()) Form13->close();
  ScrollBox2->setCursor(Qt::OpenHandCursor);
  ScrollBox2->SetOverlay(olBrushRing, {});
  ringAt_ = {-1, -1};
}

int TForm1::BrushRingSide() const {
  if (!Form13) return BrushCursorSide(Zoom(), DefaultBrushSize, false);
  return BrushCursorSide(Zoom(), Form13->BrushSize(), Form13->Doubled());
}

void TForm1::BrushChanged() {
  if (BrushMode && ringAt_.x() >= 0) ShowBrushRing(ringAt_);
}

// The brush's cursor: a ring of the cursor's side round a small cross (the
// pane's cursor), white outside and black inside.
void TForm1::ShowBrushRing(QPoint panePos) {
  ringAt_ = panePos;
  const int side = BrushRingSide();
  ScrollBox2->SetOverlay(olBrushRing, [this, side, panePos](QPainter& painter, double, const QRectF&) {
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const QRect square(panePos.x() - side / 2, panePos.y() - side / 2, side, side);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawEllipse(square.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(square.adjusted(1, 1, -2, -2));
    painter.restore();
  });
}

void TForm1::ClearStrokeTint() {
  if (strokeTint_.Empty()) return;
  const TRect box = strokeBox_.Widened(strokeTint_.Width(), strokeTint_.Height());
  // Only the rows of the last stroke can hold tint.
  for (int y = std::max(0, box.Top - StrokeBoxMargin);
       y < std::min(strokeTint_.Height(), box.Bottom + StrokeBoxMargin); ++y)
    std::fill_n(strokeTint_.Row(y), strokeTint_.Stride(), uint8_t{0});
}

void TForm1::EndStroke() {
  ClearStrokeTint();
  strokeBox_ = {};
  stroking_ = false;
  ManualBrushTip = Bitmap24();
  ScrollBox2->SetOverlay(olBrushTint, {});
}

void TForm1::BrushPress(int px, int py) {
  lastStampAt_ = {px, py};
  ClearStrokeTint();
  strokeBox_ = {};
  // The mask anew over the result as it is now.
  if (ManualBrushMask.Width() == Image2.Width() && ManualBrushMask.Height() == Image2.Height())
    ManualBrushMask.Clear();
  else
    ManualBrushMask.Reset(Image2.Width(), Image2.Height());
  if (strokeTint_.Width() != Image2.Width() || strokeTint_.Height() != Image2.Height())
    strokeTint_.SetSize(Image2.Width(), Image2.Height());
  static const Bitmap24 fallbackTip = DecodeBuiltInPicture("RetouchBrushTip.bmp");
  const Bitmap24& picture = Form13 ? Form13->Image4 : fallbackTip;
  const int size = Form13 ? Form13->BrushSize() : DefaultBrushSize;
  ManualBrushTip = MakeManualBrushTip(picture, ManualBrushTipSide(size, Form13 && Form13->Doubled()));
  strokeWidth_ = Image2.Width();
  strokeHeight_ = Image2.Height();
  stroking_ = true;
  ScrollBox2->SetOverlay(olBrushTint, [this](QPainter& painter, double, const QRectF& exposed) {
    if (strokeBox_.Empty() || strokeTint_.Empty()) return;
    const QRect box = QRect(strokeBox_.MinX, strokeBox_.MinY, strokeBox_.MaxX - strokeBox_.MinX + 1,
                            strokeBox_.MaxY - strokeBox_.MinY + 1)
                          .intersected(exposed.toAlignedRect());
    if (box.isEmpty()) return;
    const QImage layer(strokeTint_.Pixel(box.left(), box.top()), box.width(), box.height(),
                       static_cast<qsizetype>(strokeTint_.Stride()), QImage::Format_ARGB32);
    painter.drawImage(box.topLeft(), layer);
  });
}

void TForm1::BrushStamp(int px, int py) {
  if (!stroking_ || ManualBrushTip.Empty()) return;
  if (Image2.Width() != strokeWidth_ || Image2.Height() != strokeHeight_) {
    // The result changed size under the stroke (an undo): the stroke is dropped.
    EndStroke();
    return;
  }
  Busy = true;
  // The pointer reports only some of the positions it passed: the stamps
  // fill the segment from the last one.
  const TPoint from = lastStampAt_, to{px, py};
  StampManualBrushAlong(ManualBrushTip, Form13 ? Form13->Strength() : MaxBrushStrength, from, to, ManualBrushMask,
                        strokeBox_, &Image2, &strokeTint_);
  lastStampAt_ = to;
  Busy = false;
  const int w = ManualBrushTip.Width(), h = ManualBrushTip.Height();
  ScrollBox2->UpdatePictureRect(QRect(std::min(from.X, to.X) - w / 2, std::min(from.Y, to.Y) - h / 2,
                                      std::abs(to.X - from.X) + w, std::abs(to.Y - from.Y) + h));
}

bool TForm1::ProcessManualBrush(Bitmap24& p, Bitmap24& q) {
  const int id = CurrentEffectId();
  if (Seams.ManualBrushPatchOverride)
    Seams.ManualBrushPatchOverride(p, q, EffectParameters(), TheRenderHost());
  else if (id >= 0 && id < static_cast<int>(ManualBrushTable.size()))
    ManualBrushTable[static_cast<size_t>(id)].Patch(p, q, EffectParameters(), TheRenderHost());
  else
    return false;
  return true;
}

void TForm1::BrushRelease(int px, int py) {
  if (!stroking_) return;
  auto dropStroke = [this] {
    Busy = false;
    if (Form4) Form4->PreviewBusy = 0;
    PreviewRunning = false;
    if (!ManualBrushMask.Empty()) ManualBrushMask.Clear();
    EndStroke();
    ScrollBox2->update();
  };
  if (Image2.Width() != strokeWidth_ || Image2.Height() != strokeHeight_ ||
      ManualBrushMask.Width() != Image2.Width() || ManualBrushMask.Height() != Image2.Height()) {
    dropStroke();
    return;
  }
  const int effect = CurrentEffectId();
  if (Form4) Form4->PreviewBusy = effect;
  PreviewRunning = true;  // a patch of effect 0 shows as work too
  Busy = true;
  // A frame made the result larger than the source in both directions: the
  // source patch lies that much further up and left.
  int ox = 0, oy = 0;
  const TPanePicture shownSource = ScrollBox1->Picture(), shownResult = ScrollBox2->Picture();
  if (shownSource.Width < shownResult.Width && shownSource.Height < shownResult.Height) {
    ox = PicturePixel((shownResult.Width - shownSource.Width) / 2);
    oy = PicturePixel((shownResult.Height - shownSource.Height) / 2);
  }
  StampManualBrushAlong(ManualBrushTip, Form13 ? Form13->Strength() : MaxBrushStrength, lastStampAt_, {px, py},
                        ManualBrushMask, strokeBox_, &Image2, &strokeTint_);
  const TRect box = strokeBox_.Widened(Image2.Width(), Image2.Height());
  if (box.Width() <= 0 || box.Height() <= 0) {
    dropStroke();  // nothing of the stroke lay on the picture
    return;
  }
  Bitmap24 patch(box.Width(), box.Height(), kEveryPixelWritten);
  CopyClippedBlock(Image1, box.Left - ox, box.Top - oy, patch);
  Bitmap24 out(box.Width(), box.Height(), kEveryPixelWritten);
  if (effect >= 0 && effect < EffectCount && ManualBrushTable[static_cast<size_t>(effect)].Effect->Has(efReadsResult))
    CopyClippedBlock(Image2, box.Left, box.Top, out);
  else
    out = patch;
  // Hidden, the parameters window lets the effect render as a final render.
  if (Form4) Form4->hide();
  bool rendered = false;
  try {
    rendered = ProcessManualBrush(patch, out);
  } catch (...) {
    dropStroke();
    throw;
  }
  if (!rendered || AbortRendering() || out.Width() != box.Width() || out.Height() != box.Height()) {
    // Stopped or not paintable: nothing of it reaches the result.
    dropStroke();
    return;
  }
  Label4->setText(QString::fromStdString(EffectName()) + "   ");
  BlendThroughMask(Image2, out, ManualBrushMask, box);
  ScrollBox2->PictureChanged();
  Busy = false;
  ManualBrushMask.Clear();
  if (effect == MergeEffect) {
    Busy = false;
    if (Form4) Form4->PreviewBusy = 0;
    PreviewRunning = false;
  }
  EndStroke();
  SaveToHistory(hkResult);
  if (Form13 && Form13->isVisible()) Form13->activateWindow();
}
