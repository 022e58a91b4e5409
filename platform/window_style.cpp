/*
 * Applies a named window style to the whole QApplication: the program's own style object, a
 * palette built from the style's packed colours, and its style sheet. The applied name is kept in
 * a file-level string. Separately, it switches the stay-on-top flag of windows and keeps a stack
 * with one list per NormalizeTopmostWindows call of the windows that call cleared.
 * RestoreTopmostWindows pops the newest list, so the two calls must pair; a Restore with nothing
 * stacked does nothing.
 */
#include "platform/window_style.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <vector>

#include "platform/dialogs.h"
#include "platform/hint_timing.h"
#include "resources/window_styles.h"

namespace {

std::string current;

// Unpacks 0xRRGGBB; for example, 0x336699 gives red 0x33, green 0x66 and blue 0x99.
QColor Colour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QPalette PaletteOf(const TWindowStyleColours& c) {
  QPalette p;
  p.setColor(QPalette::Window, Colour(c.Window));
  p.setColor(QPalette::WindowText, Colour(c.WindowText));
  p.setColor(QPalette::Base, Colour(c.Base));
  p.setColor(QPalette::AlternateBase, Colour(c.AlternateBase));
  p.setColor(QPalette::Text, Colour(c.Text));
  p.setColor(QPalette::Button, Colour(c.Button));
  p.setColor(QPalette::ButtonText, Colour(c.ButtonText));
  p.setColor(QPalette::Highlight, Colour(c.Highlight));
  p.setColor(QPalette::HighlightedText, Colour(c.HighlightedText));
  p.setColor(QPalette::ToolTipBase, Colour(c.ToolTipBase));
  p.setColor(QPalette::ToolTipText, Colour(c.ToolTipText));
  p.setColor(QPalette::Light, Colour(c.Light));
  p.setColor(QPalette::Midlight, Colour(c.Light));
  p.setColor(QPalette::Mid, Colour(c.Mid));
  p.setColor(QPalette::Dark, Colour(c.Dark));
  // The roles above are set for every colour group; only these three text roles then get the
  // disabled colour in the Disabled group.
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, Colour(c.Disabled));
  return p;
}

// The stay-on-top windows each Normalize took, innermost last.
std::vector<std::vector<QPointer<QWidget>>> paused;

}  // namespace

bool ApplyWindowStyle(const std::string& name) {
  const TWindowStyleData* style = FindWindowStyle(name);
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // qobject_cast yields null when the running application has no widgets. The error is shown and
  // the current name stays unchanged.
  if (!style || !app) {
    Dialogs::ShowError("The window style \"" + name + "\" cannot be applied.");
    return false;
  }
  // The style object is replaced only when it is not already ours, so applying styles repeatedly
  // reuses it.
  if (!HintTiming::IsOurStyle(app->style())) app->setStyle(HintTiming::MakeStyle());
  app->setPalette(PaletteOf(style->Colours));
  app->setStyleSheet(QString::fromUtf8(style->StyleSheet));
  current = name;
  return true;
}

const std::string& CurrentWindowStyle() { return current; }

void SetStaysOnTop(QWidget* window, bool onTop) {
  // Returns early for a null window or a matching flag, because changing the flag hides the
  // window.
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool visible = window->isVisible();
  const QPoint at = window->pos();
  const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
  window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // A hidden window only takes the new flag and stays hidden.
  if (!visible) return;
  window->setAttribute(Qt::WA_ShowWithoutActivating, true);
  window->move(at);
  window->show();
  // The saved attribute is put back so later shows activate the window as before.
  window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
}

void NormalizeTopmostWindows() {
  std::vector<QPointer<QWidget>> taken;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      taken.emplace_back(w);
      SetStaysOnTop(w, false);
    }
  // Pushed even when empty, so each Restore pops the list of its own Normalize.
  paused.push_back(std::move(taken));
}

void RestoreTopmostWindows() {
  if (paused.empty()) return;
  // Windows destroyed in the meantime are null QPointers, which SetStaysOnTop skips.
  for (const QPointer<QWidget>& w : paused.back()) SetStaysOnTop(w, true);
  paused.pop_back();
}

bool Visible(const QWidget* window) { return window && window->isVisible(); }
