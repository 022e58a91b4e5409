// TSplashForm: the splash window shown while the windows are created.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

// The splash's logo picture, 380 x 105 on white: the emblem and the name.
// The About window's banner carries it too.
QImage SplashLogoPicture();

class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;  // version, hidden until the animation
  QLabel* Label2 = nullptr;  // "0 %" .. "100 %"

  // Shows a progress text and repaints at once.
  void SetPercent(const QString& text);
  // The version text brightening and sliding in, then the logo fading in.
  void Animate();
  // Opacity n x 10 from 250 down to 10, with the waits of the design.
  void FadeOut();
  int LogoPasses() const { return logoPasses_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage Image2;  // the splash picture the logo is drawn onto
  QImage Image3;  // the logo, 124 x 124
  int logoPasses_ = 0;
};
