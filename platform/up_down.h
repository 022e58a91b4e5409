// The spinners of the windows: two arrow buttons that step a position
// between Min and Max. Stacked (up over down) they step at each click and
// repeat while held, as in the frames and print-preview windows; side by
// side (left, right) they step once as the button goes down, as the
// parameters window's texture spinner does.
#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

class TUpDownButtons : public QWidget {
 public:
  enum TArrows { Stacked, SideBySide };
  TUpDownButtons(int min, int max, int position, QWidget* parent, TArrows arrows = Stacked);
  int Min, Max;
  int Position;
  // A step of either arrow, after the position moved.
  std::function<void()> OnClick;
  // The mouse button let go over either arrow, after the step it ends.
  std::function<void()> OnMouseUp;
  void Step(int delta);
  QToolButton* Up = nullptr;    // right, side by side
  QToolButton* Down = nullptr;  // left, side by side
};
