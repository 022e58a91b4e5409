// TForm4: the drawing-parameters window. The effect list and its five slider
// rows (bound to the EffectSelection model), the finishing options, the live
// preview of a zoomable crop of the source, the brush buttons of single
// effects, "Draw!" and the parameter-file menu. A tool window that stays
// above the main window and can collapse into a thumbnail over it.
#pragma once

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "parameters/effect_selection.h"
#include "parameters/parameters_window_geometry.h"
#include "parameters/preview_chains.h"
#include "platform/guard.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenuBar;
class QAction;
class QPushButton;
class QSlider;
class QToolButton;
class TEffectListWidget;
class TTimer;

// A label that reports clicks, double-clicks, entering and leaving.
class TOptionLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;
  std::function<void()> OnDoubleClick;
  std::function<void()> OnEnter;
  std::function<void()> OnLeave;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OnClick) GuardedCall(OnClick);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OnDoubleClick) GuardedCall(OnDoubleClick);
  }
  void enterEvent(QEnterEvent*) override {
    if (OnEnter) GuardedCall(OnEnter);
  }
  void leaveEvent(QEvent*) override {
    if (OnLeave) GuardedCall(OnLeave);
  }
};

// The preview picture: paints a Bitmap24 and reports the mouse.
class TPreviewPicture : public QWidget {
 public:
  TPreviewPicture(Bitmap24& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setFixedSize(PreviewSide, PreviewSide);
    setCursor(Qt::PointingHandCursor);
  }
  std::function<void(int, int)> OnDown, OnMove;
  std::function<void()> OnUp;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!picture_.Empty()) {
      const QImage image(picture_.Row(0), picture_.Width(), picture_.Height(), picture_.Stride(),
                         QImage::Format_BGR888);
      p.drawImage(0, 0, image);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OnDown) {
      const QPoint at = e->position().toPoint();
      GuardedCall([&] { OnDown(at.x(), at.y()); });
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (OnMove) {
      const QPoint at = e->position().toPoint();
      GuardedCall([&] { OnMove(at.x(), at.y()); });
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OnUp) GuardedCall(OnUp);
  }

 private:
  Bitmap24& picture_;
};

// The horizontal texture spinner: two arrows over a position 0..9.
class TUpDownButtons;

class TForm4 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* parent = nullptr);
  ~TForm4() override;

  // --- State ------------------------------------------------------------------
  // The effect chooser: CurrentEffect, ParamValues, the rows, the list.
  EffectSelection Selection;
  // The TEffectId of the preview or brush patch being computed, 0 otherwise.
  int PreviewBusy = 0;
  // A preview is computing, whatever the effect: PreviewBusy cannot tell a
  // preview of effect 0 from none, so the tick also sets the main window's
  // PreviewRunning, which the dispatcher reads.
  bool PreviewInProgress() const;
  void SetPreviewRunning(bool running);

  int PreviewZoom = 100;
  TPreviewOrigin PreviewOrigin;  // PreviewLeft, PreviewTop
  int& PreviewLeft = PreviewOrigin.Left;
  int& PreviewTop = PreviewOrigin.Top;
  int CropSide = PreviewSide;  // the crop width and height of the last preview or pan step
  TPoint PanAnchor;
  bool Panning = false;
  Bitmap24 PreviewCrop;
  // Image2's picture: the 200 x 200 preview the routines draw on.
  Bitmap24 PreviewImage;

  bool Collapsed = false;
  bool FirstActivation = true;
  bool ClosePending = false;
  int TextureIndex = -1;
  int TextureStrength = -1;
  TColor FrameFillColor = clBlack;
  TColor FrameLineColor = clWhite;
  QImage Snapshot;
  QRect SavedBounds;

  // The parameter set of a run, read from the controls now.
  TEffectParameters EffectParameters() const;
  // The effect box's text: the chosen effect's name.
  QString EffectName() const;

  // --- Seams (tests replace them) ---------------------------------------------
  // The left mouse button is held (a slider drag, a pan).
  std::function<bool()> LeftButtonDown;
  // True while "Slate" or "Obsidian" is the active style; Insert switches
  // to the next style.
  std::function<bool()> LightStyle;
  std::function<void()> SwitchWindowStyle;
  // "Draw!"'s main-window part: arms the dispatch timer; false while the
  // batch window is open.
  std::function<bool()> RequestDraw;
  std::function<void()> OpenHomePage;

  // --- Components ----------------------------------------------------------------
  QMenuBar* MainMenu1 = nullptr;
  QAction* Loadparameters1 = nullptr;
  QAction* Saveparameters1 = nullptr;
  QAction* Resetparameters1 = nullptr;
  QLabel* Label10 = nullptr;
  QLineEdit* Edit1 = nullptr;
  TOptionLabel* Image5 = nullptr;  // the list's drop-down arrow (Charcoal)
  TOptionLabel* Image3 = nullptr;  // the same under Slate
  TOptionLabel* Image9 = nullptr;  // the same under Obsidian
  // Shows the drop-down arrow of window style 1..3 and hides the two others.
  void ShowStyleArrow(int skin);
  TEffectListWidget* ListBox1 = nullptr;
  // By slot (rows 1..5 are slots 0..4): TrackBar1, 2, 5, 3, 4.
  std::array<QSlider*, SliderRowCount> TrackBars{};
  std::array<TOptionLabel*, SliderRowCount> CaptionLabels{};  // Label1, 2, 4, 8, 16
  std::array<TOptionLabel*, SliderRowCount> ValueLabels{};    // Label5, 6, 7, 9, 15
  QLabel* Image4 = nullptr;  // "MAX"
  QCheckBox* CheckBox1 = nullptr;  // frame
  QCheckBox* CheckBox2 = nullptr;  // soften edges
  QCheckBox* CheckBox3 = nullptr;  // texture
  QCheckBox* CheckBox4 = nullptr;  // text
  QCheckBox* CheckBox5 = nullptr;  // custom brush in use (never visible)
  QCheckBox* CheckBox6 = nullptr;  // "X 2" of effect 15
  QCheckBox* CheckBox8 = nullptr;  // "X 2" of effect 28
  TOptionLabel* Label11 = nullptr;
  TOptionLabel* Label12 = nullptr;
  TOptionLabel* Label13 = nullptr;
  TOptionLabel* Label14 = nullptr;
  QPushButton* Button2 = nullptr;  // frame "..."
  QPushButton* Button3 = nullptr;  // text "..."
  TUpDownButtons* UpDown1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QPushButton* SpeedButton1 = nullptr;  // "Draw!"
  QPushButton* Button4 = nullptr;       // manual brush
  QPushButton* spSkinButton1 = nullptr;
  QPushButton* spSkinButton2 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Go_Button = nullptr;
  TPreviewPicture* Image2 = nullptr;
  QSlider* TrackBar6 = nullptr;
  TOptionLabel* Image6 = nullptr;   // collapse icon
  TOptionLabel* Image7 = nullptr;   // collapse icon, hovered
  TOptionLabel* Image10 = nullptr;  // script icon, hovered
  TOptionLabel* Image11 = nullptr;  // script icon
  TOptionLabel* Label3 = nullptr;   // home page
  QWidget* Panel1 = nullptr;       // the thumbnail while collapsed
  TOptionLabel* Image8 = nullptr;
  TTimer* Timer1 = nullptr;  // preview
  TTimer* Timer2 = nullptr;  // deferred close

  // --- Handlers ------------------------------------------------------------------
  // A parameter file given on the command line, checked whole, then applied.
  void ApplyStartupParameterFileAt(const std::string& path);
  // The texture spinner, strength list and label from the stored values.
  void ShowStoredTexture();
  void FormActivate();
  void FormShow();
  // A key the window sees before its controls; true when it used the key.
  bool FormKeyDown(int key);
  void Timer1Timer();
  void Timer2Timer();
  void TrackBarChange(int slot);
  void TBMouseUp(int slot);
  void CaptionDblClick(int slot);  // Label1DblClick ... Label16DblClick
  void Label6Click();
  void Label7Click();
  void Image4Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void ComboBox2Change();
  void UpDown1Click();
  void UpDown1MouseUp();
  void CheckBox6Click();
  void CheckBox8MouseUp();
  void spSkinButton1Click();
  void spSkinButton2Click();
  void Button6Click();
  void Button7Click();
  // The manual brush on or off.
  void Button4Click();
  void Button2Click();
  void Button3Click();
  void SpeedButton1Click();
  void Image7Click();
  void Image8MouseEnter();
  // The full window again from its thumbnail (the drawing-parameters command).
  void RestoreFromThumbnail();
  void Image10Click();
  void Label3Click();
  void Image2MouseDown(int x, int y);
  void Image2MouseMove(int x, int y);
  void Image2MouseUp();
  void TrackBar6Change();
  void Loadparameters1Click();
  void Saveparameters1Click();
  void Resetparameters1Click();
  void Edit1Click();

  // Puts every widget in line with the model.
  void SyncFromModel();
  void SyncEffectName();
  // Copies the paper tile of the spinner's position into the main window.
  void CopyTextureTile(int position);
  // The pan step's work: clamp, raw crop, re-arm.
  void PanStep(int x, int y);
  // The source changed (undo, redo): the crop back to its first place, the
  // raw block shown, the preview armed.
  void ResetPreview();
  // A new source (open, paste, swap, resize): zoom back to 100 %, the crop
  // centred on the new size, the raw block shown, the preview armed at ms.
  void ResetPreviewNavigation(int timerMs);
  // Its steps, which the main window's commands also call one by one.
  void ResetPreviewZoom();                       // PreviewZoom 100, TrackBar6 25, no zoom step
  void ResetPreviewPosition(int left, int top);  // PanAnchor 0, origin
  void ShowSourceInPreview();                    // the source's top-left block, raw
  // The brush buttons as wide as their texts in the interface language (at
  // least their design's 80), the window as wide as they need.
  void FitBrushButtons();
  // The controls an effect adds beside the preview (brush buttons, "X 2",
  // "MAX") and the window's width for them, as the preview shows them.
  void ShowEffectControls(TEffectId effect);
  int BrushButtonWidth = 80;

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildComponents();
  void BindModel();
  void PlugIntoHost();
  void ArmPreview(int ms);
  void LengthenPreview(int step, int cap);
  bool Busy() const;
  void SetAbort();
  void SyncRow(int slot);
  void ShowExtraControls(TEffectId effect);
  void PlaceCornerIcons();
  void RunFirstActivation();
  // The main window to the front with the focus on its tool bar, once the
  // show has run its course.
  void BringMainWindowForwardAfterShow();
  // The collapse or restore animation, one frame at a time.
  void PlayFrames(const std::vector<TCollapseFrame>& frames);
  void WriteTextureLabel();
  void SetClientWidth(int w);
  void PlaceByThePanes();
  bool Placed = false;
  bool MaxBoostActive() const;
  void SetMaxLabel(int slot, int position);
  // The open or save dialog of the program's dialog layer; empty when cancelled.
  QString ChooseFile(bool save, const char* filter, const QString& presetName, const QString& folder);
  const Bitmap24* SourcePicture() const;
  // A modal showing of another window; returns when it hides.
  void ShowModally(QWidget* window);

  bool syncing_ = false;
  // The row whose slider's change is going into the model (-1: none).
  int sendingSlot_ = -1;
  bool forceClose_ = false;
  bool bringForwardQueued_ = false;
  int textureSettings_ = 0;  // the "[Texture]" section
  int restorerId_ = 0;
};

extern TForm4* Form4;

// The 3-D brush's filter; the custom brush uses the main window's picture filter.
inline constexpr const char* TransparentPngFilter = "Transparent .png files (*.png)|*.PNG";
