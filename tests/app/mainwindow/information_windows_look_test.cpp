// On a real display (VELLUMINE_LOOK names a folder): the pop-up over the open
// effect list, the busy overlay, About mid-turn, the legal notice, the
// credits and the donation window in four languages; screenshots of the
// whole screen go to the folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QProcess>

#include "languages/U_Repository.h"
#include "mainwindow/U_About.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_Paypal.h"
#include "mainwindow/U_copyright.h"
#include "mainwindow/U_credits.h"
#include "mainwindow/startup.h"
#include "parameters/U_controls.h"
#include "parameters/U_preview.h"
#include "parameters/effect_list_widget.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"

TEST(InformationWindowsLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the windows");
  ASSERT_TRUE(StartProgramOnDisplay(1400, 860));
  auto shot = [&folder](const char* name) { ShootScreen(folder, name); };

  // The pop-up beside the open list, faded in over the item under the pointer.
  Form16->ShowPreview = true;
  Form1->Action("Dessin1")->trigger();
  RunLoopFor(1500);
  Form4->Edit1Click();
  Form4->Selection.ListBox1MouseMove(31);
  Form4->SyncFromModel();
  Form4->ListBox1->repaint();
  RunLoopFor(2500);
  shot("1-popup.png");
  Form4->Selection.ListBox1MouseMove(13);
  Form4->SyncFromModel();
  Form4->ListBox1->repaint();
  RunLoopFor(300);
  shot("2-popup-other.png");
  Form4->Selection.HideList();
  Form4->SyncFromModel();
  Form4->hide();

  Form7->ShowBusyOverlay(128);
  RunLoopFor(600);
  shot("3-overlay.png");
  Form7->HideBusyOverlay();

  Form3->ShowModal = [](QWidget* w) { w->show(); };
  TForm3::About2Click();
  RunLoopFor(1200);
  shot("4-about.png");
  Form3->ShowModal = [&](QWidget* w) {
    w->show();
    RunLoopFor(500);
    shot("5-legal-notice.png");
    w->hide();
  };
  Form3->Label3Click();
  Form3->close();
  Form3->close();

  Form12->ShowModal = [](QWidget* w) { w->show(); };
  TForm12::Remerciements1Click();
  RunLoopFor(500);
  shot("6-credits.png");
  Form12->close();

  const std::pair<const char*, const char*> languages[] = {
      {"English", "7-donation-english.png"}, {"French", "8-donation-french.png"},
      {"Japanese", "9-donation-japanese.png"}, {"Hangul", "10-donation-korean.png"}};
  for (const auto& [language, file] : languages) {
    Form1->LanguageName = language;
    Form8->show();
    RunLoopFor(500);
    shot(file);
    Form8->close();
  }
  Form1->LanguageName = "English";
  DestroyProgramWindows();
}
