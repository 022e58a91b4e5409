// The busy-overlay half of TForm7: the open command and the script runner
// lay it over the main window while they replace a picture.
#include <QLabel>
#include <QMovie>
#include <QPalette>
#include <QPushButton>

#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/busy_pictures.h"

void TForm7::BuildBusyOverlay() {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->resize(220, 15);
  busyMovie_ = ShowBusyBarIn(*Image2);
  if (busyMovie_) busyMovie_->setCacheMode(QMovie::CacheAll);
  Image2->hide();
  CancelButton = new QPushButton(this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setFocusPolicy(Qt::NoFocus);
  CancelButton->hide();
  // The open command's overlay, at half opacity; the open may be given up.
  if (Form1) {
    Form1->Seams.BusyOverlay = [this](bool shown) {
      if (shown)
        ShowBusyOverlay(128, true);
      else
        HideBusyOverlay();
    };
  }
  connect(this, &QObject::destroyed, [] {
    if (Form1) Form1->Seams.BusyOverlay = nullptr;
  });
}

void TForm7::ShowBusyOverlay(int opacity, bool cancellable) {
  if (Form1) setGeometry(Form1->geometry());
  if (cancellable) {
    // The processing menu's own cancel text, in the interface language.
    QString text = Form1 ? Form1->Action("CancelProcess1")->text() : QString("Cancel");
    CancelButton->setText(text.remove('&'));
    CancelButton->adjustSize();
  }
  CancelButton->setVisible(cancellable);
  if (QWidget* picture = findChild<QWidget*>("Image1")) picture->hide();
  setWindowOpacity(opacity / 255.0);
  Image2->show();
  show();
  raise();
  BusyOverlayActivate();
  repaint();
}

void TForm7::HideBusyOverlay() {
  if (busyMovie_) busyMovie_->stop();
  Image2->hide();
  CancelButton->hide();
  hide();
  setWindowOpacity(1.0);
}

void TForm7::BusyOverlayActivate() {
  if (!Image2->isVisible()) return;
  Image2->move(width() / 2 - Image2->width() / 2, height() / 2 - Image2->height() / 2);
  CancelButton->move(width() / 2 - CancelButton->width() / 2, Image2->y() + Image2->height() + 16);
  if (busyMovie_ && busyMovie_->state() != QMovie::Running) busyMovie_->start();
}
