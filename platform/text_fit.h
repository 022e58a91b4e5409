// Controls sized from their texts: the windows are laid out by their designs'
// rectangles, which suit the English texts; a longer translation, a taller
// script or a caption wider than its window grows the control (and what
// stands to its right on the same row, its parent, the window) instead of
// being cut. The designs' sizes are minimums; nothing shrinks.
#pragma once

#include <QSize>
#include <QString>

class QWidget;

// The size a control needs to show its whole text in its own font, the
// frame and padding its style draws included; an empty size for a control
// without a text of its own (or one a layout places).
QSize TextExtentOf(const QWidget* control);

// Grows the controls of `window` whose texts do not fit, moves what stands
// to their right along, keeps the controls of a group box below its title,
// and makes the window at least as wide as its title needs.
void FitTextsToControls(QWidget* window);

// The width a window needs for the title bar to show `title` whole: the text
// in the title font and room for the window manager's buttons.
int TitleBarWidth(const QString& title);

// In a window that reads left to right, labels keep their texts at the side
// the design puts them, also for a text in a right-to-left script (which a
// label would otherwise align by the script's own direction).
void KeepTextsLeftToRight(QWidget* window);
