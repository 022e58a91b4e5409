// The three window styles and the decorations the style does not paint:
// the tool-bar reflections, the effect box's drop-down arrow, the pane
// hatching; each switch puts the tool windows on top again.
#include <QAction>
#include <QLinearGradient>
#include <QPainter>

#include "automation/U_batch.h"
#include "automation/U_script.h"
#include "mainwindow/U_About.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_Paypal.h"
#include "mainwindow/U_credits.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "mainwindow/toolbar.h"
#include "parameters/U_controls.h"
#include "parameters/U_preview.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/window_style.h"
#include "tools/U_controls2.h"
#include "tools/U_printpreview.h"
#include "tools/U_resize.h"
#include "tools/U_retouch.h"
#include "tools/U_text.h"

namespace {

// A soft glare over the tool bar; each style shows its own pair.
class TReflection : public QWidget {
 public:
  TReflection(QWidget* parent, QColor tint, bool upper) : QWidget(parent), tint_(tint), upper_(upper) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    QColor strong = tint_, clear = tint_;
    strong.setAlpha(upper_ ? 46 : 22);
    clear.setAlpha(0);
    g.setColorAt(0, upper_ ? strong : clear);
    g.setColorAt(1, upper_ ? clear : strong);
    p.fillRect(rect(), g);
  }

 private:
  QColor tint_;
  bool upper_;
};

const char* const StyleNames[4] = {"", "Charcoal Dark Slate", "Emerald Light Slate", "Obsidian"};
const char* const StyleActions[4] = {"", "Carbon2", "Slate2", "Obsidian2"};

}  // namespace

const char* TForm1::WindowStyleName(int skin) { return skin >= 1 && skin <= 3 ? StyleNames[skin] : ""; }

void TForm1::BuildWindowStyles() {
  const QColor tints[3] = {QColor(255, 255, 255), QColor(255, 255, 255), QColor(150, 120, 255)};
  const char* names[6] = {"Reflection1", "reflection2", "Reflection3", "Reflection4", "Reflection5", "Reflection6"};
  for (int i = 0; i < 6; ++i) {
    Reflections[i] = new TReflection(Panel1, tints[i / 2], i % 2 == 0);
    Reflections[i]->setObjectName(names[i]);
    Reflections[i]->setVisible(i / 2 == 0);
  }
  connect(Action("Carbon2"), &QAction::triggered, this, [this] { GuardedCall([this] { Carbon1Click(); }); });
  connect(Action("Slate2"), &QAction::triggered, this, [this] { GuardedCall([this] { Slate1Click(); }); });
  connect(Action("Obsidian2"), &QAction::triggered, this, [this] { GuardedCall([this] { Obsidian1Click(); }); });
  PlaceReflections();
}

void TForm1::NextWindowStyle() {
  const int checked = CheckedWindowStyle();
  if (checked == 1)
    Obsidian1Click();
  else if (checked == 3)
    Slate1Click();
  else
    Carbon1Click();
}

int TForm1::CheckedWindowStyle() const {
  for (int skin = 1; skin <= 3; ++skin)
    if (Action(StyleActions[skin])->isChecked()) return skin;
  return 1;
}

void TForm1::PlaceReflections() {
  if (!Reflections[0]) return;
  const int w = Panel1->width(), h = TToolbarPanel::PanelHeight;
  for (int i = 0; i < 6; ++i) {
    // The upper one of a pair lies over the top half, the lower one below it.
    Reflections[i]->setGeometry(0, i % 2 == 0 ? 0 : h / 2, w, h / 2);
    Reflections[i]->raise();
  }
}

void TForm1::Carbon1Click() { SwitchWindowStyle(1); }
void TForm1::Slate1Click() { SwitchWindowStyle(2); }
void TForm1::Obsidian1Click() { SwitchWindowStyle(3); }

void TForm1::SwitchWindowStyle(int skin) {
  // 1. The pop-up and the parameters window go.
  if (Form16) Form16->hide();
  if (Form4) Form4->hide();
  // 2. The style itself; one that cannot be applied leaves everything as it was.
  if (!ApplyWindowStyle(WindowStyleName(skin))) return;
  SkinNumber = skin;
  // 3. The decorations.
  if (Form4) Form4->ShowStyleArrow(skin);
  for (int i = 0; i < 6; ++i) Reflections[i]->setVisible(i / 2 == skin - 1);
  PlaceReflections();
  // 4.
  if (skin != 1) Pump::PumpEventsNow();
  // 5. The checked style.
  for (int s = 1; s <= 3; ++s) Action(StyleActions[s])->setChecked(s == skin);
  // 6. The panes' hatching.
  PaneStyle = skin == 2 ? TPaneStyle::Slate : TPaneStyle::Dark;
  ScrollBox1->SetStyle(PaneStyle);
  ScrollBox2->SetStyle(PaneStyle);
  ScrollBox1->update();
  ScrollBox2->update();
  // 7. Qt keeps drop targets across a style change; the source pane must
  //    still take files.
  ScrollBox1->setAcceptDrops(true);
  // 8. The tool windows stay on top; the script window only under Charcoal.
  for (QWidget* w : std::initializer_list<QWidget*>{Form2, Form5, Form6, Form8, Form9, Form10, Form11, Form12, Form13})
    SetStaysOnTop(w, true);
  SetStaysOnTop(Form14, skin == 1);
}
