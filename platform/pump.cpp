/*
 * Throttles event processing inside long work. A shared interval, the tick of the last pump and a
 * pass count decide whether PumpEvents or PumpEventsWithoutInput process events. Ticks come from
 * the test clock when it is on.
 */
#include "platform/pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <thread>

#include "platform/timer.h"

namespace {
using Clock = std::chrono::steady_clock;
int interval = 20;
std::int64_t last = 0;
std::int64_t passes = 0;

}  // namespace

namespace Pump {

// Under the test clock the throttle follows it, so whether a pump processes
// events never depends on how fast the machine is.
std::int64_t TickCount() {
  if (VirtualClock::Enabled()) return VirtualClock::Now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// With an interval of 20 and the last pump at tick 1000, a call at 1015 is not due and a call at
// 1020 is.
bool Due() { return interval <= 0 || TickCount() - last >= interval; }

void PumpEvents() {
  if (!Due()) return;
  PumpEventsNow();
}

void PumpEventsNow() {
  // The tick is stamped before processing, so a pump reached from inside those events finds itself
  // not due.
  last = TickCount();
  ++passes;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PumpEventsWithoutInput() {
  if (interval > 0 && TickCount() - last < interval) return;
  last = TickCount();
  ++passes;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::int64_t EventPasses() { return passes; }

void SetInterval(int ms) { interval = ms < 0 ? 0 : ms; }
int Interval() { return interval; }

void Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Pause(int ms) {
  if (VirtualClock::Enabled())
    VirtualClock::Pass(ms);
  else
    Sleep(ms);
}

}  // namespace Pump
