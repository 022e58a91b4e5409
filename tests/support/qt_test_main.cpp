// main() of the test binaries that need Qt: one application object for all
// tests, destroyed before the process ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <unistd.h>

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
  // Windows that close write the user's settings: into a folder of this run,
  // never the settings of whoever runs the tests.
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("vellumine_tests_config_" + std::to_string(getpid()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
  // No window test waits real time: timers tick as the tests move the clock.
  VirtualClock::Enable(true);
  int result;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return result;
}
