#include "mainwindow/U_Main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QTime>
#include <QToolTip>
#include <QWheelEvent>
#include <cstdlib>

#include "automation/U_batch.h"
#include "imaging/core/angle_table.h"
#include "imaging/core/random.h"
#include "languages/language_choice.h"
#include "mainwindow/U_Splash.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/busy_pictures.h"
#include "mainwindow/design_pictures.h"
#include "resources/builtin_pictures.h"
#include "mainwindow/pane.h"
#include "mainwindow/toolbar.h"
#include "mainwindow/version.h"
#include "mainwindow/window_placement.h"
#include "parameters/U_controls.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/idle.h"
#include "platform/modal_window.h"
#include "platform/pump.h"
#include "platform/startup_arguments.h"
#include "platform/taskbar.h"
#include "platform/timer.h"
#include "platform/version_check.h"
#include "platform/window_style.h"

TForm1* Form1 = nullptr;

int MenuFontSizeFor(int dpi) {
  if (dpi == 96) return 10;
  if (dpi == 120) return 9;
  return 7;
}

// The splitter between the panes (ResizeImage).
class TSplitterBar : public QWidget {
 public:
  explicit TSplitterBar(TForm1* form) : QWidget(form), form_(form) { setCursor(Qt::SplitHCursor); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(3, 0, 2, height()), palette().window().color().lighter(130));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    form_->ResizeImageMouseMove(e->position().toPoint().x(), e->buttons() & Qt::LeftButton);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->ResizeImageMouseUp(e->position().toPoint().x());
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { form_->ResizeImageDblClick(); }

 private:
  TForm1* form_;
};

namespace {

// The stop marker on the status bar, dragged along it.
class TStopMarker : public QWidget {
 public:
  explicit TStopMarker(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 12);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && Form1) Form1->StopCursorMouseDown();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (Form1) Form1->StopCursorMouseMove(x() + e->position().toPoint().x());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && Form1) Form1->StopCursorMouseUp();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(220, 70, 60));
    p.setPen(Qt::NoPen);
    const QPointF tri[3] = {QPointF(4, 2), QPointF(16, 2), QPointF(10, 11)};
    p.drawPolygon(tri, 3);
  }
};

// A label that reports clicks (the zoom read-out).
class TClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }
};

constexpr int StatusBarHeight = 22;

}  // namespace

// The commands whose code comes later: present and disabled until then.
const char* const TForm1::PendingCommands[] = {
    "Batch1", "Scripting1", "AjouterTexte1",
    "Coffee1", "Thx1", "Apropos1",
    nullptr};

TForm1::TForm1(QWidget* parent, TSplashForm* splash) : QWidget(parent, Qt::Window) {
  Form1 = this;
  setObjectName("Form1");
  setWindowTitle(QString(ProductName) + " " + VellumineVersion);
  IsForeground = [this] { return isActiveWindow(); };
  BuildActions();
  BuildComponents();
  BuildMenus();
  FormCreate(splash);
  BuildFileCommands();
  // The language actions, the first-run language steps and every text of
  // this window, in English until a language is applied.
  InstallLanguageChoice(*this);
  BuildPictureCommands();
  BuildWindowStyles();
  FinalStage.NormalizeTopmost = [] { NormalizeTopmostWindows(); };
  FinalStage.RestoreTopmost = [] { RestoreTopmostWindows(); };
}

TForm1::~TForm1() {
  FormDestroy();
  if (Form1 == this) Form1 = nullptr;
}

QAction* TForm1::Action(const QString& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void TForm1::PlugCommand(const QString& name, QObject* receiver, std::function<void()> run) {
  QAction* a = Action(name);
  if (!a) return;
  a->setEnabled(true);
  a->setToolTip(QString());
  if (run) connect(a, &QAction::triggered, receiver, [run = std::move(run)] { GuardedCall(run); });
}

QAction* TForm1::AddAction(const QString& name, const QString& caption, const QKeySequence& shortcut) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  addAction(a);  // shortcuts work whichever bar is shown
  actions_[name] = a;
  return a;
}

void TForm1::BuildActions() {
  AddAction("Ouvrir", "Open a picture", QKeySequence("Ctrl+O"));
  AddAction("Savedrawing1", "Save the drawing as...", QKeySequence("Ctrl+S"));
  AddAction("papierpeint1", "Set the drawing as wallpaper", QKeySequence("Ctrl+W"));
  AddAction("Impression1", "Print...", QKeySequence("Ctrl+P"));
  AddAction("Batch1", "Batch processing...", QKeySequence("Ctrl+B"));
  AddAction("Scripting1", "Script", QKeySequence("F5"));
  AddAction("Quitter1", "Quit", QKeySequence("Ctrl+Q"));
  AddAction("Cancel1", "Undo", QKeySequence("Ctrl+Z"));
  AddAction("Retablir1", "Redo", QKeySequence("Ctrl+Alt+Z"));
  AddAction("Copierpressepapier1", "Copy drawing to clipboard", QKeySequence("Ctrl+C"));
  AddAction("Collerpressepapier1", "Paste image from clipboard", QKeySequence("Ctrl+V"));
  AddAction("Dessin1", "Drawing parameters...", QKeySequence("F10"));
  AddAction("ModifySource1", "Modify source image", QKeySequence("F9"));
  AddAction("ResizeSource1", "Resize source image...", QKeySequence("Ctrl+R"));
  AddAction("AjouterTexte1", "Add text", QKeySequence("Ctrl+T"));
  AddAction("RotRight1", "Rotate right", QKeySequence("R"));
  AddAction("RotLeft1", "Rotate left", QKeySequence("L"));
  AddAction("Intervertir1", "Swap left and right images", QKeySequence("F12"));
  AddAction("AutoContrast1", "Automatic contrast and sharpening", QKeySequence("Ctrl+A"));
  AddAction("Invert1", "Invert colors", QKeySequence("Ctrl+I"));
  AddAction("CropSelection1", "Crop to selection");
  AddAction("Onlinehelp1", "Online help", QKeySequence("F1"));
  AddAction("Coffee1", "How about a coffee?", QKeySequence("F2"));
  AddAction("Check4update1", "Check for update", QKeySequence("Ctrl+U"));
  AddAction("Thx1", "Credits");
  AddAction("Apropos1", "About Vellumine");
  AddAction("CancelProcess1", "Cancel operation");
  AddAction("Savecurrentimage1", "Save the drawing as...");

  auto* styles = new QActionGroup(this);
  for (const auto& [name, caption] : {std::pair{"Carbon2", "Charcoal"}, std::pair{"Slate2", "Slate"},
                                      std::pair{"Obsidian2", "Obsidian"}}) {
    QAction* a = AddAction(name, caption);
    a->setCheckable(true);
    styles->addAction(a);
  }
  actions_["Carbon2"]->setChecked(true);

  static const char* const languages[][2] = {
      {"Anglais1", "English"},      {"Francais1", "Français"},  {"Allemand1", "Deutsch"},
      {"Italien1", "Italiano"},     {"Russe1", "Русский"},      {"Polonais1", "Polski"},
      {"Tcheque1", "Český"},        {"Finnois1", "Suomen"},     {"Hollandais1", "Nederlands"},
      {"Roumain1", "Română"},       {"Arabe1", "العربية"},      {"Espagnol1", "Español"},
      {"Afrikaans2", "Afrikaans"},  {"Suedois1", "Svenska"},    {"Grec1", "Ελληνικά"},
      {"Letton1", "Latviešu valoda"}, {"Turc1", "Türkçe"},      {"Hongrois1", "Magyar"},
      {"Chinois1", "中文"},         {"Serbe1", "Serbian"},      {"Portugais1", "Português"},
      {"Japonais1", "日本語"},      {"Coreen1", "한국어/조선말"}};
  auto* group = new QActionGroup(this);
  for (const auto& l : languages) {
    QAction* a = AddAction(l[0], QString::fromUtf8(l[1]));
    a->setCheckable(true);
    group->addAction(a);
  }

  for (const char* const* name = PendingCommands; *name; ++name) {
    actions_[*name]->setEnabled(false);
    actions_[*name]->setToolTip(NotInThisVersionHint);
  }
  connect(actions_["Cancel1"], &QAction::triggered, this, [this] { GuardedCall([this] { Annuler1Click(); }); });
  connect(actions_["Retablir1"], &QAction::triggered, this, [this] { GuardedCall([this] { Rtablir1Click(); }); });
  connect(actions_["CancelProcess1"], &QAction::triggered, this,
          [this] { GuardedCall([this] { Canceloperation1Click(); }); });
  connect(actions_["CropSelection1"], &QAction::triggered, this, [this] {
    GuardedCall([this] {
      if (!Busy) CropStart();
    });
  });

  // Tool-bar buttons 1..14 run these commands.
  toolbarActions_ = {{1, "Ouvrir"},          {2, "Savedrawing1"},   {3, "Copierpressepapier1"},
                     {4, "Collerpressepapier1"}, {5, "Cancel1"},   {6, "Retablir1"},
                     {7, "CropSelection1"},  {8, "ModifySource1"},  {9, "Dessin1"},
                     {10, "AjouterTexte1"},  {11, "Impression1"},   {12, "Apropos1"},
                     {13, "Onlinehelp1"},    {14, "Coffee1"}};
}

void TForm1::BuildMenus() {
  ActionMainMenuBar1 = new QMenuBar(this);
  ActionMainMenuBar1->setObjectName("ActionMainMenuBar1");
  ActionMainMenuBar1->setNativeMenuBar(false);
  QMenu* file = ActionMainMenuBar1->addMenu("File");
  file->setObjectName("File1");
  for (const char* n : {"Ouvrir", "Savedrawing1", "papierpeint1", "Impression1"}) file->addAction(Action(n));
  file->addSeparator();
  file->addAction(Action("Batch1"));
  file->addAction(Action("Scripting1"));
  file->addSeparator();
  file->addAction(Action("Quitter1"));

  QMenu* edit = ActionMainMenuBar1->addMenu("Edit");
  edit->setObjectName("Edit1");
  for (const char* n : {"Cancel1", "Retablir1", "Copierpressepapier1", "Collerpressepapier1"})
    edit->addAction(Action(n));
  edit->addSeparator();
  for (const char* n : {"Dessin1", "ModifySource1", "ResizeSource1", "AjouterTexte1"}) edit->addAction(Action(n));
  edit->addSeparator();
  for (const char* n : {"RotRight1", "RotLeft1", "Intervertir1", "AutoContrast1", "Invert1"})
    edit->addAction(Action(n));

  QMenu* help = ActionMainMenuBar1->addMenu("Help");
  help->setObjectName("About1");
  help->addAction(Action("Onlinehelp1"));
  help->addAction(Action("Coffee1"));
  QMenu* languages = help->addMenu("Change language...");
  languages->setObjectName("Changelangage1");
  for (const char* n : {"Anglais1", "Francais1", "Allemand1", "Italien1", "Russe1", "Polonais1", "Tcheque1",
                        "Finnois1", "Hollandais1", "Roumain1", "Arabe1", "Espagnol1", "Afrikaans2", "Suedois1",
                        "Grec1", "Letton1", "Turc1", "Hongrois1", "Chinois1", "Serbe1", "Portugais1",
                        "Japonais1", "Coreen1"})
    languages->addAction(Action(n));
  QMenu* styles = help->addMenu("Change window style");
  styles->setObjectName("Changewindowstyle1");
  for (const char* n : {"Carbon2", "Slate2", "Obsidian2"}) styles->addAction(Action(n));
  help->addSeparator();
  help->addAction(Action("Check4update1"));
  help->addAction(Action("Thx1"));
  help->addAction(Action("Apropos1"));

  // A command not in this version says so.
  for (QMenu* m : {file, edit, help, languages, styles}) m->setToolTipsVisible(true);

  // The processing bar replaces the main bar while progress shows.
  ActionMainMenuBar2 = new QMenuBar(this);
  ActionMainMenuBar2->setObjectName("ActionMainMenuBar2");
  ActionMainMenuBar2->setNativeMenuBar(false);
  ActionMainMenuBar2->addAction(Action("CancelProcess1"));
  ActionMainMenuBar2->addAction(Action("Savecurrentimage1"));

  PopupActionBar1 = new QMenu(this);
  PopupActionBar1->setObjectName("PopupActionBar1");
  PopupActionBar1->addAction(Action("Ouvrir"));
  PopupActionBar1->addAction(Action("Collerpressepapier1"));
  connect(PopupActionBar1, &QMenu::aboutToShow, this, &TForm1::PopupActionBar1Popup);
  PopupActionBar2 = new QMenu(this);
  PopupActionBar2->setObjectName("PopupActionBar2");
  PopupActionBar2->addAction(Action("Savedrawing1"));
  PopupActionBar2->addAction(Action("Copierpressepapier1"));
  PopupActionBar2->addAction(Action("Intervertir1"));

  // The pop-ups open on the press, by the panes' handlers.
  ScrollBox1->OnMouseDown = [this](const TPaneMouse& m) { GuardedCall([&] { Image1MouseDown(m); }); };
  ScrollBox1->OnMouseMove = [this](const TPaneMouse& m) { GuardedCall([&] { Image1MouseMove(m); }); };
  ScrollBox1->OnMouseUp = [this](const TPaneMouse& m) { GuardedCall([&] { Image1MouseUp(m); }); };
  ScrollBox1->OnDoubleClick = [this](const TPaneMouse&) { GuardedCall([&] { Image1DblClick(); }); };
  ScrollBox2->OnMouseDown = [this](const TPaneMouse& m) { GuardedCall([&] { Image2MouseDown(m); }); };
  ScrollBox2->OnMouseMove = [this](const TPaneMouse& m) { GuardedCall([&] { Image2MouseMove(m); }); };
  ScrollBox2->OnMouseUp = [this](const TPaneMouse& m) { GuardedCall([&] { Image2MouseUp(m); }); };
  ScrollBox2->OnDoubleClick = [this](const TPaneMouse&) { GuardedCall([&] { Image2DblClick(); }); };
}

void TForm1::BuildComponents() {
  ScrollBox1 = new TPane(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox2 = new TPane(this);
  ScrollBox2->setObjectName("ScrollBox2");
  ScrollBox1->WorkRunning = ScrollBox2->WorkRunning = [this] { return Busy; };
  ScrollBox2->setToolTip("");
  ResizeImage = new TSplitterBar(this);
  ResizeImage->setObjectName("ResizeImage");

  Panel1 = new TToolbarPanel(this);
  Panel1->setObjectName("Panel1");
  const char* hints[17] = {"Open a picture", "Save the drawing as...", "Copy drawing to clipboard",
                           "Paste image from clipboard", "Undo", "Redo", "Crop to selection",
                           "Modify source image", "Drawing parameters...", "Add text", "Print...",
                           "About Vellumine", "Online help", "How about a coffee?", "zoom \u2013",
                           "zoom 100%", "zoom +"};
  for (int i = 0; i < 17; ++i) Panel1->Hints[i] = QString::fromUtf8(hints[i]);
  Panel1->ButtonEnabled = [this](int b) {
    const auto it = toolbarActions_.find(b);
    return it == toolbarActions_.end() || Action(it->second)->isEnabled();
  };
  Panel1->OnPress = [this](int b, Qt::MouseButton m) { GuardedCall([&] { ToolbarPress(b, m); }); };
  Panel1->OnRelease = [this](int b, Qt::MouseButton m) { GuardedCall([&] { ToolbarRelease(b, m); }); };
  Panel1->OnMove = [this](QPoint pos) {
    // Moving more than 10 pixels beside the zoom edit hides it.
    if (SkinEdit1->isVisible() &&
        (pos.x() < SkinEdit1->x() - 10 || pos.x() > SkinEdit1->x() + SkinEdit1->width() + 10))
      HideZoomEdit();
  };

  auto* label2 = new TClickLabel("100 %", Panel1);
  label2->OnClick = [this] { Label2Click(); };
  Label2 = label2;
  Label2->setObjectName("Label2");
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label2->setFixedSize(56, 20);
  SkinEdit1 = new QLineEdit(Panel1);
  SkinEdit1->setObjectName("SkinEdit1");
  SkinEdit1->setFixedSize(56, 22);
  SkinEdit1->setMaxLength(9);
  SkinEdit1->hide();
  SkinEdit1->installEventFilter(this);

  TrackBar3 = new QSlider(Qt::Horizontal, this);
  TrackBar3->setObjectName("TrackBar3");
  TrackBar3->setRange(MinZoom, MaxZoom);
  TrackBar3->setValue(100);
  TrackBar3->hide();
  connect(TrackBar3, &QSlider::valueChanged, this, [this] { GuardedCall([this] { TrackBar3Change(); }); });

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(StatusBarHeight);
  Label1 = new QLabel(SourceName, Panel2);
  Label1->setGeometry(8, 2, 600, StatusBarHeight - 4);
  Label3 = new QLabel("0%", Panel2);
  Label3->hide();
  Label4 = new QLabel(Panel2);
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ProgressBar1 = new QProgressBar(Panel2);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  StopCursor = new TStopMarker(Panel2);
  StopCursor->setObjectName("StopCursor");
  StopPercentEdit = new QLabel("100", Panel2);
  StopPercentEdit->setObjectName("StopPercentEdit");
  StopCursor->hide();
  StopPercentEdit->hide();

  Image6 = new QLabel(this);
  Image6->setObjectName("Image6");
  Image6->hide();
  if (QMovie* bar = ShowBusyBarIn(*Image6)) bar->start();
  Image7 = new QLabel(this);
  Image7->setObjectName("Image7");
  Image7->setPixmap(VeilPicture());
  Image7->setScaledContents(true);
  Image7->hide();

  Timer1 = new TTimer(this);
  Timer2 = new TTimer(this);
  Timer3 = new TTimer(this);
  AccelTimer = new TTimer(this);
  MaxForm1Timer = new TTimer(this, 25, false);
  PercentTimer = new TTimer(this, 0, false);
  Timer2->OnTimer = [this] { Timer2Timer(); };
  Timer3->OnTimer = [this] { Timer3Timer(); };
  AccelTimer->OnTimer = [this] { AccelTimerTimer(); };
  MaxForm1Timer->OnTimer = [this] { MaxForm1TimerTimer(); };

  ScrollBox1->OnMouseEnter = [this] {
    HideZoomEdit();
    Panel1->HideToolbarHighlight();
  };
  ScrollBox2->OnMouseEnter = [this] {
    HideZoomEdit();
    Panel1->HideToolbarHighlight();
    Image2MouseEnter();
  };
}

void TForm1::FormCreate(TSplashForm* splash) {
  // The processing bar stays hidden until progress shows.
  ActionMainMenuBar2->hide();
  ActionMainMenuBar1->show();

  HasTaskbarProgress = Taskbar::Available();
  Idle::SetHandler([this] { AppIdle(); });

  // Hidden pictures the effects read.
  Image3 = DecodeBuiltInPicture("Image3.jpg");
  PencilImage = DecodeBuiltInPicture("PencilImage.jpg");
  BrushImage = DecodeBuiltInPicture("BrushImage.jpg");
  Watercolor_Texture = DecodeBuiltInPicture("Watercolor_Texture.jpg");
  Impasto_Texture2 = DecodeBuiltInPicture("Impasto_Texture2.jpg");

  QPalette hints = QToolTip::palette();
  hints.setColor(QPalette::ToolTipBase, QColor(0xED, 0xED, 0xED));
  hints.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(hints);
  qApp->installEventFilter(this);  // key preview

  ScrollBox1->setCursor(Qt::OpenHandCursor);
  ScrollBox2->setCursor(Qt::OpenHandCursor);

  Image4 = DecodeBuiltInPicture("Image4.bmp");
  LoadDesignPictures(Image1, Image2);
  SourceWidth = Image1.Width();
  SourceHeight = Image1.Height();
  ResultWidth = Image2.Width();
  ResultHeight = Image2.Height();
  ScrollBox1->SetPicture(&Image1);
  ScrollBox2->SetPicture(&Image2);
  ScrollBox1->SetPictureSize(SourceWidth, SourceHeight);
  ScrollBox2->SetPictureSize(ResultWidth, ResultHeight);

  FillAngleTable();

  const QScreen* screen = QGuiApplication::primaryScreen();
  menuFontSize_ = MenuFontSizeFor(screen ? qRound(screen->logicalDotsPerInch()) : 96);
  QFont menuFont = font();
  menuFont.setPointSize(menuFontSize_);
  ActionMainMenuBar1->setFont(menuFont);
  ActionMainMenuBar2->setFont(menuFont);

  if (SilentStart()) {
    // No taskbar entry; the window is never shown.
    setWindowFlag(Qt::Tool, true);
  } else {
    setMinimumSize(MainWindowMinWidth, MainWindowMinHeight);
  }

  if (splash) splash->Animate();

  History.Reset();
  SaveToHistory(1);
  SaveToHistory(2);
  Action("Cancel1")->setEnabled(false);
  Action("Retablir1")->setEnabled(false);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  InstallRenderHostParts();

  restorerId_ = AddGuardRestorer([this] {
    Busy = false;
    FinishingBusy = false;
    EndProgressDisplay();
  });
  resize(1000, 700);
  FormResize();
}

void TForm1::FormDestroy() {
  ResetLanguageState();
  RemoveRenderHostParts();
  if (restorerId_) RemoveGuardRestorer(restorerId_);
  restorerId_ = 0;
  qApp->removeEventFilter(this);
  Idle::SetHandler({});
}

bool TForm1::AbortRendering() const { return Form2 && Form2->AbortRendering; }
void TForm1::SetAbortRendering(bool value) {
  if (Form2) Form2->AbortRendering = value;
}

void TForm1::EndProgressDisplay() {
  ProgressBar1->hide();
  Label3->hide();
  Label1->show();
  ActionMainMenuBar2->hide();
  ActionMainMenuBar1->show();
  StopPercentEdit->show();
  StopCursor->show();
  Label4->show();
  if (HasTaskbarProgress) Taskbar::ClearProgress();
}

// --- The idle cycle ---------------------------------------------------------

void TForm1::RunFirstIdle() {
  firstIdleDone_ = true;  // the first-run steps never repeat, whatever fails
  const TRect desktop = AvailableScreenArea(this);
  TWindowBounds bounds = DefaultWindowBounds(desktop.Width(), desktop.Height());
  bounds.Left += desktop.Left;
  bounds.Top += desktop.Top;

  // Each step in its own guard: a failure is shown once and the rest goes on.
  GuardedCall([&] {
    if (FirstRun.LoadIniFile) FirstRun.LoadIniFile(bounds);
  });
  GuardedCall([&] {
    if (LanguageName == "void" && FirstRun.DetectLanguageFromLocale) FirstRun.DetectLanguageFromLocale();
    Pump::PumpEventsNow();
    if (FirstRun.SelectLanguageByName) FirstRun.SelectLanguageByName();
  });
  GuardedCall([&] {
    if ((SkinNumber == 2 || SkinNumber == 3) && FirstRun.ApplySavedStyle) FirstRun.ApplySavedStyle(SkinNumber);
  });
  ScrollBox1->update();
  ScrollBox2->update();
  setWindowOpacity(10 / 255.0);
  resize(width() - 1, height());
  resize(width() + 1, height());
  RandSeed = static_cast<uint32_t>(QTime::currentTime().msec());
  GuardedCall([&] {
    if (AutoUpdateCheck && FirstRun.IsOnline && FirstRun.IsOnline() && Random(3) < 1 && FirstRun.Check4Update2)
      FirstRun.Check4Update2();
  });
  setWindowOpacity(10 / 255.0);
  if (bounds.Width == -1) {
    MaxForm1Timer->SetEnabled(true);
  } else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
    PlaceOnScreen(bounds);
  }
  GuardedCall([&] {
    if (!FirstStartupArgument().isEmpty() && FirstRun.LoadImageatStartup) FirstRun.LoadImageatStartup();
  });
  if (!SilentStart()) {
    show();
    raise();
    activateWindow();
  }
  setWindowOpacity(1.0);
  mainWindowShown_ = true;
  CenterImages();
}

void TForm1::PlaceOnScreen(TWindowBounds bounds) {
  placedMargins_ = FrameMarginsOf(*this);
  const TWindowBounds b = FitWindowToArea(bounds, placedMargins_, AvailableScreenArea(this),
                                          std::max(MainWindowMinWidth, minimumWidth()),
                                          std::max(MainWindowMinHeight, minimumHeight()));
  move(b.Left, b.Top);
  resize(b.Width, b.Height);
  // The window manager's frame comes after the window is shown: fit again then.
  placementPending_ = placedMargins_ == TFrameMargins{};
}

void TForm1::RefitWhenFramed() {
  if (!placementPending_ || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  if (FrameMarginsOf(*this) == placedMargins_) return;
  PlaceOnScreen({x(), y(), width(), height()});
  placementPending_ = false;
}

void TForm1::AppIdle() {
  if (closeAfterWork_) {
    closeAfterWork_ = false;
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  }
  if (!firstIdleDone_) RunFirstIdle();
  RefitWhenFramed();
  // Freed picture blocks are kept only while work runs.
  PictureMemory::ReleasePool();

  if (mainWindowShown_ && (isVisible() || SilentStart())) {
    SetAbortRendering(false);
    if (!BrushMode) ManualBrushMask.Free();
    if (Form4) Form4->PreviewBusy = 0;
    PreviewRunning = false;
    Busy = false;
    FinishingBusy = false;
    if (ReshowParameters && IsForeground && IsForeground() && !(Form2 && Form2->isVisible()) && Form4) {
      Form4->show();
      ReshowParameters = false;
    }
  }

  const QPoint mouse = mapFromGlobal(QCursor::pos());
  if (!Panel1->geometry().contains(mouse)) Panel1->HideToolbarHighlight();
  const bool nearStatusBar = mouse.y() > Panel2->y() - 100;
  if (!ProgressBar1->isVisible()) {
    StopCursor->setVisible(nearStatusBar);
    StopPercentEdit->setVisible(nearStatusBar);
  }
}

void TForm1::MaxForm1TimerTimer() {
  MaxForm1Timer->SetEnabled(false);
  showMaximized();
}

// --- Layout -----------------------------------------------------------------

void TForm1::resizeEvent(QResizeEvent*) { FormResize(); }

void TForm1::FormResize() {
  const int cw = width(), ch = height();
  SplitterOffset = ClampSplitterOffset(SplitterOffset, cw);
  const int menuHeight = ActionMainMenuBar1 ? ActionMainMenuBar1->sizeHint().height() : 0;
  if (ActionMainMenuBar1) {
    ActionMainMenuBar1->setGeometry(0, 0, cw, menuHeight);
    ActionMainMenuBar2->setGeometry(0, 0, cw, menuHeight);
  }
  const TPaneLayout l =
      ComputePaneLayout(cw, ch, menuHeight, TToolbarPanel::PanelHeight, StatusBarHeight, SplitterOffset);
  auto toQ = [](const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); };
  ResizeImage->setGeometry(toQ(l.Splitter));
  Panel1->setGeometry(toQ(l.Toolbar));
  const int icon15 = Panel1->IconLeft(15);
  SkinEdit1->move(icon15 - 24 - SkinEdit1->width(), (TToolbarPanel::PanelHeight - SkinEdit1->height()) / 2);
  Label2->move(SkinEdit1->x(), (TToolbarPanel::PanelHeight - Label2->height()) / 2);
  ScrollBox2->setGeometry(toQ(l.ResultPane));
  ScrollBox1->setGeometry(toQ(l.SourcePane));
  ScrollBox1->SetHatchWidth(cw);
  ScrollBox2->SetHatchWidth(cw);
  ResizeImage->lower();
  CenterImages();
  Panel2->setGeometry(toQ(l.StatusBar));
  Label4->setGeometry(Panel2->width() - 308, 2, 300, StatusBarHeight - 4);
  ProgressBar1->setGeometry(8, 4, Panel2->width() / 2, StatusBarHeight - 8);
  Label3->setGeometry(Panel2->width() / 2 + 16, 2, 60, StatusBarHeight - 4);

  const TPanePicture result = ScrollBox2->Picture();
  Image6->move(ScrollBox2->x() + result.Left + result.Width / 2 - Image6->width() / 2,
               ScrollBox2->y() + result.Top + result.Height / 2 - Image6->height() / 2);
  Image7->setGeometry(ResultCoverRect());
  PlaceStopMarker();
  PlaceReflections();
  update();
}

QRect TForm1::ResultCoverRect() const {
  const TPanePicture result = ScrollBox2->Picture();
  const QRect picture(ScrollBox2->x() + result.Left, ScrollBox2->y() + result.Top, result.Width, result.Height);
  return picture.intersected(ScrollBox2->geometry());
}

void TForm1::PlaceStopMarker() {
  StopCursor->move(StopMarkerLeft(StopPercentage, Panel2->width(), Panel2->x()), -2 + 4);
  StopCursor->raise();
  StopPercentEdit->move(StopCursor->x() + 20, 3);
}

void TForm1::paintEvent(QPaintEvent*) {
  // The four frames one pixel outside the tool bar, the panes and the status bar.
  QPainter p(this);
  p.setPen(QColor(200, 196, 196));
  for (const QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(ScrollBox1),
                           static_cast<QWidget*>(ScrollBox2), Panel2})
    p.drawRect(w->geometry().adjusted(-1, -1, 0, 0));
  writezoomvalue();
}

// --- Centring, bounding and zoom --------------------------------------------

void TForm1::CenterImages() {
  for (TPane* pane : {ScrollBox1, ScrollBox2}) {
    const TPanePicture pic = pane->Picture();
    pane->SetPicturePosition(CenteredPosition(pane->width(), pic.Width),
                             CenteredPosition(pane->height(), pic.Height));
  }
  ScrollBox2->update();
  ScrollBox1->update();
}

void TForm1::BoundImages() {
  for (TPane* pane : {ScrollBox1, ScrollBox2}) {
    const TPanePicture pic = pane->Picture();
    pane->SetPicturePosition(BoundPosition(pic.Left, pane->width(), pic.Width),
                             BoundPosition(pic.Top, pane->height(), pic.Height));
  }
}

int TForm1::Zoom() const { return TrackBar3->value(); }
void TForm1::SetZoom(int z) { TrackBar3->setValue(ClampZoom(z)); }

void TForm1::TrackBar3Change() {
  const int z = Zoom();
  SkinEdit1->hide();
  if (!Busy) {
    struct Target {
      TPane* pane;
      int w, h;
    };
    for (const Target& t : {Target{ScrollBox1, ZoomedSize(SourceWidth, z), ZoomedSize(SourceHeight, z)},
                            Target{ScrollBox2, ZoomedSize(ResultWidth, z), ZoomedSize(ResultHeight, z)}}) {
      const TPanePicture old = t.pane->Picture();
      t.pane->SetPictureSize(t.w, t.h);
      // The centre stays where it was.
      t.pane->SetPicturePosition(old.Left - (t.w - old.Width) / 2, old.Top - (t.h - old.Height) / 2);
    }
    Label2->setText(QString::number(z) + " %");
    BoundImages();
    RefreshPanes();
  }
  SkinEdit1->setText(QString::number(z));
  writezoomvalue();
  if (BrushMode) BrushChanged();  // the ring follows the zoom
}

void TForm1::writezoomvalue() {
  if (isVisible()) Label2->setText(QString::number(Zoom()) + " %");
}

void TForm1::RefreshPanes() {
  ScrollBox1->update();
  ScrollBox2->update();
}

void TForm1::SetContinuousZoom(int interval) {
  Timer3->SetInterval(interval);
  // Shadows are left out while the zoom runs, so repaints keep up.
  ScrollBox1->SetShadowEnabled(!Timer3->Running());
  ScrollBox2->SetShadowEnabled(!Timer3->Running());
}

void TForm1::Timer3Timer() {
  if (Busy) return;
  SetZoom(ContinuousZoomStep(Zoom(), ZoomTicks, ZoomDirection));
  ++ZoomTicks;
}

void TForm1::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  if (BrushMode) {
    // In brush mode the wheel sizes the brush.
    if (Form13) Form13->FormMouseWheel(delta);
    e->accept();
    return;
  }
  SetZoom(Zoom() + (delta > 0 ? 5 : -5));
  e->accept();
}

void TForm1::Label2Click() {
  SkinEdit1->setText(QString::number(Zoom()));
  SkinEdit1->show();
  SkinEdit1->raise();
  SkinEdit1->setFocus();
  SkinEdit1->selectAll();
}

void TForm1::SkinEdit1KeyPress(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (const auto z = ParseTypedZoom(SkinEdit1->text().toStdString())) SetZoom(*z);
    HideZoomEdit();
  } else if (key == Qt::Key_Escape) {
    HideZoomEdit();
  }
}

void TForm1::HideZoomEdit() {
  if (!SkinEdit1->isVisible()) return;
  SkinEdit1->hide();
  setFocus();
}

// --- Pan inertia --------------------------------------------------------------

void TForm1::StartPanInertia(int vx, int vy) {
  PanVelocityX = vx;
  PanVelocityY = vy;
  AccelTimer->SetInterval(100);
}

void TForm1::AccelTimerTimer() {
  if (PanActive || TextDragActive || CropSelecting) return;
  if (PanInertiaEnds(PanVelocityX, PanVelocityY)) AccelTimer->SetInterval(0);  // this tick still moves
  for (TPane* pane : {ScrollBox1, ScrollBox2}) {
    const TPanePicture pic = pane->Picture();
    pane->SetPicturePosition(pic.Left + PanVelocityX, pic.Top + PanVelocityY);
  }
  BoundImages();
  RefreshPanes();
  Pump::PumpEventsNow();
  PanVelocityX = NextPanVelocity(PanVelocityX);
  PanVelocityY = NextPanVelocity(PanVelocityY);
}

void TForm1::Timer2Timer() {
  Timer2->SetInterval(0);
  // The click that closed the full-screen view does not act on a pane.
  PanActive = false;
  TextDragActive = false;
  FullScreenShown = false;
}

// --- Tool bar -----------------------------------------------------------------

void TForm1::ToolbarPress(int button, Qt::MouseButton mouse) {
  if (!ValidToolbarButton(button) || Busy) return;
  if (const auto it = toolbarActions_.find(button); it != toolbarActions_.end()) {
    Action(it->second)->trigger();  // a disabled command does nothing
    return;
  }
  switch (button) {
    case 15:
    case 17:
      ZoomDirection = button == 15 ? 1 : 3;
      if (mouse != Qt::RightButton) {
        AccelTimer->SetInterval(0);
        SetContinuousZoom(10);
      }
      break;
    case 16:
      AccelTimer->SetInterval(0);
      break;
  }
}

void TForm1::ToolbarRelease(int button, Qt::MouseButton mouse) {
  if (!ValidToolbarButton(button)) return;
  ZoomDirection = -1;
  ZoomTicks = 1;
  SetContinuousZoom(0);
  switch (button) {
    case 15:
      if (mouse == Qt::RightButton) SetZoom(RightClickZoomOut(Zoom()));
      RefreshPanes();
      break;
    case 17:
      if (mouse == Qt::RightButton) SetZoom(RightClickZoomIn(Zoom()));
      RefreshPanes();
      break;
    case 16:
      if (mouse == Qt::LeftButton) {
        SetZoom(100);
        CenterImages();
      } else if (mouse == Qt::RightButton) {
        const bool sourceWider = ScrollBox1->width() > ScrollBox2->width();
        const TPane* box = sourceWider ? ScrollBox1 : ScrollBox2;
        SetZoom(FitZoom(box->width(), box->height(), sourceWider ? SourceWidth : ResultWidth,
                        sourceWider ? SourceHeight : ResultHeight));
        CenterImages();
      }
      break;
  }
}

void TForm1::PopupActionBar1Popup() {
  if (Busy) QMetaObject::invokeMethod(PopupActionBar1, &QMenu::close, Qt::QueuedConnection);
}

// --- Keys and the splitter -----------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SkinEdit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      SkinEdit1KeyPress(key);
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || watched == SkinEdit1) return false;
  // Deliver once: to the window itself, or to the focused child.
  if (watched != this && watched != QApplication::focusWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat() && event->type() == QEvent::KeyRelease) return false;
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  bool handled = false;
  GuardedCall([&] {
    if (event->type() == QEvent::KeyPress) {
      FormKeyDown(key->key(), keypad);
      handled = keypad && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus);
    } else {
      FormKeyUp(key->key(), keypad);
      handled = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
                key->key() == Qt::Key_Down || key->key() == Qt::Key_End;
    }
  });
  return handled;
}

void TForm1::FormKeyUp(int key, bool keypad) {
  if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
    if (!Busy) {
      KeyZoomActive = false;
      SetContinuousZoom(0);
      ZoomTicks = 1;
    }
    return;
  }
  const int cw = width();
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
      const int oldLeft = ResizeImage->x();
      SplitterOffset = key == Qt::Key_Right ? 10 - cw / 2 : cw / 2 - 10;
      const int newLeft = cw / 2 - ClampSplitterOffset(SplitterOffset, cw) - 4;
      SplitterSweep(oldLeft, newLeft);
      FormResize();
      Pump::PumpEventsNow();
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      SplitterOffset = 0;
      FormResize();
      break;
    case Qt::Key_End:
      SaveParametersInFilename = !SaveParametersInFilename;
      Dialogs::ShowMessage(SaveParametersInFilename ? "Long filenames ON" : "Long filenames OFF");
      break;
  }
}

void TForm1::SplitterSweep(int oldLeft, int newLeft) {
  // A double line sweeps across the pane that shrinks.
  TPane* pane = newLeft > oldLeft ? ScrollBox2 : ScrollBox1;
  const int step = newLeft > oldLeft ? 75 : -75;
  for (int x = oldLeft; step > 0 ? x < newLeft : x > newLeft; x += step) {
    pane->SetGuideLine(std::max(0, x - pane->x()), true);
    pane->repaint();
    Pump::PumpEventsNow();
  }
  pane->SetGuideLine(-1);
}

void TForm1::ResizeImageMouseMove(int x, bool leftHeld) {
  if (!leftHeld) return;
  ScrollBox1->SetGuideLine(-1);
  ScrollBox2->SetGuideLine(-1);
  if (x < 0)
    ScrollBox1->SetGuideLine(std::max(0, ScrollBox1->width() + x));
  else
    ScrollBox2->SetGuideLine(x - 8);
}

void TForm1::ResizeImageMouseUp(int x) {
  ScrollBox1->SetGuideLine(-1);
  ScrollBox2->SetGuideLine(-1);
  if (SplitterOffset == SplitterDoubleClick)
    SplitterOffset = 0;
  else
    SplitterOffset = width() / 2 - ResizeImage->x() - x;
  FormResize();
}

void TForm1::ResizeImageDblClick() { SplitterOffset = SplitterDoubleClick; }

// --- Shutdown -------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* e) {
  if (Busy) {
    // Stop the work; the window closes at the idle moment after it ends.
    SetAbortRendering(true);
    closeAfterWork_ = true;
    e->ignore();
    return;
  }
  GuardedCall([this] {
    if (FirstRun.FormClose) FirstRun.FormClose();
  });
  e->accept();
  QCoreApplication::quit();
}
