// The look tests: the program's windows made as the program makes them, on a
// real display, and screenshots of the whole screen.
#pragma once

#include <QProcess>
#include <QString>
#include <functional>
#include <string>

#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/startup.h"
#include "platform/startup_arguments.h"
#include "tests/support/qt_app.h"

// Creates every window (each name handed to `made` once it exists), waits for
// the main window and places it at (20, 40) in width x height; false when it
// never showed.
inline bool StartProgramOnDisplay(int width, int height,
                                  const std::function<void(const std::string&)>& made = {}) {
  EnsureQtApplication();
  SetStartupArguments({});
  CreateProgramWindows(
      [&](const std::string& name) {
        CreateWindowByName(name, nullptr);
        if (made) made(name);
      },
      {});
  for (int i = 0; i < 100 && !(Form1 && Form1->MainWindowShown()); ++i) RunLoopFor(50);
  if (!Form1 || !Form1->MainWindowShown()) return false;
  Form1->showNormal();
  Form1->setGeometry(20, 40, width, height);
  RunLoopFor(300);
  return true;
}

// The picture as both the source and the result, shown on both panes.
inline void ShowOnBothPanes(const Bitmap24& picture) {
  Form1->Image1 = picture;
  Form1->Image2 = picture;
  Form1->SourceWidth = Form1->ResultWidth = picture.Width();
  Form1->SourceHeight = Form1->ResultHeight = picture.Height();
  Form1->ScrollBox1->SetPicture(&Form1->Image1);
  Form1->ScrollBox2->SetPicture(&Form1->Image2);
  Form1->CenterImages();
}

inline void ShootScreen(const QString& folder, const QString& name) {
  QProcess::execute("import", {"-window", "root", folder + "/" + name});
}
