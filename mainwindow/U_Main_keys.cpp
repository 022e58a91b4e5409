// The keys the main window sees first, for itself and its children: the
// zoom read-out's edit keys, the zoom keys, the stop question on Esc, the
// style switch on Insert and the splitter keys.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "automation/U_batch.h"
#include "languages/language_text.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/splitter_bar.h"
#include "parameters/U_controls.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/timer.h"

// --- Keys ----------------------------------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SkinEdit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      SkinEdit1KeyPress(key);
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::ToolTip) {
    // The result pane's hint shows only while no work runs and no press or
    // double click on the pane has put it away.
    auto* over = qobject_cast<QWidget*>(watched);
    return over && (over == ScrollBox2 || ScrollBox2->isAncestorOf(over)) && (Busy || !ResultHintAllowed);
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || watched == SkinEdit1) return false;
  // Deliver once: to the window itself, or to the focused child.
  if (watched != this && watched != QApplication::focusWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat() && event->type() == QEvent::KeyRelease) return false;
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  bool handled = false;
  GuardedCall([&] {
    if (event->type() == QEvent::KeyPress) {
      // A key the window acts on ends here: passed on to the parents of a
      // focused child, it would act a second time (Insert would step the
      // style twice, once the style change has moved the focus).
      const bool asks = key->key() == Qt::Key_Escape && Busy;
      FormKeyDown(key->key(), keypad);
      handled = (keypad && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus)) ||
                key->key() == Qt::Key_Insert || asks;
    } else {
      FormKeyUp(key->key(), keypad);
      handled = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
                key->key() == Qt::Key_Down || key->key() == Qt::Key_End;
    }
  });
  return handled;
}

void TForm1::FormKeyDown(int key, bool keypad) {
  if (KeyZoomActive) return;  // auto-repeat of a held zoom key
  if (!Busy && keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
    KeyZoomActive = true;
    ZoomDirection = key == Qt::Key_Plus ? 3 : 1;
    AccelTimer->SetInterval(0);
    SetContinuousZoom(25);
    return;
  }
  if (key == Qt::Key_Escape && Busy && !(Form2 && Form2->isVisible())) {
    // Unlike the cancel command: no batch stop, the display and marker stay.
    if (Dialogs::AskOkCancel(InterfaceMessages.StopProcessMsg.toStdString(), Action("CancelProcess1")->text().toStdString()) ==
        TDialogAnswer::Ok) {
      SetAbortRendering(true);
      ShowParameters();
    }
    return;
  }
  if (key == Qt::Key_Insert && !Busy) {
    hide();
    if (Form4) Form4->hide();
    Pump::PumpEventsNow();
    NextWindowStyle();
    Pump::PumpEventsNow();
    resize(width() - 1, height());
    resize(width() + 1, height());
    show();
  }
}

void TForm1::FormKeyUp(int key, bool keypad) {
  if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
    if (!Busy) {
      KeyZoomActive = false;
      SetContinuousZoom(0);
      ZoomTicks = 1;
    }
    return;
  }
  const int cw = width();
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
      const int oldLeft = ResizeImage->x();
      SplitterOffset = key == Qt::Key_Right ? 10 - cw / 2 : cw / 2 - 10;
      const int newLeft = cw / 2 - ClampSplitterOffset(SplitterOffset, cw) - 4;
      SplitterSweep(oldLeft, newLeft);
      FormResize();
      Pump::PumpEventsNow();
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      SplitterOffset = 0;
      FormResize();
      break;
    case Qt::Key_End:
      SaveParametersInFilename = !SaveParametersInFilename;
      Dialogs::ShowMessage(SaveParametersInFilename ? "Long filenames ON" : "Long filenames OFF");
      break;
  }
}
