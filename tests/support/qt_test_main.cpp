// main() of the test binaries that need Qt: one application object for all
// tests, destroyed before the process ends.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/timer.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Window tests never need a display; a caller may still choose another
  // platform. The look tests (VELLUMINE_LOOK) take screenshots, so they use
  // the display they are given.
  const bool look = !qEnvironmentVariableIsEmpty("VELLUMINE_LOOK") && !qEnvironmentVariableIsEmpty("DISPLAY");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", look ? "xcb" : "offscreen");
  // The interface language a first start takes from the locale is English
  // in every test that does not choose another.
  qputenv("LC_ALL", "C.UTF-8");
  // No window test waits real time: timers tick as the tests move the clock.
  VirtualClock::Enable(true);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
