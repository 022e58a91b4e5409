/*
 * Connects Qt widgets and screens to the placement rules of view_geometry.h. It reads a window's
 * screen area and frame margins into plain TRect and TFrameMargins values, asks KeepInsideArea
 * where the frame may stand, and moves the widget only when that place differs. CentreWindowOver
 * centres the window and then keeps it on screen. PlaceToolWindow centres a window once, marks it
 * with a dynamic property, and on later shows only pulls it back inside the area.
 */
#include "mainwindow/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

TRect AvailableScreenArea(const QWidget* window) {
  const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {0, 0, 1024, 768};
  const QRect a = screen->availableGeometry();
  // TRect takes exclusive right and bottom edges, so they are computed as left + width rather than
  // taken from QRect::right(), which is one pixel less.
  return {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}

TFrameMargins FrameMarginsOf(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  // On both rects right() and bottom() are inclusive, so each difference is the frame's thickness
  // on that side; an unframed window gives 0 on all four sides.
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

void KeepWindowOnScreen(QWidget& window) {
  const QRect f = window.frameGeometry();
  const TPoint at = KeepInsideArea({f.left(), f.top(), f.left() + f.width(), f.top() + f.height()},
                                   AvailableScreenArea(&window));
  // The window is moved only when the allowed corner differs, so a window already inside gets no
  // extra move.
  if (at.X != f.left() || at.Y != f.top()) window.move(at.X, at.Y);
}

void CentreWindowOver(QWidget& window, const QWidget* over) {
  QRect area;
  if (over && over->isVisible()) {
    area = over->frameGeometry();
  } else {
    const TRect a = AvailableScreenArea(&window);
    area = QRect(a.Left, a.Top, a.Width(), a.Height());
  }
  // The client size is centred over the other frame or the area; the following call pulls the
  // result back inside the available area.
  window.move(area.left() + area.width() / 2 - window.width() / 2, area.top() + area.height() / 2 - window.height() / 2);
  KeepWindowOnScreen(window);
}

void PlaceToolWindow(QWidget& window, const QWidget* mainWindow) {
  // The flag lives on the widget itself, so it lasts as long as the window and needs no separate
  // state.
  static const char* const Placed = "vellumineToolWindowPlaced";
  if (window.property(Placed).toBool()) {
    KeepWindowOnScreen(window);
    return;
  }
  window.setProperty(Placed, true);
  CentreWindowOver(window, mainWindow);
}
