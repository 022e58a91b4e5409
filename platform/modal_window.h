// Showing one of our own windows modally: the caller waits until it is
// hidden, and Esc always closes it, with or without a window manager.
#pragma once

#include <QString>

class QWidget;

// Shows the window application-modal, brings it to the front and returns
// when it is no longer visible.
void ShowWindowModally(QWidget* window);

// From now on Esc anywhere in the window closes it, through its own close
// handling, as its close button does.
void CloseOnEscape(QWidget* window);
