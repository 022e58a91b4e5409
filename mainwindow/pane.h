// One picture pane of the main window: the scroll box without scroll bars,
// the paint box of its background and the picture on top, in one widget.
// The picture is drawn from a display image made once when the picture
// changes; a repaint scales only the exposed part of it.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "imaging/core/bitmap24.h"
#include "mainwindow/pane_background.h"

// Converts a picture for display (32-bit, what the painter draws fastest).
QImage DisplayImageOf(const Bitmap24& picture);

class TPane : public QWidget {
  Q_OBJECT
 public:
  explicit TPane(QWidget* parent = nullptr);

  // The picture shown; the pane keeps a pointer, the owner calls
  // PictureChanged after changing its pixels or size.
  void SetPicture(const Bitmap24* picture);
  void PictureChanged();
  const QImage& DisplayImage() const { return display_; }
  int DisplayImageBuilds() const { return displayBuilds_; }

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

  // Handlers the main window fills.
  std::function<void()> OnMouseEnter;
  std::function<void(QPoint globalPos)> OnContextMenu;

  // How many pixels the last repaint scaled from the display image (tests).
  long long LastScaledArea() const { return lastScaledArea_; }
  int BackgroundBuilds() const { return backgroundBuilds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InvalidateBackground();
  const QImage& Background();

  const Bitmap24* source_ = nullptr;
  QImage display_;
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
