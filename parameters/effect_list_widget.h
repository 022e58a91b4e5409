// The effect list of the parameters window: an owner-drawn list over the
// chooser model. It draws the items in the colours of the window style, lets
// the pointer's hover choose the selection, and hands clicks and the
// pointer's leaving to the model.
#pragma once

#include <QWidget>
#include <functional>

#include "parameters/effect_catalogue.h"

class EffectSelection;

class TEffectListWidget : public QWidget {
  Q_OBJECT
 public:
  TEffectListWidget(EffectSelection& selection, QWidget* parent = nullptr);

  // True while "Slate" or "Obsidian" is the active window style.
  std::function<bool()> LightStyle;
  // Every drawing of the list first places the thumbnail pop-up, then names
  // the picture of the selected item.
  std::function<void(QPoint globalMouse)> PlaceThumbnail;
  std::function<void(int imageIndex)> ShowThumbnail;
  // After a click, hover or leave went to the model.
  std::function<void()> AfterModelChange;

  // The list position under a point of the widget; NoListIndex outside.
  EffectListIndex ItemAt(QPoint p) const;
  // The fonts the items are drawn in: the window's own size where every
  // item's ink fits its row, else the largest size below it that fits; and
  // the baseline below a row's top that centres the ink in the row.
  QFont ItemFont(bool heading);
  int ItemBaseline();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void Changed();
  void FitItemFont();
  EffectSelection& selection_;
  QString fittedTexts_;  // the texts and base font the item fonts were chosen for
  QFont regular_, bold_;
  int baseline_ = 10;
};
