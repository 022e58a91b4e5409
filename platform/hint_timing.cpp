#include "platform/hint_timing.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

int hintPause = -1;
int hintHidePause = -1;

class THintStyle : public QProxyStyle {
 public:
  explicit THintStyle(QStyle* base) : QProxyStyle(base) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay && hintPause >= 0) return hintPause;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// A hint shows for the hide pause unless its control asks for a time of its
// own: the control that answers the hint event gets the duration first.
class THintDuration : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && hintHidePause >= 0)
      if (auto* w = qobject_cast<QWidget*>(watched); w && !w->toolTip().isEmpty() && w->toolTipDuration() < 0)
        w->setToolTipDuration(hintHidePause);
    return false;
  }
};

}  // namespace

namespace HintTiming {

void Set(int pauseMs, int hidePauseMs) {
  hintPause = pauseMs;
  hintHidePause = hidePauseMs;
  static THintDuration* filter = nullptr;
  if (!filter && qApp) {
    filter = new THintDuration;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
  }
}

int Pause() { return hintPause; }

QStyle* MakeStyle() { return new THintStyle(QStyleFactory::create("Fusion")); }

bool IsOurStyle(const QStyle* style) { return dynamic_cast<const THintStyle*>(style) != nullptr; }

}  // namespace HintTiming
