// TForm11: the modify-source window. Brightness, contrast, saturation, blur
// or sharpen and a median simplification, tried on a draggable 150 x 150
// block of the source and applied to the whole source as one history step.
#pragma once

#include <QWidget>
#include <array>

#include "imaging/core/bitmap24.h"
#include "tools/modify_source.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TBitmapView;
class TTimer;

class TForm11 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm11(QWidget* parent = nullptr);
  ~TForm11() override;

  // --- State ---------------------------------------------------------------------
  // 1..5, or -1 when no slider moved since showing or the last application.
  int LastMoved = -1;
  TPoint Origin{ModifyPreviewStartX, 0};
  bool Dragging = false;
  TPoint LastMouse;
  // The copy of the source the preview blocks come from.
  Bitmap24 Work;
  // Image1's picture.
  Bitmap24 Preview;
  // The chain's filters (tests record them).
  TModificationFilters* Filters = &StandardModificationFilters();
  // Proceed is running: its controls and timer refuse meanwhile.
  bool Proceeding = false;

  TSourceModification Values() const;

  // --- Components ------------------------------------------------------------------
  std::array<QSlider*, 5> TrackBars{};     // TrackBar1 .. TrackBar5
  std::array<QLabel*, 5> CaptionLabels{};
  std::array<QLabel*, 5> ValueLabels{};
  QPushButton* Button1 = nullptr;  // "Cancel"
  QPushButton* Button2 = nullptr;  // "Apply changes"
  QPushButton* Button3 = nullptr;  // "Reset values"
  QCheckBox* CheckBox1 = nullptr;  // hidden: the whole source is the target
  TBitmapView* Image1 = nullptr;
  TTimer* Timer1 = nullptr;

  // --- Handlers ----------------------------------------------------------------------
  // The picture work on the preview or (CheckBox1 and a moved slider) the
  // whole source; true when a whole-source run replaced the source.
  bool Proceed();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void TrackBarChange(int index);
  void TrackBarReleased(int index);
  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp();
  void Timer1Timer();
  void FormShow();
  // The source was replaced while the window is open: the preview takes
  // the new picture, with the settings as they are.
  void SourceReplaced();
  void FormActivate();

 protected:
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  void ShowBlock(const Bitmap24& block);
  void SliderCounts(int index);
};

extern TForm11* Form11;
