// Window and network tests need one application object for the binary.
#pragma once

#include <QApplication>

inline void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vellumine-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}
