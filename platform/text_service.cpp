#include "platform/text_service.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

QFont QtFont(const TTextFont& f) {
  QFont q(f.Family);
  q.setPixelSize(TextPixelSize(f.Points));
  q.setBold(f.Bold);
  q.setItalic(f.Italic);
  q.setUnderline(f.Underline);
  q.setStrikeOut(f.Strikeout);
  // Without a smoothed face glyphs are pure colour, as on a plain canvas.
  q.setStyleStrategy(f.Antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  return q;
}

}  // namespace

int TextPixelSize(int points) {
  return std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(points) * 96.0 / 72.0)));
}

void DrawTextLine(Bitmap24& picture, int x, int y, const QString& text, const TTextFont& font) {
  if (picture.Empty() || text.isEmpty()) return;
  // The picture's rows are one block with a fixed stride, so the image
  // writes straight into them.
  QImage view(picture.Row(0), picture.Width(), picture.Height(), static_cast<qsizetype>(picture.Stride()),
              QImage::Format_BGR888);
  QPainter painter(&view);
  const QFont q = QtFont(font);
  painter.setFont(q);
  painter.setRenderHint(QPainter::TextAntialiasing, font.Antialiased);
  painter.setPen(QColor(GetRValue(font.Color), GetGValue(font.Color), GetBValue(font.Color)));
  painter.drawText(x, y + QFontMetrics(q).ascent(), text);
}

TTextExtent MeasureTextLine(const QString& text, const TTextFont& font) {
  const QFontMetrics m(QtFont(font));
  return {m.horizontalAdvance(text), m.height()};
}
