// The texture spinner of the parameters window (UpDown1): two arrow
// buttons that step a position between Min and Max.
#pragma once

#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "platform/guard.h"

// Two 18 x 18 arrow buttons side by side in a fixed 36 x 18 widget: the left one steps the
// position down and the right one steps it up.
class TUpDown : public QWidget {
 public:
  explicit TUpDown(QWidget* parent) : QWidget(parent) {
    down_ = new QToolButton(this);
    up_ = new QToolButton(this);
    down_->setArrowType(Qt::LeftArrow);
    up_->setArrowType(Qt::RightArrow);
    down_->setGeometry(0, 0, 18, 18);
    up_->setGeometry(18, 0, 18, 18);
    setFixedSize(36, 18);
    for (QToolButton* b : {down_, up_}) {
      // With NoFocus, pressing an arrow leaves keyboard focus where it was.
      b->setFocusPolicy(Qt::NoFocus);
      connect(b, &QToolButton::pressed, this, [this, b] {
        // The step happens on press and is clamped. At Max, pressing the up arrow leaves the
        // position unchanged but still calls OnClick.
        Position = std::clamp(Position + (b == up_ ? 1 : -1), Min, Max);
        if (OnClick) GuardedCall(OnClick);
      });
      // Releasing either button calls OnMouseUp.
      connect(b, &QToolButton::released, this, [this] {
        if (OnMouseUp) GuardedCall(OnMouseUp);
      });
    }
  }
  // These are plain fields: changing Min or Max does not clamp Position.
  int Min = 0, Max = 9, Position = 0;
  std::function<void()> OnClick, OnMouseUp;
  QToolButton* down_;
  QToolButton* up_;
};
