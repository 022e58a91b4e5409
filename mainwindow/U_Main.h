// TForm1: the main window. The source picture on the left, the result on the
// right, one shared zoom, the menus, the tool bar and the status bar; it
// owns the pictures, the render flags and the idle cycle (AppIdle).
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/progress.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/effect_description.h"
#include "imaging/effects/frames.h"
#include "imaging/effects/manual_brush.h"
#include "languages/language_host.h"
#include "mainwindow/history.h"
#include "mainwindow/settings_file.h"
#include "mainwindow/window_settings.h"
#include "platform/file_dialogs.h"
#include "platform/wallpaper.h"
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
struct TPaneMouse;
class TSplashForm;
class TSplitterBar;
class TTimer;
class PictureFetcher;
class QAbstractButton;
class VersionFetcher;
struct TVersionReply;
class TToolbarPanel;

// What the picture and settings commands need from windows that come with
// other parts of the program; an empty hook does nothing (or gives the
// fallback named).
struct TFileCommandHooks {
  std::function<void()> ResetPreviewZoom;                       // PreviewZoom 100, Form4.TrackBar6 25
  std::function<void(int left, int top)> ResetPreviewPosition;  // PanAnchorX/Y 0, PreviewLeft/Top
  std::function<void()> ShowSourceInPreview;                    // paste: PreviewCrop from the source
  std::function<void(int ms)> ArmPreviewTimer;
  std::function<void()> ClearTextPreview;                       // Form9's TextPreviewDrawn
  std::function<void(bool shown)> BusyOverlay;                  // Form7 over the main window
  std::function<QAbstractButton*()> BusyOverlayCancel;          // its cancel button; none
  std::function<QString()> EffectName;                          // Form4.Edit1; ResultName
  std::function<std::array<int, 5>()> SliderValues;             // zeros
  std::function<void(const std::string& path)> ApplyStartupParameterFile;  // may throw
};

// The first-run steps whose code comes with other parts of the program; each
// is empty until then. A step may throw: the error is shown once and the
// steps after it still run.
// How the last dispatch tick that ran a render method ended.
enum TRenderOutcome { roDone, roStopped, roFailed };

// The parts of the final stage that other windows do; each is empty (does
// nothing, or gives the default named) until that window comes.
struct TFinalStageHooks {
  // The frames window loads its saved style (default: solid, margin 0).
  std::function<TFrameChoice()> LoadFrameChoice;
  std::function<void(Bitmap24& result, int picture)> AddFrame;       // realistic frames
  std::function<void(Bitmap24& result, int picture)> AddColorFrame;  // coloured frames
  std::function<void(Bitmap24& result, int margin)> AddTriptych;
  // Stands in for the frame's stroke painter (src, dst, minimum size, maximum
  // size, density, edge strength, precision); empty, the painter itself runs.
  std::function<void(Bitmap24& src, Bitmap24& dst, int, int, int, int, int)> PaintRandomStrokes;
  // The add-text window's activation and OK button, without showing it.
  std::function<void()> AddText;
  // The parameters window is collapsed into its thumbnail / collapse it again.
  std::function<bool()> ParametersCollapsed;
  std::function<void()> CollapseParameters;
  // Stay-on-top windows let ordinary windows over them, and back.
  std::function<void()> NormalizeTopmost;
  std::function<void()> RestoreTopmost;
};

// The question before a save replaces a file.
inline constexpr const char* OverwriteFileMsg = "A file with this name already exists. Do you wish to overwrite it?";

// The add-text window's text as the result pane drags it; an empty Visible
// means the window is not visible (nothing can be grabbed).
struct TTextDragHooks {
  std::function<bool()> Visible;
  // The text's box on the result in picture pixels: TextX, TextY and the
  // text's measured width and height (Right = TextX + width). A pixel is in
  // it when Left <= px <= Right and Top <= py <= Bottom.
  std::function<TRect()> TextBox;
  // The text follows the pointer centred on the picture pixel (px, py): the
  // window's scroll bars and position edits take the new place.
  std::function<void(int px, int py)> MoveTo;
  // The position list shows "User defined".
  std::function<void()> MakeUserDefined;
};

// A stand-in for an effect's patch chain (tests): from the source patch p
// (a scratch copy it may change) into q.
using TManualBrushPatch = void (*)(Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);
// One row of the manual-brush table, per effect id: the effect and its
// patch chain from the source patch into q.
struct TManualBrushRow {
  int Id;
  TEffectRoutine Patch;
  const TEffectDescription* Effect;
};
constexpr TManualBrushRow ManualBrushRow(const TEffectDescription& effect) {
  return {effect.Id, effect.Patch, &effect};
}

class TForm1;
// One row of the final-render table, per effect id: the effect, and the
// main window's own method for an effect whose render is more than its
// routine between the common steps (none: RenderDescribed).
struct TFinalRenderRow {
  int Id;
  const TEffectDescription* Effect;
  void (TForm1::*Special)();
  // The finishing stage is part of the run.
  bool Finishes;
};
constexpr TFinalRenderRow FinalRenderRow(const TEffectDescription& effect, void (TForm1::*special)() = nullptr) {
  return {effect.Id, &effect, special, effect.Has(efFinishing)};
}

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

class TForm1 : public QWidget, public TLanguageHost {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr, TSplashForm* splash = nullptr);
  ~TForm1() override;

  // --- Fields set by FormCreate -----------------------------------------
  bool Busy = false;
  bool FinishingBusy = false;
  bool ReshowParameters = false;
  bool ResultIsSource = true;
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
  int ZoomDirection = -1;
  int ZoomTicks = 1;
  bool KeyZoomActive = false;
  int SplitterOffset = 0;
  int PanVelocityX = 0, PanVelocityY = 0;
  bool PanActive = false, TextDragActive = false, FullScreenShown = false, CropArmed = false,
       CropSelecting = false;
  bool ResultHintAllowed = true;
  bool StopCursorDragging = false;
  // The cover over the result pane's picture, never past the pane: a picture
  // larger than its pane would otherwise veil the source pane too.
  QRect ResultCoverRect() const;
  int StopPercentage = 100;  // the stop marker's percentage (StopPercentEdit)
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
  Bitmap24 BrushImage;
  Bitmap24 Watercolor_Texture;
  Bitmap24 Impasto_Texture2;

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
  // A command whose window has come: enabled, its own caption as hint, and
  // run (inside the guard) for as long as receiver lives; without run the
  // main window's own handler serves it.
  void PlugCommand(const QString& name, QObject* receiver, std::function<void()> run);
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

  // The commands another window plugs (PlugCommand) when it is created:
  // present and disabled until then.
  static const char* const WindowPluggedCommands[];

  // ===== Effect dispatch, final render, final stage, history, stop ========
  // "Draw!": false while the batch window is open (the parameters window
  // then only closes); otherwise stops a running preview and arms the
  // dispatch timer at 400 ms.
  bool RequestDraw();
  // The dispatch tick.
  void Timer1Timer();
  // Ticks that ran a render method, however they ended, and how the last
  // one ended: stopped when AbortRendering was set as the method returned,
  // failed on the failure path or for an effect this build does not have.
  // Scripts and batches wait on the count and read the outcome.
  int RenderCount() const { return RenderCounter; }
  TRenderOutcome LastRenderOutcome() const { return LastOutcome; }
  // The effect the parameters window holds (0..29, or anything else).
  int CurrentEffectId() const;
  // The parameters of the effect's run and its name as the list shows it.
  TEffectParameters EffectParameters() const;
  std::string EffectName() const;
  std::function<TEffectParameters()> EffectParametersOf;  // default: the catalogue's
  std::function<std::string()> EffectNameOf;              // default: the English list text

  // A preview of any effect (effect 0 included) is being computed: the
  // preview tick sets it with PreviewBusy, whoever clears PreviewBusy clears it.
  bool PreviewRunning = false;
  bool PreviewInProgress() const;

  // The render of an effect between the common steps: the result pane
  // made ready by the effect's flags, its routine on the whole source, the
  // final stage.
  void RenderDescribed(const TEffectDescription& effect);
  // Effect 20 sets Busy itself and shows the result at its size first.
  void ProcessExpressivePainting();
  static const std::array<TFinalRenderRow, 30> FinalRenderTable;
  // Sees every ApplyFinishingOptions of a render, with the effect id (tests).
  std::function<void(int effect)> OnFinishing;

  // The final stage: frame, text, result size, ReshowParameters.
  void Finalize();
  TFinalStageHooks FinalStage;
  // The frame style (a TFrameStyle) the frames window shows and remembers.
  int FrameType = frLined;

  // The history.
  THistory History;
  void SaveToHistory(int kind);
  // The same with the picture already encoded (it must be the picture of
  // that kind the window shows).
  void SaveToHistory(int kind, THistoryPicture encoded);
  void undo();
  void redo();
  void Annuler1Click();
  void Rtablir1Click();
  // Resets the parameters window's preview to the restored source.
  std::function<void()> ResetPreview;

  // Stop and cancel.
  // The stop, crop and web questions are InterfaceMessages' texts
  // (languages/language_text.h), so that a language changes them all.
  void Canceloperation1Click();
  void PercentTimerTimer();
  void StopCursorMouseDown();
  void StopCursorMouseMove(int xInStatusBar);
  void StopCursorMouseUp();
  // The next window style (Insert); until the styles come, the menu's check.
  std::function<void()> NextWindowStyle;
  // Shows the parameters window again (a stop answered OK).
  std::function<void()> ShowParametersWindow;
  // The progress display of the status bar and the menu bars.
  void ShowProgress(int cur, int total, int pass, int passes);

 private:
  void BeginRender(const TEffectDescription& effect);
  // Closes a render method: the result shown, the final stage, Busy off.
  void EndRender();
  void RenderFailed(const std::string& message);
  void NoteRenderEnded(TRenderOutcome outcome);
  int RenderCounter = 0;
  TRenderOutcome LastOutcome = roDone;
  void ResultPictureChanged();
  void ShowPanesAtNaturalSize();
  void HistoryRefresh(int zoom);
  void RestoreHistoryStep(const THistoryStep* step);
  void UpdateHistoryCommands();
  void ShowParameters();
  void BrushStrokeBorder(int margin);
  void InstallRenderHostParts();
  const Bitmap24* BuiltInPictureNamed(std::string_view name) const;
  void RemoveRenderHostParts();
  std::unique_ptr<ProgressView> progressView_;
  // ========================================================================

 protected:
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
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
  // Puts the window at the bounds (frame corner, client size) fitted into
  // the screen's available area.
  void PlaceOnScreen(TWindowBounds bounds);
  void RefitWhenFramed();
  TFrameMargins placedMargins_;
  bool placementPending_ = false;

  // --- Picture commands (U_Main_commands.cpp) ------------------------------
 public:
  void BuildPictureCommands();
  void Invert1Execute();
  void NegativeImages();
  void Rotateleft1Click();
  void Rotateright1Click();
  void Swap1Click();
  void Automaticcontrast1Click();
  // Resamples both pictures to w x h (both above 1); adds no history step.
  void resizesource(int w, int h);
  void Sketchit1Click();
  void Ajoutdetexte1Click();
  void ModifySourceImage1Click();
  void Redimensionnerlimagesource1Click();
  void Imprimer1Click();
  void Batchprocessing1Click();
  void Script1Click();
  void Quit1Click();
  // Stands in for the automatic-contrast chain (tests); empty: the real one.
  std::function<void(Bitmap24& source)> AutoContrastFilter;

 private:
  void RotatePictures(int angle);
  // Both panes take the pictures' natural sizes at the current zoom.
  void FitPanesToPictures();

  // --- Window styles (U_Main_styles.cpp) -------------------------------------
 public:
  void Carbon1Click();
  void Slate1Click();
  void Obsidian1Click();
  // The style engine's name of SkinNumber 1..3.
  static const char* WindowStyleName(int skin);
  // The tool-bar reflections Reflection1, reflection2, Reflection3 ... 6.
  std::array<QWidget*, 6> Reflections{};

 private:
  void BuildWindowStyles();
  void SwitchWindowStyle(int skin);
  int CheckedWindowStyle() const;
  void PlaceReflections();

  // --- Web pages and the update check (U_Main_web.cpp) ----------------------
 public:
  void Check4Update();
  void Check4Update2();
  void CheckforupdateClick() { Check4Update(); }
  void Aideenligne1Click();
  void Unpetitcaf1Click();
  void PayPal();
  // Injectable for tests: the version file's client.
  VersionFetcher* VersionClient = nullptr;  // null: the real HTTP client
  bool UpdateCheckRunning() const { return updateCheckRunning_; }

 private:
  void StartUpdateCheck(bool manual);
  void UpdateCheckDone(const TVersionReply& reply);
  std::unique_ptr<VersionFetcher> ownVersionClient_;
  bool updateCheckRunning_ = false;
  bool updateCheckManual_ = false;

  // --- The manual brush and the pane mouse (U_Main_brush.cpp) -------------
 public:
  // The one way the brush goes on or off (the parameters window's button,
  // the retouch-brush window's close, a crop, a rotation, a new picture);
  // asking for the state it is in does nothing. On: the retouch-brush window
  // shows, the mask is made over the result (std::bad_alloc, and the brush
  // stays off, when it does not fit) and a result step is recorded. Off: the
  // mask and the tip are freed, the window closes, the hand comes back.
  void SetBrushMode(bool on);
  // The retouch-brush window's size, strength or doubler changed: the ring
  // follows (also after a zoom change in brush mode).
  void BrushChanged();
  // The brush ring's side on the screen for the present zoom and brush.
  int BrushRingSide() const;
  TBrushMask ManualBrushMask;
  Bitmap24 ManualBrushTip;
  TTextDragHooks TextDrag;
  // Renders the current effect on the source patch p into q by the
  // manual-brush table; false for an id outside the table.
  bool ProcessManualBrush(Bitmap24& p, Bitmap24& q);
  static const std::array<TManualBrushRow, 30> ManualBrushTable;
  // Replaces the table's chain for every effect (tests: a fake row).
  TManualBrushPatch ManualBrushPatchOverride = nullptr;

  // The pane mouse (U_Main_mouse.cpp): positions relative to the picture.
  void Image1MouseDown(const TPaneMouse& m);
  void Image1MouseMove(const TPaneMouse& m);
  void Image1MouseUp(const TPaneMouse& m);
  void Image1DblClick();
  void Image2MouseDown(const TPaneMouse& m);
  void Image2MouseMove(const TPaneMouse& m);
  void Image2MouseUp(const TPaneMouse& m);
  void Image2DblClick();
  void Image2MouseEnter();
  // Arms a crop selection (tool-bar button 7).
  void CropStart();
  QString ResultPaneHint = "Double-click for full screen preview";
  int CropStartX = 0, CropStartY = 0, DragAnchorX = 0, DragAnchorY = 0;
  // The selection being dragged, in picture pixels (empty when none).
  TRect CropBand() const { return cropBand_; }
  // The picture pixel under a pane position at the present zoom.
  int PicturePixel(int panePosition) const;
  // The full-screen view of a pane's picture; false when it could not show.
  bool ShowFullScreen(const Bitmap24& picture);
  // The stroke being painted: its box so far (picture pixels).
  TStrokeBox StrokeBox() const { return strokeBox_; }
  // The tint of the stroke, over the result pane (empty while none).
  const Bitmap32& StrokeTint() const { return strokeTint_; }

 private:
  void PanMove(const TPaneMouse& m);
  void CropMove(TPane* pane, const TPaneMouse& m);
  void CropRelease(TPane* pane, const TPaneMouse& m);
  void EndCropSelection();
  void EdgeScroll(TPane* pane, QPoint panePos, int edge, int step);
  void BrushEdgeScroll(QPoint panePos);
  bool TextUnder(int px, int py) const;
  void SetCropBand(TPane* pane, const TRect& band);
  void BrushPress(int px, int py);
  void BrushStamp(int px, int py);
  void BrushRelease(int px, int py);
  void EndStroke();
  void ShowBrushRing(QPoint panePos);
  void ClearStrokeTint();
  TPane* cropPane_ = nullptr;
  TRect cropBand_;
  TStrokeBox strokeBox_;
  Bitmap32 strokeTint_;
  int strokeWidth_ = 0, strokeHeight_ = 0;
  bool stroking_ = false;
  // Where the stroke's last stamp (or its press) lay, in picture pixels.
  TPoint lastStampAt_;
  QPoint ringAt_{-1, -1};
  QImage cropHighlight_;
  QRect cropHighlightRect_;
 public:

  // --- Picture files and the settings file (U_Main_files.cpp,
  //     settings_apply.cpp) -------------------------------------------------
 public:
  TFileCommandHooks FileHooks;
  // The settings that belong to other windows, kept between reading and
  // writing the file.
  TSettings Settings;
  // The windows' own sections of the file ("[Texture]", "[Preview]" ...):
  // reading applies each, closing collects each.
  TWindowSettingsList WindowSettings;
  // Where Vellumine.ini lives; empty: beside the executable or the user's
  // configuration folder.
  QString SettingsPath;
  // Injectable for tests: the network, the desktop's settings programs.
  PictureFetcher* Fetcher = nullptr;  // null: the real HTTP client
  ProgramRunner WallpaperRunner;      // empty: RunProgram
  std::string WallpaperDesktop;       // empty: XDG_CURRENT_DESKTOP
  QString WallpaperFolder;            // empty: the documents folder
  QString OpenDialogFileName;         // the open dialog's file name

  void BuildFileCommands();
  void Openpicture1Click();
  // Loads a picture file by name; an unknown extension is ignored (false).
  bool LoadImageFile(const QString& path);
  Bitmap24 DownloadImage(const QString& url);
  void LoadImageatStartup();
  void HandleDroppedFile(const QString& path);
  void Colleruneimagedepuislepressepapier1Click();
  void Copierledessindanslepressepapier1Click();
  void Savepicture1Click();
  void Saveinprogress1Click();
  void EnregistrerenfonddcranWindows1Click();
  // Writes the result as the chosen kind (1 JPEG, 2 PNG, 3 BMP), asking
  // before replacing a file; false when the user declined.
  bool SaveResultAs(const QString& chosenName, int filterIndex);
  void LoadIniFile(TWindowBounds& bounds);
  void FormClose();
  QString ResolvedSettingsPath() const;
  void WriteStatusText(const QString& name);
  // The new source, with the result a copy of it and both panes at zoom 100.
  void InstallNewSource(Bitmap24 picture);
  void InstallNewSource(Bitmap24 source, Bitmap24 result);

 private:
  void FileHistoryStep(int kind);
  // A source step and a result step of the same picture, encoded once.
  void SourceAndResultHistorySteps();
  void InstallFileByName(const QString& path, Bitmap24 picture);
  void FitZoomToPanes();
  // The parameters window's preview zoom and crop from the new source, and
  // the main zoom fitted to the panes, as after the open command.
  void ResetPreviewAndFit();
  void ShowParametersUnlessBatch();
  std::optional<TFileDialogChoice> RunSaveDialog(const QString& proposedName);

  std::map<QString, QAction*> actions_;
  std::map<int, QString> toolbarActions_;
  bool firstIdleDone_ = false;
  bool mainWindowShown_ = false;
  bool closeAfterWork_ = false;
  int restorerId_ = 0;
  int menuFontSize_ = 10;
};

extern TForm1* Form1;

// A history picture in memory: JPEG of quality 95.
std::vector<uint8_t> EncodeHistoryPicture(const Bitmap24& picture);
Bitmap24 DecodeHistoryPicture(const THistoryStep& step);

// The automatic contrast of the Edit menu (the script command has its own values).
void AutomaticContrast(Bitmap24& source);

// The menu font size for a screen resolution: 10 at 96 dpi, 9 at 120, else 7.
int MenuFontSizeFor(int dpi);

// Enables the 23 language actions, hands them to the language choice
// (LanguageActions) and connects each to its setter, fills the first-run
// hooks and binds the main window's texts. Called once by TForm1.
void InstallLanguageChoice(TForm1& form);
