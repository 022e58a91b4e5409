// On a real display (VELLUMINE_LOOK names a folder): the main window with a
// menu open and the parameters window in several languages; screenshots of
// the whole screen go to the folder, one pair per language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "languages/language_choice.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/startup.h"
#include "mainwindow/toolbar.h"
#include "parameters/U_controls.h"
#include "platform/startup_arguments.h"
#include "tests/support/look_folder.h"
#include "tests/support/qt_app.h"
#include "tests/support/look_display.h"

TEST(LanguageLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the languages");
  QTemporaryDir settings;
  ASSERT_TRUE(StartProgramOnDisplay(1400, 860, [&](const std::string& name) {
    if (name == "Form1") Form1->SettingsPath = settings.filePath("Vellumine.ini");
  }));
  const auto shot = [&folder](const QString& name) { ShootScreen(folder, name); };
  QStringList languages = QString::fromLocal8Bit(qgetenv("VELLUMINE_LOOK_LANGUAGES")).split(',', Qt::SkipEmptyParts);
  if (languages.isEmpty()) languages = {"Arab", "Japanese", "Chinese", "Hangul", "Greek", "Russian", "German"};
  for (const QString& name : languages) {
    const TUiLanguageEntry* language = FindUiLanguage(name);
    ASSERT_NE(language, nullptr) << name.toStdString();
    SetLanguage(*Form1, *language);
    RunLoopFor(300);
    // The Edit menu, the widest, dropped down from its place on the bar.
    QMenu* edit = Form1->findChild<QMenu*>("Edit1");
    const QRect place = Form1->ActionMainMenuBar1->actionGeometry(edit->menuAction());
    const bool rightToLeft = Form1->layoutDirection() == Qt::RightToLeft;
    QPoint at = Form1->ActionMainMenuBar1->mapToGlobal(rightToLeft ? place.bottomRight() : place.bottomLeft());
    if (rightToLeft) at.rx() -= edit->sizeHint().width();
    edit->popup(at);
    RunLoopFor(400);
    shot(name + "-1-main.png");
    edit->hide();
    Form1->Action("Dessin1")->trigger();
    RunLoopFor(1500);
    shot(name + "-2-parameters.png");
    Form4->hide();
    RunLoopFor(300);
  }
  DestroyProgramWindows();
}

namespace {

// Shows a window and brings it to the front. The window manager keeps a
// window that appears without any input of the user's from taking the focus
// and leaves it unpainted behind its frame; asked as a pager asks, it
// activates the window.
void Present(QWidget* window) {
  window->show();
  RunLoopFor(150);
  window->raise();
  window->activateWindow();
  for (int i = 0; i < 5 && !window->isActiveWindow(); ++i) {
    QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window->winId())});
    RunLoopFor(150);
  }
  window->update();
  RunLoopFor(600);
}

QWidget* TopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

// A part of the screen: `rect` in global coordinates.
void ShootPart(const QString& folder, const QString& name, const QRect& rect) {
  QProcess::execute("import", {"-window", "root", "-crop",
                               QString("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y()),
                               "+repage", folder + "/" + name});
}

}  // namespace

// On a real display (VELLUMINE_LOOK names a folder): every window a user
// meets, one screenshot each, and the picture-open dialog, in the languages
// of VELLUMINE_LOOK_LANGUAGES (English, German, Japanese, Arabic and Russian
// by default), then the main window and its tool bar, with every command
// available and with none, in the three styles.
TEST(LanguageLook, EveryWindowOnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the windows");
  QTemporaryDir settings;
  ASSERT_TRUE(StartProgramOnDisplay(1400, 860, [&](const std::string& name) {
    if (name == "Form1") Form1->SettingsPath = settings.filePath("Vellumine.ini");
  }));
  QStringList languages = QString::fromLocal8Bit(qgetenv("VELLUMINE_LOOK_LANGUAGES")).split(',', Qt::SkipEmptyParts);
  if (languages.isEmpty()) languages = {"English", "German", "Japanese", "Arab", "Russian"};
  const QStringList windows = {"Form2", "Form3",  "Form4",  "Form5",  "Form6",  "Form8",
                               "Form9", "Form10", "Form11", "Form12", "Form13", "Form14"};
  for (const QString& name : languages) {
    const TUiLanguageEntry* language = FindUiLanguage(name);
    ASSERT_NE(language, nullptr) << name.toStdString();
    SetLanguage(*Form1, *language);
    Form1->raise();
    Form1->activateWindow();
    RunLoopFor(1000);
    ShootScreen(folder, name + "-Form1.png");
    for (const QString& windowName : windows) {
      QWidget* window = TopLevel(windowName);
      if (!window) continue;
      Present(window);
      ShootScreen(folder, name + "-" + windowName + ".png");
      window->hide();
      RunLoopFor(200);
    }
    // The picture-open dialog, shot while it waits for a choice.
    QTimer::singleShot(1200, [&] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
        RunLoopFor(500);
        ShootScreen(folder, name + "-open-dialog.png");
        dialog->close();
      }
    });
    Form1->Action("Ouvrir")->trigger();
    RunLoopFor(300);
  }
  SetLanguage(*Form1, *FindUiLanguage("English"));
  for (const auto& [style, click] : {std::pair{"Charcoal", &TForm1::Carbon1Click}, std::pair{"Slate", &TForm1::Slate1Click},
                                     std::pair{"Obsidian", &TForm1::Obsidian1Click}}) {
    (Form1->*click)();
    Form1->raise();
    Form1->activateWindow();
    RunLoopFor(500);
    ShootScreen(folder, QString("style-") + style + ".png");
    const QRect bar(Form1->Panel1->mapToGlobal(QPoint(0, 0)), Form1->Panel1->size());
    ShootPart(folder, QString("toolbar-") + style + "-enabled.png", bar);
    // Every command unavailable, as while a picture is worked on.
    std::vector<QAction*> enabled;
    for (QAction* a : Form1->findChildren<QAction*>())
      if (a->isEnabled()) {
        enabled.push_back(a);
        a->setEnabled(false);
      }
    Form1->Panel1->update();
    RunLoopFor(300);
    ShootPart(folder, QString("toolbar-") + style + "-disabled.png", bar);
    for (QAction* a : enabled) a->setEnabled(true);
    Form1->Panel1->update();
  }
  DestroyProgramWindows();
}

