// The windows a main-window test needs: the batch and parameters shells, the
// main window itself and the tool windows a test names, made and freed in
// the program's order; and the main window's pictures as a test sets them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "automation/U_batch.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"

// Windows made in the order of the calls and freed in the reverse order,
// each one's global pointer cleared as it goes.
class WindowsInOrder {
 public:
  WindowsInOrder() = default;
  WindowsInOrder(const WindowsInOrder&) = delete;
  WindowsInOrder& operator=(const WindowsInOrder&) = delete;
  ~WindowsInOrder() {
    for (auto it = free_.rbegin(); it != free_.rend(); ++it) (*it)();
  }
  template <class T>
  T* Make(T*& global) {
    T* window = new T;
    global = window;
    free_.push_back([window, &global] {
      delete window;
      global = nullptr;
    });
    return window;
  }
  // A window that sets and clears its global pointer itself.
  template <class T>
  T* Make() {
    T* window = new T;
    free_.push_back([window] { delete window; });
    return window;
  }

 private:
  std::vector<std::function<void()>> free_;
};

// The batch and parameters shells and the main window, made in this order
// (as the dispatch tests have always had them).
class ProgramWindows {
 public:
  ProgramWindows() {
    TestApp();
    SetStartupArguments({});
    windows_.Make(Form2);
    windows_.Make(Form4);
    form = windows_.Make<TForm1>();
    form->Seams.IsForeground = [this] { return foreground; };
  }
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TForm1* form = nullptr;
  bool foreground = true;

 private:
  WindowsInOrder windows_;
};

// The main window's two pictures and the sizes it keeps of them.
inline void UsePictures(TForm1& main, Bitmap24 source, Bitmap24 result) {
  main.Image1 = std::move(source);
  main.Image2 = std::move(result);
  main.SourceWidth = main.Image1.Width();
  main.SourceHeight = main.Image1.Height();
  main.ResultWidth = main.Image2.Width();
  main.ResultHeight = main.Image2.Height();
}

// The same as the panes show them, with one source and one result step.
inline void InstallPictures(TForm1& main, Bitmap24 source, Bitmap24 result) {
  UsePictures(main, std::move(source), std::move(result));
  main.ScrollBox1->PictureChanged();
  main.ScrollBox2->PictureChanged();
  main.SaveToHistory(hkSource);
  main.SaveToHistory(hkResult);
}

// The batch, main and parameters windows in the program's order: the
// parameters window plugs its parts into the main window it finds. The
// tool windows a test names are made where the program makes them, between
// the main window and the parameters window.
class MainAndParametersWindows {
 public:
  explicit MainAndParametersWindows(const std::function<void(WindowsInOrder&)>& tools = {}) {
    TestApp();
    SetStartupArguments({});
    windows_.Make(Form2);
    main = windows_.Make<TForm1>();
    if (tools) tools(windows_);
    windows_.Make(Form4);
  }
  MainAndParametersWindows(const MainAndParametersWindows&) = delete;
  MainAndParametersWindows& operator=(const MainAndParametersWindows&) = delete;

  void UsePictures(Bitmap24 source, Bitmap24 result) {
    ::UsePictures(*main, std::move(source), std::move(result));
  }
  void InstallPictures(Bitmap24 source, Bitmap24 result) {
    ::InstallPictures(*main, std::move(source), std::move(result));
  }

  TForm1* main = nullptr;

 private:
  WindowsInOrder windows_;
};
