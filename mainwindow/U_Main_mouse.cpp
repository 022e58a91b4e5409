// The pane mouse of the main window: panning both pictures (with the
// inertia after a fast drag), the crop selection on either picture, the
// text drag on the result, the pop-up menus and the full-screen view. The
// brush's part of the result pane's handlers is in U_Main_brush.cpp.
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QGuiApplication>
#include <QToolTip>
#include <cstdlib>

#include "imageio/qt_image.h"
#include "imaging/core/primitives.h"
#include "imaging/filters/blur_filters.h"
#include "imaging/filters/tone_filters.h"
#include "languages/language_text.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "platform/dialogs.h"
#include "platform/timer.h"
#include "platform/window_style.h"

namespace {

// Null-safe visibility test.
bool Shown(const QWidget* w) { return w && w->isVisible(); }

// The selection's band: the displayed block brightened, in a dotted outline.
void PaintCropBand(QPainter& painter, double scale, const QRectF& exposed, const Bitmap24& picture,
                   const TRect& band) {
  // The band is in picture pixels, and the painter maps picture pixels to the pane. Only the
  // exposed part of the band is drawn.
  const QRectF shown = QRectF(band.Left, band.Top, band.Width(), band.Height()).intersected(exposed);
  if (shown.isEmpty() || scale <= 0) return;
  // Brightened at the size it shows, so a large band on a large picture
  // costs no more than the pane's pixels.
  const QRect target = painter.transform().mapRect(shown).toAlignedRect();
  if (target.width() > 0 && target.height() > 0) {
    Bitmap24 block(target.width(), target.height(), kEveryPixelWritten);
    const QTransform back = painter.transform().inverted();
    for (int y = 0; y < block.Height(); ++y) {
      uint8_t* d = block.Row(y);
      for (int x = 0; x < block.Width(); ++x, d += 3) {
        // Each screen pixel is mapped back through its centre and takes the nearest picture pixel.
        // Right and Bottom are exclusive, so the clamp stops at Right-1. The second clamp keeps
        // reads inside the picture if the band reaches past it.
        const QPointF p = back.map(QPointF(target.left() + x + 0.5, target.top() + y + 0.5));
        const int px = std::clamp(static_cast<int>(p.x()), band.Left, band.Right - 1);
        const int py = std::clamp(static_cast<int>(p.y()), band.Top, band.Bottom - 1);
        const uint8_t* s = picture.Row(std::clamp(py, 0, picture.Height() - 1)) +
                           3 * std::clamp(px, 0, picture.Width() - 1);
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
      }
    }
    AdjustBrightness(block, 55);
    painter.save();
    // The block is already in device pixels, so it draws without the zoom transform.
    painter.resetTransform();
    painter.drawImage(target.topLeft(), ImageFromBitmap(block));
    painter.restore();
  }
  painter.save();
  // A zero-width cosmetic pen is one pixel at any zoom. The opaque white background fills the gaps
  // between the black dots, so the outline shows on any colour.
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  QPen pen(Qt::black, 0, Qt::DotLine);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double l = band.Left, t = band.Top, r = band.Right, b = band.Bottom;
  painter.drawLine(QPointF(l, t), QPointF(r, t));
  painter.drawLine(QPointF(r, t), QPointF(r, b));
  painter.drawLine(QPointF(r, b), QPointF(l, b));
  painter.drawLine(QPointF(l, b), QPointF(l, t));
  painter.restore();
}

}  // namespace

int TForm1::PicturePixel(int panePosition) const {
  // Divides by the zoom percentage, using 64-bit math and at least 1 to avoid division by zero.
  // For example, 300 at 150% gives 200. Truncation sends small negatives such as -1 to 0.
  return static_cast<int>(static_cast<long long>(panePosition) * 100 / std::max(Zoom(), 1));
}

bool TForm1::TextUnder(int px, int py) const {
  // Gives false unless both hooks are set and the text shows. The box's edges count as inside.
  if (!Seams.TextDragVisible || !Seams.TextDragVisible() || !Seams.TextDragBox) return false;
  const TRect box = Seams.TextDragBox();
  return px >= box.Left && px <= box.Right && py >= box.Top && py <= box.Bottom;
}

// --- Crop ---------------------------------------------------------------------------

void TForm1::CropStart() {
  // The brush is off during a crop. Closing its window switches it off the
  // way the user's close does: the work stops and the parameters return.
  if (Form13 && Form13->isVisible()) Form13->close();
  // With CropArmed, the next press in either pane starts a selection. Both panes show a cross
  // while it is armed.
  SetBrushMode(false);
  ScrollBox1->setCursor(Qt::CrossCursor);
  ScrollBox2->setCursor(Qt::CrossCursor);
  CropArmed = true;
}

void TForm1::SetCropBand(TPane* pane, const TRect& band) {
  // The band is stored even without a pane. An empty band removes the overlay.
  const TRect old = cropBand_;
  cropBand_ = band;
  if (!pane) return;
  if (band.Width() <= 0 || band.Height() <= 0) {
    pane->SetOverlay(olCropBand, {});
    return;
  }
  const Bitmap24* picture = pane == ScrollBox1 ? &Image1 : &Image2;
  // The painter reads cropBand_ when it paints, not the band captured here, so later calls change
  // what it draws.
  pane->SetOverlay(olCropBand, [this, picture](QPainter& p, double scale, const QRectF& exposed) {
    PaintCropBand(p, scale, exposed, *picture, cropBand_);
  });
  // Only the old and the new band's parts repaint.
  pane->UpdatePictureRect(QRect(old.Left - 1, old.Top - 1, old.Width() + 2, old.Height() + 2));
  pane->UpdatePictureRect(QRect(band.Left - 1, band.Top - 1, band.Width() + 2, band.Height() + 2));
}

void TForm1::EndCropSelection() {
  CropArmed = false;
  CropSelecting = false;
  // The band is cleared while the pane is still known. The result pane goes back to a cross if the
  // brush is on.
  if (cropPane_) SetCropBand(cropPane_, {});
  cropPane_ = nullptr;
  ScrollBox1->setCursor(Qt::OpenHandCursor);
  ScrollBox2->setCursor(BrushMode ? Qt::CrossCursor : Qt::OpenHandCursor);
}

void TForm1::CropMove(TPane* pane, const TPaneMouse& m) {
  // Scrolls when the pointer is within 10 pixels of a pane edge, by 4 pixels at a time.
  EdgeScroll(pane, m.PanePos, 10, 4);
  DragAnchorX = m.Pos.x();
  DragAnchorY = m.Pos.y();
  const Bitmap24& picture = pane == ScrollBox1 ? Image1 : Image2;
  if (picture.Empty()) return;
  const int px = std::clamp(PicturePixel(m.Pos.x()), 0, picture.Width() - 1);
  const int py = std::clamp(PicturePixel(m.Pos.y()), 0, picture.Height() - 1);
  const int sx = std::clamp(CropStartX, 0, picture.Width() - 1), sy = std::clamp(CropStartY, 0, picture.Height() - 1);
  // The start and current corners are clamped and ordered, and Right and Bottom are exclusive. For
  // example, start (30,40) and current (10,60) give Left 10, Top 40, Right 31, Bottom 61.
  SetCropBand(pane, TRect{std::min(sx, px), std::min(sy, py), std::max(sx, px) + 1, std::max(sy, py) + 1});
}

void TForm1::CropRelease(TPane* pane, const TPaneMouse& m) {
  const bool source = pane == ScrollBox1;
  Bitmap24& picture = source ? Image1 : Image2;
  const std::optional<TRect> crop = CropRectangle(CropStartX, CropStartY, PicturePixel(m.Pos.x()),
                                                  PicturePixel(m.Pos.y()), picture.Width(), picture.Height());
  // If CropRectangle gives no rectangle, the selection just ends.
  if (!crop) {
    EndCropSelection();
    return;
  }
  // The question shows over the block it would keep, so the user sees what
  // goes; the band goes once it is answered.
  CropArmed = false;
  CropSelecting = false;
  SetCropBand(pane, *crop);
  // The parameters window hides during the question and returns after it.
  const bool parameters = Shown(Form4);
  if (parameters) Form4->hide();
  TDialogAnswer answer = TDialogAnswer::Cancel;
  {
    // The destructor ends the selection however the question returns.
    struct EndSelection {
      TForm1* form;
      ~EndSelection() { form->EndCropSelection(); }
    } end{this};
    answer = Dialogs::AskOkCancel(InterfaceMessages.CropImageMsg.toStdString(), "?");
  }
  if (parameters) Form4->show();
  if (answer != TDialogAnswer::Ok) return;

  // The crop runs at 100%, and all four sizes are re-read because either picture may have changed.
  const int zoom = Zoom();
  SetZoom(100);
  CropBitmap(picture, crop->Left, crop->Top, crop->Right, crop->Bottom);
  SourceWidth = Image1.Width();
  SourceHeight = Image1.Height();
  ResultWidth = Image2.Width();
  ResultHeight = Image2.Height();
  WriteStatusText(SourceName);
  pane->PictureChanged();
  Busy = false;
  // When the zoom is already back at its saved value, TrackBar3Change runs directly instead of
  // SetZoom.
  if (Zoom() == zoom)
    TrackBar3Change();
  else
    SetZoom(zoom);
  CenterImages();
  SaveToHistory(source ? hkSource : hkResult);
  if (source) {
    if (Seams.ResetPreviewPosition)
      Seams.ResetPreviewPosition(SourceWidth <= 200 ? 0 : SourceWidth / 2 - 100,
                                     SourceHeight <= 200 ? 0 : SourceHeight / 2 - 100);
    if (Shown(Form4) && Seams.ArmPreviewTimer) Seams.ArmPreviewTimer(500);
  }
}

// --- Pan and edge scrolls -------------------------------------------------------------

void TForm1::PanMove(const TPaneMouse& m) {
  // Screen coordinates keep the drag steady while the pictures move under the pointer. Both
  // pictures shift by the same amount, so they pan together.
  const int dx = DragAnchorX - m.Global.x(), dy = DragAnchorY - m.Global.y();
  for (TPane* pane : {ScrollBox1, ScrollBox2}) {
    const TPanePicture pic = pane->Picture();
    pane->SetPicturePosition(pic.Left - dx, pic.Top - dy);
  }
  // The velocity is twice the last step. For example, anchor 100 and pointer 110 move both
  // pictures 10 right and give a velocity of 20 for the inertia on release.
  PanVelocityX = 2 * (m.Global.x() - DragAnchorX);
  PanVelocityY = 2 * (m.Global.y() - DragAnchorY);
  BoundImages();
  DragAnchorX = m.Global.x();
  DragAnchorY = m.Global.y();
  RefreshPanes();
}

void TForm1::EdgeScroll(TPane* pane, QPoint p, int edge, int step) {
  const TPanePicture pic = pane->Picture();
  int dx = 0, dy = 0;
  // Scrolls only toward a side where the picture runs past the pane. A positive step brings in
  // more of the left or top.
  if (p.x() < edge && pic.Left < 0) dx = step;
  if (p.x() > pane->width() - edge && pic.Left > pane->width() - pic.Width) dx = -step;
  if (p.y() < edge && pic.Top < 0) dy = step;
  if (p.y() > pane->height() - edge && pic.Top > pane->height() - pic.Height) dy = -step;
  if (dx == 0 && dy == 0) return;
  for (TPane* each : {ScrollBox1, ScrollBox2}) {
    const TPanePicture q = each->Picture();
    each->SetPicturePosition(q.Left + dx, q.Top + dy);
  }
  BoundImages();
  RefreshPanes();
}

void TForm1::BrushEdgeScroll(QPoint p) {
  const TPanePicture pic = ScrollBox2->Picture();
  const int bw = ScrollBox2->width(), bh = ScrollBox2->height();
  int left = pic.Left, top = pic.Top;
  // The speed grows toward the edge. For example, y 5 gives 45/3+1 = 16. At the bottom, bh 400 and
  // y 395 give |(400-395-50)/3|+1 = 16.
  if (p.y() < 50 && pic.Top < 0) top += (50 - p.y()) / 3 + 1;
  if (p.x() < 50 && pic.Left < 0) left += (50 - p.x()) / 3 + 1;
  if (p.y() > bh - 50 && pic.Top > bh - pic.Height) top -= std::abs((bh - p.y() - 50) / 3) + 1;
  if (p.x() > bw - 50 && pic.Left > bw - pic.Width) left -= std::abs((bw - p.x() - 50) / 3) + 1;
  if (left == pic.Left && top == pic.Top) return;
  left = BoundPosition(left, bw, pic.Width);
  top = BoundPosition(top, bh, pic.Height);
  ScrollBox2->SetPicturePosition(left, top);
  const TPanePicture src = ScrollBox1->Picture();
  // The source picture is centred on the result picture by half their difference in size.
  ScrollBox1->SetPicturePosition(left + (pic.Width - src.Width) / 2, top + (pic.Height - src.Height) / 2);
  RefreshPanes();
}

// --- Presses ----------------------------------------------------------------------------

void TForm1::Image1MouseDown(const TPaneMouse& m) {
  // Presses are ignored while the full-screen view shows.
  if (FullScreenShown) return;
  if (CropArmed) {
    // No selection under a render, the preview or a patch.
    if (Busy || PreviewInProgress()) return;
    // The start is stored unclamped; CropMove clamps it.
    CropStartX = PicturePixel(m.Pos.x());
    CropStartY = PicturePixel(m.Pos.y());
    CropSelecting = true;
    cropPane_ = ScrollBox1;
    DragAnchorX = m.Pos.x();
    DragAnchorY = m.Pos.y();
    return;
  }
  if (m.Button == Qt::LeftButton) {
    PanActive = true;
    PanVelocityX = PanVelocityY = 0;
    DragAnchorX = m.Global.x();
    DragAnchorY = m.Global.y();
  } else if (m.Button == Qt::RightButton && !Busy) {
    // The source pop-up opens on a right press, but not during a job.
    PopupActionBar1->popup(m.Global);
  }
}

void TForm1::Image2MouseDown(const TPaneMouse& m) {
  if (FullScreenShown) return;
  // Once pressed, the result pane's hint stays hidden.
  ResultHintAllowed = false;
  QToolTip::hideText();
  const int px = PicturePixel(m.Pos.x()), py = PicturePixel(m.Pos.y());
  // Panning or a text drag is set up before the Busy return, so both work during a job. A press on
  // the text turns the pan into a text drag.
  if (m.Button == Qt::LeftButton && !BrushMode && !CropArmed) {
    PanActive = true;
    PanVelocityX = PanVelocityY = 0;
    DragAnchorX = m.Global.x();
    DragAnchorY = m.Global.y();
    if (TextUnder(px, py)) {
      PanActive = false;
      TextDragActive = true;
      if (Seams.TextDragUserDefined) Seams.TextDragUserDefined();
    }
  }
  if (Busy || PreviewInProgress()) return;
  if (BrushMode) {
    if (m.Button == Qt::LeftButton) BrushPress(px, py);
  } else if (CropArmed) {
    CropStartX = px;
    CropStartY = py;
    CropSelecting = true;
    cropPane_ = ScrollBox2;
    DragAnchorX = m.Pos.x();
    DragAnchorY = m.Pos.y();
  } else if (m.Button == Qt::RightButton) {
    PopupActionBar2->popup(m.Global);
  }
}

// --- Moves ---------------------------------------------------------------------------------

void TForm1::Image1MouseMove(const TPaneMouse& m) {
  // Moves are ignored while FinishingBusy is set.
  if (FinishingBusy) return;
  if (PanActive) PanMove(m);
  if (CropArmed && CropSelecting && cropPane_ == ScrollBox1) CropMove(ScrollBox1, m);
}

void TForm1::Image2MouseMove(const TPaneMouse& m) {
  if (FinishingBusy) return;
  // The hint keeps the text its language gave it; it is only kept from showing.
  if (Busy || !ResultHintAllowed) QToolTip::hideText();
  const int px = PicturePixel(m.Pos.x()), py = PicturePixel(m.Pos.y());
  if (TextDragActive) {
    // The text follows the pointer in picture pixels. The source pane repaints as well.
    if (Seams.TextDragMoveTo) Seams.TextDragMoveTo(px, py);
    EdgeScroll(ScrollBox2, m.PanePos, 10, 4);
    ScrollBox1->update();
  }
  if (PanActive) PanMove(m);
  if (CropArmed && CropSelecting && cropPane_ == ScrollBox2 && !Busy && !PreviewInProgress() && !BrushMode)
    CropMove(ScrollBox2, m);
  // Without the brush or a crop, the cursor shows a move arrow over the text.
  if (!BrushMode && !CropArmed)
    ScrollBox2->setCursor(TextUnder(px, py) ? Qt::SizeAllCursor : Qt::OpenHandCursor);
  if (BrushMode) {
    ShowBrushRing(m.PanePos);
    // Stamps only while the left button is held and no job or preview runs.
    if ((m.Buttons & Qt::LeftButton) && !Busy && !PreviewInProgress()) BrushStamp(px, py);
    BrushEdgeScroll(m.PanePos);
  }
}

void TForm1::Image2MouseEnter() {
  if (SkinEdit1->isVisible()) {
    // Rewrites the zoom read-out that the edit covered.
    SkinEdit1->hide();
    writezoomvalue();
  }
}

// --- Releases ---------------------------------------------------------------------------------

void TForm1::Image1MouseUp(const TPaneMouse& m) {
  // While a crop is armed, releases only finish a selection started in this pane.
  if (CropArmed) {
    if (CropSelecting && cropPane_ == ScrollBox1) CropRelease(ScrollBox1, m);
    return;
  }
  PanActive = false;
  // Both axes must pass the limit. For example, a velocity of (30,4) gives no inertia.
  if (std::abs(PanVelocityX) > 10 && std::abs(PanVelocityY) > 10) StartPanInertia(PanVelocityX, PanVelocityY);
}

void TForm1::Image2MouseUp(const TPaneMouse& m) {
  // Pan and text drag end before the Busy return, so they never stay on.
  PanActive = false;
  TextDragActive = false;
  if (Busy || PreviewInProgress()) return;
  if (BrushMode) {
    // Only a left release ends a brush stroke.
    if (m.Button == Qt::LeftButton) BrushRelease(PicturePixel(m.Pos.x()), PicturePixel(m.Pos.y()));
    return;
  }
  if (CropArmed) {
    if (CropSelecting && cropPane_ == ScrollBox2) CropRelease(ScrollBox2, m);
    return;
  }
  // The result pane's limit is 7, against 10 in the source pane.
  if (std::abs(PanVelocityX) > 7 && std::abs(PanVelocityY) > 7) StartPanInertia(PanVelocityX, PanVelocityY);
}

// --- Full-screen view ------------------------------------------------------------------------------

void TForm1::Image1DblClick() {
  if (Busy) return;
  // The full-screen view must not lie under the parameters window.
  if (Visible(Form4)) SetStaysOnTop(Form4, false);
  // The drags stop so none carries over into the full-screen view.
  PanActive = false;
  TextDragActive = false;
  ShowFullScreen(Image1);
}

void TForm1::Image2DblClick() {
  // The brush blocks the result's full-screen view.
  if (Busy || BrushMode) return;
  ResultHintAllowed = false;
  QToolTip::hideText();
  PanActive = false;
  TextDragActive = false;
  ShowFullScreen(Image2);
}

bool TForm1::ShowFullScreen(const Bitmap24& picture) {
  // Gives false for an empty picture, a missing Form7 or no screen.
  if (picture.Empty() || !Form7) return false;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QRect area = screen->geometry();
  // The picture is stretched to fit the primary screen, then sharpened.
  const TRect fit = FullScreenFit(area.width(), area.height(), picture.Width(), picture.Height());
  Bitmap24 view(fit.Width(), fit.Height(), kEveryPixelWritten);
  StretchBilinear(picture, view);
  Sharpen3x3(view);
  // FullScreenShown is set before showing, so pane presses are ignored while the view shows. It is
  // cleared again if the view fails.
  FullScreenShown = true;
  if (!Form7->ShowFullScreenView(view, area, QRect(fit.Left, fit.Top, fit.Width(), fit.Height()))) {
    FullScreenShown = false;
    return false;
  }
  return true;
}
