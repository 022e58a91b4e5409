// TForm1: the main window. The source picture on the left, the result on the
// right, one shared zoom, the menus, the tool bar and the status bar; it
// owns the pictures, the render flags and the idle cycle (AppIdle).
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "imaging/bitmap24.h"
#include "mainwindow/pane_background.h"
#include "mainwindow/view_geometry.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QSlider;
class TPane;
class TSplashForm;
class TSplitterBar;
class TTimer;
class TToolbarPanel;

// The first-run steps whose code comes with other parts of the program; each
// is empty until then. A step may throw: the error is shown once and the
// steps after it still run.
struct TFirstRunSteps {
  std::function<void(TWindowBounds& bounds)> LoadIniFile;  // settings file, may replace the bounds
  std::function<void()> DetectLanguageFromLocale;          // only while LanguageName is "void"
  std::function<void()> SelectLanguageByName;
  std::function<void(int skinNumber)> ApplySavedStyle;     // Slate1Click / Obsidian1Click
  std::function<bool()> IsOnline;                          // the machine reports a connection
  std::function<void()> Check4Update2;                     // the automatic update check
  std::function<void()> LoadImageatStartup;                // the first command-line argument
  std::function<void()> FormClose;                         // writes the settings file
};

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr, TSplashForm* splash = nullptr);
  ~TForm1() override;

  // --- Fields set by FormCreate -----------------------------------------
  bool Busy = false;
  bool FinishingBusy = false;
  bool ReshowParameters = false;
  bool ResultIsSource = true;
  QString LanguageName = "void";
  int ImageDpi = 300;
  QString SourceName = "Vellumine image";
  QString ResultName;
  int64_t SourceMeanRed = 116, SourceMeanGreen = 149, SourceMeanBlue = 69;
  QString OpenFolder, SaveFolder, BrushFolder;
  bool BrushMode = false;
  bool SaveParametersInFilename = false;
  int DispatchZoom = 100;
  bool HasTaskbarProgress = false;
  int SourceWidth = 0, SourceHeight = 0, ResultWidth = 0, ResultHeight = 0;
  std::array<int, 512> HistoryKinds{};
  int SourceStepIndex = -1, ResultStepIndex = -1;
  int ZoomDirection = -1;
  int ZoomTicks = 1;
  bool KeyZoomActive = false;
  int SplitterOffset = 0;
  int PanVelocityX = 0, PanVelocityY = 0;
  bool PanActive = false, TextDragActive = false, FullScreenShown = false, CropArmed = false,
       CropSelecting = false;
  bool ResultHintAllowed = true;
  bool StopCursorDragging = false;
  int StopPercentage = 100;
  // Settings the later parts fill (the settings file).
  int SkinNumber = 3;
  bool AutoUpdateCheck = false;
  TPaneStyle PaneStyle = TPaneStyle::Dark;

  // The pictures: Image1 (source, left), Image2 (result, right), the hidden
  // pencil texture, pencil image and the paper tile.
  Bitmap24 Image1;
  Bitmap24 Image2;
  Bitmap24 Image3;
  Bitmap24 PencilImage;
  Bitmap24 Image4;

  TFirstRunSteps FirstRun;

  // --- Components --------------------------------------------------------
  QMenuBar* ActionMainMenuBar1 = nullptr;  // the main menu bar
  QMenuBar* ActionMainMenuBar2 = nullptr;  // the processing menu bar
  QMenu* PopupActionBar1 = nullptr;        // source pane
  QMenu* PopupActionBar2 = nullptr;        // result pane
  TToolbarPanel* Panel1 = nullptr;
  TPane* ScrollBox1 = nullptr;
  TPane* ScrollBox2 = nullptr;
  TSplitterBar* ResizeImage = nullptr;
  QWidget* Panel2 = nullptr;
  QSlider* TrackBar3 = nullptr;
  QLabel* Label2 = nullptr;      // zoom read-out
  QLineEdit* SkinEdit1 = nullptr;
  QLabel* Label1 = nullptr;      // status text
  QLabel* Label3 = nullptr;      // progress percentage
  QLabel* Label4 = nullptr;      // effect name at the right end
  QProgressBar* ProgressBar1 = nullptr;
  QWidget* StopCursor = nullptr;
  QLabel* StopPercentEdit = nullptr;
  QLabel* Image6 = nullptr;      // busy bar over the result
  QLabel* Image7 = nullptr;      // cover over the result (script runner)
  TTimer* Timer1 = nullptr;      // dispatch
  TTimer* Timer2 = nullptr;      // end of the full-screen view
  TTimer* Timer3 = nullptr;      // continuous zoom
  TTimer* AccelTimer = nullptr;  // pan inertia
  TTimer* MaxForm1Timer = nullptr;
  TTimer* PercentTimer = nullptr;

  // Every command's one action, by its design name (Ouvrir, Savedrawing1 ...).
  QAction* Action(const QString& name) const;
  const std::map<QString, QAction*>& Actions() const { return actions_; }

  // --- Handlers ----------------------------------------------------------
  void FormCreate(TSplashForm* splash);
  void FormDestroy();
  void AppIdle();
  bool FirstIdleDone() const { return firstIdleDone_; }
  bool MainWindowShown() const { return mainWindowShown_; }

  void CenterImages();
  void BoundImages();
  void TrackBar3Change();
  void writezoomvalue();
  void FormResize();
  int Zoom() const;
  void SetZoom(int z);

  void Timer3Timer();
  void AccelTimerTimer();
  void Timer2Timer();
  void MaxForm1TimerTimer();
  // Starts the pan inertia with a velocity (the pane mouse handlers).
  void StartPanInertia(int vx, int vy);

  void ToolbarPress(int button, Qt::MouseButton mouse);
  void ToolbarRelease(int button, Qt::MouseButton mouse);
  void Label2Click();
  void SkinEdit1KeyPress(int key);
  void HideZoomEdit();

  void FormKeyDown(int key, bool keypad);
  void FormKeyUp(int key, bool keypad);
  void ResizeImageMouseMove(int x, bool leftHeld);
  void ResizeImageMouseUp(int x);
  void ResizeImageDblClick();
  void PopupActionBar1Popup();

  // The render flags of the other windows.
  bool AbortRendering() const;
  void SetAbortRendering(bool value);
  // The main window is the foreground window.
  std::function<bool()> IsForeground;

  // Puts the progress display back to idle (the guard's restore).
  void EndProgressDisplay();

  // Every command whose code is not there yet is present and disabled.
  static const char* const PendingCommands[];

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void closeEvent(QCloseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildComponents();
  QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& shortcut = {});
  void SetContinuousZoom(int interval);
  void SplitterSweep(int oldLeft, int newLeft);
  void RefreshPanes();
  void PlaceStopMarker();
  void RunFirstIdle();

  std::map<QString, QAction*> actions_;
  std::map<int, QString> toolbarActions_;
  bool firstIdleDone_ = false;
  bool mainWindowShown_ = false;
  bool closeAfterWork_ = false;
  int restorerId_ = 0;
  int menuFontSize_ = 10;
};

extern TForm1* Form1;

// The menu font size for a screen resolution: 10 at 96 dpi, 9 at 120, else 7.
int MenuFontSizeFor(int dpi);
