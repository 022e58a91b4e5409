// TForm13: the retouch-brush window: the brush size, the strength, the size
// doubler and a preview of the tip. Closing it turns the brush off.
#pragma once

#include <QWidget>

#include "imaging/core/bitmap24.h"

class QCheckBox;
class QLabel;
class QSlider;

class TForm13 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm13(QWidget* parent = nullptr);

  QSlider* TrackBar1 = nullptr;  // brush size 5..199
  QSlider* TrackBar2 = nullptr;  // strength 5..100
  QCheckBox* CheckBox1 = nullptr;  // "X 2"
  QLabel* Image1 = nullptr;        // the tip preview, 200 x 200
  // The tip picture: 200 x 200 grey, dark = paint.
  Bitmap24 Image4;
  // The preview's picture, as Image1 shows it.
  Bitmap24 PreviewPicture;

  int BrushSize() const;
  int Strength() const;
  bool Doubled() const;

  void FormCreate();
  void FormShow();
  void FormClose();
  void FormMouseWheel(int angleDeltaY);
  void TrackBar1Change();
  void CheckBox1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool shownOnce_ = false;
  int wheelRemainder_ = 0;
};

extern TForm13* Form13;
