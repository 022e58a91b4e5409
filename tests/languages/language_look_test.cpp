// On a real display (VELLUMINE_LOOK names a folder): the main window with a
// menu open and the parameters window in several languages; screenshots of
// the whole screen go to the folder, one pair per language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include "languages/language_choice.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/startup.h"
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

// On a real display (VELLUMINE_LOOK names a folder): every window a user
// meets, one screenshot each, in the languages of VELLUMINE_LOOK_LANGUAGES
// (English, German, Japanese, Arabic and Russian by default), then the main
// window in the three styles.
TEST(LanguageLook, EveryWindowOnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the windows");
  QTemporaryDir settings;
  ASSERT_TRUE(StartProgramOnDisplay(1400, 860, [&](const std::string& name) {
    if (name == "Form1") Form1->SettingsPath = settings.filePath("Vellumine.ini");
  }));
  QStringList languages = QString::fromLocal8Bit(qgetenv("VELLUMINE_LOOK_LANGUAGES")).split(',', Qt::SkipEmptyParts);
  if (languages.isEmpty()) languages = {"English", "German", "Japanese", "Arab", "Russian"};
  const QStringList windows = {"Form2", "Form4", "Form5", "Form6", "Form8", "Form9", "Form10", "Form11", "Form12", "Form14"};
  for (const QString& name : languages) {
    const TUiLanguageEntry* language = FindUiLanguage(name);
    ASSERT_NE(language, nullptr) << name.toStdString();
    SetLanguage(*Form1, *language);
    RunLoopFor(300);
    ShootScreen(folder, name + "-Form1.png");
    for (const QString& windowName : windows) {
      QWidget* window = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == windowName) window = w;
      if (!window) continue;
      window->move(60, 80);
      window->show();
      window->raise();
      RunLoopFor(700);
      ShootScreen(folder, name + "-" + windowName + ".png");
      window->hide();
      RunLoopFor(200);
    }
  }
  SetLanguage(*Form1, *FindUiLanguage("English"));
  for (const auto& [style, click] : {std::pair{"Charcoal", &TForm1::Carbon1Click}, std::pair{"Slate", &TForm1::Slate1Click},
                                     std::pair{"Obsidian", &TForm1::Obsidian1Click}}) {
    (Form1->*click)();
    RunLoopFor(500);
    ShootScreen(folder, QString("style-") + style + ".png");
  }
  DestroyProgramWindows();
}
