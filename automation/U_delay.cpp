#include "automation/U_delay.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include "mainwindow/U_Main.h"
#include "platform/guard.h"
#include "platform/timer.h"
#include "platform/wait.h"

TForm15* Form15 = nullptr;

// Left of the screen and never framed: a window manager would pull a framed
// window back onto the screen, and without a compositor its zero opacity
// does not hide it.
TForm15::TForm15(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::X11BypassWindowManagerHint) {
  setObjectName("Form15");
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  setGeometry(-100, 0, 52, 65);
  Timer1 = new TTimer(this);
  Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TForm15::Timer1Timer() {
  Timer1->SetInterval(0);
  ModalResult = 127;
}

int TForm15::ShowModal() {
  ModalResult = 0;
  setWindowOpacity(0.0);
  move(-100, 0);
  show();
  qApp->installEventFilter(this);
  struct Remove {
    TForm15* form;
    ~Remove() {
      qApp->removeEventFilter(form);
      form->hide();
    }
  } remove{this};
  Wait::NestedLoopUntil([this] { return ModalResult != 0; });
  return ModalResult;
}

bool TForm15::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      break;
    default:
      return false;
  }
  // Input reaches a widget through its window object first: only the
  // widget's delivery is judged. Message boxes (the stop question, an
  // error) still take their input.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || qobject_cast<QDialog*>(widget->window())) return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      !static_cast<QKeyEvent*>(event)->isAutoRepeat() && Form1)
    GuardedCall([] { Form1->FormKeyDown(Qt::Key_Escape, false); });
  return true;
}
