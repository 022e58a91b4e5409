// Waiting while the program keeps running: a timed wait that only processes
// events, and a nested loop that runs as a modal one does (the idle handler
// runs whenever it would wait). Both follow the test clock when it is on.
#pragma once

#include <functional>

namespace Wait {

// Until ms have passed: pending events are processed, then 1 ms of sleep,
// turn after turn. The idle handler does not run.
void ProcessingEvents(int ms);

// A nested event loop until done() holds: it waits for events like a modal
// loop, so the idle handler runs each time it is about to wait.
void NestedLoopUntil(const std::function<bool()>& done);

}  // namespace Wait
