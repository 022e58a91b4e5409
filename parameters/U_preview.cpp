#include "parameters/U_preview.h"

#include <QPainter>

#include "mainwindow/window_placement.h"

TForm16* Form16 = nullptr;

TForm16::TForm16(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("Form16");
  setFixedSize(201, 201);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void TForm16::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  update();
}

void TForm16::PlaceBeside(int left, int centreY) {
  const QPoint at(left, centreY - height() / 2);
  if (pos() != at) move(at);
  KeepWindowOnScreen(*this);
}

void TForm16::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // The sample pictures are data still to come: the frame and the index.
  p.setPen(QPen(Qt::white, 3));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
  p.drawText(rect(), Qt::AlignCenter, QString::number(imageIndex_));
}
