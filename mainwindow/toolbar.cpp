/*
 * Draws and runs the main window's tool bar. Buttons 1 to 14 sit at a fixed pitch from the left
 * edge and 15 to 17 from the right, so widening the window moves only the right group. An icon
 * under the pointer gets the highlight and shows its hint, and the highlight stays while the
 * pointer is inside its 48-pixel box. A press is hit-tested and remembered, and the release
 * reports that same button. ToolbarIcon draws every glyph through DrawToolbarGlyph once per
 * palette and caches the results.
 */
#include "mainwindow/toolbar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

#include "mainwindow/view_geometry.h"

// Mouse tracking makes move events arrive without a held button, and the hover highlight depends
// on that.
TToolbarPanel::TToolbarPanel(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFixedHeight(PanelHeight);
}

// Button 17 starts 37 pixels before the right edge, 16 one pitch further left and 15 two pitches
// left; button 1 starts at 5.
int TToolbarPanel::IconLeft(int button) const {
  if (button >= 15) return width() - 37 - ToolbarButtonPitch * (17 - button);
  return 5 + ToolbarButtonPitch * (button - 1);
}

// Only the 32-pixel icon itself matches, so a gap between icons gives 0.
int TToolbarPanel::IconAt(int x) const {
  for (int b = 1; b <= ToolbarButtonCount; ++b)
    if (x >= IconLeft(b) && x < IconLeft(b) + IconSize) return b;
  return 0;
}

// Divides by the pitch instead of testing icon spans, so it can return numbers outside 1..17;
// callers check the result with ValidToolbarButton.
int TToolbarPanel::ButtonFromClientX(int clientX) const { return ToolbarButtonAt(clientX, IconLeft(15)); }

// The highlight is stored before the hint check, so a button with an empty hint is still
// highlighted and still takes clicks. button must be 1..17 to index Hints.
void TToolbarPanel::ShowToolbarHighlight(int button, QPoint globalPos) {
  highlighted_ = button;
  update();
  QString hint = Hints[button - 1];
  if (hint.isEmpty()) return;
  // Hints appear centred under the pointer.
  const int half = QFontMetrics(QToolTip::font()).horizontalAdvance(hint) / 2;
  QToolTip::showText(globalPos + QPoint(-half, 20), hint, this);
}

// Returns at once when nothing is highlighted, so repeated leave events neither hide a tooltip nor
// repaint.
void TToolbarPanel::HideToolbarHighlight() {
  if (highlighted_ == 0) return;
  highlighted_ = 0;
  QToolTip::hideText();
  update();
}

void TToolbarPanel::mouseMoveEvent(QMouseEvent* e) {
  // OnMove gets every move, before the hover logic runs.
  if (OnMove) OnMove(e->position().toPoint());
  const int b = IconAt(e->position().toPoint().x());
  if (b == 0) {
    // Off the highlight: it goes (pointer between buttons).
    const int h = highlighted_;
    if (h != 0) {
      // The highlight box starts 8 pixels before the icon and is 48 wide, so it extends 8 pixels
      // on each side of the 32-pixel icon; a gap inside it keeps the highlight.
      const int left = IconLeft(h) - 8;
      const int x = e->position().toPoint().x();
      if (x < left || x >= left + PanelHeight) HideToolbarHighlight();
    }
  } else if (b != highlighted_) {
    ShowToolbarHighlight(b, e->globalPosition().toPoint());
  }
}

void TToolbarPanel::mousePressEvent(QMouseEvent* e) {
  // Clicks arrive through the highlight. A window that closed under a still
  // pointer took it away without a move to bring it back: the press does.
  if (highlighted_ == 0) {
    const int b = IconAt(e->position().toPoint().x());
    if (b == 0) return;
    ShowToolbarHighlight(b, e->globalPosition().toPoint());
  }
  const int clientX = e->position().toPoint().x() + x();
  // pressed_ holds the button until the release, wherever the pointer goes in between.
  pressed_ = ButtonFromClientX(clientX);
  // An out-of-range number is dropped here, which also makes the matching release report nothing.
  if (!ValidToolbarButton(pressed_)) {
    pressed_ = 0;
    return;
  }
  if (OnPress) OnPress(pressed_, e->button());
}

void TToolbarPanel::mouseReleaseEvent(QMouseEvent* e) {
  // The release reports the pressed button, not the one under the pointer now. Clearing pressed_
  // first means a second release finds 0.
  const int b = pressed_;
  pressed_ = 0;
  if (!ValidToolbarButton(b)) return;
  if (OnRelease) OnRelease(b, e->button());
}

void TToolbarPanel::leaveEvent(QEvent*) { HideToolbarHighlight(); }

void TToolbarPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().window());
  if (highlighted_ != 0) {
    // The box is 48 by 48; the 2-pixel inset leaves a 44-pixel rounded square with a
    // half-transparent vertical gradient.
    const QRect h(IconLeft(highlighted_) - 8, 0, PanelHeight, PanelHeight);
    QLinearGradient g(h.topLeft(), h.bottomLeft());
    g.setColorAt(0, QColor(120, 140, 170, 150));
    g.setColorAt(1, QColor(60, 80, 110, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(h.adjusted(2, 2, -2, -2), 6, 6);
  }
  for (int b = 1; b <= ToolbarButtonCount; ++b) {
    // Without a ButtonEnabled callback, every button is drawn as available.
    const bool enabled = !ButtonEnabled || ButtonEnabled(b);
    // Icons are centred vertically: (48 - 32) / 2 = 8 pixels from the top.
    ToolbarIcon(b, palette()).paint(&p, QRect(IconLeft(b), (PanelHeight - IconSize) / 2, IconSize, IconSize),
                                    Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
  }
}

namespace {
// A lens of radius 9 centred 13 pixels into r, a handle to r's lower right and a minus bar; sign >
// 0 adds the vertical stroke that makes a plus.
void Magnifier(QPainter& p, const QRectF& r, int sign) {
  const QPointF c(r.left() + 13, r.top() + 13);
  p.drawEllipse(c, 9, 9);
  p.drawLine(QPointF(c.x() + 7, c.y() + 7), QPointF(r.right() - 3, r.bottom() - 3));
  p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
  if (sign > 0) p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
}
}  // namespace

namespace {
// Lightness of 128 or more out of 255 counts as a light window, which gets dark ink.
bool LightWindow(const QPalette& palette) { return palette.color(QPalette::Window).lightness() >= 128; }
}  // namespace

QColor ToolbarInk(const QPalette& palette) {
  return LightWindow(palette) ? QColor(28, 34, 40) : QColor(225, 228, 232);
}

QColor ToolbarAccent(const QPalette& palette) {
  return LightWindow(palette) ? QColor(60, 130, 200) : QColor(120, 180, 235);
}

QIcon ToolbarIcon(int button, const QPalette& palette) {
  // The pictures of one palette are drawn once.
  static qint64 cachedFor = -1;
  static std::array<QIcon, ToolbarButtonCount + 1> icons;
  if (cachedFor != palette.cacheKey()) {
    // Unavailable: lines and fillings in one colour halfway to the bar's,
    // which on a dark bar reads as clearly off as it does on a light one.
    const QColor ink = ToolbarInk(palette), bar = palette.color(QPalette::Window);
    // Example: ink (225, 228, 232) on a bar of (40, 40, 40) fades to (132, 134, 136).
    const QColor faded((ink.red() + bar.red()) / 2, (ink.green() + bar.green()) / 2, (ink.blue() + bar.blue()) / 2);
    const auto draw = [](int b, const QColor& lines, const QColor& fill) {
      QPixmap picture(TToolbarPanel::IconSize, TToolbarPanel::IconSize);
      picture.fill(Qt::transparent);
      QPainter p(&picture);
      p.setRenderHint(QPainter::Antialiasing);
      DrawToolbarGlyph(p, b, picture.rect(), lines, fill);
      return picture;
    };
    for (int b = 1; b <= ToolbarButtonCount; ++b) {
      icons[b] = QIcon(draw(b, ink, ToolbarAccent(palette)));
      // The faded pixmap is the one paintEvent gets by asking for QIcon::Disabled.
      icons[b].addPixmap(draw(b, faded, faded), QIcon::Disabled);
    }
    cachedFor = palette.cacheKey();
  }
  return button >= 1 && button <= ToolbarButtonCount ? icons[button] : QIcon();
}

void DrawToolbarGlyph(QPainter& p, int button, const QRect& box, const QColor& ink, const QColor& accent) {
  // save and restore give the caller back its pen, brush and font, which the cases below change.
  p.save();
  p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // A 32-pixel box becomes a 28-pixel drawing square, and the coordinates below are offsets from
  // its top left corner.
  const QRectF r = QRectF(box).adjusted(2, 2, -2, -2);
  const double l = r.left(), t = r.top(), w = r.width(), h = r.height();
  QFont font = p.font();
  switch (button) {
    case 1: {  // open: a folder
      QPainterPath path;
      path.moveTo(l, t + 6);
      path.lineTo(l + 9, t + 6);
      path.lineTo(l + 12, t + 9);
      path.lineTo(l + w, t + 9);
      path.lineTo(l + w, t + h - 3);
      path.lineTo(l, t + h - 3);
      path.closeSubpath();
      p.setBrush(accent.darker(150));
      p.drawPath(path);
      break;
    }
    case 2:  // save: a disk
      p.setBrush(accent.darker(160));
      p.drawRoundedRect(QRectF(l + 2, t + 2, w - 4, h - 4), 3, 3);
      p.setBrush(ink);
      p.drawRect(QRectF(l + 8, t + 2, w - 16, 8));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(l + 7, t + 15, w - 14, h - 18));
      break;
    case 3:  // copy: two sheets
      p.drawRect(QRectF(l + 2, t + 2, 16, 20));
      p.setBrush(accent.darker(150));
      p.drawRect(QRectF(l + 10, t + 8, 16, 20));
      break;
    case 4:  // paste: a clipboard
      p.setBrush(accent.darker(170));
      p.drawRoundedRect(QRectF(l + 4, t + 4, w - 8, h - 6), 2, 2);
      p.setBrush(ink);
      p.drawRect(QRectF(l + 10, t + 1, w - 20, 6));
      break;
    case 5:
    case 6: {  // undo, redo: a turning arrow
      const bool redo = button == 6;
      QPainterPath arc;
      const QRectF ring(l + 5, t + 6, w - 10, h - 10);
      // These angles are in degrees, counter-clockwise: undo sweeps 220 from -20, and redo mirrors
      // it by sweeping -220 from 200.
      arc.arcMoveTo(ring, redo ? 200 : -20);
      arc.arcTo(ring, redo ? 200 : -20, redo ? -220 : 220);
      p.drawPath(arc);
      // The arrowhead sits at the arc's end: one 6-pixel stroke sideways (right for undo, left for
      // redo) and one upward.
      const QPointF tip = arc.currentPosition();
      const double dx = redo ? -1 : 1;
      p.drawLine(tip, tip + QPointF(6 * dx, 0));
      p.drawLine(tip, tip + QPointF(0, -6));
      break;
    }
    case 7:  // crop: two corners
      p.drawLine(QPointF(l + 8, t), QPointF(l + 8, t + h - 8));
      p.drawLine(QPointF(l + 8, t + h - 8), QPointF(l + w, t + h - 8));
      p.drawLine(QPointF(l, t + 8), QPointF(l + w - 8, t + 8));
      p.drawLine(QPointF(l + w - 8, t + 8), QPointF(l + w - 8, t + h));
      break;
    case 8:  // modify source: a half-filled disc
      p.drawEllipse(r.center(), 11, 11);
      p.setBrush(ink);
      // drawPie takes sixteenths of a degree: a start of 90 and a span of 180 degrees fill the
      // left half of the disc.
      p.drawPie(QRectF(r.center().x() - 11, r.center().y() - 11, 22, 22), 90 * 16, 180 * 16);
      break;
    case 9:  // drawing parameters: three sliders
      for (int i = 0; i < 3; ++i) {
        const double y = t + 6 + i * 9;
        p.drawLine(QPointF(l + 2, y), QPointF(l + w - 2, y));
        p.setBrush(accent);
        p.drawEllipse(QPointF(l + 8 + i * 7, y), 3.5, 3.5);
      }
      break;
    case 10:  // add text
      font.setPixelSize(26);
      font.setBold(true);
      p.setFont(font);
      p.drawText(r, Qt::AlignCenter, "T");
      break;
    case 11:  // print: a printer
      p.drawRect(QRectF(l + 7, t + 2, w - 14, 9));
      p.setBrush(accent.darker(160));
      p.drawRoundedRect(QRectF(l + 1, t + 11, w - 2, 11), 2, 2);
      p.setBrush(ink);
      p.drawRect(QRectF(l + 7, t + 19, w - 14, 8));
      break;
    case 12:  // about: an i
    case 13:  // online help: a question mark
      p.drawEllipse(r.center(), 12, 12);
      font.setPixelSize(17);
      font.setBold(true);
      p.setFont(font);
      p.drawText(r, Qt::AlignCenter, button == 12 ? "i" : "?");
      break;
    case 14:  // coffee: a cup
      p.setBrush(accent.darker(170));
      p.drawRoundedRect(QRectF(l + 3, t + 10, 18, 16), 3, 3);
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(l + 23, t + 17), 4, 4);
      p.drawLine(QPointF(l + 9, t + 2), QPointF(l + 9, t + 7));
      p.drawLine(QPointF(l + 15, t + 2), QPointF(l + 15, t + 7));
      break;
    case 15:
      Magnifier(p, r, -1);
      break;
    case 16:
      font.setPixelSize(13);
      font.setBold(true);
      p.setFont(font);
      p.drawRoundedRect(r.adjusted(1, 5, -1, -5), 3, 3);
      p.drawText(r, Qt::AlignCenter, "1:1");
      break;
    case 17:
      Magnifier(p, r, 1);
      break;
    default:
      break;
  }
  p.restore();
}
