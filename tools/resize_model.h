// The resize window's fields as a small model without Qt: the two size
// edits, the two percent edits, the two scroll bars and the two boxes, and
// what each key release, bar move and tick does to the others.
#pragma once

#include <string>

#include "platform/digits.h"

// The layer's limits on a picture's columns and rows.
constexpr int MaxResizeWidth = 32768;
constexpr int MaxResizeHeight = 15001;
constexpr int MaxResizePercent = 300;

struct TResizeModel {
  int SourceWidth = 1;
  int SourceHeight = 1;
  std::string Edit1 = "1", Edit2 = "1";  // width, height in pixels
  std::string Edit3 = "100", Edit4 = "100";  // width, height in percent
  int ScrollBar1 = 1, ScrollBar2 = 1;
  bool CheckBox1 = true;   // "Keep image ratio"
  bool CheckBox2 = false;  // "Desktop size"

  // 3 x the source size, never past the layer's limits.
  int MaxWidth() const;
  int MaxHeight() const;

  // The window's activation on a source of w x h.
  void Activate(int w, int h);
  // Keeps the sizes in proportion while the ratio is kept: kind 1 after the
  // height changed, kind 2 after the width.
  void Synchronize(int kind);
  void WidthKeyUp();          // Edit1
  void HeightKeyUp();         // Edit2
  void WidthPercentKeyUp();   // Edit3
  void HeightPercentKeyUp();  // Edit4
  void WidthBarMoved(int position);
  void HeightBarMoved(int position);
  void KeepRatioTicked();
  void DesktopSizeTicked(int desktopWidth, int desktopHeight);
  // OK's first step: a size edit that is not digits puts back the source size.
  void RestoreSizeUnlessDigits();
  // Caps a size past the layer's limits (OK, "Desktop size"); the typed
  // and derived sizes keep within MaxWidth and MaxHeight on their own.
  void KeepWithinLimits();
  // The size OK asks for; a side below 2 means nothing to do.
  int RequestedWidth() const { return DigitsValue(Edit1); }
  int RequestedHeight() const { return DigitsValue(Edit2); }
  bool RequestedSizeUsable() const { return RequestedWidth() >= 2 && RequestedHeight() >= 2; }

 private:
  // Caps a size past its maximum; with the ratio kept the other size
  // follows the capped one, and the percents follow both, so the numbers
  // shown agree with each other.
  void CapSizes(int maxWidth, int maxHeight);
  void SizeKeyUp(bool width);
  void PercentKeyUp(bool width);
  void BarMoved(bool width, int position);
};
