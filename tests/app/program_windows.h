// The windows a main-window test needs: the batch and parameters shells and
// the main window itself, made and freed in the program's order.
#pragma once

#include <utility>

#include "automation/U_batch.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"

class ProgramWindows {
 public:
  ProgramWindows() {
    TestApp();
    SetStartupArguments({});
    Form2 = new TForm2;
    Form4 = new TForm4;
    form = new TForm1;
    form->IsForeground = [this] { return foreground; };
  }
  ~ProgramWindows() {
    delete form;
    delete Form4;
    Form4 = nullptr;
    delete Form2;
    Form2 = nullptr;
  }
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TForm1* form = nullptr;
  bool foreground = true;
};

// The batch, main and parameters windows in the program's order: the
// parameters window plugs its parts into the main window it finds.
class MainAndParametersWindows {
 public:
  MainAndParametersWindows() {
    TestApp();
    SetStartupArguments({});
    Form2 = new TForm2;
    main = new TForm1;
    Form4 = new TForm4;
  }
  ~MainAndParametersWindows() {
    delete Form4;
    Form4 = nullptr;
    delete main;
    delete Form2;
    Form2 = nullptr;
  }
  MainAndParametersWindows(const MainAndParametersWindows&) = delete;
  MainAndParametersWindows& operator=(const MainAndParametersWindows&) = delete;

  // The main window's two pictures and the sizes it keeps of them.
  void UsePictures(Bitmap24 source, Bitmap24 result) {
    main->Image1 = std::move(source);
    main->Image2 = std::move(result);
    main->SourceWidth = main->Image1.Width();
    main->SourceHeight = main->Image1.Height();
    main->ResultWidth = main->Image2.Width();
    main->ResultHeight = main->Image2.Height();
  }

  TForm1* main = nullptr;
};
