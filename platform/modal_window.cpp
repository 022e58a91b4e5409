/*
 * Runs one of our windows modally by pumping a local event loop until the window is hidden. Esc
 * closes the window through an application-wide key filter, TEscapeCloses. ShowWindowModally
 * installs that filter for the length of the call, and CloseOnEscape installs it for the window's
 * life.
 */
#include "platform/modal_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Esc anywhere in the window closes it.
class TEscapeCloses : public QObject {
 public:
  explicit TEscapeCloses(QWidget* window, QObject* parent = nullptr) : QObject(parent), window_(window) {}

 protected:
  // The filter is installed on the application, so it sees key presses for every widget. It eats
  // only an Esc aimed at a widget inside the window, and only while that window is visible.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || !window_->isVisible()) return false;
    window_->close();
    return true;
  }

 private:
  QWidget* window_;
};

}  // namespace

void ShowWindowModally(QWidget* window) {
  if (!window) return;
  TEscapeCloses escape(window);
  qApp->installEventFilter(&escape);
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
  QEventLoop loop;
  while (window->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  window->setWindowModality(Qt::NonModal);
  qApp->removeEventFilter(&escape);
}

void CloseOnEscape(QWidget* window) {
  if (!window) return;
  // Owned by the window: it goes when the window goes.
  qApp->installEventFilter(new TEscapeCloses(window, window));
}
