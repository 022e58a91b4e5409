/*
 * Draws the splash window and the logo picture. The constructor paints a dark gradient backdrop
 * with the product name into Image2, renders the emblem into Image3, adds a hidden version label
 * and a percent label, and centres the window on the primary screen. paintEvent only copies
 * Image2, so Animate changes what shows by drawing the emblem onto Image2 over and over at low
 * opacity. SetPercent, Animate and FadeOut pump events and sleep inside their own loops, so each
 * returns only when its effect is done.
 */
#include "mainwindow/U_Splash.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>

#include "mainwindow/version.h"
#include "platform/pump.h"

namespace {
constexpr int SplashWidth = 460;
constexpr int SplashHeight = 200;

// The emblem is a 124 x 124 transparent picture: a disc filled with a radial gradient inside an
// 8-pixel inset, a thick dark stroke with round caps, and a short light stroke at its lower end.
QImage MakeLogo() {
  QImage logo(124, 124, QImage::Format_ARGB32_Premultiplied);
  logo.fill(Qt::transparent);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(50, 45), 70);
  g.setColorAt(0, QColor(250, 220, 150));
  g.setColorAt(0.6, QColor(200, 110, 60));
  g.setColorAt(1, QColor(90, 40, 60));
  p.setBrush(g);
  p.setPen(QPen(QColor(40, 30, 30), 3));
  p.drawEllipse(QRectF(8, 8, 108, 108));
  p.setPen(QPen(QColor(30, 30, 40), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(36, 92), QPointF(88, 30));
  p.setPen(QPen(QColor(250, 245, 235), 2));
  p.drawLine(QPointF(30, 96), QPointF(40, 88));
  return logo;
}
}  // namespace

QImage SplashLogoPicture() {
  QImage picture(380, 105, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The 124 x 124 emblem is scaled to 100 x 100, which is why smooth pixmap transformation is
  // turned on.
  p.drawImage(QRect(4, 2, 100, 100), MakeLogo());
  p.setPen(QColor(45, 40, 48));
  QFont f = p.font();
  f.setPixelSize(52);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(112, 8, 266, 70), Qt::AlignLeft | Qt::AlignVCenter, "Vellumine");
  return picture;
}

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("SplashForm");
  setFixedSize(SplashWidth, SplashHeight);
  Image2 = QImage(SplashWidth, SplashHeight, QImage::Format_RGB32);
  {
    QPainter p(&Image2);
    QLinearGradient g(0, 0, 0, SplashHeight);
    g.setColorAt(0, QColor(52, 54, 58));
    g.setColorAt(1, QColor(28, 29, 32));
    p.fillRect(Image2.rect(), g);
    p.setPen(QColor(235, 235, 238));
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    // The name starts at x 150, leaving room for the emblem that Animate lays in at x 5, 124
    // pixels wide.
    p.drawText(QRect(150, 40, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, ProductName);
  }
  Image3 = MakeLogo();

  Label1 = new QLabel(QString("Version ") + VellumineVersion + " ", this);
  Label1->move(255, 110);
  Label1->hide();
  Label2 = new QLabel("0 %", this);
  Label2->setStyleSheet("color: rgb(200, 200, 205);");
  Label2->setGeometry(SplashWidth - 80, SplashHeight - 30, 70, 20);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect r = screen->availableGeometry();
    // Subtracting half the window's size from the screen's centre gives a centred top-left corner.
    // Without a primary screen the window keeps its position.
    move(r.center() - QPoint(SplashWidth / 2, SplashHeight / 2));
  }
}

void TSplashForm::SetPercent(const QString& text) {
  Label2->setText(text);
  // repaint paints at once, so the new text shows even while no event loop is running.
  Label2->repaint();
}

void TSplashForm::Animate() {
  Label1->show();
  // Over 15,751 steps the grey rises from 25 to 15750 / 85 + 25 = 210, and the label slides from x
  // 255 to 318. Events are pumped every 35 steps, and Sleep(2) runs every 155 steps.
  for (int i = 0; i <= 15750; ++i) {
    const int g = i / 85 + 25;
    Label1->setStyleSheet(QString("color: rgb(%1, %1, %1);").arg(g));
    Label1->move(i / 250 + 255, Label1->y());
    if (i % 35 == 0) Pump::PumpEventsNow();
    if (i % 155 == 0) Pump::Sleep(2);
  }
  // Each pass blends the emblem at 4/255 opacity over the previous passes, so it builds up
  // gradually over 126 passes. LogoPasses reports how many passes have been made.
  for (int n = 0; n < 126; ++n) {
    {
      QPainter p(&Image2);
      p.setOpacity(4.0 / 255.0);
      p.drawImage(QPoint(5, 0), Image3);
    }
    ++logoPasses_;
    update();
    Pump::PumpEventsNow();
    Pump::Sleep(5);
  }
}

void TSplashForm::FadeOut() {
  for (int n = 25; n >= 10; --n) {
    // The opacity is n x 10 / 255: from 250/255 down to 100/255 here, and from 100/255 down to
    // 10/255 in the second loop. The waits shrink as n falls.
    setWindowOpacity(n * 10 / 255.0);
    Pump::PumpEventsNow();
    Pump::Sleep(n + 15);
  }
  Pump::PumpEventsNow();
  for (int n = 10; n >= 1; --n) {
    setWindowOpacity(n * 10 / 255.0);
    Pump::PumpEventsNow();
    Pump::Sleep(n + 15);
  }
  // Pumping twice after hide gives the hide time to be processed before FadeOut returns.
  hide();
  Pump::PumpEventsNow();
  Pump::PumpEventsNow();
}

void TSplashForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Image2);
}
