/*
 * Builds and drives the modify-source tool window. Five sliders make a TSourceModification, and a
 * timer-delayed preview runs the modification chain on a block of the working copy, shown in
 * Image1. Each slider move records LastMoved and arms Timer1. When the timer fires, Proceed
 * renders the block unless Proceeding or the main window's Busy flag is set. Button2 ticks the
 * hidden CheckBox1 so that Proceed runs the chain on a copy of the whole source, swaps the copy in
 * and then saves a history step. Closing stops the timer and shows Form4 again unless Form2 is
 * visible.
 */
#include "tools/U_retouch.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "automation/U_batch.h"
#include "languages/language_bindings.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/window_placement.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "platform/timer.h"
#include "tools/bitmap_view.h"

// The destructor resets this to null when it points at the window being destroyed.
TForm11* Form11 = nullptr;

namespace {

QString Line(int n) { return QString::fromStdString(EnglishCatalogueLine(n)); }

// One slider's object name, the catalogue line of its caption and its integer range; every range
// contains the starting value 0.
struct TSliderDesign {
  const char* Name;
  int CaptionLine;
  int Min, Max;
};
constexpr std::array<TSliderDesign, 5> SliderDesigns{{{"TrackBar1", 159, -100, 100},
                                                      {"TrackBar2", 160, -100, 100},
                                                      {"TrackBar3", 161, -100, 100},
                                                      {"TrackBar4", 162, -5, 5},
                                                      {"TrackBar5", 163, 0, 9}}};

// The preview timer's delay after a slider, a reset or a drag.
constexpr int ModifyPreviewDelay = 200;
// The parameters window's preview after the source changed.
constexpr int ParametersPreviewDelay = 100;

void BindModifySourceTexts(TForm11& f) {
  TLanguageBinder bind(&f, TLanguageStep::ModifySource);
  bind.Title(&f, 158);
  for (int i = 0; i < 5; ++i) bind.Text(f.CaptionLabels[i], 159 + i);  // Label7 .. Label11
  bind.Text(f.Button3, 164);
  bind.Text(f.Button1, 137);
  bind.Text(f.Button2, 165);
}

}  // namespace

TForm11::TForm11(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("Form11");
  setWindowTitle(Line(158));
  setFixedSize(540, 250);
  // Each row is 38 pixels tall. For i = 4 the row starts at 164 and the slider at 180, so it ends
  // at 200, above the buttons at 212.
  for (int i = 0; i < 5; ++i) {
    const TSliderDesign& d = SliderDesigns[i];
    const int top = 12 + i * 38;
    CaptionLabels[i] = new QLabel(Line(d.CaptionLine), this);
    CaptionLabels[i]->setGeometry(12, top, 210, 16);
    TrackBars[i] = new QSlider(Qt::Horizontal, this);
    TrackBars[i]->setObjectName(d.Name);
    TrackBars[i]->setRange(d.Min, d.Max);
    TrackBars[i]->setValue(0);
    // A slider never keeps the focus.
    TrackBars[i]->setFocusPolicy(Qt::NoFocus);
    TrackBars[i]->setGeometry(12, top + 16, 280, 20);
    ValueLabels[i] = new QLabel("0", this);
    ValueLabels[i]->setGeometry(300, top + 16, 40, 20);
    // valueChanged also fires for programmatic setValue, such as Button3Click's reset;
    // TrackBarChange decides whether the change counts.
    connect(TrackBars[i], &QSlider::valueChanged, this, [this, i] { GuardedCall([this, i] { TrackBarChange(i); }); });
    connect(TrackBars[i], &QSlider::sliderReleased, this,
            [this, i] { GuardedCall([this, i] { TrackBarReleased(i); }); });
  }
  Image1 = new TBitmapView(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(370, 12, ModifyPreviewSide, ModifyPreviewSide);
  Image1->setCursor(Qt::PointingHandCursor);
  // Image1 paints Preview through this pointer, so ShowBlock only has to replace Preview and ask
  // for a repaint.
  Image1->Picture = &Preview;
  Image1->OnDown = [this](int x, int y) { Image1MouseDown(x, y); };
  Image1->OnMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1->OnUp = [this] { Image1MouseUp(); };
  // Until the window is first shown, the view holds an empty block with its border.
  Preview = Bitmap24(ModifyPreviewSide, ModifyPreviewSide);
  DrawModifyPreviewBorder(Preview);

  Button3 = new QPushButton(Line(164), this);
  Button3->setObjectName("Button3");
  Button3->setGeometry(370, 172, 150, 26);
  Button1 = new QPushButton(Line(137), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(12, 212, 130, 28);
  Button2 = new QPushButton(Line(165), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(390, 212, 130, 28);
  // Button2 applies the changes, so Enter applies them too.
  Button2->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button3Click(); }); });
  CheckBox1 = new QCheckBox(this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->hide();

  // Timer1Timer and closeEvent stop the timer by setting the interval to 0; SliderCounts,
  // Image1MouseUp and SourceReplaced arm it.
  Timer1 = new TTimer(this, 0);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  // Its texts follow the interface language.
  BindModifySourceTexts(*this);
  // Esc closes it as "Cancel" does: the source stays as it was.
  CloseOnEscape(this);
}

TForm11::~TForm11() {
  if (Form11 == this) Form11 = nullptr;
}

TSourceModification TForm11::Values() const {
  return {TrackBars[0]->value(), TrackBars[1]->value(), TrackBars[2]->value(), TrackBars[3]->value(),
          TrackBars[4]->value()};
}

void TForm11::ShowBlock(const Bitmap24& block) {
  Preview = block;
  Image1->update();
}

// Refuses to run again while it is already running. Done clears Proceeding and Busy on every exit,
// including early returns and exceptions.
bool TForm11::Proceed() {
  if (Proceeding || !Form1) return false;
  RenderHost& host = TheRenderHost();
  Proceeding = true;
  Form1->Busy = true;
  struct Done {
    TForm11* form;
    ~Done() {
      form->Proceeding = false;
      if (Form1) Form1->Busy = false;
    }
  } done{this};

  const TSourceModification values = Values();
  // The whole source is changed only when CheckBox1 is ticked and a slider moved since showing or
  // since the last application; otherwise only the preview block is rendered.
  if (CheckBox1->isChecked() && LastMoved > 0) {
    // The chain works on a copy: the source changes only when it finished.
    Bitmap24 copy = Form1->Image1;
    // A failed chain, or an abort asked for during it, leaves Form1->Image1 untouched and returns
    // false.
    if (!ModifySourceChain(copy, values, host, *Filters) || host.AbortRendering()) return false;
    Form1->Image1 = std::move(copy);
    // Later previews are cut from the changed source. LastMoved = -1 makes a second apply without
    // a new move take the preview branch.
    Work = Form1->Image1;
    Form1->ScrollBox1->SetPicture(&Form1->Image1);
    Form1->ScrollBox1->PictureChanged();
    ShowBlock(ModifyPreviewBlock(Work, Origin));
    LastMoved = -1;
    if (Form1->Seams.ArmPreviewTimer) Form1->Seams.ArmPreviewTimer(ParametersPreviewDelay);
    return true;
  }
  // The preview branch always returns false, whatever the chain reports.
  Bitmap24 block = ModifyPreviewBlock(Work, Origin);
  // A stopped preview shows what it has; the next change runs it again.
  ModifySourceChain(block, values, host, *Filters);
  DrawModifyPreviewBorder(block);
  ShowBlock(block);
  return false;
}

void TForm11::Button2Click() {
  if (Proceeding || !Form1 || Form1->Busy) return;
  CheckBox1->setChecked(true);
  // Read before Proceed, because a successful run sets LastMoved to -1.
  const bool moved = LastMoved > 0;
  bool replaced = false;
  {
    // CheckBox1 is unticked even if Proceed throws, so later timer ticks go back to previewing the
    // block.
    struct Untick {
      QCheckBox* box;
      ~Untick() { box->setChecked(false); }
    } untick{CheckBox1};
    replaced = Proceed();
  }
  // A run that was stopped leaves the source and the history as they were.
  if (moved && !replaced) return;
  Form1->SaveToHistory(hkSource);
  if (isVisible()) close();
}

void TForm11::Button1Click() { close(); }

void TForm11::Button3Click() {
  if (Proceeding) return;
  // Qt emits valueChanged only for sliders whose value actually changes, so only moved sliders
  // count and arm the timer.
  for (QSlider* t : TrackBars) t->setValue(0);
}

void TForm11::SliderCounts(int index) {
  // Stored 1-based, so a positive value means some slider moved.
  LastMoved = index + 1;
  Timer1->SetInterval(ModifyPreviewDelay);
}

void TForm11::TrackBarChange(int index) {
  ValueLabels[index]->setText(QString::number(TrackBars[index]->value()));
  // A thumb being dragged counts once, when it is released.
  if (!TrackBars[index]->isSliderDown()) SliderCounts(index);
}

void TForm11::TrackBarReleased(int index) {
  SliderCounts(index);
  // The sliders take no focus, so the focus goes to the apply button.
  Button2->setFocus();
}

void TForm11::Image1MouseDown(int x, int y) {
  Dragging = true;
  LastMouse = {x, y};
}

void TForm11::Image1MouseMove(int x, int y) {
  if (!Dragging) return;
  // A drag only cuts a new unfiltered block from Work; the timer armed on release renders the
  // filtered one.
  Origin = DragModifyOrigin(Origin, x - LastMouse.X, y - LastMouse.Y, Work.Width(), Work.Height());
  ShowBlock(ModifyPreviewBlock(Work, Origin));
  LastMouse = {x, y};
}

void TForm11::Image1MouseUp() {
  Dragging = false;
  Timer1->SetInterval(ModifyPreviewDelay);
}

void TForm11::Timer1Timer() {
  // While a chain (this one's or another command's) runs, the tick comes
  // back at its next interval.
  if (Proceeding || (Form1 && Form1->Busy)) return;
  Timer1->SetInterval(0);
  Proceed();
}

void TForm11::FormShow() {
  LastMoved = -1;
  // Work is copied before the block is cut. Button3Click comes last and arms the timer only if
  // some slider was not at 0.
  if (Form1) Work = Form1->Image1;
  Origin = {ModifyPreviewStartX, 0};
  ShowBlock(ModifyPreviewBlock(Work, Origin));
  Button3Click();
}

void TForm11::SourceReplaced() {
  if (!Form1) return;
  Work = Form1->Image1;
  Origin = {ModifyPreviewStartX, 0};
  Dragging = false;
  ShowBlock(ModifyPreviewBlock(Work, Origin));
  Timer1->SetInterval(ModifyPreviewDelay);
}

void TForm11::FormActivate() {
  if (Form4 && Form4->isVisible()) Form4->hide();
  Button3->setFocus();
  // Sets the main window's abort-rendering flag when this window becomes active.
  if (Form1) Form1->SetAbortRendering(true);
}

void TForm11::showEvent(QShowEvent*) {
  PlaceToolWindow(*this, Form1);
  GuardedCall([this] { FormShow(); });
}

void TForm11::changeEvent(QEvent* e) {
  // An activation that arrives after the window closed (asked for while it
  // showed) would hide the parameters window its closing brought back.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
    GuardedCall([this] { FormActivate(); });
  QWidget::changeEvent(e);
}

void TForm11::closeEvent(QCloseEvent* e) {
  Timer1->SetInterval(0);
  Dragging = false;
  if (Form1) Form1->SetAbortRendering(true);
  if (Form4 && !(Form2 && Form2->isVisible())) Form4->show();
  e->accept();
}
