// Between the settings file's values and the main window: what reading
// applies, what closing collects. The values of the frames, text, texture
// and preview windows stay in the settings kept on the main window and go
// to and from those windows through the sections they register
// (window_settings.h).
#pragma once

#include "mainwindow/settings_file.h"

class TForm1;

// The main window's own values; the window bounds are the caller's.
void ApplyMainWindowSettings(TForm1& form, const TSettings& settings);
// The settings to write: the ones kept, with the main window's values and
// its bounds (a maximized window as 0, 0, -1, -1).
TSettings CollectMainWindowSettings(const TForm1& form, TSettings kept, const TWindowBounds& bounds, bool maximized);

// The bounds the first idle moment applies: unchanged without a window
// section; -1 width and height for a maximized window; else the saved
// bounds (frame corner, client size), which that moment fits to the screen.
TWindowBounds SavedWindowBounds(const TSettings& settings, TWindowBounds current);
