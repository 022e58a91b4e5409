/*
 * ProcessingEvents pumps events against Pump's tick count; NestedLoopUntil checks done before each
 * turn and, under the virtual clock, moves it 1 ms per turn instead of waiting.
 */
#include "platform/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdint>

#include "platform/pump.h"
#include "platform/timer.h"

namespace Wait {

void ProcessingEvents(int ms) {
  const std::int64_t end = Pump::TickCount() + ms;
  while (Pump::TickCount() < end) {
    Pump::PumpEventsNow();
    Pump::Pause(1);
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
