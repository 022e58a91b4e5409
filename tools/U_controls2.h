// TForm5: the frames window. The frame style, the margin, the picture
// numbers, the colour offsets and the triptych's panel distance, with a
// 200 x 200 live preview of the framed picture's top-left corner; the two
// frame colours live on the parameters window. It also frames the result
// for the final stage.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/core/bitmap24.h"
#include "imaging/effects/frame_preview.h"
#include "imaging/effects/frames.h"
#include "platform/digits.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TBitmapView;
class TTimer;
class TUpDownButtons;

// The file name of the frame picture a number selects; numbers outside
// the tables give Frame1.
std::string RealisticFramePictureName(int number);
std::string ColoredFramePictureName(int number);

class TForm5 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm5(QWidget* parent = nullptr);
  ~TForm5() override;

  // The digits test of platform/digits.h, under the window's name; a
  // character beyond ASCII is never a digit.
  static bool IsNumber(std::string_view text) { return ::IsNumber(text); }
  static bool IsNumber(const QString& text) { return ::IsNumber(text.toStdString()); }
  static bool IsNumber(const char* text) { return ::IsNumber(std::string_view(text)); }

  // --- State -------------------------------------------------------------------
  // Set when the window closes, cleared when it is shown.
  bool FramesClosed = false;
  // Image1's picture.
  Bitmap24 Preview;
  // Opens the colour dialog preset to a colour; nothing when cancelled.
  // Tests replace it.
  std::function<std::optional<TColor>(TColor initial)> ChooseColour;

  // The frame colours, kept on the parameters window (black and white when
  // there is none).
  static TColor FillColour();
  static TColor LineColour();

  // What the final stage reads from the controls.
  TFrameChoice Choice() const;
  // The preview of the style in the list, now.
  TFramePreviewScene Scene();

  // The picture frames of the final stage: the result becomes the frame of
  // that number with the result inside. A framed size beyond the layer's
  // limits or the memory left shows the memory message and leaves the
  // result as it was; false then.
  bool AddFrame(Bitmap24& picture, int number);
  bool AddColorFrame(Bitmap24& picture, int number);
  // The triptych with the panel distance and the fill colour of the window.
  bool AddTriptych(Bitmap24& picture, int margin);

  // --- Components ----------------------------------------------------------------
  QComboBox* ComboBox1 = nullptr;  // the style list
  QLabel* Label1 = nullptr;        // "Frame style "
  QLabel* Label2 = nullptr;        // "Fill color"
  QLabel* Label3 = nullptr;        // "Line color"
  QLabel* Label4 = nullptr;        // "Margin size"
  QLabel* Label5 = nullptr;        // "Panel spacing"
  QLineEdit* Edit1 = nullptr;      // margin
  QLineEdit* Edit2 = nullptr;      // panel distance
  TUpDownButtons* UpDown1 = nullptr;  // margin 0..1000
  TUpDownButtons* UpDown2 = nullptr;  // realistic picture 1..12
  TUpDownButtons* UpDown3 = nullptr;  // coloured picture 1..5
  TUpDownButtons* UpDown4 = nullptr;  // hidden, only kept
  TUpDownButtons* UpDown5 = nullptr;  // panel distance 0..500
  std::array<QSlider*, 3> TrackBars{};  // red, green, blue offsets
  QWidget* Shape1 = nullptr;  // fill colour sample
  QWidget* Shape2 = nullptr;  // line colour sample
  std::array<QWidget*, 3> Markers{};  // Shape3..Shape5
  QToolButton* Image2 = nullptr;  // the swap arrow
  TBitmapView* Image1 = nullptr;
  TTimer* Timer1 = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"

  // --- Handlers --------------------------------------------------------------------
  void FormActivate();
  void FormShow();
  void ComboBox1Change();
  void ShowStyleControls();
  void UpDown1Changing();
  void UpDown1MouseUp();
  void PictureNumberChanging();
  void UpDown2MouseUp();
  void UpDown3MouseUp();
  void UpDown5Changing();
  void EditChanged(int which);  // 1 margin, 2 distance
  // A key in the margin or distance edit; true when it is swallowed.
  bool EditKeyPress(int key);
  void TrackBarChange(int index);
  void Shape1Click();
  void Shape2Click();
  void Image2Click();
  void Button1Click();
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const Bitmap24& FramePictureNamed(const std::string& name);
  bool Frame(Bitmap24& picture, const std::string& name, const TColourOffsets* offsets);
  void PaintSamples();
  void ArmPreview(int ms);
  std::string cachedName_;
  Bitmap24 cached_;
  int settingsSection_ = 0;
};

extern TForm5* Form5;
