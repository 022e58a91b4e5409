/*
 * Builds the retouch-brush tool window: size and strength sliders, a doubling check box and a 200
 * x 200 preview of the tip. A change to either slider runs TrackBar1Change, guarded, which scales
 * the built-in tip picture to the size, maps its bytes by the strength, centres it in the preview
 * and tells the main window that the brush changed. The main window reads the settings through
 * BrushSize, Strength and Doubled. The mouse wheel steps the size, and closing the window turns
 * brush mode off in the main window.
 */
#include "mainwindow/U_manualbrush.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>

#include "imageio/qt_image.h"
#include "imaging/core/drawing.h"
#include "imaging/core/primitives.h"
#include "imaging/effects/manual_brush.h"
#include "languages/language_bindings.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Main.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "resources/builtin_pictures.h"

TForm13* Form13 = nullptr;

TForm13::TForm13(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("Form13");
  setWindowTitle("Retouch brush");
  setFixedSize(232, 330);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(16, 8, 200, 200);
  auto slider = [this](const char* name, int lo, int hi, int value, int y) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setValue(value);
    s->setGeometry(16, y, 200, 24);
    // The sliders never hold the keyboard focus, so the main window keeps its keys.
    s->setFocusPolicy(Qt::NoFocus);
    // Both sliders go to TrackBar1Change, so a change of strength also rebuilds the preview.
    connect(s, &QSlider::valueChanged, this, [this] { GuardedCall([this] { TrackBar1Change(); }); });
    return s;
  };
  auto* sizeLabel = new QLabel("Size", this);
  sizeLabel->setObjectName("Label1");
  sizeLabel->setGeometry(16, 214, 200, 16);
  TrackBar1 = slider("TrackBar1", MinBrushSize, MaxBrushSize, DefaultBrushSize, 230);
  auto* strengthLabel = new QLabel("Strength", this);
  strengthLabel->setObjectName("Label2");
  strengthLabel->setGeometry(16, 258, 200, 16);
  // Strength starts at its maximum.
  TrackBar2 = slider("TrackBar2", MinBrushStrength, MaxBrushStrength, MaxBrushStrength, 274);
  CheckBox1 = new QCheckBox("X 2", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(16, 302, 80, 20);
  CheckBox1->setFocusPolicy(Qt::NoFocus);
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox1Click(); }); });
  // Esc closes it as its close button does: the brush goes off.
  CloseOnEscape(this);
  // The texts follow the interface language (the message tables hold them).
  TLanguageBinder bind(this, TLanguageStep::ModifySource);
  bind.Custom([this, sizeLabel, strengthLabel](const TLanguageApplication&) {
    setWindowTitle(MessageText(QStringLiteral("RetouchBrushTitle")));
    sizeLabel->setText(MessageText(QStringLiteral("RetouchBrushSize")));
    strengthLabel->setText(MessageText(QStringLiteral("RetouchBrushStrength")));
  });
  // This must come last, because TrackBar1Change reads the sliders and sets Image1, so all the
  // widgets must already exist.
  FormCreate();
}

void TForm13::FormCreate() {
  // Image4 must be decoded before the first TrackBar1Change, which stretches it.
  Image4 = DecodeBuiltInPicture("RetouchBrushTip.bmp");
  TrackBar1Change();
}

int TForm13::BrushSize() const { return TrackBar1->value(); }
int TForm13::Strength() const { return TrackBar2->value(); }
bool TForm13::Doubled() const { return CheckBox1->isChecked(); }

void TForm13::FormShow() {
  // Only the first show places the window, 25 pixels right of and 140 below the main window's
  // position. Later shows leave it where the user put it.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (Form1) move(Form1->x() + 25, Form1->y() + 140);
  TrackBar1Change();
}

void TForm13::TrackBar1Change() {
  const int size = BrushSize(), strength = Strength();
  Bitmap24 tip(size, size);
  StretchBilinear(Image4, tip);
  // Weaker strengths are paler.
  for (int y = 0; y < tip.Height(); ++y) {
    uint8_t* p = tip.Row(y);
    // Every byte of each row (three per pixel) is mapped through MaskValueForTip with the current
    // strength.
    for (int i = 0; i < 3 * tip.Width(); ++i) p[i] = static_cast<uint8_t>(MaskValueForTip(p[i], strength));
  }
  PreviewPicture = Bitmap24(200, 200);
  // The tip is centred: a size of 51 puts its corner at 100 - 25 = 75, covering 75..125.
  Draw(PreviewPicture, 100 - size / 2, 100 - size / 2, tip);
  Image1->setPixmap(QPixmap::fromImage(ImageFromBitmap(PreviewPicture)));
  if (Form1) Form1->BrushChanged();
}

void TForm13::CheckBox1Click() {
  if (Form1) Form1->BrushChanged();
}

void TForm13::FormMouseWheel(int angleDeltaY) {
  // Whole notches only; a fine-grained wheel adds up to one.
  wheelRemainder_ += angleDeltaY;
  while (wheelRemainder_ >= 120 || wheelRemainder_ <= -120) {
    const bool up = wheelRemainder_ > 0;
    wheelRemainder_ += up ? -120 : 120;
    TrackBar1->setValue(BrushSizeAfterWheel(BrushSize(), up));
  }
}

void TForm13::FormClose() {
  // This does nothing unless brush mode is on, so closing the window while the brush is already
  // off changes nothing.
  if (!Form1 || !Form1->BrushMode) return;
  Form1->SetBrushMode(false);
  Form1->SetAbortRendering(true);
  if (Form1->Seams.ShowParametersWindow) Form1->Seams.ShowParametersWindow();
}

void TForm13::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TForm13::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // The base handler runs first, then FormClose is called through GuardedCall.
  GuardedCall([this] { FormClose(); });
}

void TForm13::wheelEvent(QWheelEvent* event) {
  FormMouseWheel(event->angleDelta().y());
  // Accepting the event keeps the wheel from also reaching the parent.
  event->accept();
}
