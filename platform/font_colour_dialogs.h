// The platform's font and colour choosers, modal over a window. Each gives
// nothing when the user cancels.
#pragma once

#include <QFont>
#include <optional>

#include "imaging/core/bitmap24.h"
#include "platform/text_service.h"

class QWidget;

// A font with the family and style name it is drawn in (what the font dialog
// opens on).
QFont FontAsDrawn(const QFont& font);

// The family, size and styles; the colour is not the font dialog's to
// change and comes back as it went in.
std::optional<TTextFont> ChooseTextFont(QWidget* parent, const TTextFont& current);
std::optional<TColor> ChooseColour(QWidget* parent, TColor current);
