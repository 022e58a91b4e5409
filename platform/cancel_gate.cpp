/*
 * While a gate exists, an application-wide event filter swallows keyboard, wheel, touch, drag and
 * context-menu input. Mouse events reach only the cancel button, and closes from the window
 * manager are refused. Esc presses and the button's clicks set the cancelled flag, which the work
 * polls.
 */
#include "platform/cancel_gate.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

TCancelGate::TCancelGate(QAbstractButton* cancelButton) : button_(cancelButton) {
  if (button_) clicked_ = connect(button_, &QAbstractButton::clicked, this, [this] { cancelled_ = true; });
  // The filter is installed on the application object, so it sees the events of every object; the
  // destructor removes it.
  QCoreApplication::instance()->installEventFilter(this);
}

TCancelGate::~TCancelGate() {
  QCoreApplication::instance()->removeEventFilter(this);
  disconnect(clicked_);
}

bool TCancelGate::eventFilter(QObject* watched, QEvent* event) {
  // QPointer becomes null if the button is destroyed, and then no mouse event counts as being on
  // the button.
  const bool onButton = button_ && watched == button_.data();
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancelled_ = true;
      // Every key press is swallowed, Esc included, once it has been checked.
      return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // A window hands its clicks on to the widget under them: the filter
      // decides there.
      return !watched->isWindowType() && !onButton;
    // A close that code requests, which is not spontaneous, still goes through.
    case QEvent::Close:
      // The window manager's close waits until the picture is in or given up.
      if (event->spontaneous()) {
        event->ignore();
        return true;
      }
      return false;
    default:
      return false;
  }
}
