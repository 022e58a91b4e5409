// One slider row of the parameters window as a model: a track bar (range,
// tick spacing, position) with its caption and value label. Changing the
// range clamps the position into it, and every actual change of the position
// notifies, whether it comes from the user, from code or from a clamp.
#pragma once

#include <functional>
#include <string>

class SliderRow {
 public:
  SliderRow() = default;
  SliderRow(int min, int max, int frequency);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int Frequency() const { return frequency_; }
  int PageSize() const { return 1; }

  // A minimum above the maximum raises the maximum with it (and the reverse),
  // so the range is never empty.
  void SetMin(int value);
  void SetMax(int value);
  void SetFrequency(int value) { frequency_ = value; }
  // Out-of-range positions go to the nearest bound.
  void SetPosition(int value);
  // As SetPosition, without the change notification.
  void SetPositionSilently(int value);

  // Called after every change of the position.
  std::function<void()> OnChange;

  std::string Caption;    // the caption label at the row's left
  std::string ValueText;  // the value label at the row's right
  bool Visible = true;

 private:
  void Clamp();
  void Changed(int before);

  int min_ = 0;
  int max_ = 10;
  int frequency_ = 1;
  int position_ = 0;
};
