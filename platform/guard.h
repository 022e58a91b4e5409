// The one guard around every slot, tick and handler that does picture work:
// no exception may cross Qt's event loop. A failure is shown in a message
// box after the state it left behind (progress display, flags) has been put
// back; the hourglass's scopes (platform/cursor.h) end on their own.
#pragma once

#include <functional>
#include <string>

// Runs work; on an exception restores the state and shows the error.
// Returns false when the work failed.
bool GuardedCall(const std::function<void()>& work);

// What the program puts back after a failure (the main window registers the
// progress display and its flags). Several may be registered; each returns
// an id for RemoveGuardRestorer.
int AddGuardRestorer(std::function<void()> restore);
void RemoveGuardRestorer(int id);

// The text the guard shows for an exception.
std::string GuardMessageFor(const std::exception& e);
