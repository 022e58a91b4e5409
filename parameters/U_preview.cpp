/*
 * Builds the thumbnail pop-up shown beside the effect list: a black, frameless window 201 pixels
 * square that takes no focus. It holds a 195-pixel picture at (3, 3) under a white frame.
 * SetImageIndex loads the sample picture for the k-th list item that is not a heading, or a grey
 * picture with the list text. Showing, hiding and each timer tick step TThumbnailFade, and
 * ApplyFade then copies its opacity and timer settings onto the window and timer. The constructor
 * registers ShowPreview with the main window's settings, and the destructor removes it and clears
 * the global Form16.
 */
#include "parameters/U_preview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "mainwindow/U_Main.h"
#include "mainwindow/window_placement.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/timer.h"
#include "resources/builtin_pictures.h"

TForm16* Form16 = nullptr;

namespace {

constexpr int ClientSide = 201;
constexpr int PictureSide = 195;
constexpr int SampleCount = 32;

class TFrameShape : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // A pen of width 3 along the inside of the client area.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    // A width-3 pen centred on the 1.5 inset covers pixels 0 to 2 of each edge. That is exactly
    // the border left around the picture at (3, 3).
    p.drawRect(QRectF(1.5, 1.5, width() - 3, height() - 3));
  }
};

// The list position of sample k: the k-th item that is not a heading.
EffectListIndex ItemOfSample(int index) {
  // With headings at 0 and 7, samples 0 to 5 are items 1 to 6 and sample 6 is item 8. Indexes past
  // the last item give NoListIndex.
  int k = 0;
  for (EffectListIndex item = 0; item < EffectListCount; ++item) {
    if (IsEffectListHeading(item)) continue;
    if (k++ == index) return item;
  }
  return NoListIndex;
}

}  // namespace

QImage TForm16::SamplePicture(int index) {
  const EffectListIndex item = ItemOfSample(index);
  if (index >= 0 && index < SampleCount && item != NoListIndex) {
    const std::span<const uint8_t> file = EffectSampleFile(EffectForListIndex(item));
    QImage picture;
    // A missing or undecodable PNG falls through to the grey picture.
    if (!file.empty() && picture.loadFromData(file.data(), static_cast<int>(file.size()), "PNG"))
      return picture.convertToFormat(QImage::Format_RGB32);
  }
  // No sample: grey, with the text the list shows for the item.
  QImage grey(PictureSide, PictureSide, QImage::Format_RGB32);
  grey.fill(QColor(128, 128, 128));
  if (item != NoListIndex) {
    QPainter p(&grey);
    p.setPen(Qt::white);
    // The text comes from the parameters window's list items and is empty when that window does
    // not exist.
    const std::string listText = Form4 ? Form4->Selection.Items[static_cast<size_t>(item)] : std::string();
    const QString text = QString::fromStdString(EffectListDisplayText(item, listText)).trimmed();
    p.drawText(grey.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
  }
  return grey;
}

TForm16::TForm16(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("Form16");
  setFixedSize(ClientSide, ClientSide);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(3, 3, PictureSide, PictureSide);
  Image1->setScaledContents(true);
  Shape1 = new TFrameShape(this);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(0, 0, ClientSide, ClientSide);
  Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Timer1 = new TTimer(this, 750, false);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  // The default fade has opacity 0 and the timer off, so the window starts fully transparent.
  fade_ = TThumbnailFade{};
  ApplyFade();

  if (Form1)
    settingsSection_ = Form1->WindowSettings.Add({"[Preview]",
                                                  [this](const TSettings& s) { ShowPreview = s.ShowPreview; },
                                                  [this](TSettings& s) { s.ShowPreview = ShowPreview; }});
}

TForm16::~TForm16() {
  if (Form1) Form1->WindowSettings.Remove(settingsSection_);
  if (Form16 == this) Form16 = nullptr;
}

void TForm16::SetImageIndex(int index) {
  // A repeated index is skipped, so hovering the same item does not decode its picture again.
  if (index == imageIndex_) return;
  imageIndex_ = index;
  Image1->setPixmap(QPixmap::fromImage(SamplePicture(index)));
  Image1->repaint();
}

void TForm16::PlaceBeside(int left, int centreY) {
  // The window is centred on centreY: with a height of 201 and centreY 300, the top is at 200.
  const QPoint at(left, centreY - height() / 2);
  if (pos() != at) move(at);
  KeepWindowOnScreen(*this);
}

void TForm16::ApplyFade() {
  // The 0..255 opacity is mapped to 0..1, so the fade's top value of 225 gives about 0.88.
  setWindowOpacity(fade_.Opacity / 255.0);
  Timer1->SetInterval(fade_.Interval);
  Timer1->SetEnabled(fade_.Enabled);
}

void TForm16::FormShow() {
  fade_.Show();
  ApplyFade();
}

void TForm16::Timer1Timer() {
  fade_.Tick();
  ApplyFade();
}

void TForm16::GiveFocusBack() {
  if (Form4 && Form4->isVisible()) Form4->activateWindow();
}

void TForm16::FormHide() {
  fade_.Hide();
  ApplyFade();
  GiveFocusBack();
}

void TForm16::FormClose() { GiveFocusBack(); }

bool TForm16::FormKeyDown(int key) {
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  // Up and Down are handed to the parameters window. Returning true keeps QWidget from handling
  // them as well.
  if (Form4) Form4->FormKeyDown(key);
  return true;
}

void TForm16::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

void TForm16::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  FormHide();
}

void TForm16::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  FormClose();
}

void TForm16::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QWidget::keyPressEvent(e);
}
