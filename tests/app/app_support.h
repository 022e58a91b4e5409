// The one QApplication of the window tests, and a scripted dialog responder.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QWidget>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "tests/support/qt_app.h"

inline void TestApp() {
  EnsureQtApplication();
  QApplication::setApplicationName("Vellumine");
}

// A left click as the mouse makes it: press and release at the widget's
// middle, each through the widget's own event handling.
inline void ClickWidget(QWidget* w) {
  const QPointF at = QRectF(w->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Records every box and answers with the given answer.
class ScriptedDialogs {
 public:
  explicit ScriptedDialogs(TDialogAnswer answer = TDialogAnswer::Ok) : answer_(answer) {
    Dialogs::SetResponder([this](const TDialogRequest& r) {
      requests.push_back(r);
      if (during) during();
      return answer_;
    });
  }
  ~ScriptedDialogs() { Dialogs::SetResponder({}); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& r : requests) texts.push_back(r.Text);
    return texts;
  }
  std::vector<TDialogRequest> requests;
  // Runs while a box "shows" (e.g. a nested loop, as a real box has).
  std::function<void()> during;

 private:
  TDialogAnswer answer_;
};
