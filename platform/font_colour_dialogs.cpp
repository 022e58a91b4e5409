#include "platform/font_colour_dialogs.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <algorithm>

QFont FontAsDrawn(const QFont& font) {
  const QFontInfo drawn(font);
  QFont f = font;
  f.setFamily(drawn.family());
  f.setStyleName(drawn.styleName());
  return f;
}

std::optional<TTextFont> ChooseTextFont(QWidget* parent, const TTextFont& current) {
  QFont initial(current.Family);
  initial.setPointSize(std::max(1, current.Points));
  initial.setBold(current.Bold);
  initial.setItalic(current.Italic);
  initial.setUnderline(current.Underline);
  initial.setStrikeOut(current.Strikeout);
  // The dialog opens on the font as it is drawn: the family and style the
  // font database matched (a family that is not installed is drawn in
  // another, and a style it cannot name would be picked from the list).
  initial = FontAsDrawn(initial);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return std::nullopt;
  TTextFont f = current;
  f.Family = chosen.family();
  if (chosen.pointSize() > 0) f.Points = chosen.pointSize();
  f.Bold = chosen.bold();
  f.Italic = chosen.italic();
  f.Underline = chosen.underline();
  f.Strikeout = chosen.strikeOut();
  return f;
}

std::optional<TColor> ChooseColour(QWidget* parent, TColor current) {
  const QColor chosen =
      QColorDialog::getColor(QColor(GetRValue(current), GetGValue(current), GetBValue(current)), parent);
  if (!chosen.isValid()) return std::nullopt;
  return RGB(chosen.red(), chosen.green(), chosen.blue());
}
