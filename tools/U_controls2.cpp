/*
 * Builds the frame options tool window: a style list, picture-number arrows, margin and gap boxes
 * with arrows, fill and line colour samples, three colour-offset sliders and a square preview.
 * Most control changes arm the single timer with a delay that depends on the kind of change, and
 * the timer's tick renders a preview scene gathered from the controls, the main window's picture
 * and the built-in frame pictures. When the main window exists, the constructor gives it callbacks
 * for reading the frame choice and adding frames or triptychs, plus a settings section that loads
 * and saves the controls. The destructor withdraws these again. Fill and line colours are kept on
 * Form4, with black and white used when it is absent, and the most recently decoded frame picture
 * is cached by name.
 */
#include "tools/U_controls2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/random_strokes.h"
#include "languages/language_bindings.h"
#include "languages/language_text.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/window_placement.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "platform/cursor.h"
#include "platform/font_colour_dialogs.h"
#include "platform/guard.h"
#include "platform/text_fit.h"
#include "platform/timer.h"
#include "resources/builtin_pictures.h"
#include "tools/U_printpreview.h"
#include "tools/bitmap_view.h"

// Global pointer to the window. The destructor clears it only while it still points at the window
// being destroyed.
TForm5* Form5 = nullptr;

// --- The frame pictures -----------------------------------------------------------------

std::string RealisticFramePictureName(int number) {
  // Maps realistic frame numbers 1 to 12 to picture names, with ".jpg" appended. Any number
  // outside that range gives the first name: 0 or 13 give "Frame1.jpg", while 8 gives names[7],
  // "Frame10.jpg".
  static const char* const names[] = {"Frame1", "Frame2",  "Frame3",  "Frame4",  "Frame5",  "Frame6",
                                      "Frame7", "Frame10", "Frame11", "frame12", "frame13", "frame14"};
  return std::string(number >= 1 && number <= 12 ? names[number - 1] : names[0]) + ".jpg";
}

std::string ColoredFramePictureName(int number) {
  // Colored frames 1 to 5 reuse several of the realistic pictures. For example, 3 gives names[2],
  // "Frame8.jpg", and numbers outside the range give "Frame1.jpg".
  static const char* const names[] = {"Frame1", "Frame2", "Frame8", "Frame6", "Frame7"};
  return std::string(number >= 1 && number <= 5 ? names[number - 1] : names[0]) + ".jpg";
}

// --- The window -------------------------------------------------------------------------------

namespace {

// The preview image and the view that shows it are both squares with this side.
constexpr int Side = FramePreviewSide;

// Captions set at construction come from the English table. The language binder registered in the
// constructor supplies the texts of other languages.
QString EnglishLine(int n) { return EnglishTable().Line(n); }

// The preview delays, in milliseconds.
constexpr int StyleDelay = 200;
constexpr int ShowDelay = 200;
constexpr int ChangeDelay = 300;
constexpr int MouseUpDelay = 100;
constexpr int OffsetDelay = 200;
// Each key press in the margin or gap box arms the timer with this delay, so a preview follows
// half a second after a key.
constexpr int KeyDelay = 500;
constexpr int ColourDelay = 200;
constexpr int SwapDelay = 50;

// Upper limits of the margin and gap arrows. Typed and loaded texts are clamped to them, so "1500"
// in the margin box becomes 1000.
constexpr int MaxMargin = 1000, MaxGap = 500;

// Puts a TColor into the widget's Window palette role, which autofilled backgrounds paint.
// GetRValue, GetGValue and GetBValue split the colour into its channels.
void PaintSample(QWidget* sample, TColor c) {
  QPalette p = sample->palette();
  p.setColor(QPalette::Window, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
  sample->setPalette(p);
  sample->update();
}

// A clickable colour sample with a thin dark outline.
class TColourSample : public QWidget {
 public:
  // Autofill makes the palette colour that PaintSample sets visible as the background.
  explicit TColourSample(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
  }
  std::function<void()> OnClick;

 protected:
  // A click counts only when the left button is released inside the sample, so releasing after
  // dragging off it does nothing. The handler runs under GuardedCall.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) GuardedCall(OnClick);
  }
  // The outline is drawn over the filled background. The rectangle is shrunk by one pixel so that
  // its right and bottom edges fall inside the widget.
  void paintEvent(QPaintEvent* e) override {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(QColor(40, 40, 40));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// Up and down arrows: "changing" on every step, "mouse up" once the button
// is let go, after the step of that click.
void WireUpDown(TUpDownButtons* updown, std::function<void()> changing, std::function<void()> mouseUp) {
  updown->OnClick = std::move(changing);
  updown->OnMouseUp = std::move(mouseUp);
}

// Reads the text's value with DigitsValue and clamps it to 0..max. For example, "2000" with max
// 1000 gives 1000.
int EditValue(const QString& text, int max) {
  return std::clamp(DigitsValue(text.toStdString()), 0, max);
}

}  // namespace

// Creates every control at a fixed position with an English caption and routes the handlers
// through GuardedCall. It then registers with the main window when one exists.
TForm5::TForm5(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("Form5");
  setWindowTitle(EnglishLine(115));
  setFixedSize(470, 250);

  auto label = [this](const char* name, int line, int x, int y, int w) {
    auto* l = new QLabel(EnglishLine(line), this);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 18);
    return l;
  };
  Label1 = label("Label1", 116, 12, 10, 220);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(12, 30, 190, 24);
  // The item order must follow the style numbers (frLined, frRealistic and so on), because the
  // current index is used as the frame style throughout the window.
  for (int line : {121, 122, 123, 124, 125, 232}) ComboBox1->addItem(EnglishLine(line));
  ComboBox1->setCurrentIndex(frLined);
  // activated fires only when the user picks an item, not on setCurrentIndex, so the index changes
  // made in code do not run ComboBox1Change.
  connect(ComboBox1, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBox1Change(); }); });

  // UpDown2 (realistic pictures 1 to 12) and UpDown3 (colored pictures 1 to 5) share one position.
  // ShowStyleControls shows at most one of them.
  UpDown2 = new TUpDownButtons(1, 12, 1, this);
  UpDown2->setObjectName("UpDown2");
  UpDown2->move(208, 29);
  UpDown3 = new TUpDownButtons(1, 5, 1, this);
  UpDown3->setObjectName("UpDown3");
  UpDown3->move(208, 29);
  // UpDown4 is never shown, but its position is still loaded and saved with the settings.
  UpDown4 = new TUpDownButtons(1, 5, 1, this);
  UpDown4->setObjectName("UpDown4");
  UpDown4->hide();
  WireUpDown(UpDown2, [this] { PictureNumberChanging(); }, [this] { UpDown2MouseUp(); });
  WireUpDown(UpDown3, [this] { PictureNumberChanging(); }, [this] { UpDown3MouseUp(); });
  UpDown4->OnClick = [this] { PictureNumberChanging(); };

  Label4 = label("Label4", 119, 12, 62, 110);
  // The box starts at the arrows' starting position. A maximum length of four characters is enough
  // for MaxMargin.
  Edit1 = new QLineEdit("150", this);
  Edit1->setObjectName("Edit1");
  Edit1->setMaxLength(4);
  Edit1->setGeometry(124, 60, 50, 24);
  UpDown1 = new TUpDownButtons(0, MaxMargin, 150, this);
  UpDown1->setObjectName("UpDown1");
  UpDown1->move(176, 59);
  WireUpDown(UpDown1, [this] { UpDown1Changing(); }, [this] { UpDown1MouseUp(); });

  Label5 = label("Label5", 120, 12, 92, 110);
  Edit2 = new QLineEdit("75", this);
  Edit2->setObjectName("Edit2");
  Edit2->setMaxLength(4);
  Edit2->setGeometry(124, 90, 50, 24);
  UpDown5 = new TUpDownButtons(0, MaxGap, 75, this);
  UpDown5->setObjectName("UpDown5");
  UpDown5->move(176, 89);
  UpDown5->OnClick = [this] { UpDown5Changing(); };
  // The filter sees key presses in both boxes first, so every key arms the preview and Enter
  // closes the window.
  for (QLineEdit* e : {Edit1, Edit2}) e->installEventFilter(this);
  // textEdited fires only for typing, so the setText calls made by the arrows and by the settings
  // loader do not feed back into EditChanged.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { GuardedCall([this] { EditChanged(1); }); });
  connect(Edit2, &QLineEdit::textEdited, this, [this] { GuardedCall([this] { EditChanged(2); }); });

  Label2 = label("Label2", 117, 12, 126, 100);
  auto* fill = new TColourSample(this);
  fill->setObjectName("Shape1");
  fill->setGeometry(12, 146, 40, 24);
  // Shape1 is the fill colour sample and Shape2 the line colour sample. Clicking either one opens
  // the colour chooser.
  fill->OnClick = [this] { Shape1Click(); };
  Shape1 = fill;
  Label3 = label("Label3", 118, 112, 126, 100);
  auto* line = new TColourSample(this);
  line->setObjectName("Shape2");
  line->setGeometry(112, 146, 40, 24);
  line->OnClick = [this] { Shape2Click(); };
  Shape2 = line;
  Image2 = new QToolButton(this);
  Image2->setObjectName("Image2");
  // Image2 swaps the fill and line colours and is shown only for the lined style.
  Image2->setText(QString::fromUtf8("\u21c4"));
  Image2->setAutoRaise(true);
  Image2->setGeometry(66, 146, 32, 24);
  connect(Image2, &QToolButton::clicked, this, [this] { GuardedCall([this] { Image2Click(); }); });

  // Coloured markers placed beside the three offset sliders, one to each row 24 pixels apart.
  const TColor markerColours[3] = {RGB(220, 0, 0), RGB(0, 180, 0), RGB(0, 0, 230)};
  for (int i = 0; i < 3; ++i) {
    Markers[i] = new QWidget(this);
    Markers[i]->setObjectName(QString("Shape%1").arg(3 + i));
    Markers[i]->setAutoFillBackground(true);
    PaintSample(Markers[i], markerColours[i]);
    Markers[i]->setGeometry(12, 130 + 24 * i, 10, 16);
    TrackBars[i] = new QSlider(Qt::Horizontal, this);
    TrackBars[i]->setObjectName(QString("TrackBar%1").arg(1 + i));
    // Offsets run from -255 to 255, the same range that the settings loader clamps to.
    TrackBars[i]->setRange(-255, 255);
    TrackBars[i]->setValue(0);
    TrackBars[i]->setFocusPolicy(Qt::NoFocus);
    TrackBars[i]->setGeometry(28, 128 + 24 * i, 200, 20);
    // Each slider's connection captures its own index, so one handler serves all three.
    connect(TrackBars[i], &QSlider::valueChanged, this, [this, i] { GuardedCall([this, i] { TrackBarChange(i); }); });
  }

  Image1 = new TBitmapView(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(256, 10, Side, Side);
  Image1->Picture = &Preview;
  // Until the first preview: white with the 2-pixel black border.
  Preview = Bitmap24(Side, Side);
  DrawFramePreviewBorder(Preview);

  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(376, 216, 80, 26);
  connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }); });

  // Created stopped. An interval of 0 means stopped throughout: ArmPreview starts the timer with a
  // delay and each tick sets it back to 0, so it acts as a one-shot timer.
  Timer1 = new TTimer(this, 0);
  Timer1->OnTimer = [this] { Timer1Timer(); };

  // Parented to the window, so the dialog stays above it.
  ChooseColour = [this](TColor initial) { return ::ChooseColour(this, initial); };

  // Registers the captions under the Frames step, so that applying a language rewrites them.
  TLanguageBinder bind(this, TLanguageStep::Frames);
  bind.Title(this, 115);
  bind.Text(Label1, 116);
  bind.Text(Label2, 117);
  bind.Text(Label3, 118);
  bind.Text(Label4, 119);
  bind.Text(Label5, 120);
  // Renaming the items can move the selection, so the saved index is restored afterwards. The
  // lines must match the constructor's list, in style order.
  bind.Custom([this](const TLanguageApplication& a) {
    const int index = ComboBox1->currentIndex();
    const int lines[6] = {121, 122, 123, 124, 125, 232};
    for (int i = 0; i < 6; ++i) ComboBox1->setItemText(i, a.Line(lines[i]));
    ComboBox1->setCurrentIndex(index);
  });
  bind.Ok(Button1);

  // ShowStyleControls arms the preview, so the timer is stopped again right afterwards and nothing
  // renders before the window is shown.
  PaintSamples();
  ShowStyleControls();
  Timer1->SetInterval(0);

  // Only when a main window exists does it get the frame callbacks and a settings section. The
  // destructor removes both.
  if (Form1) {
    TMainWindowSeams& h = Form1->Seams;
    // Syncs the style from the main window's FrameType before reading the choice, so the returned
    // style matches it.
    h.LoadFrameChoice = [this] {
      FormActivate();
      return Choice();
    };
    h.AddFrame = [this](Bitmap24& r, int n) { AddFrame(r, n); };
    h.AddTriptych = [this](Bitmap24& r, int margin) { AddTriptych(r, margin); };
    // The first function loads the stored values into the controls and the second saves them.
    // Every loaded value is clamped to its control's range.
    settingsSection_ = Form1->WindowSettings.Add(
        {"[Frames]",
         [this](const TSettings& s) {
           // Out-of-range types are clamped to the six styles, so a stored 9 becomes 5.
           if (Form1) Form1->FrameType = std::clamp(s.FrameType, 0, 5);
           ComboBox1->setCurrentIndex(std::clamp(s.FrameType, 0, 5));
           // An absent optional value leaves its arrows where they were.
           if (s.FrameUpDown2) UpDown2->Position = std::clamp(*s.FrameUpDown2, UpDown2->Min, UpDown2->Max);
           if (s.FrameUpDown3) UpDown3->Position = std::clamp(*s.FrameUpDown3, UpDown3->Min, UpDown3->Max);
           if (s.FrameUpDown4) UpDown4->Position = std::clamp(*s.FrameUpDown4, UpDown4->Min, UpDown4->Max);
           const std::optional<int> offsets[3] = {s.FrameTrackBar1, s.FrameTrackBar2, s.FrameTrackBar3};
           for (int i = 0; i < 3; ++i)
             if (offsets[i]) TrackBars[i]->setValue(std::clamp(*offsets[i], -255, 255));
           if (Form4) {
             // Only the low 24 bits are kept, so a stored value with high bits set still gives a
             // plain RGB colour.
             Form4->FrameFillColor = static_cast<TColor>(s.FrameFillColor) & 0xFFFFFF;
             Form4->FrameLineColor = static_cast<TColor>(s.FrameLineColor) & 0xFFFFFF;
           }
           // A text that is not a number keeps the value it had.
           auto text = [](const std::optional<std::string>& t, QLineEdit* edit, TUpDownButtons* updown, int max) {
             if (t && !t->empty() && IsNumber(*t)) updown->Position = EditValue(QString::fromStdString(*t), max);
             // The box is rewritten from the arrows' position, so a saved "1500" shows as 1000 and
             // text that is not a number shows the previous position.
             edit->setText(QString::number(updown->Position));
           };
           text(s.FrameMarginText, Edit1, UpDown1, MaxMargin);
           text(s.FrameSpacingText, Edit2, UpDown5, MaxGap);
           // The colours on Form4 may have changed, so the samples are repainted.
           PaintSamples();
         },
         [this](TSettings& s) {
           // The box texts are saved as typed, not taken from the arrows' positions.
           s.FrameType = ComboBox1->currentIndex();
           s.FrameUpDown2 = UpDown2->Position;
           s.FrameUpDown3 = UpDown3->Position;
           s.FrameUpDown4 = UpDown4->Position;
           s.FrameTrackBar1 = TrackBars[0]->value();
           s.FrameTrackBar2 = TrackBars[1]->value();
           s.FrameTrackBar3 = TrackBars[2]->value();
           // The colours are read through FillColour and LineColour, so without Form4 the
           // defaults, black and white, are saved.
           s.FrameFillColor = static_cast<int>(FillColour());
           s.FrameLineColor = static_cast<int>(LineColour());
           s.FrameMarginText = Edit1->text().toStdString();
           s.FrameSpacingText = Edit2->text().toStdString();
         }});
  }
}

// Clears the callbacks and the settings section, so the main window does not call into this window
// after it is destroyed.
TForm5::~TForm5() {
  if (Form1) {
    TMainWindowSeams& h = Form1->Seams;
    h.LoadFrameChoice = nullptr;
    h.AddFrame = nullptr;
    h.AddTriptych = nullptr;
    Form1->WindowSettings.Remove(settingsSection_);
  }
  // Another window may have replaced the global; it is cleared only if it still points here.
  if (Form5 == this) Form5 = nullptr;
}

// Without Form4 the fill is black and the line white.
TColor TForm5::FillColour() { return Form4 ? Form4->FrameFillColor : clBlack; }
TColor TForm5::LineColour() { return Form4 ? Form4->FrameLineColor : clWhite; }

// Bundles the style, the margin and the realistic and colored picture numbers. The triptych gap is
// not part of the choice.
TFrameChoice TForm5::Choice() const {
  return TFrameChoice{ComboBox1->currentIndex(), UpDown1->Position, UpDown2->Position, UpDown3->Position};
}

// Keeps one decoded picture. For a new name, the old picture is released and the name cleared
// before decoding, so if decoding throws, no stale picture stays under a name and the next call
// decodes again.
const Bitmap24& TForm5::FramePictureNamed(const std::string& name) {
  if (name != cachedName_) {
    cached_ = Bitmap24();
    cachedName_.clear();
    cached_ = DecodeBuiltInPicture(name);
    cachedName_ = name;
  }
  // The reference stays valid only until a different name is requested.
  return cached_;
}

// Gathers the controls' values for the preview and, when the main window exists, its picture and
// shown size.
TFramePreviewScene TForm5::Scene() {
  TFramePreviewScene s;
  s.Style = ComboBox1->currentIndex();
  s.Margin = UpDown1->Position;
  s.Gap = UpDown5->Position;
  s.Fill = FillColour();
  s.Line = LineColour();
  s.Offsets = {TrackBars[0]->value(), TrackBars[1]->value(), TrackBars[2]->value()};
  // Only the realistic and colored styles use a frame picture, chosen by the picture number. For
  // example, realistic 8 loads "Frame10.jpg".
  if (s.Style == frRealistic) s.FramePicture = &FramePictureNamed(RealisticFramePictureName(UpDown2->Position));
  if (s.Style == frColored) s.FramePicture = &FramePictureNamed(ColoredFramePictureName(UpDown3->Position));
  if (Form1) {
    s.Source = &Form1->Image1;
    const TPanePicture shown = Form1->ScrollBox1->Picture();
    // Uses the pane's shown size when the pane reports one, and otherwise the picture's own size.
    s.SourceShownWidth = shown.Width > 0 ? shown.Width : Form1->Image1.Width();
    s.SourceShownHeight = shown.Height > 0 ? shown.Height : Form1->Image1.Height();
  }
  return s;
}

// Shared by realistic and colored frames. It returns false on every outcome except Framed, and
// only memory failures show a message. On success the main window takes the new size and shows it
// at 100%.
bool TForm5::Frame(Bitmap24& picture, const std::string& name, const TColourOffsets* offsets) {
  const WaitCursor hourglass;
  Bitmap24 frame;
  try {
    // Takes a copy, so the cache keeps its picture when the copy is moved into AddPictureFrame.
    frame = FramePictureNamed(name);
  } catch (const std::bad_alloc&) {
    TheRenderHost().ShowMessage(NotEnoughMemoryMessage);
    return false;
  }
  const TFramingOutcome outcome = AddPictureFrame(picture, std::move(frame), offsets);
  if (outcome == TFramingOutcome::TooLarge || outcome == TFramingOutcome::NoMemory) {
    TheRenderHost().ShowMessage(NotEnoughMemoryMessage);
    return false;
  }
  // Any other failed outcome returns false without a message.
  if (outcome != TFramingOutcome::Framed) return false;
  if (Form1) {
    // The main window's result size follows the framed picture.
    Form1->ResultWidth = picture.Width();
    Form1->ResultHeight = picture.Height();
    Form1->SetZoom(100);
  }
  return true;
}

bool TForm5::AddFrame(Bitmap24& picture, int number) {
  return Frame(picture, RealisticFramePictureName(number), nullptr);
}

bool TForm5::AddColorFrame(Bitmap24& picture, int number) {
  // Colored frames take the sliders' current offsets, whereas AddFrame passes none.
  const TColourOffsets offsets{TrackBars[0]->value(), TrackBars[1]->value(), TrackBars[2]->value()};
  return Frame(picture, ColoredFramePictureName(number), &offsets);
}

bool TForm5::AddTriptych(Bitmap24& picture, int margin) {
  // The margin comes from the caller, the gap from UpDown5 and the background from the fill
  // colour. Every outcome other than Framed is reported as lack of memory.
  const TFramingOutcome outcome = ::AddTriptych(picture, margin, UpDown5->Position, FillColour());
  if (outcome == TFramingOutcome::Framed) return true;
  TheRenderHost().ShowMessage(NotEnoughMemoryMessage);
  return false;
}

// --- Handlers -------------------------------------------------------------------------------

void TForm5::ArmPreview(int ms) { Timer1->SetInterval(ms); }

void TForm5::PaintSamples() {
  PaintSample(Shape1, FillColour());
  PaintSample(Shape2, LineColour());
}

// Brings the style list in line with the main window's FrameType, clamped to the six styles, and
// updates which controls are shown.
void TForm5::FormActivate() {
  if (Form1) ComboBox1->setCurrentIndex(std::clamp(Form1->FrameType, 0, 5));
  ShowStyleControls();
}

// Clears the closed flag so that a preview started later is not cut short at once, then previews
// after ShowDelay.
void TForm5::FormShow() {
  FramesClosed = false;
  PaintSamples();
  ArmPreview(ShowDelay);
}

// The list's index is the frame style and is written back to the main window at once.
void TForm5::ComboBox1Change() {
  if (Form1) Form1->FrameType = ComboBox1->currentIndex();
  ShowStyleControls();
}

// Shows only the controls the current style uses: the line sample and swap button for lined
// frames, the arrows of the matching picture set, the offsets for colored frames and the gap for
// triptychs.
void TForm5::ShowStyleControls() {
  const int style = ComboBox1->currentIndex();
  Shape2->setVisible(style == frLined);
  Label3->setVisible(style == frLined);
  Image2->setVisible(style == frLined);
  UpDown2->setVisible(style == frRealistic);
  const bool coloured = style == frColored;
  UpDown3->setVisible(coloured);
  for (int i = 0; i < 3; ++i) {
    TrackBars[i]->setVisible(coloured);
    Markers[i]->setVisible(coloured);
  }
  const bool triptych = style == frTriptych;
  Label5->setVisible(triptych);
  Edit2->setVisible(triptych);
  UpDown5->setVisible(triptych);
  // The offsets take the colour samples' place: the fill sample goes below
  // them with its caption beside it.
  Shape1->setVisible(true);
  // For colored frames the fill sample moves below the third slider, which ends at 128 + 48 + 20 =
  // 196. Other styles keep it at 146.
  const int sampleTop = coloured ? 212 : 146;
  Shape1->move(12, sampleTop);
  // The caption sits to the right of the sample, centred vertically: a 24-pixel sample and an
  // 18-pixel label put it 3 pixels lower.
  if (coloured) Label2->move(Shape1->geometry().right() + 9, sampleTop + (Shape1->height() - Label2->height()) / 2);
  else Label2->move(12, sampleTop - 20);
  // A style's controls were hidden when the language fitted the texts.
  FitTextsToControls(this);
  ArmPreview(StyleDelay);
}

// For brushstroke frames a step does not arm the preview; UpDown1MouseUp arms it once the button
// is let go.
void TForm5::UpDown1Changing() {
  Edit1->setText(QString::number(UpDown1->Position));
  if (ComboBox1->currentIndex() != frBrushstrokes) ArmPreview(ChangeDelay);
}

void TForm5::UpDown1MouseUp() {
  if (ComboBox1->currentIndex() == frBrushstrokes) ArmPreview(MouseUpDelay);
}

void TForm5::PictureNumberChanging() { ArmPreview(ChangeDelay); }

// Writes the picture number into the realistic item's caption, giving that caption followed by the
// number, and reselects the item so the list shows the new text. It does not arm the preview,
// because PictureNumberChanging already did.
void TForm5::UpDown2MouseUp() {
  if (ComboBox1->currentIndex() != frRealistic) return;
  ComboBox1->setItemText(frRealistic, InterfaceMessages.RealisticFrameCaption + " " + QString::number(UpDown2->Position));
  ComboBox1->setCurrentIndex(frRealistic);
}

void TForm5::UpDown3MouseUp() {
  if (ComboBox1->currentIndex() != frColored) return;
  ComboBox1->setItemText(frColored, InterfaceMessages.ColoredFrameCaption + " " + QString::number(UpDown3->Position));
  ComboBox1->setCurrentIndex(frColored);
}

void TForm5::UpDown5Changing() {
  Edit2->setText(QString::number(UpDown5->Position));
  ArmPreview(ChangeDelay);
}

// Updates the arrows from the typed text when it is a number, clamped to their maximum; other text
// leaves them unchanged. The preview is armed by the key filter, not here.
void TForm5::EditChanged(int which) {
  QLineEdit* edit = which == 1 ? Edit1 : Edit2;
  TUpDownButtons* updown = which == 1 ? UpDown1 : UpDown5;
  const QString text = edit->text();
  if (!text.isEmpty() && IsNumber(text)) updown->Position = EditValue(text, updown->Max);
}

// Every key arms the preview. Return or Enter also closes the window and is swallowed, so the box
// never receives it.
bool TForm5::EditKeyPress(int key) {
  ArmPreview(KeyDelay);
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  close();
  return true;
}

// valueChanged also fires when settings load, so the tooltip pops up only while the window is
// visible.
void TForm5::TrackBarChange(int index) {
  const QString value = QString::number(TrackBars[index]->value());
  TrackBars[index]->setToolTip(value);
  // The value at once, where the mouse is.
  if (isVisible()) QToolTip::showText(QCursor::pos(), value, TrackBars[index]);
  ArmPreview(OffsetDelay);
}

void TForm5::Shape1Click() {
  if (!ChooseColour) return;
  // A cancelled chooser or a missing Form4 leaves the colour unchanged. The samples are repainted
  // and the preview armed in either case.
  if (const std::optional<TColor> c = ChooseColour(FillColour()); c && Form4) Form4->FrameFillColor = *c;
  PaintSamples();
  ArmPreview(ColourDelay);
}

void TForm5::Shape2Click() {
  if (!ChooseColour) return;
  if (const std::optional<TColor> c = ChooseColour(LineColour()); c && Form4) Form4->FrameLineColor = *c;
  PaintSamples();
  ArmPreview(ColourDelay);
}

void TForm5::Image2Click() {
  if (Form4) std::swap(Form4->FrameFillColor, Form4->FrameLineColor);
  PaintSamples();
  ArmPreview(SwapDelay);
}

void TForm5::Button1Click() { close(); }

// Stops the timer first, so each arming gives at most one preview.
void TForm5::Timer1Timer() {
  Timer1->SetInterval(0);
  // A hidden window (the final stage's activation) previews nothing.
  if (!isVisible()) return;
  // While the main window is busy, the preview is retried after ShowDelay instead of starting a
  // second render.
  if (Form1 && Form1->Busy) {
    ArmPreview(ShowDelay);
    return;
  }
  PaintSamples();
  const TFramePreviewScene scene = Scene();
  TFramePreviewHooks hooks;
  // Pumping events during the render lets a close event set FramesClosed, which the Closed hook
  // then reports.
  hooks.Repaint = [this] {
    Image1->repaint();
    QCoreApplication::processEvents();
  };
  hooks.Closed = [this] { return FramesClosed; };
  // Marks the main window busy, and also sets FinishingBusy when a render starts. Ending the
  // render does not reset FinishingBusy.
  hooks.SetBusy = [](bool busy) {
    if (!Form1) return;
    Form1->Busy = busy;
    if (busy) Form1->FinishingBusy = true;
  };
  // Strokes go through the main window's PaintRandomStrokes callback when it is set. Otherwise
  // PaintFrameStrokes draws them with the fill colour and the main window's effect parameters, or
  // default parameters without a main window.
  hooks.PaintStrokes = [](Bitmap24& s, Bitmap24& d, int size, int maximum, int density, int edge, int precision) {
    if (Form1 && Form1->Seams.PaintRandomStrokes) {
      Form1->Seams.PaintRandomStrokes(s, d, size, maximum, density, edge, precision);
      return;
    }
    PaintFrameStrokes(s, d, size, maximum, density, edge, precision, FillColour(),
                      Form1 ? Form1->EffectParameters() : TEffectParameters{}, TheRenderHost());
  };
  RenderFramePreview(Preview, scene, hooks);
  // Schedules a paint of the finished preview.
  Image1->update();
}

// --- Events -----------------------------------------------------------------------------------

void TForm5::showEvent(QShowEvent* e) {
  // Places the tool window next to the main window before it appears, then runs FormShow.
  PlaceToolWindow(*this, Form1);
  GuardedCall([this] { FormShow(); });
  QWidget::showEvent(e);
}

void TForm5::hideEvent(QHideEvent* e) {
  // A hidden window stops any pending preview.
  Timer1->SetInterval(0);
  QWidget::hideEvent(e);
}

void TForm5::closeEvent(QCloseEvent* e) {
  // FramesClosed lets a running preview see the close through the Closed hook. The timer is
  // stopped and the close is always accepted.
  FramesClosed = true;
  Timer1->SetInterval(0);
  e->accept();
}

void TForm5::changeEvent(QEvent* e) {
  // Each time the window becomes active, it re-reads the style from the main window.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) GuardedCall([this] { FormActivate(); });
  QWidget::changeEvent(e);
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Edit1 || watched == Edit2) && event->type() == QEvent::KeyPress) {
    bool swallowed = false;
    // Key presses in the boxes go to EditKeyPress. A swallowed key stops here, and all other keys
    // reach the box.
    GuardedCall([&] { swallowed = EditKeyPress(static_cast<QKeyEvent*>(event)->key()); });
    if (swallowed) return true;
  }
  return QWidget::eventFilter(watched, event);
}
