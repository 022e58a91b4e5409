// The full-screen half of TForm7: the picture of a pane over the whole
// primary screen, closed by a click or a key.
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "imageio/qt_image.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "platform/timer.h"

namespace {

// Routes the window's and the picture's clicks and keys to the handlers.
class TFullScreenInput : public QObject {
 public:
  // The filter is a child of the form, so it lives exactly as long as the form.
  explicit TFullScreenInput(TForm7* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // A mouse press is always consumed. On the picture it always closes the view; anywhere
        // else it closes only while the full-screen view is on.
        GuardedCall([&] { watched == form_->Image1 ? form_->Image1Click() : form_->FormClick(); });
        return true;
      case QEvent::KeyPress:
        // Only keys sent to the window itself are handled and consumed; keys sent to the picture
        // pass on.
        if (watched == form_) GuardedCall([&] { form_->FormKeyDown(static_cast<QKeyEvent*>(event)->key()); });
        return watched == form_;
      case QEvent::Hide:
        // Only a hide the program asks for runs FormClose; a spontaneous hide from the window
        // system does not. The event is still passed on.
        if (watched == form_ && !event->spontaneous()) GuardedCall([&] { form_->FormClose(); });
        return false;
      default:
        return false;
    }
  }

 private:
  TForm7* form_;
};

}  // namespace

bool TForm7::ShowFullScreenView(const Bitmap24& view, const QRect& screen, const QRect& placed) {
  // An empty picture or an empty screen rectangle returns false before anything changes.
  if (view.Empty() || screen.isEmpty()) return false;
  // The picture and its event filter are made once, so showing the view again does not route input
  // twice.
  if (!Image1) {
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    auto* input = new TFullScreenInput(this);
    installEventFilter(input);
    Image1->installEventFilter(input);
  }
  const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  // Window flags are set only when one is missing, because changing them in Qt hides and reparents
  // the window.
  if ((windowFlags() & flags) != flags) setWindowFlags(windowFlags() | flags);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  // The busy overlay shares this window and may have lowered its opacity, so full opacity is
  // restored here.
  setWindowOpacity(1.0);
  setCursor(Qt::ArrowCursor);
  setGeometry(screen);
  Image1->setPixmap(QPixmap::fromImage(ImageFromBitmap(view)));
  Image1->setGeometry(placed);
  Image1->show();
  Image1->raise();
  // This blocks until the view closes and then returns true, whatever closed it.
  ShowWindowModally(this);
  return true;
}

void TForm7::FormClick() {
  if (Form1 && Form1->FullScreenShown) close();
}

void TForm7::FormKeyDown(int) {
  if (Form1 && Form1->FullScreenShown) close();
}

void TForm7::Image1Click() { close(); }

void TForm7::FormClose() {
  // The picture is hidden so a later busy overlay does not show it.
  if (Image1) Image1->hide();
  if (!Form1) return;
  Form1->PanActive = false;
  Form1->Timer2->SetInterval(300);
}
