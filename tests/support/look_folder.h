// The look tests' opening: they write what a person looks at into the folder
// VELLUMINE_LOOK names, and skip when it names none.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

// The folder VELLUMINE_LOOK names, made when it is not there yet; empty when
// the variable is unset or empty.
inline QString LookFolder() {
  const QString folder = QString::fromLocal8Bit(qgetenv("VELLUMINE_LOOK"));
  if (!folder.isEmpty()) QDir().mkpath(folder);
  return folder;
}

// Declares `folder` as LookFolder(), or skips the test, saying what it would
// have shown ("the window", "the frames" ...).
#define VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, what) \
  const QString folder = LookFolder();              \
  if (folder.isEmpty()) GTEST_SKIP() << "set VELLUMINE_LOOK to a folder to look at " << (what)
