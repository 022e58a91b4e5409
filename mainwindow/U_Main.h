// TForm1: the main window. The source picture on the left, the result on the
// right, one shared zoom, the menus, the tool bar and the status bar; it
// owns the pictures, the render flags and the idle cycle (AppIdle). Its
// fields are in TMainWindowState, its hooks in TMainWindowSeams.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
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
#include "imaging/effects/effect_description.h"
#include "imaging/effects/manual_brush.h"
#include "languages/language_host.h"
#include "mainwindow/effect_tables.h"
#include "mainwindow/history.h"
#include "mainwindow/main_window_seams.h"
#include "mainwindow/main_window_state.h"
#include "mainwindow/view_geometry.h"
#include "platform/file_dialogs.h"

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
class VersionFetcher;
struct TVersionReply;
class TToolbarPanel;

// How the last dispatch tick that ran a render method ended.
enum TRenderOutcome { roDone, roStopped, roFailed };

// The question before a save replaces a file.
inline constexpr const char* OverwriteFileMsg = "A file with this name already exists. Do you wish to overwrite it?";

class TForm1 : public QWidget, public TLanguageHost, public TMainWindowState {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr, TSplashForm* splash = nullptr);
  ~TForm1() override;

  // The cover over the result pane's picture, never past the pane: a picture
  // larger than its pane would otherwise veil the source pane too.
  QRect ResultCoverRect() const;
  // The hooks a test replaces (main_window_seams.h).
  TMainWindowSeams Seams;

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
  // A command whose window is made: enabled, its own caption as hint, and
  // run (inside the guard) for as long as receiver lives; without run the
  // main window's own handler serves it.
  void PlugCommand(const QString& name, QObject* receiver, std::function<void()> run);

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

  bool PreviewInProgress() const;

  // The render of an effect between the common steps: the result pane
  // made ready by the effect's flags, its routine on the whole source, the
  // final stage.
  void RenderDescribed(const TEffectDescription& effect);
  // Effect 20 sets Busy itself and shows the result at its size first.
  void ProcessExpressivePainting();
  static const std::array<TFinalRenderRow, 30> FinalRenderTable;

  // The final stage: frame, text, result size, ReshowParameters.
  void Finalize();

  // The history (History).
  void SaveToHistory(int kind);
  // The same with the picture already encoded (it must be the picture of
  // that kind the window shows).
  void SaveToHistory(int kind, THistoryPicture encoded);
  void undo();
  void redo();
  void Annuler1Click();
  void Rtablir1Click();

  // Stop and cancel.
  // The stop, crop and web questions are InterfaceMessages' texts
  // (languages/language_text.h), so that a language changes them all.
  void Canceloperation1Click();
  void PercentTimerTimer();
  void StopCursorMouseDown();
  void StopCursorMouseMove(int xInStatusBar);
  void StopCursorMouseUp();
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

 private:
  void RotatePictures(int angle);
  // Both panes take the pictures' natural sizes at the current zoom.
  void FitPanesToPictures();

  // --- Window styles (U_Main_styles.cpp) -------------------------------------
 public:
  void Carbon1Click();
  void Slate1Click();
  void Obsidian1Click();
  // Insert's cycle: Charcoal -> Obsidian -> Slate -> Charcoal.
  void NextWindowStyle();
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
  // Renders the current effect on the source patch p into q by the
  // manual-brush table; false for an id outside the table.
  bool ProcessManualBrush(Bitmap24& p, Bitmap24& q);
  static const std::array<TManualBrushRow, 30> ManualBrushTable;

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
  // The selection being dragged, in picture pixels (empty when none).
  TRect CropBand() const { return cropBand_; }
  // The picture pixel under a pane position at the present zoom.
  int PicturePixel(int panePosition) const;
  // The full-screen view of a pane's picture; false when it could not show.
  bool ShowFullScreen(const Bitmap24& picture);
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

  // --- Picture files and the settings file (U_Main_files.cpp,
  //     settings_apply.cpp) -------------------------------------------------
 public:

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
