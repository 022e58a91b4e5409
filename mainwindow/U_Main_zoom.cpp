// Zoom, centring and panning of the two panes: the zoom slider and its
// typed read-out, the continuous zoom, the wheel and the pan inertia.
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWheelEvent>

#include "mainwindow/U_Main.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "platform/pump.h"
#include "platform/timer.h"

// --- Centring, bounding and zoom --------------------------------------------

void TForm1::CenterImages() {
  for (TPane* pane : {ScrollBox1, ScrollBox2}) {
    const TPanePicture pic = pane->Picture();
    pane->SetPicturePosition(CenteredPosition(pane->width(), pic.Width),
                             CenteredPosition(pane->height(), pic.Height));
  }
  ScrollBox2->update();
  ScrollBox1->update();
}

void TForm1::BoundImages() {
  for (TPane* pane : {ScrollBox1, ScrollBox2}) {
    const TPanePicture pic = pane->Picture();
    pane->SetPicturePosition(BoundPosition(pic.Left, pane->width(), pic.Width),
                             BoundPosition(pic.Top, pane->height(), pic.Height));
  }
}

int TForm1::Zoom() const { return TrackBar3->value(); }
void TForm1::SetZoom(int z) { TrackBar3->setValue(ClampZoom(z)); }

void TForm1::TrackBar3Change() {
  const int z = Zoom();
  SkinEdit1->hide();
  if (!Busy) {
    struct Target {
      TPane* pane;
      int w, h;
    };
    for (const Target& t : {Target{ScrollBox1, ZoomedSize(SourceWidth, z), ZoomedSize(SourceHeight, z)},
                            Target{ScrollBox2, ZoomedSize(ResultWidth, z), ZoomedSize(ResultHeight, z)}}) {
      const TPanePicture old = t.pane->Picture();
      t.pane->SetPictureSize(t.w, t.h);
      // The centre stays where it was.
      t.pane->SetPicturePosition(old.Left - (t.w - old.Width) / 2, old.Top - (t.h - old.Height) / 2);
    }
    Label2->setText(QString::number(z) + " %");
    BoundImages();
    RefreshPanes();
  }
  SkinEdit1->setText(QString::number(z));
  writezoomvalue();
  if (BrushMode) BrushChanged();  // the ring follows the zoom
}

void TForm1::writezoomvalue() {
  if (isVisible()) Label2->setText(QString::number(Zoom()) + " %");
}

void TForm1::RefreshPanes() {
  ScrollBox1->update();
  ScrollBox2->update();
}

void TForm1::SetContinuousZoom(int interval) {
  Timer3->SetInterval(interval);
  // Shadows are left out while the zoom runs, so repaints keep up.
  ScrollBox1->SetShadowEnabled(!Timer3->Running());
  ScrollBox2->SetShadowEnabled(!Timer3->Running());
}

void TForm1::Timer3Timer() {
  if (Busy) return;
  SetZoom(ContinuousZoomStep(Zoom(), ZoomTicks, ZoomDirection));
  ++ZoomTicks;
}

void TForm1::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  if (BrushMode) {
    // In brush mode the wheel sizes the brush.
    if (Form13) Form13->FormMouseWheel(delta);
    e->accept();
    return;
  }
  SetZoom(Zoom() + (delta > 0 ? 5 : -5));
  e->accept();
}

void TForm1::Label2Click() {
  SkinEdit1->setText(QString::number(Zoom()));
  SkinEdit1->show();
  SkinEdit1->raise();
  SkinEdit1->setFocus();
  SkinEdit1->selectAll();
}

void TForm1::SkinEdit1KeyPress(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (const auto z = ParseTypedZoom(SkinEdit1->text().toStdString())) SetZoom(*z);
    HideZoomEdit();
  } else if (key == Qt::Key_Escape) {
    HideZoomEdit();
  }
}

void TForm1::HideZoomEdit() {
  if (!SkinEdit1->isVisible()) return;
  SkinEdit1->hide();
  setFocus();
}

// --- Pan inertia --------------------------------------------------------------

void TForm1::StartPanInertia(int vx, int vy) {
  PanVelocityX = vx;
  PanVelocityY = vy;
  AccelTimer->SetInterval(100);
}

void TForm1::AccelTimerTimer() {
  if (PanActive || TextDragActive || CropSelecting) return;
  if (PanInertiaEnds(PanVelocityX, PanVelocityY)) AccelTimer->SetInterval(0);  // this tick still moves
  for (TPane* pane : {ScrollBox1, ScrollBox2}) {
    const TPanePicture pic = pane->Picture();
    pane->SetPicturePosition(pic.Left + PanVelocityX, pic.Top + PanVelocityY);
  }
  BoundImages();
  RefreshPanes();
  Pump::PumpEventsNow();
  PanVelocityX = NextPanVelocity(PanVelocityX);
  PanVelocityY = NextPanVelocity(PanVelocityY);
}

void TForm1::Timer2Timer() {
  Timer2->SetInterval(0);
  // The click that closed the full-screen view does not act on a pane.
  PanActive = false;
  TextDragActive = false;
  FullScreenShown = false;
}
