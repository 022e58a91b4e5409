#include "platform/text_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace {

// A button's text as drawn: "&" marks the access key and is not shown.
QString ShownText(QString text) {
  text.replace(QLatin1String("&&"), QString(QChar(0x1)));
  text.remove(u'&');
  text.replace(QChar(0x1), u'&');
  return text;
}

QSize TextSize(const QFontMetrics& fm, const QString& text) {
  const QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
  return {std::max(r.width(), fm.horizontalAdvance(text)), std::max(r.height(), fm.height())};
}

// The rectangle a control draws its text in, at its present size.
QRect ContentsRect(const QWidget* w) {
  QStyle* style = w->style();
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    if (b->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    QRect r = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    if (!b->icon().isNull()) r.setWidth(r.width() - b->iconSize().width() - 4);
    return r;
  }
  if (auto* c = qobject_cast<const QCheckBox*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(c);
    opt.text = c->text();
    return style->subElementRect(QStyle::SE_CheckBoxContents, &opt, c);
  }
  if (auto* r = qobject_cast<const QRadioButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(r);
    opt.text = r->text();
    return style->subElementRect(QStyle::SE_RadioButtonContents, &opt, r);
  }
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0) indent = l->fontMetrics().horizontalAdvance(u'x') / 2;
    if (indent > 0) {
      const Qt::Alignment a = l->alignment();
      if (a & Qt::AlignLeft) r.setLeft(r.left() + indent);
      if (a & Qt::AlignRight) r.setRight(r.right() - indent);
    }
    return r;
  }
  if (auto* c = qobject_cast<const QComboBox*>(w)) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    return style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).adjusted(2, 0, -2, 0);
  }
  if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QMargins m = e->textMargins();
    // The line edit keeps two pixels clear on either side of its text.
    return style->subElementRect(QStyle::SE_LineEditContents, &opt, e)
        .adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
  }
  return w->rect();
}

// The widest and tallest text the control must show.
QSize NeededTextSize(const QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().isEmpty() ? QSize() : TextSize(fm, ShownText(b->text()));
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->wordWrap()) return {};
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
      // Markup: the label's own measure of its text.
      const QSize hint = l->sizeHint();
      const QRect c = ContentsRect(l);
      return {hint.width() - (l->width() - c.width()), hint.height() - (l->height() - c.height())};
    }
    return TextSize(fm, l->text());
  }
  if (auto* c = qobject_cast<const QComboBox*>(w)) {
    QSize s;
    for (int i = 0; i < c->count(); ++i) s = s.expandedTo(TextSize(fm, c->itemText(i)));
    if (c->currentIndex() < 0 && !c->placeholderText().isEmpty()) s = s.expandedTo(TextSize(fm, c->placeholderText()));
    return s;
  }
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly() && !e->text().isEmpty() ? TextSize(fm, e->text()) : QSize();
  return {};
}

bool PlacedByLayout(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

bool RightToLeftOf(const QWidget* w) { return w->layoutDirection() == Qt::RightToLeft; }

// Makes `parent` big enough for its children: wide enough for the rightmost
// one and a 4-pixel margin (the smallest the designs leave), tall enough for
// the lowest. Children pushed past the left edge (right to left) move back
// in first. A parent that is not a window grows in turn inside its own.
void GrowToContain(QWidget* parent);

// Gives `w` the rectangle `to` (wider and/or taller than before): the
// siblings to its right (to its left when the parent reads right to left)
// that share its row move by the growth, and the parent grows to hold them.
void Grow(QWidget* w, QRect to) {
  const QRect from = w->geometry();
  const int dx = to.width() - from.width();
  QWidget* parent = w->parentWidget();
  w->setGeometry(to);
  if (!parent) return;
  const bool rtl = RightToLeftOf(parent);
  if (dx > 0) {
    for (QWidget* s : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (s == w || s->isWindow() || PlacedByLayout(s)) continue;
      const QRect g = s->geometry();
      const bool sameRow = g.top() < to.bottom() && g.bottom() > to.top();
      if (!sameRow) continue;
      if (!rtl && g.left() >= from.right() - 1) s->move(g.left() + dx, g.top());
      if (rtl && g.right() <= from.left() + 1) s->move(g.left() - dx, g.top());
    }
  }
  GrowToContain(parent);
}

void GrowToContain(QWidget* parent) {
  int right = 0, bottom = 0, left = 0;
  for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (c->isWindow() || !c->isVisibleTo(parent) || PlacedByLayout(c)) continue;
    right = std::max(right, c->geometry().right() + 1);
    bottom = std::max(bottom, c->geometry().bottom() + 1);
    left = std::min(left, c->geometry().left());
  }
  if (left < 0) {
    // Pushed past the left edge (right to left): everything moves back in.
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!c->isWindow() && !PlacedByLayout(c)) c->move(c->x() - left + 4, c->y());
    right += -left + 4;
  }
  const int margin = 4;
  QSize size = parent->size();
  if (right + margin > size.width()) size.setWidth(right + margin);
  if (bottom > size.height()) size.setHeight(bottom);
  if (size == parent->size()) return;
  if (parent->isWindow()) {
    if (parent->minimumSize() == parent->maximumSize()) parent->setFixedSize(size);
    else parent->resize(size.expandedTo(parent->minimumSize()));
    return;
  }
  if (PlacedByLayout(parent)) {
    parent->setMinimumSize(size);
    return;
  }
  QRect g = parent->geometry();
  if (RightToLeftOf(parent->parentWidget() ? parent->parentWidget() : parent)) g.setLeft(g.right() + 1 - size.width());
  else g.setWidth(size.width());
  g.setHeight(size.height());
  Grow(parent, g);
}

// The controls of a group box start below its title.
void KeepBelowTitle(QGroupBox* box) {
  QStyleOptionGroupBox opt;
  opt.initFrom(box);
  opt.text = box->title();
  opt.lineWidth = 1;
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
  const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
  if (box->title().isEmpty() || label.isEmpty()) return;
  // A title wider than its box widens the box.
  if (label.right() + 8 > box->width() && !PlacedByLayout(box)) {
    QRect g = box->geometry();
    const int wider = label.right() + 8 - box->width();
    if (box->parentWidget() && RightToLeftOf(box->parentWidget())) g.setLeft(g.left() - wider);
    else g.setWidth(g.width() + wider);
    Grow(box, g);
  }
  int top = 1 << 30;
  const QList<QWidget*> children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* c : children)
    if (!c->isWindow() && !PlacedByLayout(c) && c->isVisibleTo(box)) top = std::min(top, c->y());
  const int wanted = label.bottom() + 3;
  if (top == 1 << 30 || top >= wanted) return;
  for (QWidget* c : children)
    if (!c->isWindow() && !PlacedByLayout(c)) c->move(c->x(), c->y() + wanted - top);
  GrowToContain(box);
}

}  // namespace

QSize TextExtentOf(const QWidget* w) {
  const QSize text = NeededTextSize(w);
  if (text.isEmpty()) return {};
  const QRect c = ContentsRect(w);
  return {text.width() + (w->width() - c.width()), text.height() + (w->height() - c.height())};
}

void FitTextsToControls(QWidget* window) {
  if (!window) return;
  window->ensurePolished();
  // Laid-out controls are measured where their layout puts them now.
  if (QLayout* layout = window->layout()) layout->activate();
  // Children before the boxes that hold them, the boxes' titles last.
  QList<QWidget*> controls = window->findChildren<QWidget*>();
  for (QWidget* w : controls) {
    if (w->isWindow() || !w->isVisibleTo(window)) continue;
    w->ensurePolished();
    const QSize need = TextExtentOf(w);
    if (need.isEmpty() || (need.width() <= w->width() && need.height() <= w->height())) continue;
    if (PlacedByLayout(w)) {
      // The layout gives it the room once it asks for it.
      w->setMinimumSize(w->minimumSize().expandedTo(need));
      continue;
    }
    QRect g = w->geometry();
    if (need.width() > g.width()) {
      if (w->parentWidget() && RightToLeftOf(w->parentWidget())) g.setLeft(g.right() + 1 - need.width());
      else g.setWidth(need.width());
    }
    if (need.height() > g.height()) g.setHeight(need.height());
    Grow(w, g);
  }
  for (QGroupBox* box : window->findChildren<QGroupBox*>())
    if (box->isVisibleTo(window)) KeepBelowTitle(box);
  if (QLayout* layout = window->layout()) {
    layout->activate();
    const QSize least = layout->minimumSize();
    if (window->width() < least.width() || window->height() < least.height()) {
      const QSize size = window->size().expandedTo(least);
      if (window->minimumSize() == window->maximumSize()) window->setFixedSize(size);
      else window->resize(size);
    }
  }
  const int title = TitleBarWidth(window->windowTitle());
  if (window->width() < title) {
    if (window->minimumWidth() == window->maximumWidth()) window->setFixedWidth(title);
    else window->resize(title, window->height());
  }
}

int TitleBarWidth(const QString& title) {
  if (title.isEmpty()) return 0;
  QFont font = QApplication::font();
  font.setBold(true);
  // The window manager's icon and its three buttons, and the frame.
  return QFontMetrics(font).horizontalAdvance(title) + 130;
}

void KeepTextsLeftToRight(QWidget* window) {
  if (!window) return;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    const Qt::Alignment a = label->alignment();
    if ((a & (Qt::AlignLeft | Qt::AlignRight)) && !(a & Qt::AlignAbsolute)) label->setAlignment(a | Qt::AlignAbsolute);
  }
}
