#include "parameters/U_controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QWindow>
#include <cstring>
#include <filesystem>

#include "automation/U_batch.h"
#include "automation/U_script.h"
#include "imageio/atomic_file.h"
#include "imageio/picture_codec.h"
#include "imageio/qt_image.h"
#include "imaging/core/drawing.h"
#include "imaging/core/numeric.h"
#include "imaging/core/primitives.h"
#include "imaging/effects/paint_textures.h"
#include "languages/U_Repository.h"
#include "languages/language_bindings.h"
#include "languages/window_texts.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/picture_files.h"
#include "mainwindow/program_host.h"
#include "mainwindow/toolbar.h"
#include "mainwindow/window_placement.h"
#include "parameters/U_preview.h"
#include "parameters/effect_list_widget.h"
#include "parameters/parameter_file.h"
#include "parameters/startup_parameter_file.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "platform/pump.h"
#include "platform/startup_arguments.h"
#include "platform/timer.h"
#include "platform/text_lines.h"
#include "platform/web_addresses.h"
#include "tools/U_controls2.h"
#include "tools/U_text.h"

TForm4* Form4 = nullptr;

// --- Small widgets ----------------------------------------------------------------

class TUpDown : public QWidget {
 public:
  explicit TUpDown(QWidget* parent) : QWidget(parent) {
    down_ = new QToolButton(this);
    up_ = new QToolButton(this);
    down_->setArrowType(Qt::LeftArrow);
    up_->setArrowType(Qt::RightArrow);
    down_->setGeometry(0, 0, 18, 18);
    up_->setGeometry(18, 0, 18, 18);
    setFixedSize(36, 18);
    for (QToolButton* b : {down_, up_}) {
      b->setFocusPolicy(Qt::NoFocus);
      connect(b, &QToolButton::pressed, this, [this, b] {
        Position = std::clamp(Position + (b == up_ ? 1 : -1), Min, Max);
        if (OnClick) GuardedCall(OnClick);
      });
      connect(b, &QToolButton::released, this, [this] {
        if (OnMouseUp) GuardedCall(OnMouseUp);
      });
    }
  }
  int Min = 0, Max = 9, Position = 0;
  std::function<void()> OnClick, OnMouseUp;
  QToolButton* down_;
  QToolButton* up_;
};

// --- Helpers ------------------------------------------------------------------------

namespace {

constexpr int MenuHeight = 22;
constexpr int RowTop = MenuHeight + 64;
constexpr int RowPitch = 38;
constexpr int ValueLabelLeft = 440;
constexpr int PreviewLeftEdge = 225;
constexpr int PreviewTopEdge = MenuHeight + 266;
constexpr int ClientHeight = 562;

// Reads a brush picture, its format chosen by the extension as the brush
// loads do; a square brush's declared size is checked before any pixel is
// decoded or the white square allocated.
template <typename Decoded>
Decoded ReadBrushPicture(const QString& path, bool squareBrush, Decoded (*png)(PictureBytes),
                         Decoded (*other)(PictureBytes), Decoded (*jpeg)(PictureBytes)) {
  const QString ext = QFileInfo(path).suffix().toLower();
  const std::vector<uint8_t> bytes = ReadFileBytes(path.toStdString());
  int w = -1, h = -1;
  if (ext == "jpg" || ext == "jpeg") {
    const JpegInfo info = ReadJpegInfo(bytes);
    w = info.Width, h = info.Height;
  } else if (ext == "png") {
    const PngInfo info = ReadPngInfo(bytes);
    w = info.Width, h = info.Height;
  } else if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
    int32_t bw, bh;
    std::memcpy(&bw, bytes.data() + 18, 4);
    std::memcpy(&bh, bytes.data() + 22, 4);
    w = bw, h = bh < 0 ? -bh : bh;
  }
  std::string why;
  if (squareBrush && w >= 0 && !CustomBrushSizeAcceptable(w, h, &why)) throw PictureFileError(why);
  if (ext == "jpg" || ext == "jpeg") return jpeg(bytes);
  if (ext == "png") return png(bytes);
  return other(bytes);
}

template <typename Decoded>
Decoded ReadNamedBrushPicture(const QString& path, bool squareBrush, Decoded (*png)(PictureBytes),
                              Decoded (*other)(PictureBytes), Decoded (*jpeg)(PictureBytes)) {
  const std::string name = QFileInfo(path).fileName().toStdString();
  if (QFileInfo(path).exists() && QFileInfo(path).size() == 0)
    throw PictureFileError("The file " + QuotedForMessage(name, 80) + " is empty.");
  try {
    return ReadBrushPicture(path, squareBrush, png, other, jpeg);
  } catch (const PictureFileError& e) {
    throw PictureFileError(NamedPictureMessage(e.what(), name));
  }
}

Bitmap24 DecodeJpegBytes(PictureBytes b) { return DecodeJpeg(b); }
Bitmap32 DecodeRgba(PictureBytes b) { return DecodePictureRgba(b); }

}  // namespace

// --- Construction ---------------------------------------------------------------------

TForm4::TForm4(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("Form4");
  setWindowTitle(QString::fromStdString(EnglishCatalogueLine(42)));
  LeftButtonDown = [] { return QGuiApplication::mouseButtons() & Qt::LeftButton; };
  // The style in effect is the checked one (SkinNumber may be a saved one
  // not applied yet).
  LightStyle = [] {
    const QAction* charcoal = Form1 ? Form1->Action("Carbon2") : nullptr;
    return charcoal && !charcoal->isChecked();
  };
  RequestDraw = [] { return Form1 && Form1->RequestDraw(); };
  SwitchWindowStyle = [] {
    if (Form1 && Form1->NextWindowStyle) Form1->NextWindowStyle();
  };
  OpenHomePage = [] { OpenWebPage(WebAddresses::HomePage()); };

  // The creation's selection stops nothing: leave the flag as it was.
  const bool abortBefore = TheRenderHost().AbortRendering();
  BuildComponents();
  BindModel();

  // FormCreate.
  Button4->show();
  Collapsed = false;
  PreviewBusy = 0;
  PreviewZoom = 100;
  PreviewImage = Bitmap24(PreviewSide, PreviewSide);
  PreviewImage.Fill(clWhite);
  PreviewImage.Canvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
  Selection.CurrentEffect = 0;
  ClosePending = false;
  PreviewCrop = Bitmap24(PreviewSide, PreviewSide);
  PreviewOrigin = {};
  PanAnchor = {};
  Panning = false;
  Selection.SelectItem(1);
  ResetParameters(Selection);
  // Every text of the window follows the language; the captions and list
  // texts start in the language applied so far (English at start).
  BindParametersWindowTexts(*this);
  resize(525, ClientHeight);
  if (!SilentStart()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect d = screen->availableGeometry();
      move(d.left() + d.width() / 2 - width() / 2, d.top() + d.height() / 2 - height() / 2);
    }
  }
  FirstActivation = true;
  setWindowOpacity(1 / 255.0);
  PlugIntoHost();
  SyncFromModel();
  if (!abortBefore && Form2) Form2->AbortRendering = false;
  qApp->installEventFilter(this);  // the window sees keys before its controls
  restorerId_ = AddGuardRestorer([this] {
    PreviewBusy = 0;
    SetPreviewRunning(false);
    Panning = false;
    Timer1->SetEnabled(true);
  });

  // What the main window reads from here: the run's parameters, the
  // effect's name, the collapsed state, the preview to reset.
  if (Form1) {
    Form1->EffectParametersOf = [this] { return EffectParameters(); };
    Form1->EffectNameOf = [this] { return EffectName().toStdString(); };
    // The proposed file name of a save carries the effect and its sliders.
    Form1->FileHooks.EffectName = [this] { return EffectName(); };
    Form1->FileHooks.SliderValues = [this] { return EffectParameters().SliderValues; };
    Form1->FinalStage.ParametersCollapsed = [this] { return Collapsed; };
    Form1->FinalStage.CollapseParameters = [this] { Image7Click(); };
    Form1->ResetPreview = [this] { ResetPreview(); };
    Form1->FileHooks.ResetPreviewZoom = [this] { ResetPreviewZoom(); };
    Form1->FileHooks.ResetPreviewPosition = [this](int left, int top) { ResetPreviewPosition(left, top); };
    Form1->FileHooks.ShowSourceInPreview = [this] { ShowSourceInPreview(); };
    Form1->FileHooks.ArmPreviewTimer = [this](int ms) { ArmPreview(ms); };
    Form1->FileHooks.ApplyStartupParameterFile = [this](const std::string& path) {
      ApplyStartupParameterFileAt(path);
    };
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
                                                  }});
  }
}

TForm4::~TForm4() {
  qApp->removeEventFilter(this);
  if (Form1) {
    Form1->EffectParametersOf = nullptr;
    Form1->EffectNameOf = nullptr;
    Form1->FileHooks.EffectName = nullptr;
    Form1->FileHooks.SliderValues = nullptr;
    Form1->FinalStage.ParametersCollapsed = nullptr;
    Form1->FinalStage.CollapseParameters = nullptr;
    Form1->ResetPreview = nullptr;
    Form1->FileHooks.ResetPreviewZoom = nullptr;
    Form1->FileHooks.ResetPreviewPosition = nullptr;
    Form1->FileHooks.ShowSourceInPreview = nullptr;
    Form1->FileHooks.ArmPreviewTimer = nullptr;
    Form1->FileHooks.ApplyStartupParameterFile = nullptr;
    Form1->WindowSettings.Remove(textureSettings_);
    Form1->PreviewRunning = false;
  }
  if (restorerId_) RemoveGuardRestorer(restorerId_);
  ProgramRenderHost& host = TheRenderHost();
  host.CurrentEffectOf = nullptr;
  host.ParametersWindowVisible = nullptr;
  host.PreviewBitmap = nullptr;
  host.SliderWrite = nullptr;
  host.PreviewRepaint = nullptr;
  if (Form4 == this) Form4 = nullptr;
}

void TForm4::SetPreviewRunning(bool running) {
  if (Form1) Form1->PreviewRunning = running;
}

bool TForm4::PreviewInProgress() const { return PreviewBusy != 0 || (Form1 && Form1->PreviewRunning); }

void TForm4::ResetPreview() {
  const Bitmap24* source = SourcePicture();
  if (!source) return;
  ResetPreviewPosition(FirstActivationPreviewLeft(source->Width()), FirstActivationPreviewLeft(source->Height()));
  ShowSourceInPreview();
  ArmPreview(PreviewDelay::WindowShown);
}

void TForm4::ResetPreviewNavigation(int timerMs) {
  ResetPreviewZoom();
  if (const Bitmap24* source = SourcePicture())
    ResetPreviewPosition(FirstActivationPreviewLeft(source->Width()), FirstActivationPreviewLeft(source->Height()));
  ShowSourceInPreview();
  ArmPreview(timerMs);
}

void TForm4::ResetPreviewZoom() {
  PreviewZoom = MaxPreviewZoom;
  CropSide = PreviewCropSide(PreviewZoom);
  // The slider only follows: its change handler would re-centre and pan.
  const QSignalBlocker quiet(TrackBar6);
  TrackBar6->setValue(ZoomSliderPositionFor(PreviewZoom));
  TrackBar6->setToolTip(QString::number(PreviewZoom) + "%");
}

void TForm4::ResetPreviewPosition(int left, int top) {
  PanAnchor = {};
  PreviewLeft = left;
  PreviewTop = top;
}

void TForm4::ShowSourceInPreview() {
  const Bitmap24* source = SourcePicture();
  if (!source) return;
  PreviewCrop = PreviewSourceCrop(*source, {0, 0}, PreviewSide);
  DrawRawCrop(PreviewCrop, PreviewImage);
  Image2->update();
}

void TForm4::PlugIntoHost() {
  ProgramRenderHost& host = TheRenderHost();
  host.CurrentEffectOf = [this] { return Selection.CurrentEffect; };
  host.ParametersWindowVisible = [this] { return isVisible(); };
  host.PreviewBitmap = [this] { return &PreviewImage; };
  host.SliderWrite = [this](int slot, int value) {
    Selection.SetSliderValueSilently(slot, value);
    if (slot >= 0 && slot < SliderRowCount) SyncRow(slot);
  };
  host.PreviewRepaint = [this] { Image2->repaint(); };
}

void TForm4::BuildComponents() {
  MainMenu1 = new QMenuBar(this);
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
      if (syncing_) return;
      GuardedCall([&] { Selection.Rows[slot].SetPosition(v); });
      SyncRow(slot);
    });
    TrackBars[slot] = slider;
    auto* value = new TOptionLabel(this);
    value->setObjectName(valueNames[slot]);
    value->setGeometry(ValueLabelLeft, y + 16, 28, 20);
    ValueLabels[slot] = value;
  }
  ValueLabels[1]->OnClick = ValueLabels[1]->OnDoubleClick = [this] { Label6Click(); };
  ValueLabels[2]->OnClick = ValueLabels[2]->OnDoubleClick = [this] { Label7Click(); };
  Image4 = new QLabel("MAX", this);
  auto* image4 = new TOptionLabel("MAX", this);
  delete Image4;
  image4->OnClick = [this] { Image4Click(); };
  image4->setCursor(Qt::PointingHandCursor);
  image4->setStyleSheet("color: #ff9040; font-weight: bold; font-size: 9px;");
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
    label->OnClick = [b = box] { b->click(); };
  };
  option(CheckBox2, Label11, 76, optTop);
  option(CheckBox3, Label12, 77, optTop + 28);
  option(CheckBox1, Label13, 78, optTop + 84);
  option(CheckBox4, Label14, 79, optTop + 112);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox3->setObjectName("CheckBox3");
  CheckBox1->setObjectName("CheckBox1");
  CheckBox4->setObjectName("CheckBox4");
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox2Click(); }); });
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBox3Click(); }); });
  UpDown1 = new TUpDown(this);
  UpDown1->move(150, optTop + 29);
  UpDown1->OnClick = [this] { UpDown1Click(); };
  UpDown1->OnMouseUp = [this] { UpDown1MouseUp(); };
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setGeometry(34, optTop + 54, 150, 22);
  ComboBox2->setFocusPolicy(Qt::NoFocus);
  for (int line : {108, 109, 110}) ComboBox2->addItem(QString::fromStdString(EnglishCatalogueLine(line)));
  ComboBox2->setPlaceholderText(QString::fromStdString(EnglishCatalogueLine(107)));
  ComboBox2->setEnabled(false);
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

  auto extra = [this](QPushButton*& b, int line, int y) {
    b = new QPushButton(QString::fromStdString(EnglishCatalogueLine(line)), this);
    b->setGeometry(464, y, 80, 34);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setPointSize(std::max(6, f.pointSize() - 2));
    b->setFont(f);
    b->hide();
  };
  extra(spSkinButton1, 176, PreviewTopEdge);
  extra(spSkinButton2, 177, PreviewTopEdge + 40);
  extra(Button6, 176, PreviewTopEdge);
  extra(Button7, 177, PreviewTopEdge + 40);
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
    if (Collapsed && Panel1->isVisible() && !Panel1->property("animating").toBool()) Image8MouseEnter();
  };

  Go_Button = new QPushButton(this);
  Go_Button->setGeometry(0, ClientHeight + 100, 10, 10);  // below the client area, never seen
  connect(Go_Button, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button6Click(); }); });

  ListBox1 = new TEffectListWidget(Selection, this);
  ListBox1->move(12, MenuHeight + 48);
  ListBox1->resize(322, ListBox1->sizeHint().height());
  ListBox1->hide();
  ListBox1->LightStyle = [this] { return LightStyle && LightStyle(); };
  ListBox1->AfterModelChange = [this] { SyncFromModel(); };
  ListBox1->PlaceThumbnail = [this](QPoint mouse) {
    if (Form16) Form16->PlaceBeside(x() + ListBox1->x() + ListBox1->width() + 10, mouse.y());
  };
  ListBox1->ShowThumbnail = [](int image) {
    if (Form16) Form16->SetImageIndex(image);
  };

  // Windows that are only shells so far open from nowhere.
  if (!TForm5::Built)
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, Label13, Button2}) MarkNotInThisVersion(w);
  if (!TForm9::Built)
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox4, Label14, Button3}) MarkNotInThisVersion(w);
  if (!TForm14::Built)
    for (QWidget* w : std::initializer_list<QWidget*>{Image11, Image10}) MarkNotInThisVersion(w);

  Timer1 = new TTimer(this);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  Timer2 = new TTimer(this);
  Timer2->OnTimer = [this] { Timer2Timer(); };
  PlaceCornerIcons();
}

void TForm4::BindModel() {
  TEffectSelectionHooks& h = Selection.Hooks;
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
  // A choice made through the model (the script runner's) names the
  // effect at once: the history and the proposed file name read the field.
  h.ListChanged = [this] {
    if (ListBox1) ListBox1->update();
    if (Edit1) SyncEffectName();
  };
}

// --- Model and widgets ------------------------------------------------------------------

void TForm4::SyncRow(int slot) {
  const SliderRow& row = Selection.Rows[slot];
  QSlider* s = TrackBars[slot];
  const bool was = syncing_;
  syncing_ = true;
  s->setRange(row.Min(), row.Max());
  s->setTickInterval(row.Frequency());
  s->setValue(row.Position());
  syncing_ = was;
  CaptionLabels[slot]->setText(QString::fromStdString(row.Caption));
  ValueLabels[slot]->setText(QString::fromStdString(row.ValueText));
  s->setVisible(row.Visible);
  CaptionLabels[slot]->setVisible(row.Visible);
  ValueLabels[slot]->setVisible(row.Visible);
}

void TForm4::SyncEffectName() {
  // The field shows the name from its start, without the list's padding.
  const QString name = QString::fromStdString(Selection.Edit1Text()).trimmed();
  if (Edit1->text() != name) {
    Edit1->setText(name);
    Edit1->setCursorPosition(0);
  }
}

void TForm4::SyncFromModel() {
  for (int slot = 0; slot < SliderRowCount; ++slot) SyncRow(slot);
  SyncEffectName();
  CheckBox6->setVisible(Selection.CheckBox6Visible);
  CheckBox8->setVisible(Selection.CheckBox8Visible);
  Button6->setVisible(Selection.Button6Visible);
  Button7->setVisible(Selection.Button7Visible);
  if (ListBox1->isVisible() != Selection.ListVisible) {
    ListBox1->setVisible(Selection.ListVisible);
    if (Selection.ListVisible) ListBox1->raise();
  }
  ListBox1->update();
  if (Form16) {
    if (Selection.PopupVisible && !Form16->isVisible()) Form16->show();
    if (!Selection.PopupVisible && Form16->isVisible()) Form16->hide();
  }
}

void TForm4::Edit1Click() {
  Selection.ShowPreview = Form16 && Form16->ShowPreview;
  Selection.Edit1Click();
  SyncFromModel();
}

bool TForm4::Busy() const { return Form1 && Form1->Busy; }

void TForm4::SetAbort() { TheRenderHost().SetAbortRendering(); }

void TForm4::ArmPreview(int ms) { Timer1->SetInterval(ms); }

void TForm4::LengthenPreview(int step, int cap) { Timer1->SetInterval(LengthenedDelay(Timer1->Interval(), step, cap)); }

const Bitmap24* TForm4::SourcePicture() const { return Form1 ? &Form1->Image1 : nullptr; }

TEffectParameters TForm4::EffectParameters() const {
  TEffectParameters p;
  Selection.FillSliderValues(p);
  p.SoftenEdges = CheckBox2->isChecked();
  p.UseFrame = CheckBox1->isChecked();
  p.UseTexture = CheckBox3->isChecked();
  p.TextureIndex = std::max(TextureIndex, 0);
  p.TextureStrength = std::max(TextureStrength, 0);
  p.UseText = CheckBox4->isChecked();
  p.UseCustomBrush = CheckBox5->isChecked();
  p.DoubleBrushSize = CheckBox6->isChecked();
  p.DoubleBrushSize3D = CheckBox8->isChecked();
  p.MaxBoost = MaxBoostActive();
  return p;
}

QString TForm4::EffectName() const { return Edit1->text(); }

bool TForm4::MaxBoostActive() const {
  const TEffectId e = Selection.CurrentEffect;
  if (e == 22 || e == 25) return Selection.Rows[1].ValueText == "MAX";
  if (e == 15) return Selection.Rows[2].ValueText == "MAX";
  return false;
}

// --- Slider rows -------------------------------------------------------------------------

void TForm4::TrackBarChange(int slot) {
  SyncRow(slot);
  if ((slot == 1 || slot == 2) && Image4->isVisible() && Image4->y() == ValueLabels[slot]->y() - 8)
    Image4->move(Selection.Rows[slot].Position() < 100 ? 469 : 466, Image4->y());
  if (Selection.Selecting()) return;  // the selection arms the preview itself
  if (!LeftButtonDown()) {
    SetAbort();
    ArmPreview(PreviewDelay::SliderReleased);
  }
}

void TForm4::TBMouseUp(int) {
  Go_Button->setFocus();
  // The drag's changes came with the button held: the release starts the preview.
  SetAbort();
  ArmPreview(PreviewDelay::SliderReleased);
}

void TForm4::CaptionDblClick(int slot) {
  const TEffectId e = Selection.CurrentEffect;
  if (e < 0 || e >= EffectCount) return;
  Selection.ParamValues[e][slot] = Selection.ParamDefaults[e][slot];
  Selection.Rows[slot].SetPosition(Selection.ParamDefaults[e][slot]);
  Selection.Edit1Change();
  SyncFromModel();
}

void TForm4::SetMaxLabel(int slot, int position) {
  SetAbort();
  Selection.Rows[slot].SetPosition(position);
  Selection.Rows[slot].ValueText = "MAX";
  SyncRow(slot);
  ArmPreview(PreviewDelay::MaxLabel);
}

void TForm4::Label6Click() {
  const TEffectId e = Selection.CurrentEffect;
  if (e == 22 || e == 25) SetMaxLabel(1, 255);
}

void TForm4::Label7Click() {
  if (Selection.CurrentEffect == 15) SetMaxLabel(2, 100);
}

void TForm4::Image4Click() {
  if (Image4->y() == ValueLabels[1]->y() - 8)
    Label6Click();
  else
    Label7Click();
}

// --- Finishing options --------------------------------------------------------------------

void TForm4::CheckBox2Click() { LengthenPreview(PreviewDelay::OptionStep, PreviewDelay::OptionCap); }

void TForm4::CheckBox3Click() {
  ComboBox2->setEnabled(CheckBox3->isChecked());
  LengthenPreview(PreviewDelay::OptionStep, PreviewDelay::OptionCap);
}

void TForm4::ComboBox2Change() {
  CheckBox3->setChecked(true);
  ComboBox2->setEnabled(true);
  TextureStrength = ComboBox2->currentIndex();
  LengthenPreview(PreviewDelay::OptionStep, PreviewDelay::OptionCap);
}

void TForm4::WriteTextureLabel() {
  Label12->setText(InterfaceMessages.TextureCaption + " " + QString::number(UpDown1->Position + 1) +
                   "  ");
}

void TForm4::CopyTextureTile(int position) {
  const Bitmap24* sheet = TheRenderHost().BuiltInPicture("Form4ImageList1");
  if (!sheet || !Form1) return;
  Form1->Image4.SetSize(256, 256);
  ExtractBrushTile(*sheet, Form1->Image4, 256, 256, position % 5, position / 5);
}

void TForm4::UpDown1Click() {
  CheckBox3->setChecked(true);
  ComboBox2->setEnabled(true);
  CopyTextureTile(UpDown1->Position);
  WriteTextureLabel();
  LengthenPreview(PreviewDelay::SpinnerClickStep, PreviewDelay::SpinnerClickCap);
}

void TForm4::UpDown1MouseUp() {
  TextureIndex = UpDown1->Position;
  CopyTextureTile(UpDown1->Position);
  WriteTextureLabel();
  LengthenPreview(PreviewDelay::SpinnerReleaseStep, PreviewDelay::SpinnerReleaseCap);
}

// --- Extra controls of single effects ---------------------------------------------------------

void TForm4::CheckBox6Click() {
  Go_Button->setFocus();
  ArmPreview(PreviewDelay::DoubleSizeBox);
}

void TForm4::CheckBox8MouseUp() { ArmPreview(PreviewDelay::DoubleSizeBox); }

void TForm4::spSkinButton1Click() {
  hide();
  // The window comes back whatever happens below.
  struct ShowAgain {
    TForm4* form;
    ~ShowAgain() { form->show(); }
  } showAgain{this};
  QString folder;
  if (Form1 && !Form1->BrushFolder.isEmpty() && QDir(Form1->BrushFolder).exists()) folder = Form1->BrushFolder;
  SetAbort();
  Pump::PumpEvents();
  const QString path = ChooseFile(false, PictureOpenFilter, QString(), folder);
  if (path.isEmpty()) return;
  try {
    const Bitmap24 picture = ReadNamedBrushPicture<Bitmap24>(path, true, DecodePng, DecodeWithQt, DecodeJpegBytes);
    Bitmap24 square = CustomBrushSquare(picture);
    if (Repository) Repository->CustomBrush = std::move(square);
  } catch (const std::exception& e) {
    Dialogs::ShowError(e.what());
    return;
  }
  CheckBox5->setChecked(true);
  ArmPreview(PreviewDelay::CustomBrush);
  if (Form1) Form1->BrushFolder = QFileInfo(path).absolutePath();
}

void TForm4::spSkinButton2Click() {
  SetAbort();
  Pump::PumpEvents();
  if (CheckBox5->isChecked()) {
    CheckBox5->setChecked(false);
    ArmPreview(PreviewDelay::CustomBrush);
  }
}

void TForm4::Button6Click() {
  const QString path = ChooseFile(false, TransparentPngFilter, QString(), Form1 ? Form1->BrushFolder : QString());
  if (path.isEmpty()) return;
  try {
    Bitmap32 brush = ReadNamedBrushPicture<Bitmap32>(path, false, DecodePngRgba, DecodeRgba, DecodeRgba);
    if (Repository) Repository->PaintBrush3D = std::move(brush);
  } catch (const std::exception& e) {
    Dialogs::ShowError(e.what());
    return;
  }
  ArmPreview(PreviewDelay::Brush3D);
}

void TForm4::Button4Click() {
  if (Form1) Form1->SetBrushMode(!Form1->BrushMode);
}

void TForm4::Button7Click() {
  if (Repository) Repository->RestoreStandardPaintBrush3D();
  ArmPreview(PreviewDelay::Brush3D);
}

// --- Frame, text, "Draw!" --------------------------------------------------------------------

void TForm4::ShowModally(QWidget* window) { ShowWindowModally(window); }

void TForm4::Button2Click() {
  if (!TForm5::Built) return;
  CheckBox1->setChecked(true);
  hide();
  ShowModally(Form5);
  show();
}

void TForm4::Button3Click() {
  if (!TForm9::Built) return;
  CheckBox4->setChecked(true);
  if (Form2 && Form2->isVisible()) {
    hide();
    ShowModally(Form9);
    show();
  } else if (Form9) {
    Form9->show();
    Form9->raise();
  }
}

void TForm4::SpeedButton1Click() {
  if (Form2 && Form2->isVisible()) {
    close();
    return;
  }
  SetAbort();
  if (RequestDraw && !RequestDraw()) {
    close();  // the batch window opened meanwhile
    return;
  }
  hide();
  if (Form1) {
    Form1->raise();
    Form1->activateWindow();
  }
}

// --- Parameter files --------------------------------------------------------------------------

QString TForm4::ChooseFile(bool save, const char* filter, const QString& presetName, const QString& folder) {
  TFileDialogRequest request;
  request.Save = save;
  request.Filter = filter;
  request.FileName = presetName;
  request.Folder = folder;
  const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request);
  return choice ? choice->Path : QString();
}

void TForm4::Saveparameters1Click() {
  const QString path = ChooseFile(true, CurrentLanguageTable().Line(114).toStdString().c_str(),
                                  QString::fromUtf8(DefaultParameterFileName.data(), DefaultParameterFileName.size()),
                                  QString());
  if (path.isEmpty()) return;
  const TParameterFileOutcome outcome = SaveParameterFile(Selection, path.toStdString());
  if (!outcome.Ok) Dialogs::ShowError(outcome.Message);
}

void TForm4::Loadparameters1Click() {
  const QString path = ChooseFile(false, CurrentLanguageTable().Line(114).toStdString().c_str(), QString(), QString());
  if (path.isEmpty()) return;
  const TParameterFileOutcome outcome = LoadParameterFile(Selection, path.toStdString());
  SyncFromModel();
  if (!outcome.Ok) Dialogs::ShowMessage(outcome.Message);
}

void TForm4::Resetparameters1Click() {
  ResetParameters(Selection);
  SyncFromModel();
}

// --- The preview -------------------------------------------------------------------------------

void TForm4::ShowExtraControls(TEffectId effect) {
  Selection.CheckBox6Visible = effect == 15;
  Selection.CheckBox8Visible = Selection.Button6Visible = Selection.Button7Visible = effect == 28;
  spSkinButton1->setVisible(effect == 15 || effect == 20);
  spSkinButton2->setVisible(effect == 15 || effect == 20);
  const int maxSlot = effect == 15 ? 2 : (effect == 22 || effect == 25) ? 1 : -1;
  if (maxSlot >= 0) {
    QLabel* label = ValueLabels[maxSlot];
    Image4->move(Selection.Rows[maxSlot].Position() < 100 ? 469 : 466, label->y() - 8);
    Image4->show();
    Image4->raise();
    label->setCursor(Qt::PointingHandCursor);
  }
}

void TForm4::SetClientWidth(int w) {
  if (width() != w) resize(w, height());
}

void TForm4::Timer1Timer() {
  // A stale preview is never left on screen: while a render is being
  // stopped or another preview runs, the tick stays armed and tries again.
  if (TheRenderHost().AbortRendering() || PreviewInProgress()) return;
  Timer1->SetInterval(0);
  if (LeftButtonDown() || Busy() || !isVisible() || !SourcePicture()) return;
  if (Form1) Form1->FinishingBusy = false;

  PreviewBusy = Selection.CurrentEffect;
  SetPreviewRunning(true);
  struct EndOfPreview {
    TForm4* form;
    ~EndOfPreview() {
      form->PreviewBusy = 0;
      form->SetPreviewRunning(false);
    }
  } endOfPreview{this};
  ProgramRenderHost& host = TheRenderHost();

  const int side = PreviewCropSide(PreviewZoom);
  CropSide = side;
  Bitmap24 s = PreviewSourceCrop(*SourcePicture(), PreviewOrigin, side);
  PreviewImage.Canvas.Brush.Color = clWhite;
  DrawRawCrop(s, PreviewImage);
  PreviewCrop = Bitmap24();
  Pump::PumpEvents();
  PreviewCrop = Bitmap24(side, side);
  Pump::PumpEvents();
  DrawPreviewFrame(PreviewImage);
  Image2->repaint();
  Pump::PumpEvents();

  if (Form1) Selection.CurrentEffect = PreviewEffectFor(Selection.CurrentEffect, Form1->Image1.Width(),
                                                        Form1->Image2.Width());
  const TEffectId effect = Selection.CurrentEffect;
  if (!Collapsed) SetClientWidth(ParametersClientWidth(effect));
  CaptionLabels[0]->show();
  CaptionLabels[1]->show();
  Image4->hide();
  ValueLabels[1]->unsetCursor();
  ValueLabels[2]->unsetCursor();

  // Minimum brush size never above maximum brush size; a silent write, so
  // the tick neither stops itself nor arms the next one.
  if (effect == 15 && Selection.Rows[1].Position() < Selection.Rows[0].Position())
    Selection.SetSliderValueSilently(0, Selection.Rows[1].Position());
  Selection.ShowRowsOf(effect);
  ShowExtraControls(effect);
  SyncFromModel();

  TEffectParameters parameters = EffectParameters();
  const Bitmap24 resultCrop =
      effect == MergeEffect && Form1 ? PreviewSourceCrop(Form1->Image2, PreviewOrigin, side) : Bitmap24();
  TPreviewChainInput input{s, PreviewCrop, resultCrop, parameters, host};
  RunPreviewChain(effect, input);
  PreviewOutcomeToImage(PreviewCrop, PreviewImage, PreviewZoom, effect);
  Image2->repaint();
}

// --- Pan and zoom ------------------------------------------------------------------------------

void TForm4::Image2MouseDown(int x, int y) {
  Timer1->SetEnabled(false);
  SetAbort();
  Panning = true;
  PanAnchor = {x, y};
  PreviewZoom = PreviewZoomForSlider(TrackBar6->value());
}

void TForm4::PanStep(int x, int y) {
  const Bitmap24* source = SourcePicture();
  if (!source) return;
  PreviewOrigin = PanPreviewOrigin(PreviewOrigin, x - PanAnchor.X, y - PanAnchor.Y, PreviewZoom, source->Width(),
                                   source->Height());
  CropSide = PreviewCropSide(PreviewZoom);
  const Bitmap24 crop = PreviewSourceCrop(*source, PreviewOrigin, CropSide);
  DrawRawCrop(crop, PreviewImage);
  Image2->repaint();
  PanAnchor = {x, y};
  LengthenPreview(PreviewDelay::PanStep, PreviewDelay::PanStepCap);
}

void TForm4::Image2MouseMove(int x, int y) {
  if (Panning) PanStep(x, y);
}

void TForm4::Image2MouseUp() {
  Timer1->SetEnabled(true);
  Panning = false;
  Timer1->SetInterval(CappedDelay(Timer1->Interval(), PreviewDelay::PanEndCap));
}

void TForm4::TrackBar6Change() {
  PreviewZoom = PreviewZoomForSlider(TrackBar6->value());
  const int side = PreviewCropSide(PreviewZoom);
  PreviewOrigin = RecentreForZoom(PreviewOrigin, CropSide, side);
  CropSide = side;
  PanAnchor = {100, 100};
  const QString hint = QString::number(PreviewZoom) + "%";
  TrackBar6->setToolTip(hint);
  if (isVisible()) QToolTip::showText(QPoint(mapToGlobal(QPoint(437, 500)).x(), QCursor::pos().y() - 5), hint, this);
  const bool wasPanning = Panning;
  Panning = true;
  PanStep(100, 100);
  Panning = wasPanning;
  LengthenPreview(PreviewDelay::ZoomStep, PreviewDelay::ZoomCap);
}

// --- Collapse and restore ----------------------------------------------------------------------

void TForm4::PlayFrames(const std::vector<TCollapseFrame>& frames) {
  for (const TCollapseFrame& f : frames) {
    setGeometry(f.Left, f.Top, f.Side, f.Side);
    Panel1->setGeometry(rect());
    Image8->setGeometry(Panel1->rect());
    setWindowOpacity(f.Opacity / 255.0);
    Panel1->repaint();
    Pump::PumpEvents();
  }
}

void TForm4::Image7Click() {
  if (!Form1) return;
  SavedBounds = geometry();
  Snapshot = grab().toImage();
  Collapsed = true;
  Panel1->setGeometry(rect());
  Panel1->setProperty("animating", true);
  Image8->setGeometry(Panel1->rect());
  const Bitmap24 whole = BitmapFromImage(Snapshot);
  Bitmap24 thumb(ThumbnailSide, ThumbnailSide);
  StretchBilinear(whole, thumb);
  Image8->setPixmap(QPixmap::fromImage(Snapshot));
  const QPoint at = pos();
  setWindowFlag(Qt::FramelessWindowHint, true);
  MainMenu1->hide();
  Panel1->show();
  Panel1->raise();
  show();
  PlayFrames(CollapseFrames(at.x(), at.y(), Form1->x(), Form1->y()));
  setWindowOpacity(ThumbnailOpacity / 255.0);
  Image8->setPixmap(QPixmap::fromImage(ImageFromBitmap(thumb)));
  const TPoint corner = ThumbnailPosition(Form1->x(), Form1->y());
  setGeometry(corner.X, corner.Y, ThumbnailSide, ThumbnailSide);
  Panel1->setGeometry(rect());
  Image8->setGeometry(Panel1->rect());
  Image6->show();
  Image7->hide();
  Panel1->setProperty("animating", false);
}

void TForm4::Image8MouseEnter() {
  if (!Collapsed) return;
  RestoreFromThumbnail();
}

void TForm4::RestoreFromThumbnail() {
  if (!Form1) return;
  Panel1->setProperty("animating", true);
  Image8->setPixmap(QPixmap::fromImage(Snapshot));
  Panel1->setGeometry(rect());
  PlayFrames(RestoreFrames(SavedBounds.x(), SavedBounds.y(), Form1->x(), Form1->y()));
  setUpdatesEnabled(false);
  setWindowFlag(Qt::FramelessWindowHint, false);
  MainMenu1->show();
  Panel1->hide();
  const TPoint size = RestoredWindowSize(SavedBounds.width(), SavedBounds.height());
  setGeometry(SavedBounds.x(), SavedBounds.y(), size.X, size.Y);
  setUpdatesEnabled(true);
  show();
  setWindowOpacity(1.0);
  Collapsed = false;
  Panel1->setProperty("animating", false);
}

void TForm4::Image10Click() {
  if (!TForm14::Built) return;
  Image11->show();
  Image10->hide();
  if (Form1)
    if (QAction* a = Form1->Action("Dessin1")) a->trigger();
  if (Form14) {
    Form14->setAttribute(Qt::WA_ShowWithoutActivating, true);
    Form14->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Form14->show();
  }
}

void TForm4::ShowStyleArrow(int skin) {
  Image5->setVisible(skin == 1);
  Image3->setVisible(skin == 2);
  Image9->setVisible(skin == 3);
  for (TOptionLabel* arrow : {Image5, Image3, Image9}) arrow->setGeometry(Image5->geometry());
  ListBox1->update();
}

void TForm4::Label3Click() {
  if (!WebAddresses::HasSite()) return;
  if (OpenHomePage) OpenHomePage();
  close();
}

// --- Window events ------------------------------------------------------------------------------

void TForm4::RunFirstActivation() {
  if (!FirstActivation) return;
  FirstActivation = false;
  CopyTextureTile(UpDown1->Position);
  const Bitmap24* source = SourcePicture();
  if (source) {
    PreviewLeft = FirstActivationPreviewLeft(source->Width());
    CopyRect(PreviewImage, {1, 1, 199, 199}, *source,
             {PreviewLeft, PreviewTop, PreviewLeft + 199, PreviewTop + 199});
  }
  DrawPreviewFrame(PreviewImage, 4);
  Image2->update();
  EnsurePaintTextures(TheRenderHost());
  setWindowOpacity(1.0);
}

void TForm4::ApplyStartupParameterFileAt(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > (1u << 20)) {
    Dialogs::ShowMessage(ec ? FileNotFoundMessage.data() : "This is not a parameter file.");
    return;
  }
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  const TStartupParameterReading reading =
      ParseStartupParameterFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!reading.Ok) {
    Dialogs::ShowMessage(reading.Message);
    return;
  }
  ApplyStartupParameterFile(Selection, reading);
  FormActivate();
}

void TForm4::FormActivate() {
  UpDown1->Position = TextureIndex < 0 ? 0 : TextureIndex;
  TextureIndex = UpDown1->Position;
  ComboBox2->setCurrentIndex(TextureStrength < 0 ? 0 : TextureStrength);
  TextureStrength = ComboBox2->currentIndex();
  WriteTextureLabel();
  RunFirstActivation();
}

void TForm4::FormShow() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const int screenHeight = screen->availableGeometry().bottom() + 1;
    if (y() + 600 > screenHeight) move(x(), std::max(0, screenHeight - 600));
  }
  if (!Collapsed) KeepWindowOnScreen(*this);
  const bool brushShowing = Form1 && Form1->BrushMode && Selection.CurrentEffect != MergeEffect;
  const Bitmap24* source = SourcePicture();
  if (!brushShowing && source) {
    CopyRect(PreviewImage, {1, 1, 199, 199}, *source, {PreviewLeft, PreviewTop, PreviewLeft + 199, PreviewTop + 199});
    Image2->update();
  }
  Go_Button->setFocus();
  Selection.FormShowSelection();
  SyncFromModel();
  // The window is shown at least once before anyone activates it; make it
  // visible then, not only at activation.
  RunFirstActivation();
  if (!brushShowing) ArmPreview(PreviewDelay::WindowShown);
}

void TForm4::showEvent(QShowEvent*) {
  if (Form1 && windowHandle() && Form1->windowHandle()) windowHandle()->setTransientParent(Form1->windowHandle());
  if (Panel1->property("animating").toBool()) return;
  GuardedCall([this] { FormShow(); });
}

void TForm4::hideEvent(QHideEvent*) {
  if (Selection.ListVisible) {
    Selection.HideList();
    SyncFromModel();
  }
}

void TForm4::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) GuardedCall([this] { FormActivate(); });
  QWidget::changeEvent(e);
}

void TForm4::closeEvent(QCloseEvent* e) {
  if (Busy() && !forceClose_) {
    SetAbort();
    ClosePending = true;
    Timer2->SetInterval(500);
    e->ignore();
    return;
  }
  forceClose_ = false;
  if (Form14 && Form14->isVisible()) Form14->close();
  if (PreviewBusy == 22) SetAbort();
  e->accept();
}

void TForm4::Timer2Timer() {
  Timer2->SetInterval(0);
  ClosePending = false;
  forceClose_ = true;
  close();
  forceClose_ = false;
}

void TForm4::moveEvent(QMoveEvent*) {
  if (isActiveWindow() && Form14 && Form14->isVisible()) {
    Form14->move(x() - Form14->frameGeometry().width(), y());
    KeepWindowOnScreen(*Form14);
  }
}

void TForm4::resizeEvent(QResizeEvent*) { PlaceCornerIcons(); }

void TForm4::PlaceCornerIcons() {
  if (!Image6) return;
  Image6->move(width() - 28, height() - 28);
  Image7->move(width() - 28, height() - 28);
  Image11->move(0, height() - 28);
  Image10->move(0, height() - 28);
  Label3->setGeometry(width() / 2 - 40, height() - 22, 80, 18);
  Label3->setAlignment(Qt::AlignCenter);
  MainMenu1->setGeometry(0, 0, width(), MenuHeight);
}

void TForm4::mouseMoveEvent(QMouseEvent*) {
  if (Selection.ListVisible) {
    Selection.HideList();
    SyncFromModel();
  }
}

bool TForm4::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Insert:
      if (Busy()) return true;
      if (SwitchWindowStyle) SwitchWindowStyle();
      if (Form1) {
        Form1->resize(Form1->width() - 1, Form1->height());
        Form1->resize(Form1->width() + 1, Form1->height());
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!Busy()) Button6Click();
      return true;
    case Qt::Key_Escape:
      if (!Selection.ListVisible) return false;
      Selection.KeyEscape();
      SyncFromModel();
      return true;
    case Qt::Key_Up:
      Selection.KeyUp();
      SyncFromModel();
      return true;
    case Qt::Key_Down:
      Selection.KeyDown();
      SyncFromModel();
      return true;
    default:
      return false;
  }
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == Edit1 && type == QEvent::MouseButtonPress) {
    GuardedCall([this] { Edit1Click(); });
    return true;
  }
  if (watched == CheckBox8 && type == QEvent::MouseButtonRelease) {
    GuardedCall([this] { CheckBox8MouseUp(); });
    return false;
  }
  if (type == QEvent::MouseButtonRelease) {
    for (int slot = 0; slot < SliderRowCount; ++slot)
      if (watched == TrackBars[slot] && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Let the slider finish its own release first.
        QMetaObject::invokeMethod(this, [this, slot] { GuardedCall([&] { TBMouseUp(slot); }); },
                                  Qt::QueuedConnection);
        return false;
      }
    return false;
  }
  if (type != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  if (watched != this && watched != QApplication::focusWidget()) return false;
  bool used = false;
  GuardedCall([&] { used = FormKeyDown(static_cast<QKeyEvent*>(event)->key()); });
  return used;
}
