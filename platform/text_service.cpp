#include "platform/text_service.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "imaging/core/drawing.h"
#include "imaging/core/supersample.h"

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

// The doubled text's ink over a whole 2w x 2h block: nonzero where the
// text, written unsmoothed from (-2, 0), puts its colour. The last one is
// kept: the shadow and the text, and every recomposition of the live text
// over a changed picture, ask for the same ink in turn.
const QImage& DoubledTextInk(const QString& text, const TTextFont& doubled, int w2, int h2) {
  static QImage ink;
  static QString lastText;
  static TTextFont last;
  static bool valid = false;
  const bool same = valid && lastText == text && last.Family == doubled.Family && last.Points == doubled.Points &&
                    last.Bold == doubled.Bold && last.Italic == doubled.Italic && last.Underline == doubled.Underline &&
                    last.Strikeout == doubled.Strikeout && ink.width() == w2 && ink.height() == h2;
  if (same) return ink;
  valid = false;
  ink = QImage(w2, h2, QImage::Format_Grayscale8);
  ink.fill(0);
  {
    QPainter painter(&ink);
    const QFont q = QtFont(doubled);
    painter.setFont(q);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(-2, QFontMetrics(q).ascent(), text);
  }
  lastText = text;
  last = doubled;
  valid = true;
  return ink;
}

// Blocks up to this many doubled pixels keep their ink; a larger one is
// written part by part over the picture only.
constexpr long long MaxKeptInk = 16'000'000;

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

void WriteAntiAlias(Bitmap24& canvas, int x, int y, const QString& text, const TTextFont& font) {
  if (canvas.Empty()) return;
  const TTextExtent extent = MeasureTextLine(text, font);
  const int w = extent.Width + 10, h = extent.Height;
  // Each pixel depends only on the pixel under it and its own 2 x 2 block
  // of the doubled text, so only the block's part inside the picture is
  // worked on: the work pictures never outgrow the picture.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, canvas.Width()));
  const int bottom = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, canvas.Height()));
  if (right <= left || bottom <= top) return;
  const int sw = right - left, sh = bottom - top;
  TTextFont doubled = font;
  doubled.Points = 2 * font.Points;
  doubled.Antialiased = false;
  if (4LL * w * h <= MaxKeptInk) {
    // Each doubled pixel is the text's colour or the picture's, so a pixel
    // becomes (k x colour + (4 - k) x itself) >> 2 with k inked of its four.
    const QImage& ink = DoubledTextInk(text, doubled, 2 * w, 2 * h);
    InkMean2x2(canvas, TRect{left, top, right, bottom}, ink.constBits(), static_cast<ptrdiff_t>(ink.bytesPerLine()),
               2 * (left - x), 2 * (top - y), font.Color);
    return;
  }
  Bitmap24 small(sw, sh, kEveryPixelWritten);
  CopyRect(small, TRect{0, 0, sw, sh}, canvas, TRect{left, top, right, bottom});
  Bitmap24 big(2 * sw, 2 * sh, kEveryPixelWritten);
  for (int r = 0; r < sh; ++r) {
    const uint8_t* s = small.Row(r);
    uint8_t* a = big.Row(2 * r);
    for (int i = 0; i < sw; ++i, s += 3) {
      std::copy(s, s + 3, a + 6 * i);
      std::copy(s, s + 3, a + 6 * i + 3);
    }
    std::copy(a, a + 6 * sw, big.Row(2 * r + 1));
  }
  // At (-2, 0) of the whole block's doubled picture.
  DrawTextLine(big, -2 - 2 * (left - x), -2 * (top - y), text, doubled);
  AverageDown2x2(big, small);
  CopyRect(canvas, TRect{left, top, right, bottom}, small, TRect{0, 0, sw, sh});
}
