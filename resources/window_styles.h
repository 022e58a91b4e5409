// The three window styles the program is drawn in: a palette and a style
// sheet each, applied over Qt's Fusion style (platform/window_style.h).
#pragma once

#include <cstdint>
#include <string_view>

// Colours as 0xRRGGBB.
struct TWindowStyleColours {
  uint32_t Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight, HighlightedText,
      ToolTipBase, ToolTipText, Disabled, Light, Mid, Dark;
};

struct TWindowStyleData {
  const char* Name;  // the style engine's name
  TWindowStyleColours Colours;
  const char* StyleSheet;
};

// The style of that name; null for a name that is not one of ours.
const TWindowStyleData* FindWindowStyle(std::string_view name);
