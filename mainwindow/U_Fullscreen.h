// TForm7: The full-screen view of the result, and the dimmed busy overlay
// over the main window while a picture is being replaced.
#pragma once

#include <QRect>
#include <QWidget>

#include "imaging/core/bitmap24.h"

class QLabel;
class QMovie;
class QPushButton;

class TForm7 : public QWidget {
  Q_OBJECT
 public:
  // --- The full-screen view (U_Fullscreen_view.cpp) ---------------------------
  // Image1: the view's picture, placed inside the white window.
  QLabel* Image1 = nullptr;
  // Shows the picture at `placed` in a white, frameless, stay-on-top window
  // over `screen`, modally: returns when the view has closed; false when it
  // could not show.
  bool ShowFullScreenView(const Bitmap24& view, const QRect& screen, const QRect& placed);
  // A click on the window or a key closes it only as the full-screen view;
  // a click on the picture always does. Closing clears the pan and arms the
  // main window's Timer2 at 300 ms.
  void FormClick();
  void FormKeyDown(int key);
  void Image1Click();
  void FormClose();

  explicit TForm7(QWidget* parent = nullptr);

  // --- The busy overlay (U_Fullscreen_overlay.cpp) ---------------------------
  // Image2: the animated busy bar, 220 x 15, hidden by default.
  QLabel* Image2 = nullptr;
  // CancelButton: under the bar while the work shown may be given up.
  QPushButton* CancelButton = nullptr;
  // Covers the main window's bounds at opacity 0..255, without the
  // full-screen picture, the busy bar centred and turning; with the cancel
  // button when the work may be given up.
  void ShowBusyOverlay(int opacity, bool cancellable = false);
  void HideBusyOverlay();
  // The activation: a visible busy bar is centred and its animation started.
  void BusyOverlayActivate();

 private:
  void BuildBusyOverlay();
  QMovie* busyMovie_ = nullptr;
};

extern TForm7* Form7;
