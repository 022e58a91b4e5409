#include "mainwindow/startup.h"

#include <cxxabi.h>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "automation/U_batch.h"
#include "automation/U_delay.h"
#include "automation/U_script.h"
#include "languages/U_Repository.h"
#include "mainwindow/U_About.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_Paypal.h"
#include "mainwindow/U_Splash.h"
#include "mainwindow/U_credits.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/command_line.h"
#include "parameters/U_controls.h"
#include "parameters/U_preview.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/startup_arguments.h"
#include "platform/window_style.h"
#include "tools/U_controls2.h"
#include "tools/U_printpreview.h"
#include "tools/U_resize.h"
#include "tools/U_retouch.h"
#include "tools/U_text.h"

const std::vector<std::string>& WindowCreationOrder() {
  static const std::vector<std::string> order = {"Form1", "Form12", "Form13", "Form10", "Form11", "Form9",
                                                 "Form8", "Form2",  "Form3",  "Form4",  "Form5",  "Form6",
                                                 "Form7", "Repository", "Form14", "Form15", "Form16"};
  return order;
}

void CreateWindowByName(const std::string& name, TSplashForm* splash) {
  if (name == "Form1") new TForm1(nullptr, splash);
  else if (name == "Form12") Form12 = new TForm12;
  else if (name == "Form13") Form13 = new TForm13;
  else if (name == "Form10") Form10 = new TForm10;
  else if (name == "Form11") Form11 = new TForm11;
  else if (name == "Form9") Form9 = new TForm9;
  else if (name == "Form8") Form8 = new TForm8;
  else if (name == "Form2") Form2 = new TForm2;
  else if (name == "Form3") Form3 = new TForm3;
  else if (name == "Form4") Form4 = new TForm4;
  else if (name == "Form5") Form5 = new TForm5;
  else if (name == "Form6") Form6 = new TForm6;
  else if (name == "Form7") Form7 = new TForm7;
  else if (name == "Repository") Repository = new TRepository;
  else if (name == "Form14") Form14 = new TForm14;
  else if (name == "Form15") Form15 = new TForm15;
  else if (name == "Form16") Form16 = new TForm16;
}

std::string ExceptionClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

void CreateProgramWindows(const TWindowFactory& factory, const std::function<void(const QString&)>& progress) {
  // The progress text shown after each window.
  static const std::pair<const char*, const char*> after[] = {
      {"Form13", "10 %"}, {"Form10", "20 %"}, {"Form11", "30 %"}, {"Form9", "40 %"}, {"Form8", "50 %"},
      {"Form2", "60 %"},  {"Form3", "70 %"},  {"Form4", "80 %"},  {"Form5", "90 %"}, {"Form6", "100 %"}};
  for (const std::string& name : WindowCreationOrder()) {
    try {
      factory(name);
    } catch (const std::exception& e) {
      Dialogs::ShowError("Error creating " + name);
      Dialogs::ShowError("Exception class name = " + ExceptionClassName(e));
      Dialogs::ShowError(std::string("Exception message = ") + e.what());
    }
    for (const auto& [window, text] : after)
      if (name == window && progress) progress(QString::fromLatin1(text));
  }
}

void DestroyProgramWindows() {
  // The main window first: its destruction ends the idle cycle.
  delete Form1;
  Form1 = nullptr;
  auto drop = [](auto*& window) {
    delete window;
    window = nullptr;
  };
  drop(Form12), drop(Form13), drop(Form10), drop(Form11), drop(Form9), drop(Form8), drop(Form2);
  drop(Form3), drop(Form4), drop(Form5), drop(Form6), drop(Form7), drop(Repository), drop(Form14);
  drop(Form15), drop(Form16);
}

namespace {

// The style the program starts in, before any window exists; the saved one
// follows at the first idle moment.
void ApplyStartupStyle(QApplication&) { ApplyWindowStyle(TForm1::WindowStyleName(1)); }

// Window stacking and placement need the X11 plugin; under Wayland it is
// chosen when an X server is there and nothing else was asked for.
void PreferX11() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland" ||
                       qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  if (wayland && qEnvironmentVariableIsSet("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  // Answered before the toolkit starts, so that they need no display.
  if (const int code = AnswerHelpOrVersion(argc, argv); code >= 0) return code;
  PreferX11();
  QApplication app(argc, argv);
  // The desktop matches the windows to the installed entry and its icon.
  QGuiApplication::setDesktopFileName("org.vellumine.Vellumine");
  QGuiApplication::setWindowIcon(QIcon::fromTheme("vellumine"));
  // The toolkit has taken its own options (-platform, -display ...) out.
  QStringList arguments = QCoreApplication::arguments();
  const QString program = arguments.isEmpty() ? QStringLiteral("vellumine") : QFileInfo(arguments.first()).fileName();
  if (!arguments.isEmpty()) arguments.removeFirst();
  const TCommandLine line = ParseCommandLine(arguments);
  if (line.Action == TCommandLineAction::UnknownOption) {
    UseLocaleLanguageForMessages();
    std::fputs(UnknownOptionText(program, line.Option).toLocal8Bit().constData(), stderr);
    return 2;
  }
  SetStartupArguments(line.Arguments);
  // The main window decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);
  ApplyStartupStyle(app);

  auto* splash = new TSplashForm;
  splash->show();
  Pump::PumpEventsNow();
  // The name alone, no display name: the toolkit would append a display name
  // to every window's title, and it gives the plain name to a window that has
  // no title of its own.
  QApplication::setApplicationName("Vellumine");
  splash->SetPercent("0 %");

  CreateProgramWindows([splash](const std::string& name) { CreateWindowByName(name, splash); },
                       [splash](const QString& text) { splash->SetPercent(text); });

  // The saved style comes at the first idle moment.
  if (Form1)
    Form1->Seams.ApplySavedStyle = [](int skin) {
      if (skin == 2) Form1->Slate1Click();
      if (skin == 3) Form1->Obsidian1Click();
    };
  Pump::Sleep(200);
  splash->FadeOut();
  // Dropped files on the source pane and the batch list come with the
  // picture files.
  delete splash;

  if (Form7) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) Form7->setGeometry(screen->geometry());
    Form7->show();
    Form7->hide();
  }
  if (Form1) Form1->setWindowOpacity(10 / 255.0);
  // The main window shows itself at the first idle moment.
  const int code = Form1 ? QApplication::exec() : 1;
  DestroyProgramWindows();
  return code;
}
