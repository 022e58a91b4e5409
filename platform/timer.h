// A timer with the design's semantics: it runs while it is enabled and its
// interval is above 0; setting an interval (re)arms it from now, setting 0
// stops it. A one-shot deferral is a tick that sets the interval back to 0.
// Every tick runs inside the guard.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* parent = nullptr, int interval = 0, bool enabled = true);

  int Interval() const { return interval_; }
  // 0 stops the timer; any other value restarts the count from now.
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Running: enabled with an interval above 0.
  bool Running() const { return timer_.isActive(); }

  std::function<void()> OnTimer;

  // Runs one tick now, as the timer would (tests).
  void Tick();

 private:
  void Rearm();
  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = true;
};
