// One picture pane of the main window: the scroll box without scroll bars,
// the paint box of its background and the picture on top, in one widget.
// The picture is drawn from a display image that the pane converts lazily:
// only when it paints, only if the picture changed, only the part of the
// picture that the paint exposes, and while work runs at most once per
// ConversionInterval (a later catch-up repaint shows the newest state).
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>
#include <functional>

#include "imaging/core/bitmap24.h"
#include "mainwindow/pane_background.h"

// Converts a picture for display (32-bit, what the painter draws fastest).
QImage DisplayImageOf(const Bitmap24& picture);

class TTimer;
class QPainter;

// One mouse event of a pane for the main window's handlers: the position
// relative to the picture's top-left (the picture's own component
// coordinates, outside it while the button is held), the position in the
// pane and on the screen.
struct TPaneMouse {
  QPoint Pos;
  QPoint PanePos;
  QPoint Global;
  Qt::MouseButton Button = Qt::NoButton;
  Qt::MouseButtons Buttons;
};

// The layers a pane paints over its picture, in this order. None is ever
// written into the picture itself.
enum TPaneOverlayLayer { olCropBand = 0, olBrushTint = 1, olText = 2, olBrushRing = 3, OverlayLayerCount = 4 };
// A layer's painter: the painter maps picture pixels onto the pane (one unit
// is one picture pixel at the picture's place); `scale` is pane pixels per
// picture pixel, `exposed` the exposed part in picture coordinates.
using TPaneOverlayPainter = std::function<void(QPainter& painter, double scale, const QRectF& exposed)>;

// The clock the panes throttle by, in milliseconds; a monotonic clock by
// default. Tests set their own so that nothing depends on real time; an
// empty function puts the default back.
void SetPaneClock(std::function<long long()> clock);
long long PaneClockNow();

class TPane : public QWidget {
  Q_OBJECT
 public:
  explicit TPane(QWidget* parent = nullptr);

  // While work runs, the display image is brought up to date at most once
  // per this many milliseconds.
  static constexpr int ConversionInterval = 100;

  // The picture shown; the pane keeps a pointer, the owner calls
  // PictureChanged after changing its pixels or size. Nothing is converted
  // until the pane paints.
  void SetPicture(const Bitmap24* picture);
  void PictureChanged();
  // Live drawing during work: the picture changed and should show soon. The
  // pane repaints at once when a conversion is due, else a catch-up repaint
  // follows when the interval has passed.
  void ShowLiveChanges();
  // Tells whether work runs (the main window's Busy); unset means never.
  std::function<bool()> WorkRunning;

  const QImage& DisplayImage() const { return display_; }
  // The display image's reduction for the present size shown: 1, or a power
  // of two while the picture is shown at a quarter of its size or less.
  int DisplayReduction() const;
  // Conversions made, and the pixels the last one converted (tests).
  int DisplayImageBuilds() const { return displayBuilds_; }
  long long LastConvertedArea() const { return lastConvertedArea_; }
  // The one-shot repaint armed when a conversion had to wait (tests tick it).
  TTimer* CatchUpTimer() const { return catchUp_; }

  // The picture's place and displayed size in the pane.
  TPanePicture Picture() const { return picture_; }
  void SetPicturePosition(int left, int top);
  void SetPictureSize(int width, int height);
  void SetPictureVisible(bool visible);

  void SetStyle(TPaneStyle style);
  // Shadows are left out while the continuous zoom runs.
  void SetShadowEnabled(bool enabled);
  // The main window's width sets the hatch slope.
  void SetHatchWidth(int mainWindowWidth);

  // A vertical guide line (splitter drag), -1 for none; double draws two.
  void SetGuideLine(int x, bool doubleLine = false);

  // Handlers the main window fills. A press, double click or move without
  // a button counts only over the picture; with a button held the pane
  // keeps the mouse. A double click reports itself, then its press.
  std::function<void()> OnMouseEnter;
  std::function<void(const TPaneMouse&)> OnMouseDown;
  std::function<void(const TPaneMouse&)> OnMouseMove;
  std::function<void(const TPaneMouse&)> OnMouseUp;
  std::function<void(const TPaneMouse&)> OnDoubleClick;

  // An overlay layer; an empty painter removes it.
  void SetOverlay(TPaneOverlayLayer layer, TPaneOverlayPainter painter);
  bool HasOverlay(TPaneOverlayLayer layer) const { return static_cast<bool>(overlays_[layer]); }
  // Repaints the part of the pane over a rectangle of the picture.
  void UpdatePictureRect(const QRect& pictureRect);
  // The pane position of a picture pixel and back (the displayed scale).
  QPointF PanePointOf(QPointF picturePoint) const;

  // How many pixels the last repaint scaled from the display image (tests).
  long long LastScaledArea() const { return lastScaledArea_; }
  int BackgroundBuilds() const { return backgroundBuilds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InvalidateBackground();
  TPaneMouse MouseOf(const QMouseEvent* event) const;
  bool OverPicture(QPoint panePos) const;
  std::array<TPaneOverlayPainter, OverlayLayerCount> overlays_;
  const QImage& Background();
  bool ConversionDue() const;
  void ArmCatchUp();
  // Brings the display image, the picture reduced by factor, up to date
  // for the picture part `needed` (picture coordinates) as the rules allow.
  void UpdateDisplay(const QRect& needed, int factor);

  const Bitmap24* source_ = nullptr;
  QImage display_;
  int displayFactor_ = 1;
  // The picture parts the display image holds, and whether the picture has
  // changed since they were converted.
  QRegion converted_;
  bool stale_ = true;
  long long lastConversion_ = 0;
  bool everConverted_ = false;
  TTimer* catchUp_ = nullptr;
  long long lastConvertedArea_ = 0;
  TPanePicture picture_;
  TPaneStyle style_ = TPaneStyle::Dark;
  bool shadow_ = true;
  int hatchWidth_ = 0;
  int guideX_ = -1;
  bool guideDouble_ = false;

  Bitmap24 backgroundBitmap_;
  QImage background_;
  bool backgroundValid_ = false;
  int backgroundBuilds_ = 0;
  int displayBuilds_ = 0;
  long long lastScaledArea_ = 0;
};
