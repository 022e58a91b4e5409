// TForm7: The full-screen view of the result, and the dimmed busy overlay
// over the main window while a picture is being replaced.
#pragma once

#include <QWidget>

class QLabel;
class QMovie;

class TForm7 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm7(QWidget* parent = nullptr);

  // --- The busy overlay (U_Fullscreen_overlay.cpp) ---------------------------
  // Image2: the animated busy bar, 220 x 15, hidden by default.
  QLabel* Image2 = nullptr;
  // Covers the main window's bounds at opacity 0..255, without the
  // full-screen picture, the busy bar centred and turning.
  void ShowBusyOverlay(int opacity);
  void HideBusyOverlay();
  // The activation: a visible busy bar is centred and its animation started.
  void BusyOverlayActivate();

 private:
  void BuildBusyOverlay();
  QMovie* busyMovie_ = nullptr;
};

extern TForm7* Form7;
