/*
 * Keeps the resize window's fields as plain values: size edits Edit1 and Edit2, percents Edit3 and
 * Edit4, bars ScrollBar1 and ScrollBar2, the keep-ratio tick CheckBox1 and the desktop tick
 * CheckBox2. Each key-up or bar handler repairs its own field, sets its percent and bar, clears
 * the desktop tick and calls Synchronize. Synchronize derives the other size while the ratio is
 * kept and caps both to the bars' maximums.
 */
#include "tools/resize_model.h"

#include <algorithm>
#include <cstdint>

#include "platform/digits.h"

namespace {

std::string Text(int64_t v) { return std::to_string(v); }

}  // namespace

// This is three times the source, within 1 and the layer limit: a 400-wide source gives 1200
// unless MaxResizeWidth is lower.
int TResizeModel::MaxWidth() const { return std::clamp(3 * SourceWidth, 1, MaxResizeWidth); }
int TResizeModel::MaxHeight() const { return std::clamp(3 * SourceHeight, 1, MaxResizeHeight); }

void TResizeModel::Activate(int w, int h) {
  // At least 1, so the percent divisions below never divide by zero.
  SourceWidth = std::max(1, w);
  SourceHeight = std::max(1, h);
  Edit1 = Text(SourceWidth);
  Edit2 = Text(SourceHeight);
  Edit3 = Edit4 = "100";
  ScrollBar1 = std::clamp(SourceWidth, 1, MaxWidth());
  ScrollBar2 = std::clamp(SourceHeight, 1, MaxHeight());
  CheckBox2 = false;
  CheckBox1 = true;
}

namespace {

int64_t WidthForHeight(int64_t h, int sourceWidth, int sourceHeight) {
  // Works in thousandths, truncated: height 300 of an 800 x 600 source gives 300000 / 600 = 500,
  // and 500 times 800 / 1000 = 400.
  return h * 1000 / sourceHeight * sourceWidth / 1000;
}
int64_t HeightForWidth(int64_t w, int sourceWidth, int sourceHeight) {
  return w * 1000 / sourceWidth * sourceHeight / 1000;
}

}  // namespace

void TResizeModel::Synchronize(int kind) {
  if (CheckBox1) {
    // Kind 1 means the height led, so the width and its percent follow it; handlers pass 2 when
    // the width led.
    if (kind == 1) {
      Edit1 = Text(WidthForHeight(DigitsValue(Edit2), SourceWidth, SourceHeight));
      Edit3 = Edit4;
    } else {
      Edit2 = Text(HeightForWidth(DigitsValue(Edit1), SourceWidth, SourceHeight));
      Edit4 = Edit3;
    }
  }
  CapSizes(MaxWidth(), MaxHeight());
  ScrollBar1 = std::clamp(DigitsValue(Edit1), 1, MaxWidth());
  ScrollBar2 = std::clamp(DigitsValue(Edit2), 1, MaxHeight());
}

void TResizeModel::KeepWithinLimits() { CapSizes(MaxResizeWidth, MaxResizeHeight); }

void TResizeModel::CapSizes(int maxWidth, int maxHeight) {
  if (!IsNumber(Edit1) || !IsNumber(Edit2)) return;
  int64_t w = DigitsValue(Edit1), h = DigitsValue(Edit2);
  bool capped = false;
  // Height is capped first; a width then derived from it may still be capped, which re-derives the
  // height.
  if (h > maxHeight) {
    h = maxHeight;
    if (CheckBox1) w = WidthForHeight(h, SourceWidth, SourceHeight);
    capped = true;
  }
  if (w > maxWidth) {
    w = maxWidth;
    if (CheckBox1) h = HeightForWidth(w, SourceWidth, SourceHeight);
    capped = true;
  }
  if (!capped) return;
  Edit1 = Text(w);
  Edit2 = Text(h);
  // Percents follow the capped sizes: 2400 on an 800 source gives 300.
  Edit3 = Text(w * 100 / SourceWidth);
  Edit4 = Text(h * 100 / SourceHeight);
  ScrollBar1 = static_cast<int>(std::clamp<int64_t>(w, 1, MaxWidth()));
  ScrollBar2 = static_cast<int>(std::clamp<int64_t>(h, 1, MaxHeight()));
}

void TResizeModel::SizeKeyUp(bool width) {
  std::string& edit = width ? Edit1 : Edit2;
  std::string& percent = width ? Edit3 : Edit4;
  int& bar = width ? ScrollBar1 : ScrollBar2;
  const int source = width ? SourceWidth : SourceHeight;
  const int max = width ? MaxWidth() : MaxHeight();
  // A non-number is replaced by the source size at 100 % before the usual checks.
  if (!IsNumber(edit)) {
    edit = Text(source);
    bar = std::clamp(source, 1, max);
    percent = "100";
  }
  if (edit.empty()) edit = "0";
  int value = DigitsValue(edit);
  if (value > max) {
    value = max;
    edit = Text(value);
  }
  bar = std::clamp(value, 1, max);
  // 450 on a 300 source gives 150.
  percent = Text(int64_t{value} * 100 / source);
  Synchronize(width ? 2 : 1);
  CheckBox2 = false;
}

void TResizeModel::PercentKeyUp(bool width) {
  std::string& edit = width ? Edit1 : Edit2;
  std::string& percent = width ? Edit3 : Edit4;
  int& bar = width ? ScrollBar1 : ScrollBar2;
  const int source = width ? SourceWidth : SourceHeight;
  const int max = width ? MaxWidth() : MaxHeight();
  if (!IsNumber(percent)) {
    edit = Text(source);
    bar = std::clamp(source, 1, max);
    percent = "100";
  }
  if (percent.empty()) percent = "0";
  // The percent is capped before the size is taken from it: 250 % of 400 asks for 1000.
  if (DigitsValue(percent) > MaxResizePercent) percent = Text(MaxResizePercent);
  const int64_t asked = int64_t{DigitsValue(percent)} * source / 100;
  bar = static_cast<int>(std::clamp<int64_t>(asked, 1, max));
  // The edit shows the size asked for, down to 0 (which OK refuses), so that
  // both sizes agree with the percent; the bar cannot go below 1.
  edit = Text(std::min<int64_t>(asked, max));
  // Past the layer's limit the size stops there, and the percent says so.
  if (asked > max) percent = Text(int64_t{bar} * 100 / source);
  Synchronize(width ? 2 : 1);
  CheckBox2 = false;
}

void TResizeModel::BarMoved(bool width, int position) {
  const int source = width ? SourceWidth : SourceHeight;
  int& bar = width ? ScrollBar1 : ScrollBar2;
  // The bar's value wins, clamped to 1..max, and both fields are written from it.
  bar = std::clamp(position, 1, width ? MaxWidth() : MaxHeight());
  (width ? Edit1 : Edit2) = Text(bar);
  (width ? Edit3 : Edit4) = Text(int64_t{bar} * 100 / source);
  Synchronize(width ? 2 : 1);
  CheckBox2 = false;
}

void TResizeModel::WidthKeyUp() { SizeKeyUp(true); }
void TResizeModel::HeightKeyUp() { SizeKeyUp(false); }
void TResizeModel::WidthPercentKeyUp() { PercentKeyUp(true); }
void TResizeModel::HeightPercentKeyUp() { PercentKeyUp(false); }
void TResizeModel::WidthBarMoved(int position) { BarMoved(true, position); }
void TResizeModel::HeightBarMoved(int position) { BarMoved(false, position); }

void TResizeModel::KeepRatioTicked() {
  CheckBox1 = true;
  Synchronize(2);
  CheckBox2 = false;
}

void TResizeModel::DesktopSizeTicked(int desktopWidth, int desktopHeight) {
  CheckBox2 = true;
  CheckBox1 = false;
  Edit1 = Text(desktopWidth);
  Edit2 = Text(desktopHeight);
  ScrollBar1 = std::clamp(desktopWidth, 1, MaxWidth());
  ScrollBar2 = std::clamp(desktopHeight, 1, MaxHeight());
  // Bars stay within three times the source, while KeepWithinLimits caps the sizes to the layer
  // limits: 1920 x 1080 on an 800 x 600 source gives 240 and 180 %.
  Edit3 = Text(int64_t{desktopWidth} * 100 / SourceWidth);
  Edit4 = Text(int64_t{desktopHeight} * 100 / SourceHeight);
  KeepWithinLimits();
}

void TResizeModel::RestoreSizeUnlessDigits() {
  // Only the sizes are restored; the percents and bars keep their values.
  if (IsNumber(Edit1) && IsNumber(Edit2)) return;
  Edit1 = Text(SourceWidth);
  Edit2 = Text(SourceHeight);
}
