/*
 * TTimer drives a QTimer in real mode; under the virtual clock it leaves the QTimer idle and keeps
 * its own due time, armed flag and arm order. Each timer sits in the shared list Timers(), which
 * VirtualClock scans for the next one due, and the constructor and both setters go through Rearm,
 * so every change counts from now.
 */
#include "platform/timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "platform/guard.h"
#include "platform/idle.h"

namespace {
bool virtualMode = false;
std::int64_t virtualNow = 0;
std::uint64_t armCounter = 0;
std::vector<TTimer*>& Timers() {
  static std::vector<TTimer*> timers;
  return timers;
}
}  // namespace

struct VirtualClockAccess {
  static TTimer* NextDue(std::int64_t until) {
    TTimer* next = nullptr;
    for (TTimer* t : Timers()) {
      // A timer still inside its own tick is skipped, so events pumped by that tick cannot fire it
      // again; one due after until waits.
      if (!t->armed_ || t->firing_ || t->due_ > until) continue;
      // Ties go to the earlier arm: two timers due at 100 with arm orders 3 and 5 fire the one
      // with 3 first.
      if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->armOrder_ < next->armOrder_))
        next = t;
    }
    return next;
  }
  static void Fire(TTimer* t) {
    virtualNow = std::max(virtualNow, t->due_);
    // Periodic, like the real timer, unless the tick re-arms or stops it.
    t->due_ = virtualNow + t->interval_;
    t->armOrder_ = ++armCounter;
    t->firing_ = true;
    // The tick may delete the timer; the QPointer then reads null and firing_ is left alone.
    QPointer<TTimer> alive(t);
    t->Tick();
    if (alive) alive->firing_ = false;
  }
};

TTimer::TTimer(QObject* parent, int interval, bool enabled)
    : QObject(parent), interval_(interval < 0 ? 0 : interval), enabled_(enabled) {
  timer_.setSingleShot(false);
  connect(&timer_, &QTimer::timeout, this, &TTimer::Tick);
  Timers().push_back(this);
  Rearm();
}

TTimer::~TTimer() {
  auto& timers = Timers();
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TTimer::SetInterval(int ms) {
  interval_ = ms < 0 ? 0 : ms;
  Rearm();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Rearm();
}

bool TTimer::Running() const { return virtualMode ? armed_ : timer_.isActive(); }

void TTimer::Rearm() {
  const bool run = enabled_ && interval_ > 0;
  if (virtualMode) {
    armed_ = run;
    due_ = VirtualClock::Now() + interval_;
    armOrder_ = ++armCounter;
    return;
  }
  if (run)
    timer_.start(interval_);
  else
    timer_.stop();
}

void TTimer::Tick() {
  if (!OnTimer) return;
  GuardedCall(OnTimer);
}

namespace VirtualClock {

void Enable(bool on) { virtualMode = on; }
bool Enabled() { return virtualMode; }
std::int64_t Now() { return virtualNow; }

namespace {
// What the event loop does before it waits: the pending events, then idle;
// and once more for what the idle handler itself posted.
void Settle() {
  for (int round = 0; round < 2; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Idle::RunHandler();
  }
}

// Every timer due up to ms from now ticks in turn, `after` following each.
void RunDueTimers(int ms, void (*after)()) {
  const std::int64_t until = virtualNow + std::max(ms, 0);
  while (TTimer* next = VirtualClockAccess::NextDue(until)) {
    VirtualClockAccess::Fire(next);
    after();
  }
  // The clock ends at until even between ticks: Advance(250) from 0 with a 100 ms timer fires at
  // 100 and 200 and ends at 250.
  virtualNow = std::max(virtualNow, until);
}

}  // namespace

void Advance(int ms) {
  Settle();
  RunDueTimers(ms, Settle);
}

void Pass(int ms) {
  RunDueTimers(ms, [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

}  // namespace VirtualClock
