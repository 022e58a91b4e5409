/*
 * Draws the effect list as 36 owner-drawn rows 13 pixels apart and turns the pointer's moves, left
 * clicks and leaving into calls on the shared EffectSelection model. Each event handler forwards
 * its list position through GuardedCall and then calls Changed, which repaints and runs
 * AfterModelChange. Painting first places the thumbnail pop-up, then fits the item fonts, then
 * draws each row in the colours EffectListColours gives. Font fitting is cached on the base font
 * and the display texts together, so it reruns only when the language or the font changes.
 */
#include "parameters/effect_list_widget.h"

#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "parameters/effect_selection.h"
#include "platform/guard.h"

TEffectListWidget::TEffectListWidget(EffectSelection& selection, QWidget* parent)
    : QWidget(parent), selection_(selection) {
  setObjectName("ListBox1");
  setMouseTracking(true);
  resize(sizeHint());
}

// 36 rows of 13 pixels plus one border pixel above and below: 470 pixels high.
QSize TEffectListWidget::sizeHint() const { return {300, EffectListCount * EffectListItemHeight + 2}; }

EffectListIndex TEffectListWidget::ItemAt(QPoint p) const {
  if (p.x() < 0 || p.x() >= width()) return NoListIndex;
  // The 1 subtracts the top border, so y = 1 is item 0 and y = 14 is item 1; y = 0 gives -1, which
  // ItemAtPoint turns into NoListIndex, as it does for anything past item 35.
  return EffectSelection::ItemAtPoint(p.y() - 1, 0);
}

void TEffectListWidget::FitItemFont() {
  QStringList texts;
  for (int item = 0; item < EffectListCount; ++item)
    texts << QString::fromStdString(EffectListDisplayText(item, selection_.Items[item]));
  // Font and texts are joined into one key, so a change of either one reruns the fit.
  const QString key = font().toString() + u'\n' + texts.join(u'\n');
  if (key == fittedTexts_) return;
  fittedTexts_ = key;
  // The rows are 13 pixels apart so that the 36 items fit the window; the
  // letters' ink, not the font's whole line, has to fit a row.
  const int room = EffectListItemHeight;
  // The search starts at the widget font's pixel size, never below 8.
  const int largest = std::max(8, QFontInfo(font()).pixelSize());
  // Each size's fonts and baseline are stored before the fit test, so if even 8 pixels fails, the
  // 8-pixel fonts stay in use.
  for (int px = largest; px >= 8; --px) {
    QFont regular = font();
    regular.setPixelSize(px);
    QFont bold = regular;
    bold.setBold(true);
    int above = 0, below = 0, widest = 0;
    for (int item = 0; item < EffectListCount; ++item) {
      const QFontMetrics fm(IsEffectListHeading(item) ? bold : regular);
      const QRect ink = fm.tightBoundingRect(texts[item]);
      // ink.top() is negative above the baseline, so above is the tallest ascent and below the
      // deepest descent, counting the baseline's own row.
      above = std::max(above, -ink.top());
      below = std::max(below, ink.bottom() + 1);
      widest = std::max(widest, fm.horizontalAdvance(texts[item]));
    }
    regular_ = regular;
    bold_ = bold;
    // Centres the ink in a row: with above 9 and below 2, (13 - 11) / 2 + 9 = 10 pixels below the
    // row's top.
    baseline_ = (EffectListItemHeight - (above + below)) / 2 + above;
    // The widest text must also fit in the widget's width less 6 pixels.
    if (above + below <= room && widest <= width() - 6) break;
  }
}

QFont TEffectListWidget::ItemFont(bool heading) {
  FitItemFont();
  return heading ? bold_ : regular_;
}

int TEffectListWidget::ItemBaseline() {
  FitItemFont();
  return baseline_;
}

void TEffectListWidget::paintEvent(QPaintEvent*) {
  if (PlaceThumbnail) PlaceThumbnail(QCursor::pos());
  FitItemFont();
  QPainter p(this);
  // An empty LightStyle hook counts as the dark style.
  const bool light = LightStyle && LightStyle();
  for (int item = 0; item < EffectListCount; ++item) {
    const bool selected = item == selection_.ItemIndex();
    const TListItemColours c = EffectListColours(light, selected, selection_.ItemGreyed(item));
    // Rows start below the 1-pixel border: item 2 fills y = 27 to 39.
    const QRect r(1, 1 + item * EffectListItemHeight, width() - 2, EffectListItemHeight);
    p.fillRect(r, QColor(c.Background[0], c.Background[1], c.Background[2]));
    p.setPen(QColor(c.Text[0], c.Text[1], c.Text[2]));
    const bool heading = IsEffectListHeading(item);
    p.setFont(heading ? bold_ : regular_);
    const std::string text = EffectListDisplayText(item, selection_.Items[item]);
    p.drawText(QPoint(r.left() + 2, r.top() + baseline_), QString::fromStdString(text));
    // Only the selected row names its picture, through ThumbnailImageIndex.
    if (selected && ShowThumbnail) ShowThumbnail(ThumbnailImageIndex(item));
  }
  p.setPen(QColor(120, 120, 120));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Repaints after every forwarded event, even one the model ignored.
void TEffectListWidget::Changed() {
  update();
  if (AfterModelChange) AfterModelChange();
}

void TEffectListWidget::mouseMoveEvent(QMouseEvent* e) {
  const EffectListIndex item = ItemAt(e->position().toPoint());
  // NoListIndex is passed through as well; the model ignores it, headings, greyed items and the
  // item already selected.
  GuardedCall([&] { selection_.ListBox1MouseMove(item); });
  Changed();
}

void TEffectListWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const EffectListIndex item = ItemAt(e->position().toPoint());
  GuardedCall([&] { selection_.ClickItem(item); });
  Changed();
}

void TEffectListWidget::leaveEvent(QEvent*) {
  // Leaving matters only while the list is open; HideList then puts the selection back on the
  // applied item.
  if (!selection_.ListVisible) return;
  GuardedCall([&] { selection_.ListBox1MouseLeave(); });
  Changed();
}
