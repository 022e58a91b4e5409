/*
 * Draws one picture pane in layers: a cached background built from the pane's style and the
 * picture's placement, the picture scaled into its placed rectangle, overlay painters in picture
 * coordinates, and a dotted guide line. The picture is converted lazily into a display image,
 * possibly reduced by a power of two, and only for the parts being painted. converted_ records
 * which display blocks are current, and stale_ marks them all out of date. While work runs,
 * conversions are held to one per ConversionInterval, and a catch-up timer repaints later. Mouse
 * events reach the On hooks with positions relative to the picture.
 */
#include "mainwindow/pane.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "imageio/qt_image.h"
#include "imaging/core/display_conversion.h"
#include "platform/timer.h"

QImage DisplayImageOf(const Bitmap24& picture) { return ImageFromBitmap(picture); }

namespace {

// Set with SetPaneClock; when it is empty, PaneClockNow uses the virtual clock if enabled, else
// the milliseconds since its first fallback reading.
std::function<long long()>& PaneClock() {
  static std::function<long long()> clock;
  return clock;
}

// The block r of the display image from the picture reduced by factor.
void ConvertBlock(const Bitmap24& picture, int factor, QImage& display, const QRect& r) {
  // Writes 32-bit words straight into the QImage's rows, so the display image must be Format_RGB32
  // and r must lie inside it.
  static_assert(sizeof(QRgb) == 4);
  ConvertToReducedDisplayWords(picture, factor, r.left(), r.top(), r.width(), r.height(), display.bits(),
                               display.bytesPerLine());
}

}  // namespace

void SetPaneClock(std::function<long long()> clock) { PaneClock() = std::move(clock); }

long long PaneClockNow() {
  if (PaneClock()) return PaneClock()();
  if (VirtualClock::Enabled()) return VirtualClock::Now();
  static QElapsedTimer started = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return started.elapsed();
}

TPane::TPane(QWidget* parent) : QWidget(parent), catchUp_(new TTimer(this)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // On firing, the timer zeroes its own interval and asks for a repaint, which converts the stale
  // parts.
  catchUp_->OnTimer = [this] {
    catchUp_->SetInterval(0);
    update();
  };
}

void TPane::SetPicture(const Bitmap24* picture) {
  source_ = picture;
  // Clearing converted_ forces every block of the new picture to be converted before it is drawn.
  converted_ = QRegion();
  PictureChanged();
}

void TPane::PictureChanged() {
  stale_ = true;
  update();
}

// Repaints at once when a conversion is due; otherwise it arms the catch-up so the change still
// shows within one interval.
void TPane::ShowLiveChanges() {
  stale_ = true;
  if (ConversionDue())
    repaint();
  else
    ArmCatchUp();
}

bool TPane::ConversionDue() const {
  // There is no holding back before the first conversion or when no work reports running. A clock
  // reading earlier than the last conversion also counts as due.
  if (!everConverted_ || !WorkRunning || !WorkRunning()) return true;
  const long long now = PaneClockNow();
  return now < lastConversion_ || now - lastConversion_ >= ConversionInterval;
}

void TPane::ArmCatchUp() {
  if (catchUp_->Running()) return;
  // Waits out the rest of the interval, clamped to at least 1 and at most one interval: an
  // interval of 100 with 30 gone since the last conversion waits 70.
  const long long wait = ConversionInterval - (PaneClockNow() - lastConversion_);
  catchUp_->SetInterval(static_cast<int>(std::clamp<long long>(wait, 1, ConversionInterval)));
}

int TPane::DisplayReduction() const {
  if (!source_ || picture_.Width <= 0 || picture_.Height <= 0) return 1;
  // Halved while the display image keeps at least twice the shown size, so
  // the smooth scaling still has pixels to spare.
  int factor = 1;
  // Example: a 4000 x 3000 picture shown at 400 x 300. At factor 1, 2000 >= 800 and 1500 >= 600,
  // so it doubles to 2. At factor 2, 1000 >= 800 and 750 >= 600, so it doubles to 4. At factor 4,
  // 500 < 800 stops it at 4. The factor never passes 256.
  while (factor < 256 && source_->Width() / (2 * factor) >= 2 * picture_.Width &&
         source_->Height() / (2 * factor) >= 2 * picture_.Height)
    factor *= 2;
  return factor;
}

void TPane::UpdateDisplay(const QRect& pictureNeeded, int factor) {
  // Rounds up so a last partial block still gets a display pixel: 4001 wide at factor 4 gives
  // 1001.
  const QSize size((source_->Width() + factor - 1) / factor, (source_->Height() + factor - 1) / factor);
  if (display_.size() != size || displayFactor_ != factor) {
    // Left unfilled: only the parts converted below are ever drawn.
    display_ = QImage(size, QImage::Format_RGB32);
    displayFactor_ = factor;
    converted_ = QRegion();
    stale_ = true;
  }
  // Divides the corners, so any display pixel that covers a needed picture pixel is included.
  const QRect needed =
      factor == 1 ? pictureNeeded
                  : QRect(QPoint(pictureNeeded.left() / factor, pictureNeeded.top() / factor),
                          QPoint(pictureNeeded.right() / factor, pictureNeeded.bottom() / factor));
  // A stale picture is reconverted over the needed part only when a conversion is due. Otherwise
  // only never-converted parts are filled, and the old blocks stay on screen until the catch-up.
  const bool refresh = stale_ && ConversionDue();
  const QRegion todo = refresh ? QRegion(needed) : QRegion(needed) - converted_;
  if (stale_ && !refresh) ArmCatchUp();
  if (todo.isEmpty()) return;
  long long area = 0;
  for (const QRect& r : todo) {
    ConvertBlock(*source_, factor, display_, r);
    area += static_cast<long long>(r.width()) * r.height();
  }
  if (refresh) {
    // What lies outside this part is older now and is converted again when shown.
    converted_ = QRegion(needed);
    stale_ = false;
  } else {
    converted_ += todo;
  }
  // The time and area are recorded after the conversion, so the next interval counts from its end.
  lastConversion_ = PaneClockNow();
  everConverted_ = true;
  ++displayBuilds_;
  lastConvertedArea_ = area;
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
    // Sizes are kept at 0 or above, so a widget not yet laid out still gets a valid bitmap.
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
  // Only the exposed part of the cached background is copied. With WA_OpaquePaintEvent set, every
  // exposed pixel has to be drawn here.
  if (!background.isNull()) painter.drawImage(exposed.topLeft(), background, exposed);

  lastScaledArea_ = 0;
  if (picture_.Visible && source_ && !source_->Empty() && picture_.Width > 0 && picture_.Height > 0) {
    const QRect placed(picture_.Left, picture_.Top, picture_.Width, picture_.Height);
    const QRect target = placed.intersected(exposed);
    if (!target.isEmpty()) {
      // Only the part of the picture behind the exposed rectangle is
      // converted and scaled; the margin feeds the smooth scaling's taps.
      const double sx = static_cast<double>(source_->Width()) / picture_.Width;
      const double sy = static_cast<double>(source_->Height()) / picture_.Height;
      const QRectF from((target.left() - placed.left()) * sx, (target.top() - placed.top()) * sy,
                        target.width() * sx, target.height() * sy);
      const QRect needed =
          from.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, source_->Width(), source_->Height()));
      // A picture shown much smaller than it is goes through a reduced
      // display image: a fraction of the memory, and less to scale.
      const int factor = DisplayReduction();
      UpdateDisplay(needed, factor);
      // Smooth scaling is turned on only when the display image is wider than the shown picture,
      // that is, when it is being shrunk.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, picture_.Width < display_.width());
      // The source rectangle is divided by the same factor as the display image.
      const QRectF fromDisplay(from.x() / factor, from.y() / factor, from.width() / factor, from.height() / factor);
      painter.drawImage(QRectF(target), display_, fromDisplay);
      lastScaledArea_ = static_cast<long long>(target.width()) * target.height();
    }
  }

  if (picture_.Visible && source_ && !source_->Empty() && picture_.Width > 0 && picture_.Height > 0) {
    // Here sx and sy are the inverse, shown pixels per picture pixel. Each layer paints in picture
    // coordinates, clipped to the exposed rectangle, and also gets the exposed area in picture
    // pixels. save and restore keep one layer's transform from reaching the next.
    const double sx = static_cast<double>(picture_.Width) / source_->Width();
    const double sy = static_cast<double>(picture_.Height) / source_->Height();
    const QRectF exposedInPicture((exposed.left() - picture_.Left) / sx, (exposed.top() - picture_.Top) / sy,
                                  exposed.width() / sx, exposed.height() / sy);
    for (const TPaneOverlayPainter& layer : overlays_) {
      if (!layer) continue;
      painter.save();
      painter.setClipRect(exposed);
      painter.translate(picture_.Left, picture_.Top);
      painter.scale(sx, sy);
      layer(painter, sx, exposedInPicture);
      painter.restore();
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

void TPane::SetOverlay(TPaneOverlayLayer layer, TPaneOverlayPainter painter) {
  const bool had = static_cast<bool>(overlays_[layer]);
  overlays_[layer] = std::move(painter);
  // Repaints only when the layer had a painter or now has one, so clearing an empty layer asks for
  // no repaint.
  if (had || overlays_[layer]) update();
}

QPointF TPane::PanePointOf(QPointF p) const {
  // With no picture there is no scale, so p is only offset by the picture's position.
  if (!source_ || source_->Empty()) return p + QPointF(picture_.Left, picture_.Top);
  return {picture_.Left + p.x() * picture_.Width / source_->Width(),
          picture_.Top + p.y() * picture_.Height / source_->Height()};
}

void TPane::UpdatePictureRect(const QRect& r) {
  // The corner one past the bottom right covers the whole last pixel, and the 2-pixel margin
  // matches the one paintEvent converts for smooth scaling.
  const QPointF a = PanePointOf(r.topLeft()), b = PanePointOf(QPointF(r.right() + 1, r.bottom() + 1));
  update(QRectF(a, b).toAlignedRect().adjusted(-2, -2, 2, 2));
}

TPaneMouse TPane::MouseOf(const QMouseEvent* event) const {
  TPaneMouse m;
  m.PanePos = event->position().toPoint();
  // Pos is relative to the picture's top-left in pane pixels, not scaled to picture pixels.
  m.Pos = m.PanePos - QPoint(picture_.Left, picture_.Top);
  m.Global = event->globalPosition().toPoint();
  m.Button = event->button();
  m.Buttons = event->buttons();
  return m;
}

bool TPane::OverPicture(QPoint p) const {
  return picture_.Visible && QRect(picture_.Left, picture_.Top, picture_.Width, picture_.Height).contains(p);
}

void TPane::mousePressEvent(QMouseEvent* event) {
  // Presses count only over the shown picture.
  if (OverPicture(event->position().toPoint()) && OnMouseDown) OnMouseDown(MouseOf(event));
}

void TPane::mouseMoveEvent(QMouseEvent* event) {
  // Moves are passed while any button is held, so a drag may leave the picture, or else only while
  // over it.
  if ((event->buttons() != Qt::NoButton || OverPicture(event->position().toPoint())) && OnMouseMove)
    OnMouseMove(MouseOf(event));
}

void TPane::mouseReleaseEvent(QMouseEvent* event) {
  // Releases are always passed, so a drag that began over the picture ends even when released
  // outside it.
  if (OnMouseUp) OnMouseUp(MouseOf(event));
}

void TPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!OverPicture(event->position().toPoint())) return;
  const TPaneMouse m = MouseOf(event);
  // A double-click reports OnDoubleClick and then a press, both with the same mouse data.
  if (OnDoubleClick) OnDoubleClick(m);
  if (OnMouseDown) OnMouseDown(m);
}
