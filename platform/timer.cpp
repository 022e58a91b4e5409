#include "platform/timer.h"

#include "platform/guard.h"

TTimer::TTimer(QObject* parent, int interval, bool enabled)
    : QObject(parent), interval_(interval < 0 ? 0 : interval), enabled_(enabled) {
  timer_.setSingleShot(false);
  connect(&timer_, &QTimer::timeout, this, &TTimer::Tick);
  Rearm();
}

void TTimer::SetInterval(int ms) {
  interval_ = ms < 0 ? 0 : ms;
  Rearm();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Rearm();
}

void TTimer::Rearm() {
  if (enabled_ && interval_ > 0)
    timer_.start(interval_);
  else
    timer_.stop();
}

void TTimer::Tick() {
  if (!OnTimer) return;
  GuardedCall(OnTimer);
}
