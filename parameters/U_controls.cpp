/*
 * Builds and wires the parameters window. It creates its controls by hand at fixed client
 * coordinates, binds them to the effect selection model, plugs callbacks into the render host and
 * the main window's seams, and registers a settings section for the paper texture. Construction
 * runs in a set order: widgets, then the model's hooks, then the initial state, the language
 * bindings and the placement, and only then the host callbacks and a first sync from the model. A
 * slider change goes into the model, and the row is then synced back from the value the model
 * kept. The destructor clears the seams and host callbacks that were set, so they no longer reach
 * a freed window.
 */
#include "parameters/U_controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include "automation/U_batch.h"
#include "languages/language_bindings.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/program_host.h"
#include "parameters/U_preview.h"
#include "parameters/effect_list_widget.h"
#include "parameters/parameter_file.h"
#include "platform/up_down.h"
#include "platform/browser.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/startup_arguments.h"
#include "platform/timer.h"
#include "platform/web_addresses.h"

// The single parameters window; the destructor clears this pointer only while it still points at
// the window being destroyed.
TForm4* Form4 = nullptr;

// --- Layout -------------------------------------------------------------------------

namespace {

constexpr int MenuHeight = 22;
// Slot n's caption sits at RowTop + n * RowPitch and its slider 16 pixels lower; for example slot
// 2 has its caption at 86 + 76 = 162 and its slider at 178.
constexpr int RowTop = MenuHeight + 64;
constexpr int RowPitch = 38;
constexpr int ValueLabelLeft = 440;
constexpr int PreviewLeftEdge = 225;
// 22 + 266 = 288: the top of the preview, the options column and the hidden side buttons all start
// here.
constexpr int PreviewTopEdge = MenuHeight + 266;
constexpr int ClientHeight = 562;

// Registers the window's texts with the language binder in two steps: the texts and captions in
// the Parameters step, then a re-show in the ShownAgain step.
void BindParametersWindowTexts(TForm4& f) {
  TLanguageBinder bind(&f, TLanguageStep::Parameters);
  // Each binding pairs a widget with a catalogue line number and sets that widget's text whenever
  // a language is applied.
  bind.Title(&f, 42);
  // Row labels 1, 2, 4 and 8 (the selection below gives them the chosen
  // effect's captions again).
  bind.Text(f.CaptionLabels[0], 49);
  bind.Text(f.CaptionLabels[1], 51);
  bind.Text(f.CaptionLabels[2], 50);
  bind.Text(f.CaptionLabels[3], 46);
  bind.Text(f.Label10, 75);
  bind.Text(f.Label11, 76);
  bind.Text(f.Label12, 77);
  bind.Text(f.Label13, 78);
  bind.Text(f.Label14, 79);
  // The seven-space prefix is the same one the button got when it was built, so a translated
  // caption starts at the same place.
  bind.Text(f.SpeedButton1, 80, QString(7, ' '));
  bind.Items(f.ComboBox2, {108, 109, 110});
  // ComboBox2 is built with no choice made, so its placeholder text has to follow the language as
  // well.
  bind.Custom([&f](const TLanguageApplication& a) { f.ComboBox2->setPlaceholderText(a.Line(107)); });
  bind.Hint(f.Image10, 208);
  bind.Hint(f.Label3, 41);
  bind.Text(f.Loadparameters1, 111);
  bind.Text(f.Saveparameters1, 112);
  bind.Text(f.Resetparameters1, 113);
  bind.Text(f.spSkinButton1, 176);
  bind.Text(f.Button6, 176);
  bind.Text(f.spSkinButton2, 177);
  bind.Text(f.Button7, 177);
  bind.Text(f.Button4, 203);
  // This step is registered after the text bindings above, so the buttons are fitted to the new
  // captions.
  bind.Custom([&f](const TLanguageApplication&) { f.FitBrushButtons(); });
  // Last: the row captions and list texts of every effect, then the
  // selection procedure with them; the chosen item stays chosen and the
  // effect box takes its new text.
  bind.Custom([&f](const TLanguageApplication& a) {
    // The table is copied and the copy is captured by value, so the lookup handed to ApplyLanguage
    // does not refer to the application object.
    const TLanguageText table = a.Table;
    f.Selection.ApplyLanguage([table](int line) { return table.Line(line).toStdString(); });
    f.SyncFromModel();
  });
  // Once every window has its texts, fitted: shown, it is shown again, so
  // that its show handler runs with them.
  TLanguageBinder again(&f, TLanguageStep::ShownAgain);
  // Hiding and showing the window again makes its show handler run with the translated texts; a
  // hidden window stays hidden.
  again.Custom([&f](const TLanguageApplication&) {
    if (!f.isVisible()) return;
    f.hide();
    f.show();
  });
}

}  // namespace

// --- Construction ---------------------------------------------------------------------

TForm4::TForm4(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("Form4");
  // Showing it leaves the main window active (see FormShow); a modal
  // showing activates it on purpose.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QString::fromStdString(EnglishCatalogueLine(42)));
  // Reads the live button state from the application instead of from an event, so the callback can
  // be asked at any time.
  LeftButtonDown = [] { return QGuiApplication::mouseButtons() & Qt::LeftButton; };
  // The style in effect is the checked one (SkinNumber may be a saved one
  // not applied yet).
  LightStyle = [] {
    // Gives false when there is no main window or no such action, and true only when the action
    // exists and is unchecked.
    const QAction* charcoal = Form1 ? Form1->Action("Carbon2") : nullptr;
    return charcoal && !charcoal->isChecked();
  };
  // Gives false without a main window.
  RequestDraw = [] { return Form1 && Form1->RequestDraw(); };
  SwitchWindowStyle = [] {
    if (Form1) Form1->NextWindowStyle();
  };
  OpenHomePage = [] { OpenWebPage(WebAddresses::HomePage()); };

  // The creation's selection stops nothing: leave the flag as it was.
  const bool abortBefore = TheRenderHost().AbortRendering();
  // The widgets come first because the model's hooks repaint Image2 and resync TrackBars;
  // ListChanged still checks ListBox1 and Edit1 for null.
  BuildComponents();
  BindModel();

  // FormCreate.
  Button4->show();
  Collapsed = false;
  PreviewBusy = 0;
  PreviewZoom = 100;
  // The preview bitmap is square, PreviewSide pixels on each side, and starts white with a
  // one-pixel black solid pen.
  PreviewImage = Bitmap24(PreviewSide, PreviewSide);
  PreviewImage.Fill(clWhite);
  PreviewImage.Canvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
  Selection.CurrentEffect = 0;
  ClosePending = false;
  PreviewCrop = Bitmap24(PreviewSide, PreviewSide);
  PreviewOrigin = {};
  PanAnchor = {};
  Panning = false;
  // Selecting item 1 and resetting its parameters gives the window a defined effect and slider
  // values before the texts are bound and the widgets synced.
  Selection.SelectItem(1);
  ResetParameters(Selection);
  // Every text of the window follows the language; the captions and list
  // texts start in the language applied so far (English at start).
  BindParametersWindowTexts(*this);
  resize(525, ClientHeight);
  // In a silent start the window keeps Qt's default position. Otherwise it is centred on the
  // primary screen's available area: a 1920 x 1040 area at 0,0 puts the 525 x 562 window at 698,
  // 239.
  if (!SilentStart()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect d = screen->availableGeometry();
      move(d.left() + d.width() / 2 - width() / 2, d.top() + d.height() / 2 - height() / 2);
    }
  }
  FirstActivation = true;
  // The window starts at opacity 1/255, the lowest non-zero step, so it exists but is practically
  // invisible.
  setWindowOpacity(1 / 255.0);
  PlugIntoHost();
  SyncFromModel();
  // The flag is cleared only when it was clear before construction, so an abort requested earlier
  // survives.
  if (!abortBefore && Form2) Form2->AbortRendering = false;
  qApp->installEventFilter(this);  // the window sees keys before its controls
  // Puts the preview state back to idle and turns Timer1 on again; the id is kept so that the
  // destructor can unregister it.
  restorerId_ = AddGuardRestorer([this] {
    PreviewBusy = 0;
    SetPreviewRunning(false);
    Panning = false;
    Timer1->SetEnabled(true);
  });

  // What the main window reads from here through its seams: the run's
  // parameters, the effect's name, the preview to reset.
  if (Form1) {
    TMainWindowSeams& seams = Form1->Seams;
    // Every seam captures this window, which is why the destructor sets each one back to nullptr.
    seams.EffectParametersOf = [this] { return EffectParameters(); };
    seams.EffectNameOf = [this] { return EffectName().toStdString(); };
    seams.ResetPreview = [this] { ResetPreview(); };
    seams.ResetPreviewZoom = [this] { ResetPreviewZoom(); };
    seams.ResetPreviewPosition = [this](int left, int top) { ResetPreviewPosition(left, top); };
    seams.ArmPreviewTimer = [this](int ms) { ArmPreview(ms); };
    seams.ApplyStartupParameterFile = [this](const std::string& path) { ApplyStartupParameterFileAt(path); };
    // The paper texture is remembered in the settings file; the next
    // activation puts it into the controls.
    textureSettings_ = Form1->WindowSettings.Add({"[Texture]",
                                                  [this](const TSettings& s) {
                                                    TextureIndex = s.TextureIndex;
                                                    TextureStrength = s.TextureStrength;
                                                  },
                                                  [this](TSettings& s) {
                                                    s.TextureIndex = TextureIndex;
                                                    s.TextureStrength = TextureStrength;
                                                    // Written in the frames section, never read back.
                                                    s.UseFrame = CheckBox1->isChecked();
                                                  }});
  }
}

// Undoes the constructor's links: the event filter, the seams, the texture section, the guard
// restorer and the host callbacks.
TForm4::~TForm4() {
  qApp->removeEventFilter(this);
  if (Form1) {
    TMainWindowSeams& seams = Form1->Seams;
    seams.EffectParametersOf = nullptr;
    seams.EffectNameOf = nullptr;
    seams.ResetPreview = nullptr;
    seams.ResetPreviewZoom = nullptr;
    seams.ResetPreviewPosition = nullptr;
    seams.ArmPreviewTimer = nullptr;
    seams.ApplyStartupParameterFile = nullptr;
    Form1->WindowSettings.Remove(textureSettings_);
    // The running flag lives on the main window, and it is cleared so that it does not stay set
    // after this window is gone.
    Form1->PreviewRunning = false;
  }
  // An id of 0 means no restorer was registered.
  if (restorerId_) RemoveGuardRestorer(restorerId_);
  ProgramRenderHost& host = TheRenderHost();
  host.CurrentEffectOf = nullptr;
  host.ParametersWindowVisible = nullptr;
  host.PreviewBitmap = nullptr;
  host.SliderWrite = nullptr;
  host.PreviewRepaint = nullptr;
  if (Form4 == this) Form4 = nullptr;
}

// Without a main window this does nothing.
void TForm4::SetPreviewRunning(bool running) {
  if (Form1) Form1->PreviewRunning = running;
}

// The window is busy while its own counter is non-zero or the main window marks a preview as
// running; without a main window only the counter counts.
bool TForm4::PreviewInProgress() const { return PreviewBusy != 0 || (Form1 && Form1->PreviewRunning); }

// With no source picture nothing changes, not even the timer. Otherwise the preview goes to its
// start position for the picture's size, the raw crop is shown at once, and the timer is armed
// with the window-shown delay.
void TForm4::ResetPreview() {
  const Bitmap24* source = SourcePicture();
  if (!source) return;
  ResetPreviewPosition(FirstActivationPreviewLeft(source->Width()), FirstActivationPreviewLeft(source->Height()));
  ShowSourceInPreview();
  ArmPreview(PreviewDelay::WindowShown);
}

// Unlike ResetPreview, this resets the zoom and arms the timer with the caller's delay even when
// there is no source picture.
void TForm4::ResetPreviewNavigation(int timerMs) {
  ResetPreviewZoom();
  if (const Bitmap24* source = SourcePicture())
    ResetPreviewPosition(FirstActivationPreviewLeft(source->Width()), FirstActivationPreviewLeft(source->Height()));
  ShowSourceInPreview();
  ArmPreview(timerMs);
}

void TForm4::ResetPreviewZoom() {
  PreviewZoom = MaxPreviewZoom;
  // CropSide follows the zoom, so the next crop taken from the source matches it.
  CropSide = PreviewCropSide(PreviewZoom);
  // The slider only follows: its change handler would re-centre and pan.
  const QSignalBlocker quiet(TrackBar6);
  TrackBar6->setValue(ZoomSliderPositionFor(PreviewZoom));
  TrackBar6->setToolTip(QString::number(PreviewZoom) + "%");
}

// A pan anchor stored before is cleared together with the position, so it does not carry over to
// the new place.
void TForm4::ResetPreviewPosition(int left, int top) {
  PanAnchor = {};
  PreviewLeft = left;
  PreviewTop = top;
}

// Draws the PreviewSide square from the source's top-left corner, unprocessed, into PreviewImage;
// update() asks for a later repaint rather than an immediate one.
void TForm4::ShowSourceInPreview() {
  const Bitmap24* source = SourcePicture();
  if (!source) return;
  PreviewCrop = PreviewSourceCrop(*source, {0, 0}, PreviewSide);
  DrawRawCrop(PreviewCrop, PreviewImage);
  Image2->update();
}

void TForm4::PlugIntoHost() {
  ProgramRenderHost& host = TheRenderHost();
  // These callbacks let the render host read and write this window; the destructor sets each one
  // back to nullptr.
  host.CurrentEffectOf = [this] { return Selection.CurrentEffect; };
  host.ParametersWindowVisible = [this] { return isVisible(); };
  host.PreviewBitmap = [this] { return &PreviewImage; };
  host.SliderWrite = [this](int slot, int value) {
    Selection.SetSliderValueSilently(slot, value);
    // The model takes the value without its change events. The widget row is resynced only for a
    // real slider slot, so any other slot changes the model alone.
    if (slot >= 0 && slot < SliderRowCount) SyncRow(slot);
  };
  host.PreviewRepaint = [this] { Image2->repaint(); };
}

// Creates every control at fixed client coordinates with its English text, which the language
// bindings later replace; each click handler runs inside GuardedCall.
void TForm4::BuildComponents() {
  MainMenu1 = new QMenuBar(this);
  // With the native menu bar off, the menu is an ordinary widget at the window's top instead of
  // moving into the platform's menu.
  MainMenu1->setNativeMenuBar(false);
  MainMenu1->setGeometry(0, 0, 525, MenuHeight);
  Loadparameters1 = MainMenu1->addAction(QString::fromStdString(EnglishCatalogueLine(111)));
  Saveparameters1 = MainMenu1->addAction(QString::fromStdString(EnglishCatalogueLine(112)));
  Resetparameters1 = MainMenu1->addAction(QString::fromStdString(EnglishCatalogueLine(113)));
  connect(Loadparameters1, &QAction::triggered, this, [this] { GuardedCall([this] { Loadparameters1Click(); }); });
  connect(Saveparameters1, &QAction::triggered, this, [this] { GuardedCall([this] { Saveparameters1Click(); }); });
  connect(Resetparameters1, &QAction::triggered, this,
          [this] { GuardedCall([this] { Resetparameters1Click(); }); });

  Label10 = new QLabel(QString::fromStdString(EnglishCatalogueLine(75)), this);
  Label10->setGeometry(12, MenuHeight + 8, 300, 16);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setReadOnly(true);
  Edit1->setGeometry(12, MenuHeight + 26, 300, 22);
  Edit1->installEventFilter(this);
  Edit1->setCursor(Qt::PointingHandCursor);
  // Three arrows share one place: Image5 shows at start, Image3 and Image9 start hidden, and each
  // of them opens the list through Edit1Click.
  Image5 = new TOptionLabel(QString::fromUtf8("\u25BC"), this);
  Image5->setAlignment(Qt::AlignCenter);
  Image5->setGeometry(312, MenuHeight + 26, 22, 22);
  Image5->OnClick = [this] { Edit1Click(); };
  Image3 = new TOptionLabel(QString::fromUtf8("\u25BC"), this);
  Image9 = new TOptionLabel(QString::fromUtf8("\u25BE"), this);
  for (TOptionLabel* arrow : {Image3, Image9}) {
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setGeometry(Image5->geometry());
    arrow->OnClick = [this] { Edit1Click(); };
    arrow->hide();
  }
  for (auto [arrow, colour] : {std::pair{Image5, QColor(200, 204, 210)}, std::pair{Image3, QColor(46, 158, 116)},
                               std::pair{Image9, QColor(159, 134, 232)}}) {
    QPalette p = arrow->palette();
    p.setColor(QPalette::WindowText, colour);
    arrow->setPalette(p);
  }

  // Slot n takes the nth name from each of these tables, so the tables must keep at least
  // SliderRowCount entries, in slot order.
  static const char* const captionNames[] = {"Label1", "Label2", "Label4", "Label8", "Label16"};
  static const char* const valueNames[] = {"Label5", "Label6", "Label7", "Label9", "Label15"};
  static const char* const trackNames[] = {"TrackBar1", "TrackBar2", "TrackBar5", "TrackBar3", "TrackBar4"};
  for (int slot = 0; slot < SliderRowCount; ++slot) {
    const int y = RowTop + slot * RowPitch;
    auto* caption = new TOptionLabel(this);
    caption->setObjectName(captionNames[slot]);
    caption->setGeometry(12, y, 300, 16);
    caption->OnDoubleClick = [this, slot] { CaptionDblClick(slot); };
    CaptionLabels[slot] = caption;
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(trackNames[slot]);
    slider->setGeometry(12, y + 16, 420, 20);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    // The keyboard stays with the window (the list keys), never on a slider.
    slider->setFocusPolicy(Qt::NoFocus);
    slider->installEventFilter(this);
    connect(slider, &QSlider::valueChanged, this, [this, slot](int v) {
      // While syncing_ is set, a change of the widget's value is not passed to the model.
      if (syncing_) return;
      // The model's change events leave this slider alone; it takes what
      // the model kept (a refused value springs back) once, here.
      const int outer = sendingSlot_;
      // sendingSlot_ names the slot that the model's change events leave alone; the outer value is
      // restored afterwards, so a nested change keeps its own slot.
      sendingSlot_ = slot;
      GuardedCall([&] { Selection.Rows[slot].SetPosition(v); });
      sendingSlot_ = outer;
      SyncRow(slot);
    });
    TrackBars[slot] = slider;
    auto* value = new TOptionLabel(this);
    value->setObjectName(valueNames[slot]);
    value->setGeometry(ValueLabelLeft, y + 16, 28, 20);
    ValueLabels[slot] = value;
  }
  // Value labels 1 and 2 react to both single and double clicks.
  ValueLabels[1]->OnClick = ValueLabels[1]->OnDoubleClick = [this] { Label6Click(); };
  ValueLabels[2]->OnClick = ValueLabels[2]->OnDoubleClick = [this] { Label7Click(); };
  Image4 = new QLabel("MAX", this);
  auto* image4 = new TOptionLabel("MAX", this);
  delete Image4;
  image4->OnClick = [this] { Image4Click(); };
  image4->setCursor(Qt::PointingHandCursor);
  image4->setStyleSheet("color: #ff9040; font-weight: bold; font-size: 9px;");
  // It sits beside slot 1's row: 86 + 38 + 8 = 132 from the top, right of the value labels.
  image4->setGeometry(469, RowTop + 1 * RowPitch + 8, 30, 14);
  image4->hide();
  Image4 = image4;

  const int optTop = PreviewTopEdge;
  auto option = [this](QCheckBox*& box, TOptionLabel*& label, int line, int y) {
    box = new QCheckBox(this);
    box->setGeometry(12, y, 20, 20);
    box->setFocusPolicy(Qt::NoFocus);
    label = new TOptionLabel(QString::fromStdString(EnglishCatalogueLine(line)), this);
    label->setGeometry(34, y, 110, 20);
    // QAbstractButton::click() toggles the box and emits clicked, so clicking the label runs the
    // box's own handler.
    label->OnClick = [b = box] { b->click(); };
  };
  option(CheckBox2, Label11, 76, optTop);
  option(CheckBox3, Label12, 77, optTop + 28);
  // The gap between optTop + 28 and optTop + 84 holds ComboBox2 at optTop + 54.
  option(CheckBox1, Label13, 78, optTop + 84);
  option(CheckBox4, Label14, 79, optTop + 112);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox3->setObjectName("CheckBox3");
  CheckBox1->setObjectName("CheckBox1");
  CheckBox4->setObjectName("CheckBox4");
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox2Click(); }); });
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox3Click(); }); });
  UpDown1 = new TUpDownButtons(0, 9, 0, this, TUpDownButtons::SideBySide);
  UpDown1->move(150, optTop + 29);
  UpDown1->OnClick = [this] { UpDown1Click(); };
  UpDown1->OnMouseUp = [this] { UpDown1MouseUp(); };
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setGeometry(34, optTop + 54, 150, 22);
  ComboBox2->setFocusPolicy(Qt::NoFocus);
  for (int line : {108, 109, 110}) ComboBox2->addItem(QString::fromStdString(EnglishCatalogueLine(line)));
  ComboBox2->setPlaceholderText(QString::fromStdString(EnglishCatalogueLine(107)));
  // ComboBox2 is built disabled and holds no choice until an item is picked.
  ComboBox2->setEnabled(false);
  // activated is emitted only when the user picks an item, not when the index is set in code.
  connect(ComboBox2, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBox2Change(); }); });
  Button2 = new QPushButton("...", this);
  Button2->setGeometry(150, optTop + 84, 30, 20);
  Button3 = new QPushButton("...", this);
  Button3->setGeometry(150, optTop + 112, 30, 20);
  for (QPushButton* b : {Button2, Button3}) b->setFocusPolicy(Qt::NoFocus);
  connect(Button2, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button3Click(); }); });

  SpeedButton1 = new QPushButton(QString(7, ' ') + QString::fromStdString(EnglishCatalogueLine(80)), this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setGeometry(12, optTop + 146, 190, 34);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  QFont drawFont = SpeedButton1->font();
  drawFont.setBold(true);
  drawFont.setPointSize(drawFont.pointSize() + 2);
  SpeedButton1->setFont(drawFont);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { GuardedCall([this] { SpeedButton1Click(); }); });
  Button4 = new QPushButton(QString::fromStdString(EnglishCatalogueLine(203)), this);
  Button4->setGeometry(12, optTop + 186, 190, 24);
  Button4->setObjectName("Button4");
  Button4->setFocusPolicy(Qt::NoFocus);
  connect(Button4, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button4Click(); }); });

  auto extra = [this](QPushButton*& b, const char* name, int line, int y) {
    b = new QPushButton(QString::fromStdString(EnglishCatalogueLine(line)), this);
    b->setObjectName(name);
    b->setGeometry(464, y, 80, 34);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    // Two points smaller, but never below 6: 9 becomes 7 and 7 becomes 6, and a font whose point
    // size reads -1 (sized in pixels) gets 6.
    f.setPointSize(std::max(6, f.pointSize() - 2));
    b->setFont(f);
    b->hide();
  };
  // spSkinButton1 with Button6, and spSkinButton2 with Button7, share a place and a catalogue
  // line; all four start hidden.
  extra(spSkinButton1, "spSkinButton1", 176, PreviewTopEdge);
  extra(spSkinButton2, "spSkinButton2", 177, PreviewTopEdge + 40);
  extra(Button6, "Button6", 176, PreviewTopEdge);
  extra(Button7, "Button7", 177, PreviewTopEdge + 40);
  connect(spSkinButton1, &QPushButton::clicked, this, [this] { GuardedCall([this] { spSkinButton1Click(); }); });
  connect(spSkinButton2, &QPushButton::clicked, this, [this] { GuardedCall([this] { spSkinButton2Click(); }); });
  connect(Button6, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button6Click(); }); });
  connect(Button7, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button7Click(); }); });
  CheckBox5 = new QCheckBox(this);
  CheckBox5->hide();
  CheckBox6 = new QCheckBox("X 2", this);
  CheckBox8 = new QCheckBox("X 2", this);
  for (QCheckBox* b : {CheckBox6, CheckBox8}) {
    b->setGeometry(468, PreviewTopEdge + 84, 60, 20);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
  }
  connect(CheckBox6, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox6Click(); }); });
  // CheckBox8 has no click connection; it is seen only through the event filter.
  CheckBox8->installEventFilter(this);

  Image2 = new TPreviewPicture(PreviewImage, this);
  Image2->setObjectName("Image2");
  Image2->move(PreviewLeftEdge, PreviewTopEdge);
  Image2->OnDown = [this](int x, int y) { Image2MouseDown(x, y); };
  Image2->OnMove = [this](int x, int y) { Image2MouseMove(x, y); };
  Image2->OnUp = [this] { Image2MouseUp(); };
  TrackBar6 = new QSlider(Qt::Vertical, this);
  TrackBar6->setObjectName("TrackBar6");
  TrackBar6->setRange(MinPreviewZoom, MaxPreviewZoom);
  TrackBar6->setInvertedAppearance(true);  // 25 (100 %) at the top
  TrackBar6->setTickInterval(10);
  TrackBar6->setTickPosition(QSlider::TicksRight);
  // The start value 25 matches the 100% tooltip.
  TrackBar6->setValue(25);
  TrackBar6->setToolTip("100%");
  TrackBar6->setFocusPolicy(Qt::NoFocus);
  TrackBar6->setGeometry(PreviewLeftEdge + 204, PreviewTopEdge, 26, PreviewSide);
  connect(TrackBar6, &QSlider::valueChanged, this, [this] {
    if (!syncing_) GuardedCall([this] { TrackBar6Change(); });
  });
  connect(TrackBar6, &QSlider::sliderPressed, this, [this] {
    // Entering the zoom slider stops a running preview.
    SetAbort();
    // Pumping events lets the abort take effect before the drag of the slider begins.
    Pump::PumpEvents();
  });

  auto icon = [this](const char* name, const QString& text) {
    auto* l = new TOptionLabel(text, this);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(28, 28);
    return l;
  };
  // An icon pair: the plain one gives way to the lit one under the pointer.
  auto iconPair = [&icon](TOptionLabel*& plain, TOptionLabel*& lit, const char* plainName, const char* litName,
                          const QString& text, const QString& hint) {
    plain = icon(plainName, text);
    lit = icon(litName, text);
    lit->setStyleSheet("color: #66bbff;");
    plain->setToolTip(hint);
    lit->setToolTip(hint);
    lit->hide();
    // Entering the plain icon shows the lit one; leaving the lit one brings back the plain one, so
    // only one of the pair is shown at a time.
    plain->OnEnter = [plain, lit] {
      lit->show();
      plain->hide();
    };
    lit->OnLeave = [plain, lit] {
      plain->show();
      lit->hide();
    };
  };
  iconPair(Image6, Image7, "Image6", "Image7", QString::fromUtf8("\u25E2"), "Collapse");
  Image7->OnClick = [this] { Image7Click(); };
  iconPair(Image11, Image10, "Image11", "Image10", QString::fromUtf8("\u2630"), "Script");
  Image10->OnClick = [this] { Image10Click(); };
  Label3 = new TOptionLabel("vellumine", this);
  // Without a web address it is plain text.
  if (WebAddresses::HasSite()) {
    Label3->setToolTip("Home page");
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->OnClick = [this] { Label3Click(); };
  }

  Panel1 = new QWidget(this);
  Panel1->hide();
  Image8 = new TOptionLabel(Panel1);
  Image8->setScaledContents(true);
  Image8->OnEnter = [this] {
    // The enter handler runs only while the window is collapsed, Panel1 is visible and its
    // animating property is not set.
    if (Collapsed && Panel1->isVisible() && !Panel1->property("animating").toBool()) Image8MouseEnter();
  };

  Go_Button = new QPushButton(this);
  // Just below the client area and of no size: never seen, and the windows
  // that grow to hold their controls do not grow to reach it.
  Go_Button->setGeometry(0, ClientHeight, 0, 0);
  connect(Go_Button, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button6Click(); }); });

  ListBox1 = new TEffectListWidget(Selection, this);
  ListBox1->move(12, MenuHeight + 48);
  // The list's height comes from its size hint; its width of 322 is Edit1 and its arrow together.
  ListBox1->resize(322, ListBox1->sizeHint().height());
  ListBox1->hide();
  ListBox1->LightStyle = [this] { return LightStyle && LightStyle(); };
  ListBox1->AfterModelChange = [this] { SyncFromModel(); };
  ListBox1->PlaceThumbnail = [this](QPoint mouse) {
    // The thumbnail window is placed 10 pixels past the list's right edge: with the window at x
    // 100 the list ends at 100 + 12 + 322, giving 444. Nothing happens without Form16.
    if (Form16) Form16->PlaceBeside(x() + ListBox1->x() + ListBox1->width() + 10, mouse.y());
  };
  ListBox1->ShowThumbnail = [](int image) {
    if (Form16) Form16->SetImageIndex(image);
  };

  Timer1 = new TTimer(this);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  Timer2 = new TTimer(this);
  Timer2->OnTimer = [this] { Timer2Timer(); };
  // This runs last, once the icons, Label3 and the menu that it moves all exist.
  PlaceCornerIcons();
}

void TForm4::BindModel() {
  TEffectSelectionHooks& h = Selection.Hooks;
  // True when the source and the result differ in width or in height; false without a main window.
  h.MergeSizesDiffer = [] {
    return Form1 && (Form1->SourceWidth != Form1->ResultWidth || Form1->SourceHeight != Form1->ResultHeight);
  };
  h.WindowVisible = [this] { return isVisible(); };
  h.Busy = [this] { return Busy(); };
  h.SetAbortRendering = [this] { SetAbort(); };
  h.ProcessMessages = [] { Pump::PumpEvents(); };
  h.RepaintPreviewImage = [this] { Image2->repaint(); };
  h.ArmPreview = [this](int ms) { ArmPreview(ms); };
  h.SliderChanged = [this](int slot) { TrackBarChange(slot); };
  // The widgets take the new ranges at once, so a write that follows the
  // choice (the script's) is not clamped by the effect before.
  h.Applied = [this] {
    // Skips slots whose slider is not built yet, since the hooks may fire before BuildComponents
    // has finished.
    for (int slot = 0; slot < SliderRowCount; ++slot)
      if (TrackBars[slot]) SyncRow(slot);
  };
  // A choice made through the model (the script runner's) names the
  // effect at once: the history and the proposed file name read the field.
  h.ListChanged = [this] {
    if (ListBox1) ListBox1->update();
    if (Edit1) SyncEffectName();
  };
}

void TForm4::resizeEvent(QResizeEvent*) { PlaceCornerIcons(); }

// A resize that comes before BuildComponents has made the icons does nothing.
void TForm4::PlaceCornerIcons() {
  if (!Image6) return;
  // The icons are 28 pixels square in the bottom corners: a 525 x 562 window puts the collapse
  // pair at 497, 534 and the name label at 222, 540.
  Image6->move(width() - 28, height() - 28);
  Image7->move(width() - 28, height() - 28);
  Image11->move(0, height() - 28);
  Image10->move(0, height() - 28);
  Label3->setGeometry(width() / 2 - 40, height() - 22, 80, 18);
  Label3->setAlignment(Qt::AlignCenter);
  // The menu bar stretches to the window's current width.
  MainMenu1->setGeometry(0, 0, width(), MenuHeight);
}
