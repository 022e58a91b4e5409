// The built-in pictures of the busy displays: the animated busy bar
// ("Image6.gif", 220 x 15, looping) and the veil laid over the result pane
// ("Image7.png", with its alpha).
#pragma once

#include <QPixmap>

class QLabel;
class QMovie;

// A looping movie of the busy bar that reads the embedded file; null when
// the picture or its reader is missing. The label shows it at its size.
QMovie* ShowBusyBarIn(QLabel& label);
QPixmap VeilPicture();
