/*
 * Resizes the source picture to a width and height typed in pixels or percent, or set with scroll
 * bars, with options to keep the ratio and to fit the desktop. All the arithmetic lives in Model:
 * each handler copies the edits into it with ReadEdits, calls one Model change, and writes every
 * control back with ShowModel. syncing_ is set during those writes so the scroll bars' signals do
 * not feed back. OK asks Form1, through ResizeSource, to resample, checks the size it got, then
 * updates Form1's source size, label and history.
 */
#include "tools/U_resize.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "automation/U_batch.h"
#include "languages/language_bindings.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/window_placement.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "tools/U_retouch.h"

TForm10* Form10 = nullptr;

namespace {

QString Line(int n) { return QString::fromStdString(EnglishCatalogueLine(n)); }

// The parameters window's preview after a resize.
constexpr int ResizePreviewDelay = 300;

void BindResizeTexts(TForm10& f) {
  TLanguageBinder bind(&f, TLanguageStep::Resize);
  bind.Ok(f.Button1);
  bind.Title(&f, 153);
  bind.Text(f.Label1, 154);
  bind.Text(f.Label2, 155);
  bind.Text(f.CheckBox1, 156);
  bind.Text(f.CheckBox2, 157);
  bind.Text(f.Button2, 137);
}

}  // namespace

TForm10::TForm10(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("Form10");
  setWindowTitle(Line(153));
  setFixedSize(420, 200);
  // Device pixels: a 1280 x 720 screen at ratio 1.5 reports 1920 x 1080. The same size is the
  // fallback when there is no screen.
  DesktopSize = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QSize(1920, 1080);
    return screen->size() * screen->devicePixelRatio();
  };
  // Without Form1 this does nothing, and Button1Click then sees the size unchanged and refuses.
  ResizeSource = [](int w, int h) {
    if (Form1) Form1->resizesource(w, h);
  };

  auto edit = [this](const char* name, int x, int y, int w) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 24);
    // Every edit is filtered, so key releases drive the model and Enter means OK.
    e->installEventFilter(this);
    return e;
  };
  Label1 = new QLabel(Line(154), this);
  Label1->setGeometry(12, 16, 70, 20);
  Edit1 = edit("Edit1", 84, 14, 70);
  Edit3 = edit("Edit3", 162, 14, 46);
  auto* pct1 = new QLabel("%", this);
  pct1->setGeometry(212, 16, 16, 20);
  ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
  ScrollBar1->setObjectName("ScrollBar1");
  ScrollBar1->setGeometry(236, 16, 170, 20);
  Label2 = new QLabel(Line(155), this);
  Label2->setGeometry(12, 52, 70, 20);
  Edit2 = edit("Edit2", 84, 50, 70);
  Edit4 = edit("Edit4", 162, 50, 46);
  auto* pct2 = new QLabel("%", this);
  pct2->setGeometry(212, 52, 16, 20);
  ScrollBar2 = new QScrollBar(Qt::Horizontal, this);
  ScrollBar2->setObjectName("ScrollBar2");
  ScrollBar2->setGeometry(236, 52, 170, 20);
  CheckBox1 = new QCheckBox(Line(156), this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(12, 92, 250, 22);
  CheckBox2 = new QCheckBox(Line(157), this);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox2->setGeometry(12, 118, 250, 22);
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(306, 160, 100, 28);
  Button2 = new QPushButton(Line(137), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(196, 160, 100, 28);

  // Enter anywhere in the window is OK.
  for (QWidget* w : std::initializer_list<QWidget*>{ScrollBar1, ScrollBar2, CheckBox1, CheckBox2, Button1, Button2})
    w->installEventFilter(this);
  // ShowModel's own setValue calls also emit valueChanged; syncing_ drops those.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] {
    if (!syncing_) GuardedCall([this] { ScrollBar1Change(); });
  });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] {
    if (!syncing_) GuardedCall([this] { ScrollBar2Change(); });
  });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox1Click(); }); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox2Click(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button2Click(); }); });
  // Its texts follow the interface language.
  BindResizeTexts(*this);
}

TForm10::~TForm10() {
  if (Form10 == this) Form10 = nullptr;
}

void TForm10::ShowModel() {
  syncing_ = true;
  // An edit whose text stays keeps its cursor and selection: the release of
  // the keys that opened the window (Ctrl+R) must not undo the selection.
  const auto show = [](QLineEdit* edit, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (edit->text() != t) edit->setText(t);
  };
  show(Edit1, Model.Edit1);
  show(Edit2, Model.Edit2);
  show(Edit3, Model.Edit3);
  show(Edit4, Model.Edit4);
  // The ranges are set before the values, so a new position above the old maximum is not clamped
  // to it.
  ScrollBar1->setRange(1, Model.MaxWidth());
  ScrollBar2->setRange(1, Model.MaxHeight());
  ScrollBar1->setValue(Model.ScrollBar1);
  ScrollBar2->setValue(Model.ScrollBar2);
  CheckBox1->setChecked(Model.CheckBox1);
  CheckBox2->setChecked(Model.CheckBox2);
  syncing_ = false;
}

void TForm10::ReadEdits() {
  // Raw texts; the model parses them.
  Model.Edit1 = Edit1->text().toStdString();
  Model.Edit2 = Edit2->text().toStdString();
  Model.Edit3 = Edit3->text().toStdString();
  Model.Edit4 = Edit4->text().toStdString();
}

void TForm10::FormActivate() {
  // Rendering is told to stop, and pending events are processed before the other two windows are
  // closed.
  if (Form1) Form1->SetAbortRendering(true);
  Pump::PumpEventsNow();
  if (Form11 && Form11->isVisible()) Form11->close();
  if (Form4 && Form4->isVisible()) Form4->close();
  // The model starts from the source's size, or 1 x 1 without Form1.
  Model.Activate(Form1 ? Form1->SourceWidth : 1, Form1 ? Form1->SourceHeight : 1);
  ShowModel();
  Edit3->setFocus();
  Edit3->selectAll();
}

void TForm10::Apply(void (TResizeModel::*change)(), QLineEdit* typed) {
  // Measured before ShowModel, which may rewrite the emptied edit as "0".
  const bool emptied = typed->text().isEmpty();
  ReadEdits();
  (Model.*change)();
  ShowModel();
  // An emptied edit shows 0, selected, so that the next digit takes its
  // place ("50", not "050").
  if (emptied && typed->text() == "0") typed->selectAll();
}

void TForm10::Edit1KeyUp() { Apply(&TResizeModel::WidthKeyUp, Edit1); }
void TForm10::Edit2KeyUp() { Apply(&TResizeModel::HeightKeyUp, Edit2); }
void TForm10::Edit3KeyUp() { Apply(&TResizeModel::WidthPercentKeyUp, Edit3); }
void TForm10::Edit4KeyUp() { Apply(&TResizeModel::HeightPercentKeyUp, Edit4); }

// Only the user's moves count: the window's own writes come through ShowModel.
void TForm10::ScrollBar1Change() {
  ReadEdits();
  Model.WidthBarMoved(ScrollBar1->value());
  ShowModel();
}
void TForm10::ScrollBar2Change() {
  ReadEdits();
  Model.HeightBarMoved(ScrollBar2->value());
  ShowModel();
}

// Unticking only clears the flag and leaves the sizes. Ticking recomputes them through
// KeepRatioTicked.
void TForm10::CheckBox1Click() {
  if (!CheckBox1->isChecked()) {
    Model.CheckBox1 = false;
    return;
  }
  ReadEdits();
  ScrollBar1->setFocus();
  Model.KeepRatioTicked();
  ShowModel();
}

void TForm10::CheckBox2Click() {
  if (!CheckBox2->isChecked()) {
    Model.CheckBox2 = false;
    return;
  }
  ReadEdits();
  // The same 1920 x 1080 fallback applies when no DesktopSize function is set.
  const QSize desktop = DesktopSize ? DesktopSize() : QSize(1920, 1080);
  Model.DesktopSizeTicked(desktop.width(), desktop.height());
  ShowModel();
}

bool TForm10::Button1Click() {
  if (!Form1 || Form1->Busy) return false;
  ReadEdits();
  // The size is restored and clamped, and the controls are shown before the usability check, so a
  // refusal still leaves the corrected values visible.
  Model.RestoreSizeUnlessDigits();
  Model.KeepWithinLimits();
  ShowModel();
  if (!Model.RequestedSizeUsable()) {
    Dialogs::ShowWarning(ResizeTooSmallMessage);
    return false;
  }
  const int w = Model.RequestedWidth(), h = Model.RequestedHeight();
  // The zoom is reset to 100 before resampling.
  Form1->SetZoom(100);
  if (!ResizeSource) return false;
  ResizeSource(w, h);
  // Resampling that could not take the size leaves both pictures as they were.
  if (Form1->Image1.Width() != w || Form1->Image1.Height() != h) return false;
  close();
  // Form4's preview navigation is reset with the 300 ms delay.
  if (Form4) Form4->ResetPreviewNavigation(ResizePreviewDelay);
  Form1->SourceWidth = w;
  Form1->SourceHeight = h;
  // For example "photo.jpg - 800x600".
  Form1->Label1->setText(QString("%1 - %2x%3").arg(Form1->SourceName).arg(w).arg(h));
  // Source and result both go into history, after the new size is recorded.
  Form1->SaveToHistory(hkSource);
  Form1->SaveToHistory(hkResult);
  return true;
}

void TForm10::Button2Click() { close(); }

bool TForm10::eventFilter(QObject* watched, QEvent* event) {
  // Enter is handled on press, and its release is ignored, so OK runs once. Any other key release
  // on an edit updates the model.
  if (event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
      if (watched == Edit1) GuardedCall([this] { Edit1KeyUp(); });
      if (watched == Edit2) GuardedCall([this] { Edit2KeyUp(); });
      if (watched == Edit3) GuardedCall([this] { Edit3KeyUp(); });
      if (watched == Edit4) GuardedCall([this] { Edit4KeyUp(); });
    }
  } else if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      GuardedCall([this] { Button1Click(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm10::showEvent(QShowEvent*) {
  PlaceToolWindow(*this, Form1);
  GuardedCall([this] { FormActivate(); });
}

void TForm10::closeEvent(QCloseEvent* e) {
  // Form4 comes back on close unless Form2 is visible; FormActivate closed it when the window
  // opened.
  if (Form4 && !(Form2 && Form2->isVisible())) Form4->show();
  e->accept();
}
