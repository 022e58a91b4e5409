// The tool bar of the main window (Panel1): 17 picture buttons with a
// highlight behind the hovered one, which receives the clicks, and the zoom
// read-out on the right.
#pragma once

#include <QIcon>
#include <QWidget>
#include <array>
#include <functional>

class TToolbarPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TToolbarPanel(QWidget* parent = nullptr);

  static constexpr int PanelHeight = 48;
  static constexpr int IconSize = 32;

  // Left edge of button 1..17 in the panel.
  int IconLeft(int button) const;
  // The button whose icon lies under a panel x, 0 for none.
  int IconAt(int x) const;

  std::array<QString, 17> Hints;
  // Whether a button's command is available (drawn greyed otherwise).
  std::function<bool(int button)> ButtonEnabled;
  // Press and release, with the button number from the hit test and the
  // mouse button.
  std::function<void(int button, Qt::MouseButton mouse)> OnPress;
  std::function<void(int button, Qt::MouseButton mouse)> OnRelease;
  // Pointer moves over the panel, in panel coordinates (Panel1MouseMove).
  std::function<void(QPoint pos)> OnMove;

  // ShowToolbarHighlight / HideToolbarHighlight.
  void ShowToolbarHighlight(int button, QPoint globalPos);
  void HideToolbarHighlight();
  int Highlighted() const { return highlighted_; }

  // The hit test in main-window client x (the panel's left is added).
  int ButtonFromClientX(int clientX) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  int highlighted_ = 0;
  int pressed_ = 0;
};

// Draws the picture of a tool-bar button into a 32 x 32 square, its lines in
// `ink` and its fillings in shades of `accent`.
void DrawToolbarGlyph(class QPainter& painter, int button, const QRect& box, const QColor& ink, const QColor& accent);

// The icon of a tool-bar button for a palette: dark lines on a light window,
// light lines on a dark one. A button that is not available is painted in the
// icon's disabled mode: one colour halfway between the lines and the bar.
QIcon ToolbarIcon(int button, const QPalette& palette);
// The colours ToolbarIcon draws with on that palette.
QColor ToolbarInk(const QPalette& palette);
QColor ToolbarAccent(const QPalette& palette);
