/*
 * Keeps the position inside min..max after every setter. OnChange is called only when the position
 * differs from the value taken before the change, so a clamp caused by a range change also
 * notifies.
 */
#include "parameters/slider_row.h"

#include <algorithm>

// A max below min is raised to min, and the position starts at min.
SliderRow::SliderRow(int min, int max, int frequency)
    : min_(min), max_(std::max(min, max)), frequency_(frequency), position_(min) {}

void SliderRow::SetMin(int value) {
  const int before = position_;
  min_ = value;
  if (max_ < min_) max_ = min_;
  Clamp();
  Changed(before);
}

void SliderRow::SetMax(int value) {
  const int before = position_;
  max_ = value;
  if (min_ > max_) min_ = max_;
  Clamp();
  Changed(before);
}

void SliderRow::SetPosition(int value) {
  const int before = position_;
  position_ = value;
  Clamp();
  Changed(before);
}

// Callers use this to place the position without triggering OnChange.
void SliderRow::SetPositionSilently(int value) {
  position_ = value;
  Clamp();
}

void SliderRow::Clamp() { position_ = std::clamp(position_, min_, max_); }

void SliderRow::Changed(int before) {
  if (position_ != before && OnChange) OnChange();
}
