// The timing of the hints (tool tips): the pause before a hint shows while
// the pointer rests on a control, and how long the hint stays.
#pragma once

class QStyle;

namespace HintTiming {
// Both in milliseconds; a negative value keeps the style's own timing.
void Set(int pauseMs, int hidePauseMs);
int Pause();
// The window styles' base style (Fusion), with the hint pause.
QStyle* MakeStyle();
// Whether the style is one MakeStyle made.
bool IsOurStyle(const QStyle* style);
}  // namespace HintTiming
