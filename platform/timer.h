// A timer with the design's semantics: it runs while it is enabled and its
// interval is above 0; setting an interval (re)arms it from now, setting 0
// stops it. A one-shot deferral is a tick that sets the interval back to 0.
// Every tick runs inside the guard.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* parent = nullptr, int interval = 0, bool enabled = true);
  ~TTimer() override;

  int Interval() const { return interval_; }
  // 0 stops the timer; any other value restarts the count from now.
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Running: enabled with an interval above 0.
  bool Running() const;

  std::function<void()> OnTimer;

  // Runs one tick now, as the timer would (tests).
  void Tick();

 private:
  friend struct VirtualClockAccess;
  void Rearm();
  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = true;
  // Under the virtual clock: when the next tick is due and whether one runs.
  bool armed_ = false;
  bool firing_ = false;
  std::int64_t due_ = 0;
  std::uint64_t armOrder_ = 0;
};

// A clock for tests: once enabled, no TTimer waits real time. Timers tick
// only when the clock is moved on, in the order they fall due, so a test's
// outcome never depends on how busy the machine is.
namespace VirtualClock {

// Chosen before any timer exists (the test binaries' main does it).
void Enable(bool on);
bool Enabled();
// Milliseconds since the clock was enabled.
std::int64_t Now();
// Moves the clock on by ms. On the way every timer falls due in turn; before
// and after each tick the pending events are processed and the idle handler
// runs, as the event loop does each time it is about to wait.
void Advance(int ms);
// Moves the clock on by ms from inside work that pumps events: every timer
// falling due ticks in turn, with the pending events processed after each,
// but the idle handler does not run.
void Pass(int ms);

}  // namespace VirtualClock
