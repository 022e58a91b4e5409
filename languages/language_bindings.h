// The binding registry: how every window's texts follow the interface
// language. A window binds its texts to table lines once, where it is built
// (in its own file; the main window's in mainwindow/U_Main_language.cpp);
// each binding is applied at once with the language last applied (English
// at first) and again by every ApplyLanguage, in the order of TLanguageStep.
//
//   TLanguageBinder bind(this, TLanguageStep::Batch);
//   bind.Title(this, 36);                  // window caption
//   bind.Text(Label1, 33);                 // QLabel, button, QAction, QMenu, QGroupBox
//   bind.Text(SpeedButton1, 80, "       ");  // with a prefix (and optional suffix)
//   bind.Hint(Image10, 208);               // tool tip of a widget or action
//   bind.Ok(Button1);                      // "OK" ("확인" in Korean)
//   bind.Items(ComboBox1, {121, 122, 123}); // QComboBox / QListWidget items in order
//   bind.Custom([this](const TLanguageApplication& a) { ... a.Line(23) ... a.LanguageName ... });
//
// A binding whose target is destroyed is dropped; a line past the table's
// end gives the empty text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

#include "languages/language_text.h"

class QComboBox;
class QListWidget;
class QWidget;

// ApplyLanguage's walk through the windows, in this order.
enum class TLanguageStep {
  Direction = 1,  // which windows read right to left, before any text
  MainWindow = 3,
  Batch = 4,
  About = 5,
  Parameters = 7,
  Frames = 8,
  PrintPreview = 9,
  Donation = 10,
  AddText = 11,
  Resize = 12,
  ModifySource = 13,
  Credits = 14,
  Script = 15,
  ShownAgain = 16,  // after every text is in and fitted: windows shown again
};

// What a binding sees: the table being applied and the language's name
// ("English", "Arab", "Hangul" ...; "void" while no language is chosen).
struct TLanguageApplication {
  const TLanguageText& Table;
  QString LanguageName;
  QString Line(int n) const { return Table.Line(n); }
  // "OK", or "확인" for Korean: the OK buttons of the tool windows.
  QString OkText() const;
};

class TLanguageBinder {
 public:
  TLanguageBinder(QObject* window, TLanguageStep step) : window_(window), step_(step) {}
  void Title(QWidget* window, int line);
  void Text(QObject* target, int line, const QString& prefix = {}, const QString& suffix = {});
  void Hint(QObject* target, int line);
  // The OK button of a tool window: "OK", or "확인" for Korean.
  void Ok(QObject* button);
  void Items(QComboBox* list, std::initializer_list<int> lines);
  void Items(QListWidget* list, std::initializer_list<int> lines);
  // Anything else; kept while `window` lives.
  void Custom(std::function<void(const TLanguageApplication&)> apply);

 private:
  void Add(QObject* target, std::function<void(const TLanguageApplication&)> apply);
  QObject* window_;
  TLanguageStep step_;
};

// Sets a text on whatever kind of target holds one (label, button, action,
// menu, group box, line edit, window); unknown kinds are left alone.
void SetTargetText(QObject* target, const QString& text);

// Runs every live binding of `step` (all steps when none is given, or the
// steps from `first` to `last`) with `table`, step by step, in registration
// order within a step.
void ApplyBindings(const TLanguageText& table, const QString& languageName);
void ApplyBindings(TLanguageStep step, const TLanguageText& table, const QString& languageName);
void ApplyBindings(TLanguageStep first, TLanguageStep last, const TLanguageText& table,
                   const QString& languageName);

// The language the bindings were last applied with (English until a
// language is applied), so that a window created later starts in it.
const TLanguageText& CurrentLanguageTable();
QString CurrentLanguageName();
void SetCurrentLanguage(const TLanguageText& table, const QString& languageName);

// Number of live bindings (for the tests of windows that bind).
int LanguageBindingCount();
