/*
 * Builds the main window and runs its startup, idle cycle and shutdown. The constructor makes the
 * actions, widgets and menus, runs FormCreate, then installs the file, language, picture and style
 * commands. AppIdle drives everything after that. Its first pass runs the one-time startup:
 * settings, language, style, update check, placement, startup picture and showing the window. Each
 * later pass clears the render flags, refits the window once the frame is known, and shows or
 * hides the stop controls by the mouse position. A close while Busy aborts the work and waits for
 * an idle pass to close.
 */
#include "mainwindow/U_Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTime>
#include <QToolTip>
#include <cstdlib>

#include "automation/U_batch.h"
#include "imaging/core/angle_table.h"
#include "imaging/core/random.h"
#include "languages/language_choice.h"
#include "mainwindow/U_Splash.h"
#include "mainwindow/design_pictures.h"
#include "resources/builtin_pictures.h"
#include "mainwindow/pane.h"
#include "mainwindow/toolbar.h"
#include "mainwindow/version.h"
#include "mainwindow/window_placement.h"
#include "parameters/U_controls.h"
#include "platform/guard.h"
#include "platform/hint_timing.h"
#include "platform/idle.h"
#include "platform/pump.h"
#include "platform/startup_arguments.h"
#include "platform/taskbar.h"
#include "platform/timer.h"
#include "platform/version_check.h"
#include "platform/web_addresses.h"
#include "platform/window_style.h"

TForm1* Form1 = nullptr;

// Only 96 and 120 dpi get their own sizes; any other value, such as 144, gives 7.
int MenuFontSizeFor(int dpi) {
  if (dpi == 96) return 10;
  if (dpi == 120) return 9;
  return 7;
}

// Form1 is set before anything is built, so code run during construction can already reach this
// window through the global. Actions come first because FormCreate and the menus look them up by
// name.
TForm1::TForm1(QWidget* parent, TSplashForm* splash) : QWidget(parent, Qt::Window) {
  Form1 = this;
  setObjectName("Form1");
  setWindowTitle(QString(ProductName) + " " + VellumineVersion);
  Seams.IsForeground = [this] { return isActiveWindow(); };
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
}

TForm1::~TForm1() {
  FormDestroy();
  // The global is cleared only if it still points at this window.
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
  // The receiver is the connection's context, so the command stops running once the receiver is
  // destroyed. An unknown name is ignored, and without run the action is only enabled.
  if (run) connect(a, &QAction::triggered, receiver, [run = std::move(run)] { GuardedCall(run); });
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
  HintTiming::Set(500, 2500);
  // The event filter is application-wide, so this window sees keys before the focused widget does;
  // FormDestroy removes it.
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
  // The dpi is rounded; with no primary screen it falls back to 96, which gives size 10.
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

  // History starts with one source step (kind 1) and one result step (kind 2), so undo and redo
  // start disabled.
  History.Reset();
  SaveToHistory(1);
  SaveToHistory(2);
  Action("Cancel1")->setEnabled(false);
  Action("Retablir1")->setEnabled(false);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  InstallRenderHostParts();

  // After a guarded failure, the restorer clears the busy flags and resets the progress display.
  // Its id is kept so FormDestroy can remove it; an id of 0 means none is registered.
  restorerId_ = AddGuardRestorer([this] {
    Busy = false;
    FinishingBusy = false;
    EndProgressDisplay();
  });
  // This 1000 x 700 size holds only until the first idle pass places the window.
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
  // The default bounds are relative to the available area, so its origin is added: with the area's
  // left at 1920, a Left of 100 becomes 2020.
  TWindowBounds bounds = DefaultWindowBounds(desktop.Width(), desktop.Height());
  bounds.Left += desktop.Left;
  bounds.Top += desktop.Top;

  // Each step in its own guard: a failure is shown once and the rest goes on.
  GuardedCall([&] {
    if (Seams.LoadIniFile) Seams.LoadIniFile(bounds);
  });
  GuardedCall([&] {
    // A LanguageName of "void" means no language has been chosen yet, so one is detected from the
    // locale first.
    if (LanguageName == "void" && Seams.DetectLanguageFromLocale) Seams.DetectLanguageFromLocale();
    Pump::PumpEventsNow();
    if (Seams.SelectLanguageByName) Seams.SelectLanguageByName();
  });
  GuardedCall([&] {
    // Only styles 2 and 3 are reapplied at startup.
    if ((SkinNumber == 2 || SkinNumber == 3) && Seams.ApplySavedStyle) Seams.ApplySavedStyle(SkinNumber);
  });
  ScrollBox1->update();
  ScrollBox2->update();
  // The window is made almost transparent (10/255) while a one-pixel shrink and regrow runs its
  // resize handling.
  setWindowOpacity(10 / 255.0);
  resize(width() - 1, height());
  resize(width() + 1, height());
  RandSeed = static_cast<uint32_t>(QTime::currentTime().msec());
  GuardedCall([&] {
    // The system is asked for the connection state only on a start that
    // would check, so a start that does not sends nothing anywhere.
    if (AutoUpdateCheck && WebAddresses::HasSite() && Random(3) < 1 && Seams.IsOnline && Seams.IsOnline() &&
        Seams.Check4Update2)
      Seams.Check4Update2();
  });
  setWindowOpacity(10 / 255.0);
  // A width of -1 leaves the window to MaxForm1Timer, which maximizes it. Otherwise the bounds
  // apply only when the window is not maximized, minimized or full screen.
  if (bounds.Width == -1) {
    MaxForm1Timer->SetEnabled(true);
  } else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
    PlaceOnScreen(bounds);
  }
  GuardedCall([&] {
    if (!FirstStartupArgument().isEmpty() && Seams.LoadImageatStartup) Seams.LoadImageatStartup();
  });
  if (!SilentStart()) {
    show();
    raise();
    activateWindow();
  }
  setWindowOpacity(1.0);
  // From this point the idle passes start resetting the render flags.
  mainWindowShown_ = true;
  CenterImages();
}

void TForm1::PlaceOnScreen(TWindowBounds bounds) {
  // The frame margins are recorded here. All-zero margins mean the frame is not known yet, so
  // RefitWhenFramed fits the window again once they change.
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
  // This fits again from the current position and size, and only once.
  PlaceOnScreen({x(), y(), width(), height()});
  placementPending_ = false;
}

void TForm1::AppIdle() {
  if (closeAfterWork_) {
    closeAfterWork_ = false;
    // The close is queued so it runs after this pass has cleared Busy; otherwise closeEvent would
    // refuse it again.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  }
  if (!firstIdleDone_) RunFirstIdle();
  RefitWhenFramed();
  // Freed picture blocks are kept only while work runs.
  PictureMemory::ReleasePool();

  // An idle pass means no work is running, so the abort, preview and busy flags are reset. The
  // brush mask is freed unless brush mode is on.
  if (mainWindowShown_ && (isVisible() || SilentStart())) {
    SetAbortRendering(false);
    if (!BrushMode) ManualBrushMask.Free();
    if (Form4) Form4->PreviewBusy = 0;
    PreviewRunning = false;
    Busy = false;
    FinishingBusy = false;
    // The parameters window comes back only while this window is in the foreground and Form2 is
    // not visible.
    if (ReshowParameters && Seams.IsForeground && Seams.IsForeground() && !(Form2 && Form2->isVisible()) && Form4) {
      Form4->show();
      ReshowParameters = false;
    }
  }

  const QPoint mouse = mapFromGlobal(QCursor::pos());
  if (!Panel1->geometry().contains(mouse)) Panel1->HideToolbarHighlight();
  // The stop controls show only while the mouse is within 100 px above Panel2's top: with Panel2
  // at y 650, the mouse must be below 550. This is skipped while the progress bar shows.
  const bool nearStatusBar = mouse.y() > Panel2->y() - 100;
  if (!ProgressBar1->isVisible()) {
    StopCursor->setVisible(nearStatusBar);
    StopPercentEdit->setVisible(nearStatusBar);
  }
}

void TForm1::MaxForm1TimerTimer() {
  // The timer is one-shot: it disables itself before maximizing the window.
  MaxForm1Timer->SetEnabled(false);
  showMaximized();
}

// --- Shutdown -------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* e) {
  // While busy, the close is refused: the abort is set and closeAfterWork_ lets AppIdle close the
  // window later.
  if (Busy) {
    // Stop the work; the window closes at the idle moment after it ends.
    SetAbortRendering(true);
    closeAfterWork_ = true;
    e->ignore();
    return;
  }
  GuardedCall([this] {
    if (Seams.FormClose) Seams.FormClose();
  });
  e->accept();
  // Accepting the close also quits the application, after the FormClose hook has run.
  QCoreApplication::quit();
}
