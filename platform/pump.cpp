#include "platform/pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
int interval = 20;
Clock::time_point last{};
}  // namespace

namespace Pump {

void PumpEvents() {
  const Clock::time_point now = Clock::now();
  if (interval > 0 && now - last < std::chrono::milliseconds(interval)) return;
  PumpEventsNow();
}

void PumpEventsNow() {
  last = Clock::now();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SetInterval(int ms) { interval = ms < 0 ? 0 : ms; }
int Interval() { return interval; }

void Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace Pump
