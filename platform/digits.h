// The digits-only texts of the number edits (frames, resize, add text):
// whether a text is one, and its value.
#pragma once

#include <string_view>

// True when every character is one of the digits 0-9; the empty text counts.
bool IsNumber(std::string_view text);

// A digits-only text as a number; past the integer range it clamps, the
// empty text is 0, and so is a text with anything but digits.
int DigitsValue(std::string_view text);
