// Progress on the desktop's launcher entry, where the desktop offers one
// over the session bus (the launcher-entry signal docks and panels listen
// to); elsewhere every call does nothing.
#pragma once

namespace Taskbar {

// True when a session bus is there to carry the progress.
bool Available();
// 0..100.
void SetProgress(int percent);
// Removes the progress display.
void ClearProgress();

}  // namespace Taskbar
