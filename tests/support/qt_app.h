// Window and network tests need one application object for the binary.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/timer.h"

inline void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vellumine-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Lets ms milliseconds pass: under the test clock the due timers tick in
// order and the idle handler runs whenever the loop would wait; with real
// timers (a binary without the test clock) the event loop runs that long.
inline void RunLoopFor(int ms) {
  if (VirtualClock::Enabled()) {
    VirtualClock::Advance(ms);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
