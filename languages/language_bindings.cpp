/*
 * Keeps one process-wide list of bindings, each holding a step, the window that made it, a target
 * and a callback, and runs them with a language table. TLanguageBinder::Add runs a new binding at
 * once with the current language, then stores it. ApplyBindings later reruns the stored bindings
 * whose step lies in a range, ordered by step and, within a step, by registration. Bindings whose
 * window or target has been destroyed are pruned before each add, count and apply. The current
 * language is a function-local static and reads as English until SetCurrentLanguage is called.
 */
#include "languages/language_bindings.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <algorithm>

namespace {

// Window and Target are QPointers, so each turns null when its object is destroyed; Alive needs
// both to be non-null.
struct Binding {
  TLanguageStep Step;
  QPointer<QObject> Window;
  QPointer<QObject> Target;
  std::function<void(const TLanguageApplication&)> Apply;
};

// Built on the first call, so the list is ready whenever the first binder runs.
std::vector<Binding>& Bindings() {
  static std::vector<Binding> bindings;
  return bindings;
}

// Set stays false until SetCurrentLanguage runs; until then Table is unused and Name reads "void".
struct Current {
  TLanguageText Table;
  QString Name = QStringLiteral("void");
  bool Set = false;
};

Current& CurrentLanguage() {
  static Current current;
  return current;
}

// For Custom the target is the binder's window itself, so only that window's life matters.
bool Alive(const Binding& b) { return !b.Window.isNull() && !b.Target.isNull(); }

void Prune() {
  auto& all = Bindings();
  all.erase(std::remove_if(all.begin(), all.end(), [](const Binding& b) { return !Alive(b); }), all.end());
}

// The application holds a reference to `table`, so the table must outlive the callback.
void Run(const Binding& b, const TLanguageText& table, const QString& name) {
  if (Alive(b)) b.Apply(TLanguageApplication{table, name});
}

}  // namespace

// Exact, case-sensitive match on "Hangul"; every other name, "void" included, gets "OK".
QString TLanguageApplication::OkText() const {
  return LanguageName == QLatin1String("Hangul") ? QString::fromUtf8("확인") : QStringLiteral("OK");
}

// The order matters: QAction is not a widget, and labels, buttons, group boxes and line edits are
// tested before the window fallback. A top-level QLabel therefore gets its text rather than a
// window title, and a plain child widget gets nothing.
void SetTargetText(QObject* target, const QString& text) {
  if (auto* a = qobject_cast<QAction*>(target)) a->setText(text);
  else if (auto* m = qobject_cast<QMenu*>(target)) m->setTitle(text);
  else if (auto* l = qobject_cast<QLabel*>(target)) l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(target)) b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(target)) g->setTitle(text);
  else if (auto* e = qobject_cast<QLineEdit*>(target)) e->setText(text);
  else if (auto* w = qobject_cast<QWidget*>(target); w && w->isWindow()) w->setWindowTitle(text);
}

// A null target adds nothing. If the binder's window is already gone, Run skips the binding and
// the next prune drops it. Running before storing makes a window built after a language change
// start in that language.
void TLanguageBinder::Add(QObject* target, std::function<void(const TLanguageApplication&)> apply) {
  if (!target) return;
  Binding b{step_, window_, target, std::move(apply)};
  Run(b, CurrentLanguageTable(), CurrentLanguageName());
  Prune();
  Bindings().push_back(std::move(b));
}

// The binding lives while both the binder's window and `window` live.
void TLanguageBinder::Title(QWidget* window, int line) {
  Add(window, [window, line](const TLanguageApplication& a) { window->setWindowTitle(a.Line(line)); });
}

void TLanguageBinder::Text(QObject* target, int line, const QString& prefix, const QString& suffix) {
  Add(target, [target, line, prefix, suffix](const TLanguageApplication& a) {
    SetTargetText(target, prefix + a.Line(line) + suffix);
  });
}

// QAction is tested first because it is not a widget; other kinds of object are left alone.
void TLanguageBinder::Hint(QObject* target, int line) {
  Add(target, [target, line](const TLanguageApplication& a) {
    if (auto* act = qobject_cast<QAction*>(target)) act->setToolTip(a.Line(line));
    else if (auto* w = qobject_cast<QWidget*>(target)) w->setToolTip(a.Line(line));
  });
}

void TLanguageBinder::Ok(QObject* button) {
  Add(button, [button](const TLanguageApplication& a) { SetTargetText(button, a.OkText()); });
}

// The lines are copied into a vector because an initializer_list's array does not outlive this
// call. The loop stops at the shorter of the two: with lines {121, 122, 123} and a two-item combo
// box, only items 0 and 1 change.
void TLanguageBinder::Items(QComboBox* list, std::initializer_list<int> lines) {
  std::vector<int> all(lines);
  Add(list, [list, all](const TLanguageApplication& a) {
    for (int i = 0; i < static_cast<int>(all.size()) && i < list->count(); ++i) list->setItemText(i, a.Line(all[i]));
  });
}

void TLanguageBinder::Items(QListWidget* list, std::initializer_list<int> lines) {
  std::vector<int> all(lines);
  Add(list, [list, all](const TLanguageApplication& a) {
    for (int i = 0; i < static_cast<int>(all.size()) && i < list->count(); ++i) list->item(i)->setText(a.Line(all[i]));
  });
}

// Bound to the binder's window, so it is dropped once that window is destroyed.
void TLanguageBinder::Custom(std::function<void(const TLanguageApplication&)> apply) {
  Add(window_, std::move(apply));
}

// Callbacks may create windows that bind, and push_back could reallocate the list being walked. A
// binding added during the walk is not in the snapshot; Add has already run it. Run checks Alive
// again, because an earlier callback may destroy a later target. stable_sort keeps registration
// order within a step.
void ApplyBindings(TLanguageStep first, TLanguageStep last, const TLanguageText& table,
                   const QString& languageName) {
  Prune();
  // A binding may create windows that bind: walk a copy.
  std::vector<Binding> snapshot;
  for (const Binding& b : Bindings())
    if (first <= b.Step && b.Step <= last) snapshot.push_back(b);
  std::stable_sort(snapshot.begin(), snapshot.end(),
                   [](const Binding& x, const Binding& y) { return x.Step < y.Step; });
  for (const Binding& b : snapshot) Run(b, table, languageName);
}

void ApplyBindings(TLanguageStep step, const TLanguageText& table, const QString& languageName) {
  ApplyBindings(step, step, table, languageName);
}

// Direction through ShownAgain spans every TLanguageStep value.
void ApplyBindings(const TLanguageText& table, const QString& languageName) {
  ApplyBindings(TLanguageStep::Direction, TLanguageStep::ShownAgain, table, languageName);
}

// English until SetCurrentLanguage first runs, whatever Name says.
const TLanguageText& CurrentLanguageTable() {
  Current& c = CurrentLanguage();
  return c.Set ? c.Table : EnglishTable();
}

QString CurrentLanguageName() { return CurrentLanguage().Name; }

// Copies the whole table, so the caller's table need not outlive this call.
void SetCurrentLanguage(const TLanguageText& table, const QString& languageName) {
  Current& c = CurrentLanguage();
  c.Table = table;
  c.Name = languageName;
  c.Set = true;
}

// Prunes first, so destroyed targets are not counted.
int LanguageBindingCount() {
  Prune();
  return static_cast<int>(Bindings().size());
}
