// The tool bar in the three window styles: every picture reads against the
// bar, and a button that is not available shows its icon's disabled mode,
// the same way in each style; the legal notice's grey reads on each.
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "mainwindow/U_copyright.h"
#include "mainwindow/toolbar.h"
#include "platform/window_style.h"
#include "tests/app/app_support.h"

namespace {

double Luminance(QColor c) {
  const auto f = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * f(c.redF()) + 0.7152 * f(c.greenF()) + 0.0722 * f(c.blueF());
}

double Contrast(QColor a, QColor b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The strongest contrast of any pixel of the square against the background.
double StrongestContrast(const QImage& image, const QRect& square, QColor background) {
  double best = 1;
  for (int y = square.top(); y <= square.bottom(); ++y)
    for (int x = square.left(); x <= square.right(); ++x) best = std::max(best, Contrast(image.pixelColor(x, y), background));
  return best;
}

}  // namespace

TEST(ToolbarIcons, EveryIconReadsInEveryStyleAndADisabledOneShowsQtsDisabledMode) {
  TestApp();
  const QString sheet = qApp->styleSheet();
  const QPalette palette = qApp->palette();
  for (const char* style : {"Charcoal Dark Slate", "Emerald Light Slate", "Obsidian"}) {
    SCOPED_TRACE(style);
    ASSERT_TRUE(ApplyWindowStyle(style));
    TToolbarPanel panel;
    panel.resize(900, TToolbarPanel::PanelHeight);
    constexpr int kDisabled = 6;  // redo, with nothing to redo
    panel.ButtonEnabled = [](int b) { return b != kDisabled; };
    const QImage shot = panel.grab().toImage();
    const QColor background = panel.palette().color(QPalette::Window);
    const auto square = [&](int b) {
      return QRect(panel.IconLeft(b), (TToolbarPanel::PanelHeight - TToolbarPanel::IconSize) / 2,
                   TToolbarPanel::IconSize, TToolbarPanel::IconSize);
    };
    for (int b = 1; b <= 17; ++b) {
      if (b == kDisabled) continue;
      EXPECT_GE(StrongestContrast(shot, square(b), background), 4.5) << "button " << b;
    }
    // The disabled button is the icon's disabled mode over the bar, and
    // fainter than its enabled twin (undo).
    QImage expected(TToolbarPanel::IconSize, TToolbarPanel::IconSize, QImage::Format_ARGB32_Premultiplied);
    expected.fill(background);
    {
      QPainter p(&expected);
      ToolbarIcon(kDisabled, panel.palette()).paint(&p, expected.rect(), Qt::AlignCenter, QIcon::Disabled);
    }
    const QImage drawn = shot.copy(square(kDisabled)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(drawn, expected);
    EXPECT_LT(StrongestContrast(shot, square(kDisabled), background),
              StrongestContrast(shot, square(kDisabled - 1), background) - 1.0);
    EXPECT_GE(Contrast(LegalNoticeGrey(background), background), 4.5);
  }
  qApp->setStyleSheet(sheet);
  qApp->setPalette(palette);
}

// A click with no move before it, as after a dialog closed under a still
// pointer, still reaches the button under it.
TEST(ToolbarIcons, AClickWithoutAMoveFirstReachesTheButtonUnderThePointer) {
  TestApp();
  TToolbarPanel panel;
  panel.resize(900, TToolbarPanel::PanelHeight);
  std::vector<int> released;
  panel.OnRelease = [&](int button, Qt::MouseButton) { released.push_back(button); };
  const auto click = [&](int x) {
    const QPointF at(x, TToolbarPanel::PanelHeight / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, panel.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&panel, &release);
  };
  click(panel.IconLeft(1) + TToolbarPanel::IconSize / 2);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&panel, &leave);
  click(panel.IconLeft(3) + TToolbarPanel::IconSize / 2);
  EXPECT_EQ(released, (std::vector<int>{1, 3}));
}
