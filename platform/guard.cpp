#include "platform/guard.h"

#include <exception>
#include <map>
#include <new>

#include "imaging/core/numeric.h"
#include "imaging/core/render_host.h"
#include "platform/dialogs.h"

namespace {
std::map<int, std::function<void()>>& Restorers() {
  static std::map<int, std::function<void()>> restorers;
  return restorers;
}
int nextId = 1;

// The hourglass needs nothing here: its scopes ended as the failure left them.
void RestoreState() {
  // A copy: a restorer may add or remove restorers.
  auto restorers = Restorers();
  for (auto& [id, restore] : restorers) {
    try {
      restore();
    } catch (...) {
      // Putting the state back must not raise a second failure.
    }
  }
}
}  // namespace

std::string GuardMessageFor(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return NotEnoughMemoryMessage;
  const std::string what = e.what();
  return what.empty() ? "Unexpected error" : what;
}

bool GuardedCall(const std::function<void()>& work) {
  std::string message;
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    message = GuardMessageFor(e);
  } catch (...) {
    message = "Unexpected error";
  }
  RestoreState();
  try {
    Dialogs::ShowError(message);
  } catch (...) {
  }
  return false;
}

int AddGuardRestorer(std::function<void()> restore) {
  const int id = nextId++;
  Restorers()[id] = std::move(restore);
  return id;
}

void RemoveGuardRestorer(int id) { Restorers().erase(id); }
