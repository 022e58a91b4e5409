#include "platform/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

#include "platform/pump.h"
#include "platform/timer.h"

namespace Wait {

std::int64_t TickCount() {
  if (VirtualClock::Enabled()) return VirtualClock::Now();
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void ProcessingEvents(int ms) {
  const std::int64_t end = TickCount() + ms;
  while (TickCount() < end) {
    Pump::PumpEventsNow();
    if (VirtualClock::Enabled())
      VirtualClock::Pass(1);
    else
      Pump::Sleep(1);
  }
}

void NestedLoopUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  while (!done()) {
    if (VirtualClock::Enabled())
      VirtualClock::Advance(1);
    else
      loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace Wait
