// The idle cycle: a handler that runs each time the main event loop, or a
// modal loop, is about to wait for new events. A plain processEvents() inside
// work never runs it, so work that pumps events keeps its flags.
#pragma once

#include <functional>

namespace Idle {

// Installs the handler on the main thread's event dispatcher (replacing any
// earlier one); an empty function removes it.
void SetHandler(std::function<void()> handler);

// Runs the handler now, as the dispatcher would; nothing while a gate is held
// or while the handler is already running.
void RunHandler();

// True while at least one IdleGate is alive.
bool Gated();

}  // namespace Idle

// Held by a message box shown in the middle of work, so that its modal loop
// does not clear Busy or AbortRendering behind the running work.
class IdleGate {
 public:
  IdleGate();
  ~IdleGate();
  IdleGate(const IdleGate&) = delete;
  IdleGate& operator=(const IdleGate&) = delete;
};
