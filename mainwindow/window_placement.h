// Where top-level windows may stand: the available area of their screen and
// the frame the window manager puts around them (see view_geometry.h for the
// rules themselves).
#pragma once

#include "imaging/core/bitmap24.h"
#include "mainwindow/view_geometry.h"

class QWidget;

// The available area (without panels and docks) of the window's screen, or
// of the primary screen; 1024 x 768 when there is none.
TRect AvailableScreenArea(const QWidget* window);
// The frame around the window's client area as the window manager reports
// it; all 0 before it has framed the window or without a window manager.
TFrameMargins FrameMarginsOf(const QWidget& window);
// Moves a window placed beside or over another just far enough to lie
// inside the available area.
void KeepWindowOnScreen(QWidget& window);
// Centres a window over another (the screen's area when there is none),
// inside the available area.
void CentreWindowOver(QWidget& window, const QWidget* over);
// A tool window's place at its first show: centred over the main window
// (over the screen while the main window is hidden), inside the available
// area. Later shows keep the place the user gave it, pulled back inside the
// area when the screen has shrunk. Called from the window's show event.
void PlaceToolWindow(QWidget& window, const QWidget* mainWindow);
