/*
 * Shows where the result will fall on one printed page and then prints it there. TForm6 keeps a
 * print target, which FindPrinter chooses on the first show, and the Metrics read from it. Preview
 * rebuilds PagePicture from those metrics, Scale and the X and Y offsets, using Form1's result.
 * Every handler that changes the target or the orientation calls ReadMetrics before Preview,
 * because Preview never reads the printer itself. While the window is visible, the timer repeats
 * the preview every 500 ms. OK hands the same inputs to PrintRect and PrintPicture, so the page
 * matches what the drawing showed.
 */
#include "tools/U_printpreview.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "imaging/core/drawing.h"
#include "imaging/core/primitives.h"
#include "languages/language_bindings.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/window_placement.h"
#include "parameters/effect_catalogue.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "platform/timer.h"
#include "tools/bitmap_view.h"

TForm6* Form6 = nullptr;

namespace {

// Catalogue texts used while the controls are built; BindPrintPreviewTexts ties the same numbers
// to the same controls.
QString Line(int n) { return QString::fromStdString(EnglishCatalogueLine(n)); }

// Milliseconds between Timer1's refreshes.
constexpr int RefreshInterval = 500;
// These scale limits are shared by ScaleFromText, UpDown1's range and ShowScale's clamp, so typed
// and clicked scales obey one range.
constexpr int MinScale = 5;
constexpr int MaxScale = 1000;
// The X and Y offset buttons run from -200 to 200.
constexpr int MaxOffset = 200;

// The scale edit's text as a scale: an integer, a final "%" allowed.
std::optional<int> ScaleFromText(QString text) {
  // Example: " 150% " trims to "150%", chops to "150" and gives 150. The second trim lets "150 %"
  // through. "4" is below MinScale and "abc" fails toInt; both give nothing.
  text = text.trimmed();
  if (text.endsWith('%')) text.chop(1);
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok || v < MinScale || v > MaxScale) return std::nullopt;
  return v;
}

void BindPrintPreviewTexts(TForm6& f) {
  TLanguageBinder bind(&f, TLanguageStep::PrintPreview);
  bind.Ok(f.Button2);
  bind.Title(&f, 126);
  bind.Text(f.Button3, 137);
  bind.Text(f.Label6, 127);
  bind.Text(f.Label1, 128);
  bind.Text(f.RadioGroup1, 190);
  bind.Text(f.RadioButton4, 129);
  bind.Text(f.RadioButton5, 130);
  bind.Text(f.GroupBox1, 131);
  bind.Text(f.RadioButton1, 132);
  bind.Text(f.RadioButton2, 133);
  bind.Text(f.RadioButton3, 134);
  // The PDF file's name in the printer box is the program's own text.
  bind.Custom([&f](const TLanguageApplication&) { f.ShowPrinterName(); });
}

}  // namespace

// If BeginDoc fails, the function returns false and EndDoc is not called. If filling or drawing
// throws, the document is ended as not completed, that EndDoc's own error is dropped, and the
// first exception goes on to the caller. Otherwise EndDoc's result and error are what the caller
// gets.
bool PrintPicture(PrintTarget& target, const Bitmap24& picture, TRect dest, std::string& error) {
  if (!target.BeginDoc(error)) return false;
  bool completed = false;
  try {
    target.FillPage(clWhite);
    target.DrawScaled(picture, dest);
    completed = true;
  } catch (...) {
    std::string ignored;
    target.EndDoc(false, ignored);
    throw;
  }
  return target.EndDoc(completed, error);
}

// The 440 x 330 size is only a start: LayOutColumns may widen or heighten the window once texts
// and fonts are known.
TForm6::TForm6(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("Form6");
  setWindowTitle(Line(126));
  setFixedSize(440, 330);

  Label6 = new QLabel(Line(127), this);
  Label6->setObjectName("Label6");
  Label6->setGeometry(10, 4, 160, 16);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  // Two lines, the printer and the PDF file's name, each cut short in the
  // middle rather than wrapped or scrolled.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->document()->setDocumentMargin(2);
  Memo1->setGeometry(10, 20, 130, 40);
  // Clicks arrive at the viewport and key presses at the memo itself, so both need the filter for
  // eventFilter to open the printer settings.
  Memo1->viewport()->installEventFilter(this);
  Memo1->installEventFilter(this);
  Memo1->setCursor(Qt::PointingHandCursor);
  BitBtn1 = new QPushButton("...", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(144, 20, 28, 26);

  // The orientation's two buttons are checked by hand (they swap the page).
  RadioGroup1 = new QGroupBox(Line(190), this);
  RadioGroup1->setObjectName("RadioGroup1");
  RadioGroup1->setGeometry(4, 62, 176, 58);
  RadioButton4 = new QRadioButton(Line(129), RadioGroup1);
  RadioButton5 = new QRadioButton(Line(130), RadioGroup1);
  RadioButton4->setGeometry(8, 16, 160, 20);
  RadioButton5->setGeometry(8, 36, 160, 20);
  RadioButton4->setAutoExclusive(false);
  RadioButton5->setAutoExclusive(false);

  GroupBox1 = new QGroupBox(Line(131), this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(4, 124, 176, 102);
  RadioButton1 = new QRadioButton(Line(132), GroupBox1);
  RadioButton2 = new QRadioButton(Line(133), GroupBox1);
  RadioButton3 = new QRadioButton(Line(134), GroupBox1);
  RadioButton1->setGeometry(8, 16, 164, 20);
  RadioButton2->setGeometry(8, 36, 164, 20);
  RadioButton3->setGeometry(8, 56, 164, 20);
  // Centring is the placement the window starts with.
  RadioButton2->setChecked(true);

  auto* x = new QLabel("X :", GroupBox1);
  x->setGeometry(10, 78, 24, 22);
  Label3 = new QLabel("0", GroupBox1);
  Label3->setGeometry(34, 78, 36, 22);
  UpDown2 = new TUpDownButtons(-MaxOffset, MaxOffset, 0, GroupBox1);
  UpDown2->move(68, 76);
  auto* y = new QLabel("Y :", GroupBox1);
  y->setGeometry(92, 78, 24, 22);
  Label4 = new QLabel("0", GroupBox1);
  Label4->setGeometry(116, 78, 36, 22);
  UpDown3 = new TUpDownButtons(-MaxOffset, MaxOffset, 0, GroupBox1);
  UpDown3->move(150, 76);

  Label1 = new QLabel(Line(128), this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(10, 234, 90, 22);
  Edit1 = new QLineEdit("100%", this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(100, 232, 56, 24);
  // Starts at 100 to match Edit1's "100%" and the default Scale.
  UpDown1 = new TUpDownButtons(MinScale, MaxScale, 100, this);
  UpDown1->move(158, 231);

  Shape1 = new QWidget(this);
  Shape1->setObjectName("Shape1");
  Shape1->setAutoFillBackground(true);
  // Shape1 is a grey rectangle that Preview places under the page, offset to look like a shadow.
  QPalette shadow = Shape1->palette();
  shadow.setColor(QPalette::Window, QColor(100, 100, 100));
  Shape1->setPalette(shadow);
  Image1 = new TBitmapView(this);
  Image1->setObjectName("Image1");
  // Image1 draws PagePicture through this pointer. Preview reassigns the member in place, so the
  // address stays valid and an update() is enough to show the new drawing.
  Image1->Picture = &PagePicture;

  Button3 = new QPushButton(Line(137), this);
  Button3->setObjectName("Button3");
  Button3->setGeometry(10, 290, 100, 28);
  Button2 = new QPushButton("OK", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(330, 290, 100, 28);

  // Wraps a member handler so it runs inside GuardedCall. Button2 gets its own lambda, which drops
  // Button2Click's bool result.
  auto guarded = [this](auto member) { return [this, member] { GuardedCall([this, member] { (this->*member)(); }); }; };
  connect(RadioButton1, &QRadioButton::clicked, this, guarded(&TForm6::RadioButton1Click));
  connect(RadioButton2, &QRadioButton::clicked, this, guarded(&TForm6::RadioButton2Click));
  connect(RadioButton4, &QRadioButton::clicked, this, guarded(&TForm6::RadioButton4Click));
  connect(RadioButton5, &QRadioButton::clicked, this, guarded(&TForm6::RadioButton5Click));
  connect(BitBtn1, &QPushButton::clicked, this, guarded(&TForm6::BitBtn1Click));
  connect(Button2, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, guarded(&TForm6::Button3Click));
  connect(Edit1, &QLineEdit::textEdited, this, guarded(&TForm6::Edit1Change));
  connect(Edit1, &QLineEdit::editingFinished, this, guarded(&TForm6::Edit1Done));
  UpDown1->OnClick = [this] { UpDown1Click(); };
  UpDown2->OnClick = [this] { UpDown2Click(); };
  UpDown3->OnClick = [this] { UpDown3Click(); };

  // The printer is looked for when the window first opens: asking the
  // printing service at start would cost every start a round trip.

  // The refresh runs from creation; hidden, its ticks do nothing.
  Timer1 = new TTimer(this, RefreshInterval);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  // Its texts follow the interface language.
  BindPrintPreviewTexts(*this);
  CloseOnEscape(this);
}

// The global pointer is cleared only when it points at this window, so destroying another instance
// leaves it alone.
TForm6::~TForm6() {
  if (Form6 == this) Form6 = nullptr;
}

std::function<std::unique_ptr<PrintTarget>()> PrintTargetFactory;

// A chosen PDF path belonged to the old target, so it is forgotten. The printer box and metrics
// are then refreshed for the new target.
void TForm6::SetTarget(std::unique_ptr<PrintTarget> target) {
  Target = std::move(target);
  PdfPath.clear();
  ShowPrinterName();
  ReadMetrics();
}

// Runs at most once per target, since an existing Target returns at once. A test factory takes the
// place of the system default. A null result sets NoPrinter and the PDF target is used.
void TForm6::FindPrinter() {
  if (Target) return;
  // The default printer, or a PDF file when there is none.
  std::unique_ptr<PrintTarget> target = PrintTargetFactory ? PrintTargetFactory() : MakeDefaultPrinterTarget();
  NoPrinter = !target;
  SetTarget(target ? std::move(target) : MakePdfPrintTarget());
}

void TForm6::ShowPrinterName() {
  QString name = Target ? Target->PrinterName() : QString();
  // The PDF target's internal name is replaced by the message text for PDF files.
  if (name == QLatin1String(PdfPrinterName)) name = MessageText(QStringLiteral("PdfFilePrinter"));
  QStringList lines{name};
  if (Target && Target->WritesFile() && !PdfPath.isEmpty()) lines << QFileInfo(PdfPath).fileName();
  const QFontMetrics fm(Memo1->font());
  // The room left for text: for example, a 130 px memo with a 1 px frame and a 2 px margin leaves
  // 130 - 2 - 4 - 4 = 120 px for each elided line.
  const int room =
      Memo1->width() - 2 * Memo1->frameWidth() - 2 * static_cast<int>(Memo1->document()->documentMargin()) - 4;
  for (QString& line : lines) line = fm.elidedText(line, Qt::ElideMiddle, room);
  Memo1->setPlainText(lines.join(u'\n'));
}

// Runs at the start of every Preview. It only ever grows the window, and the memo grows only while
// it is shorter than two lines, so repeated calls settle.
void TForm6::LayOutColumns() {
  // The two groups as wide as the wider of them.
  const int groups = std::max(RadioGroup1->width(), GroupBox1->width());
  RadioGroup1->resize(groups, RadioGroup1->height());
  GroupBox1->resize(groups, GroupBox1->height());
  // The memo holds its two lines whole in height.
  const QFontMetrics fm(Memo1->font());
  // Example: a line spacing of 16 with a 1 px frame gives 32 + 4 + 2 + 2 = 40, which is the memo's
  // starting height, so nothing moves. A taller font shifts every control below the memo down by
  // the difference and makes the window that much taller.
  const int memoHeight = 2 * fm.lineSpacing() + 2 * static_cast<int>(Memo1->document()->documentMargin()) +
                         2 * Memo1->frameWidth() + 2;
  if (Memo1->height() < memoHeight) {
    const int grow = memoHeight - Memo1->height();
    Memo1->resize(Memo1->width(), memoHeight);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioGroup1, GroupBox1, Label1, Edit1, UpDown1})
      w->move(w->x(), w->y() + grow);
    setFixedSize(width(), height() + grow);
  }
  // The page stands right of the widest control of the left column.
  int right = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{Label6, Memo1, BitBtn1, RadioGroup1, GroupBox1, Label1, Edit1,
                                                    UpDown1})
    right = std::max(right, w->geometry().right() + 1);
  // The column is never narrower than PreviewControlsWidth, and the window must fit the column,
  // the widest preview page, the shadow and 16 px of padding.
  ControlsWidth = std::max(PreviewControlsWidth, right + 8);
  const int least = ControlsWidth + WidestPreviewPage + ShadowOffset + 16;
  if (width() < least) setFixedSize(least, height());
  // OK stays in the bottom-right corner and Cancel at the bottom, 40 px up, whatever the window's
  // size became.
  Button2->move(width() - 10 - Button2->width(), height() - 40);
  Button3->move(Button3->x(), height() - 40);
}

void TForm6::ReadMetrics() {
  // Without a target the previous metrics stay.
  if (!Target) return;
  const TPrintPage page = Target->Page();
  Metrics = {page.Width, page.Height, page.DpiX, page.DpiY, Target->Landscape()};
}

// The edit shows Scale as it is, while the up-down is clamped into its range.
void TForm6::ShowScale() {
  Edit1->setText(QString::number(Scale) + "%");
  UpDown1->Position = std::clamp(Scale, MinScale, MaxScale);
}

void TForm6::Preview() {
  LayOutColumns();
  if (!Target || !Form1) return;
  PageSize = PreviewPageSize(Metrics);
  // The bottom 40 px are left for the buttons' strip.
  const TPreviewLayout layout = PlacePreviewPage(width(), height() - 40, PageSize, ControlsWidth);
  Image1->setGeometry(layout.Page.Left, layout.Page.Top, PageSize.X, PageSize.Y);
  Shape1->setGeometry(layout.Shadow.Left, layout.Shadow.Top, PageSize.X, PageSize.Y);
  PagePicture = Bitmap24(PageSize.X, PageSize.Y);  // white
  const Bitmap24& result = Form1->Image2;
  PictureRect = PreviewPictureRect(Metrics, PageSize, result.Width(), result.Height(), Scale, UpDown2->Position,
                                   UpDown3->Position);
  // Only the preview's few pixels are resampled, never the whole result.
  const int w = std::min(PictureRect.Width(), 4 * PageSize.X), h = std::min(PictureRect.Height(), 4 * PageSize.Y);
  // Example: a 200 x 283 preview page and a 150 x 100 picture rectangle give w = 150 and h = 100,
  // equal to the rectangle, so only 150 x 100 pixels are resampled bilinearly. A 1000 px wide
  // rectangle exceeds 4 x 200 = 800, so the second branch stretch-draws into the rectangle
  // instead.
  if (!result.Empty() && w > 0 && h > 0 && PictureRect.Width() == w && PictureRect.Height() == h) {
    Bitmap24 scaled(w, h, kEveryPixelWritten);
    StretchBilinear(result, scaled);
    Draw(PagePicture, PictureRect.Left, PictureRect.Top, scaled);
  } else if (!result.Empty() && PictureRect.Width() > 0 && PictureRect.Height() > 0) {
    StretchDraw(PagePicture, PictureRect, result);
  }
  Image1->update();
}

void TForm6::Timer1Timer() {
  if (!isVisible()) return;
  // In full-page mode each tick recomputes the scale, so the drawing follows a result whose size
  // has changed; RadioButton1Click itself does not redraw.
  if (RadioButton1->isChecked()) RadioButton1Click();
  Preview();
}

// Portrait or landscape follows the result's shape, landscape only when it is wider than tall, so
// a square picture prints portrait. The radio buttons then show what the target reports.
void TForm6::FormShow() {
  FindPrinter();
  if (!Target || !Form1) return;
  Target->SetLandscape(Form1->ResultHeight < Form1->ResultWidth);
  ReadMetrics();
  RadioButton4->setChecked(!Metrics.Landscape);
  RadioButton5->setChecked(Metrics.Landscape);
  ShowPrinterName();
  Preview();
}

// Offsets go back to zero and the scale is set to fit the page, using the result's size, or
// Form1's ResultWidth and ResultHeight when there is no result yet. The drawing follows at the
// next timer tick.
void TForm6::RadioButton1Click() {
  RadioButton1->setChecked(true);
  UpDown2->Position = UpDown3->Position = 0;
  Label3->setText("0");
  Label4->setText("0");
  // The picture's own size, the one printed: the scale fits it on the page.
  if (Form1) {
    const Bitmap24& result = Form1->Image2;
    Scale = result.Empty() ? FullPageScale(Metrics, Form1->ResultWidth, Form1->ResultHeight)
                           : FullPageScale(Metrics, result.Width(), result.Height());
  }
  ShowScale();
}

// Centring only clears the offsets; the scale stays.
void TForm6::RadioButton2Click() {
  UpDown2->Position = UpDown3->Position = 0;
  Label3->setText("0");
  Label4->setText("0");
  Preview();
}

// The two buttons are not auto-exclusive, so both are set here. The metrics are read again because
// the page's width and height swap.
void TForm6::SetOrientation(bool landscape) {
  RadioButton4->setChecked(!landscape);
  RadioButton5->setChecked(landscape);
  if (Target) Target->SetLandscape(landscape);
  ReadMetrics();
  Preview();
}

void TForm6::RadioButton4Click() { SetOrientation(false); }
void TForm6::RadioButton5Click() { SetOrientation(true); }

// Any scale or offset click switches the placement to user-defined.
void TForm6::UpDown1Click() {
  RadioButton3->setChecked(true);
  Scale = UpDown1->Position;
  ShowScale();
  Preview();
}

void TForm6::UpDown2Click() {
  RadioButton3->setChecked(true);
  Label3->setText(QString::number(UpDown2->Position));
  Preview();
}

void TForm6::UpDown3Click() {
  RadioButton3->setChecked(true);
  Label4->setText(QString::number(UpDown3->Position));
  Preview();
}

// ShowScale is not called here, so the edit keeps exactly what was typed.
void TForm6::Edit1Change() {
  // A valid scale takes effect at once; anything else waits for the end of
  // the edit, which puts the last valid scale back.
  if (const std::optional<int> scale = ScaleFromText(Edit1->text())) {
    Scale = *scale;
    UpDown1->Position = Scale;
  }
}

// Text that is not a valid scale is replaced by the last valid one: "3%" with Scale 100 turns back
// into "100%".
void TForm6::Edit1Done() {
  if (const std::optional<int> scale = ScaleFromText(Edit1->text())) Scale = *scale;
  ShowScale();
}

// The printer's set-up dialog can change orientation or paper, so the name, metrics, radio buttons
// and drawing are all refreshed afterwards.
void TForm6::BitBtn1Click() {
  if (!Target) return;
  // A file target's only setting is the file.
  if (Target->WritesFile()) {
    ChoosePdfFile();
    return;
  }
  Target->RunSetupDialog(this);
  ShowPrinterName();
  ReadMetrics();
  RadioButton4->setChecked(!Metrics.Landscape);
  RadioButton5->setChecked(Metrics.Landscape);
  Preview();
}

// Nothing is printed while Form1 is busy. Edit1Done first commits a half-typed scale. A PDF target
// without a file asks for one, and cancelling leaves the window open. The print rectangle comes
// from freshly read metrics; a failure shows its error and keeps the window open.
bool TForm6::Button2Click() {
  if (!Target || !Form1 || Form1->Busy) return false;
  Edit1Done();
  if (Target->WritesFile() && PdfPath.isEmpty() && !ChoosePdfFile()) return false;
  ReadMetrics();
  const TPoint pageSize = PreviewPageSize(Metrics);
  const TRect dest = PrintRect(Metrics, pageSize, Form1->Image2.Width(), Form1->Image2.Height(), Scale,
                               UpDown2->Position, UpDown3->Position);
  std::string error;
  if (!PrintPicture(*Target, Form1->Image2, dest, error)) {
    Dialogs::ShowError(error);
    return false;
  }
  // The next print asks for its file again.
  PdfPath.clear();
  ShowPrinterName();
  close();
  return true;
}

bool TForm6::ChoosePdfFile() {
  if (!Target || !Target->WritesFile()) return false;
  TFileDialogRequest request;
  request.Save = true;
  if (!PdfPath.isEmpty()) {
    request.Folder = QFileInfo(PdfPath).absolutePath();
    request.FileName = QFileInfo(PdfPath).fileName();
  } else {
    // With no file chosen yet, the name comes from the source's base name, for example "photo.png"
    // gives "photo.pdf"; with no source name the fixed stem is used.
    const QString stem = Form1 ? QFileInfo(Form1->SourceName).completeBaseName() : QString();
    request.FileName = (stem.isEmpty() ? QString("Vellumine image") : stem) + ".pdf";
  }
  request.Filter = PdfFileFilter;
  request.DefaultExtension = "pdf";
  const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request);
  if (!choice) return false;
  QString path = choice->Path;
  // The extension is added before the existence test, so the overwrite question is about the file
  // that will really be written.
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
  if (QFileInfo::exists(path) && Dialogs::AskOkCancelWarning(OverwriteFileMsg, "?") != TDialogAnswer::Ok) return false;
  PdfPath = path;
  Target->SetOutputFile(path);
  ShowPrinterName();
  return true;
}

void TForm6::Button3Click() { close(); }

void TForm6::showEvent(QShowEvent*) {
  // The window is placed beside the main one before FormShow fills it.
  PlaceToolWindow(*this, Form1);
  GuardedCall([this] { FormShow(); });
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
  // Any key press or button release on the memo opens the printer settings. It is swallowed, so
  // the read-only memo never handles it.
  if ((watched == Memo1 || watched == Memo1->viewport()) &&
      (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)) {
    GuardedCall([this] { BitBtn1Click(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
