// The program body: start-up in the design's order, the message loop, and
// the windows going away at the end.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class TSplashForm;

// Creates one window by its name ("Form1" ... "Form16", "Repository").
using TWindowFactory = std::function<void(const std::string& name)>;

// The windows in the order they are created.
const std::vector<std::string>& WindowCreationOrder();

// The real windows.
void CreateWindowByName(const std::string& name, TSplashForm* splash);

// Creates every window in order, each in its own guard: a window that fails
// with an exception is reported in three message boxes and the next one is
// created. progress gets "10 %" ... "100 %" as the windows appear.
void CreateProgramWindows(const TWindowFactory& factory, const std::function<void(const QString&)>& progress);

// The class name of an exception, readable.
std::string ExceptionClassName(const std::exception& e);

// Deletes every window that was created.
void DestroyProgramWindows();

// The whole program; returns the exit code.
int ProgramMain(int argc, char** argv);
