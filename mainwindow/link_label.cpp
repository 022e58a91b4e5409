/*
 * Switches the label between plain text and an underlined link with the pointing hand. While
 * linked, a left-button release inside the label runs OnClick through GuardedCall.
 */
#include "mainwindow/link_label.h"

#include <QMouseEvent>

#include "platform/guard.h"

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { SetLinked(false); }

void TLinkLabel::SetLinked(bool linked) {
  linked_ = linked;
  QFont f = font();
  f.setUnderline(linked);
  setFont(f);
  setCursor(linked ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && linked_ && OnClick && rect().contains(e->position().toPoint()))
    GuardedCall([this] { OnClick(); });
}
