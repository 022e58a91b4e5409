// The bar between the two panes (ResizeImage): dragged, it moves the
// split; double-clicked, it puts the split back in the middle.
#pragma once

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "mainwindow/U_Main.h"

// The splitter between the panes (ResizeImage).
class TSplitterBar : public QWidget {
 public:
  explicit TSplitterBar(TForm1* form) : QWidget(form), form_(form) { setCursor(Qt::SplitHCursor); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(3, 0, 2, height()), palette().window().color().lighter(130));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    form_->ResizeImageMouseMove(e->position().toPoint().x(), e->buttons() & Qt::LeftButton);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->ResizeImageMouseUp(e->position().toPoint().x());
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { form_->ResizeImageDblClick(); }

 private:
  TForm1* form_;
};
