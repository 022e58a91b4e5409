// Processing pending events from inside long work. PumpEvents is throttled
// so that it never dominates a tight loop; it never runs the idle handler.
#pragma once

#include <cstdint>

namespace Pump {

// Processes pending events when the last pump is at least the interval ago.
void PumpEvents();
// Processes pending events now.
void PumpEventsNow();
// As PumpEvents, but keys and clicks wait: for work that cannot be stopped
// and must not be entered again (decoding a picture), the window repaints
// and animates, and nothing starts.
void PumpEventsWithoutInput();
// Whether PumpEvents would process events now.
bool Due();
// How many times PumpEvents and PumpEventsNow have processed events.
std::int64_t EventPasses();
// The throttle interval in milliseconds (20 by default; 0 pumps every time).
void SetInterval(int ms);
int Interval();
// Milliseconds of a steady clock (the test clock when it is on).
std::int64_t TickCount();
// Waits without processing events.
void Sleep(int ms);
// Lets ms pass inside work that pumps events: the thread sleeps, or, under
// the test clock, the clock moves on and the timers due meanwhile tick (the
// idle handler does not run: nothing waits for events).
void Pause(int ms);

}  // namespace Pump
