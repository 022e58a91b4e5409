#include "mainwindow/pane.h"

#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "imageio/qt_image.h"

QImage DisplayImageOf(const Bitmap24& picture) { return ImageFromBitmap(picture); }

TPane::TPane(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void TPane::SetPicture(const Bitmap24* picture) {
  source_ = picture;
  PictureChanged();
}

void TPane::PictureChanged() {
  display_ = source_ ? DisplayImageOf(*source_) : QImage();
  ++displayBuilds_;
  update();
}

void TPane::SetPicturePosition(int left, int top) {
  if (picture_.Left == left && picture_.Top == top) return;
  picture_.Left = left;
  picture_.Top = top;
  InvalidateBackground();
}

void TPane::SetPictureSize(int width, int height) {
  if (picture_.Width == width && picture_.Height == height) return;
  picture_.Width = width;
  picture_.Height = height;
  InvalidateBackground();
}

void TPane::SetPictureVisible(bool visible) {
  if (picture_.Visible == visible) return;
  picture_.Visible = visible;
  InvalidateBackground();
}

void TPane::SetStyle(TPaneStyle style) {
  if (style_ == style) return;
  style_ = style;
  InvalidateBackground();
}

void TPane::SetShadowEnabled(bool enabled) {
  if (shadow_ == enabled) return;
  shadow_ = enabled;
  InvalidateBackground();
}

void TPane::SetHatchWidth(int mainWindowWidth) {
  if (hatchWidth_ == mainWindowWidth) return;
  hatchWidth_ = mainWindowWidth;
  InvalidateBackground();
}

void TPane::SetGuideLine(int x, bool doubleLine) {
  guideX_ = x;
  guideDouble_ = doubleLine;
  update();
}

void TPane::InvalidateBackground() {
  backgroundValid_ = false;
  update();
}

void TPane::resizeEvent(QResizeEvent*) { InvalidateBackground(); }

const QImage& TPane::Background() {
  if (!backgroundValid_) {
    backgroundBitmap_.SetSize(std::max(width(), 0), std::max(height(), 0));
    DrawPaneBackground(backgroundBitmap_, hatchWidth_, style_, picture_, shadow_);
    background_ = DisplayImageOf(backgroundBitmap_);
    backgroundValid_ = true;
    ++backgroundBuilds_;
  }
  return background_;
}

void TPane::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  const QImage& background = Background();
  if (!background.isNull()) painter.drawImage(exposed.topLeft(), background, exposed);

  lastScaledArea_ = 0;
  if (picture_.Visible && !display_.isNull() && picture_.Width > 0 && picture_.Height > 0) {
    const QRect placed(picture_.Left, picture_.Top, picture_.Width, picture_.Height);
    const QRect target = placed.intersected(exposed);
    if (!target.isEmpty()) {
      // Only the part of the picture behind the exposed rectangle is scaled.
      const double sx = static_cast<double>(display_.width()) / picture_.Width;
      const double sy = static_cast<double>(display_.height()) / picture_.Height;
      const QRectF from((target.left() - placed.left()) * sx, (target.top() - placed.top()) * sy,
                        target.width() * sx, target.height() * sy);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, picture_.Width < display_.width());
      painter.drawImage(QRectF(target), display_, from);
      lastScaledArea_ = static_cast<long long>(target.width()) * target.height();
    }
  }

  if (guideX_ >= 0) {
    painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DotLine));
    painter.drawLine(guideX_, 0, guideX_, height());
    if (guideDouble_) painter.drawLine(guideX_ + 2, 0, guideX_ + 2, height());
  }
}

void TPane::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter();
}

void TPane::contextMenuEvent(QContextMenuEvent* event) {
  if (OnContextMenu) OnContextMenu(event->globalPos());
}
