/*
 * TUpDownButtons builds its two QToolButtons in one of two layouts and routes both to Step, which
 * clamps Position into Min..Max and then runs OnClick; OnMouseUp is reported separately on
 * release.
 */
#include "platform/up_down.h"

#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

#include "platform/guard.h"

namespace {

// An arrow that reports the mouse button's release once the button has
// handled it, so the step of that click has already been made.
class TArrowButton : public QToolButton {
 public:
  explicit TArrowButton(TUpDownButtons* owner) : QToolButton(owner), owner_(owner) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QToolButton::mouseReleaseEvent(e);
    // Only the left button reports, and only after the base handler, whose click signal has
    // already made the step.
    if (e->button() == Qt::LeftButton && owner_->OnMouseUp) GuardedCall(owner_->OnMouseUp);
  }

 private:
  TUpDownButtons* owner_;
};

}  // namespace

TUpDownButtons::TUpDownButtons(int min, int max, int position, QWidget* parent, TArrows arrows)
    : QWidget(parent), Min(min), Max(max), Position(position) {
  if (arrows == SideBySide) {
    Down = new QToolButton(this);
    Up = new QToolButton(this);
    Down->setArrowType(Qt::LeftArrow);
    Up->setArrowType(Qt::RightArrow);
    Down->setGeometry(0, 0, 18, 18);
    Up->setGeometry(18, 0, 18, 18);
    setFixedSize(36, 18);
    for (QToolButton* b : {Down, Up}) {
      b->setFocusPolicy(Qt::NoFocus);
      // pressed fires once as the button goes down and auto-repeat is off here, so holding steps
      // once.
      connect(b, &QToolButton::pressed, this, [this, b] { Step(b == Up ? 1 : -1); });
      connect(b, &QToolButton::released, this, [this] {
        if (OnMouseUp) GuardedCall(OnMouseUp);
      });
    }
    return;
  }
  setFixedSize(18, 26);
  Up = new TArrowButton(this);
  Up->setArrowType(Qt::UpArrow);
  Up->setGeometry(0, 0, 18, 13);
  Down = new TArrowButton(this);
  Down->setArrowType(Qt::DownArrow);
  Down->setGeometry(0, 13, 18, 13);
  Up->setAutoRepeat(true);
  Down->setAutoRepeat(true);
  connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDownButtons::Step(int delta) {
  // std::clamp needs Min not above Max; at Max a step up leaves Position there and OnClick still
  // runs.
  Position = std::clamp(Position + delta, Min, Max);
  if (OnClick) GuardedCall(OnClick);
}
