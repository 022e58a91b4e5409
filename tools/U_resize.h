// TForm10: the resize window. A new source size in pixels or in percent,
// optionally in the picture's proportions or the desktop's size; OK
// resamples both pictures and records the steps.
#pragma once

#include <QWidget>
#include <functional>

#include "tools/resize_model.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QLabel;

class TForm10 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm10(QWidget* parent = nullptr);
  ~TForm10() override;

  TResizeModel Model;

  // --- Seams ---------------------------------------------------------------------
  // The desktop's size in physical pixels (the primary screen).
  std::function<QSize()> DesktopSize;
  // Resamples both pictures (the main window's resizesource).
  std::function<void(int width, int height)> ResizeSource;

  // --- Components ------------------------------------------------------------------
  QLabel* Label1 = nullptr;  // "Width "
  QLabel* Label2 = nullptr;  // "Height "
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QScrollBar* ScrollBar1 = nullptr;
  QScrollBar* ScrollBar2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Keep image ratio "
  QCheckBox* CheckBox2 = nullptr;  // "Desktop size "
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Cancel"

  // --- Handlers ----------------------------------------------------------------------
  void FormActivate();
  void Edit1KeyUp();
  void Edit2KeyUp();
  void Edit3KeyUp();
  void Edit4KeyUp();
  void ScrollBar1Change();
  void ScrollBar2Change();
  void CheckBox1Click();
  void CheckBox2Click();
  // OK, also Enter anywhere in the window; false when nothing was resized.
  bool Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The model into the controls, without their change handlers.
  void ShowModel();
  void ReadEdits();
  // Edits read, one change of the model, the model shown.
  void Apply(void (TResizeModel::*change)(), QLineEdit* typed);
  bool syncing_ = false;
};

extern TForm10* Form10;

// Why OK did nothing.
inline constexpr const char* ResizeTooSmallMessage = "The new size must be at least 2 x 2 pixels.";
