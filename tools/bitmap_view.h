// A control that paints a Bitmap24 at its natural size (or stretched into a
// rectangle) and reports the left mouse button, for the tool windows'
// preview pictures.
#pragma once

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "imaging/core/bitmap24.h"
#include "platform/guard.h"

class TBitmapView : public QWidget {
 public:
  explicit TBitmapView(QWidget* parent = nullptr) : QWidget(parent) {}
  // Painted at (0, 0) unscaled, or stretched into Target when it is set.
  const Bitmap24* Picture = nullptr;
  QRect Target;
  QColor Fill = Qt::white;
  bool Filled = false;
  std::function<void(int, int)> OnDown, OnMove;
  std::function<void()> OnUp;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (Filled) p.fillRect(rect(), Fill);
    if (!Picture || Picture->Empty()) return;
    const QImage image(Picture->Row(0), Picture->Width(), Picture->Height(), Picture->Stride(),
                       QImage::Format_BGR888);
    if (Target.isNull()) {
      p.drawImage(0, 0, image);
    } else {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(Target, image);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !OnDown) return;
    const QPoint at = e->position().toPoint();
    GuardedCall([&] { OnDown(at.x(), at.y()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!OnMove) return;
    const QPoint at = e->position().toPoint();
    GuardedCall([&] { OnMove(at.x(), at.y()); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OnUp) GuardedCall(OnUp);
  }
};
