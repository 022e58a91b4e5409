// The window styles over Qt's Fusion style, and stay-on-top windows.
#pragma once

#include <string>

class QWidget;

// Applies the named style to the whole program (Fusion, its palette, its
// style sheet). A name that is not one of the styles is reported in an error
// box and the style in use stays; false then.
bool ApplyWindowStyle(const std::string& name);
// The style in use; empty before the first.
const std::string& CurrentWindowStyle();

// Whether the window exists and is shown.
bool Visible(const QWidget* window);

// Makes the window stay on top of others, or not. The flag is changed only
// when it differs, since Qt re-creates the window for it and hides it: a
// window that was visible is shown again where it was, without taking the
// focus.
void SetStaysOnTop(QWidget* window, bool onTop);

// While a question shows, the stay-on-top windows become normal, so the
// question is never hidden behind them; Restore puts back what Normalize
// took (nested pairs restore in turn).
void NormalizeTopmostWindows();
void RestoreTopmostWindows();
