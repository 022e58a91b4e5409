#include "parameters/effect_list_widget.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "parameters/effect_selection.h"
#include "platform/guard.h"

TEffectListWidget::TEffectListWidget(EffectSelection& selection, QWidget* parent)
    : QWidget(parent), selection_(selection) {
  setObjectName("ListBox1");
  setMouseTracking(true);
  // 11 pixels high where the rows hold the letters whole; a font whose
  // descenders would reach into the next row is drawn a size smaller.
  QFont f = font();
  f.setPixelSize(11);
  while (f.pixelSize() > 8 && QFontMetrics(f).height() > EffectListItemHeight) f.setPixelSize(f.pixelSize() - 1);
  setFont(f);
  resize(sizeHint());
}

QSize TEffectListWidget::sizeHint() const { return {300, EffectListCount * EffectListItemHeight + 2}; }

EffectListIndex TEffectListWidget::ItemAt(QPoint p) const {
  if (p.x() < 0 || p.x() >= width()) return NoListIndex;
  return EffectSelection::ItemAtPoint(p.y() - 1, 0);
}

void TEffectListWidget::paintEvent(QPaintEvent*) {
  if (PlaceThumbnail) PlaceThumbnail(QCursor::pos());
  QPainter p(this);
  const bool light = LightStyle && LightStyle();
  const QFont regular = font();
  QFont bold = regular;
  bold.setBold(true);
  for (int item = 0; item < EffectListCount; ++item) {
    const bool selected = item == selection_.ItemIndex();
    const TListItemColours c = EffectListColours(light, selected, selection_.ItemGreyed(item));
    const QRect r(1, 1 + item * EffectListItemHeight, width() - 2, EffectListItemHeight);
    p.fillRect(r, QColor(c.Background[0], c.Background[1], c.Background[2]));
    p.setPen(QColor(c.Text[0], c.Text[1], c.Text[2]));
    const bool heading = IsEffectListHeading(item);
    p.setFont(heading ? bold : regular);
    const std::string text = EffectListDisplayText(item, selection_.Items[item]);
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(text));
    if (selected && ShowThumbnail) ShowThumbnail(ThumbnailImageIndex(item));
  }
  p.setPen(QColor(120, 120, 120));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TEffectListWidget::Changed() {
  update();
  if (AfterModelChange) AfterModelChange();
}

void TEffectListWidget::mouseMoveEvent(QMouseEvent* e) {
  const EffectListIndex item = ItemAt(e->position().toPoint());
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
  if (!selection_.ListVisible) return;
  GuardedCall([&] { selection_.ListBox1MouseLeave(); });
  Changed();
}
