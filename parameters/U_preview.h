// TForm16: the effect thumbnail pop-up beside the open effect list. The
// list places it and names the picture of the item under the pointer; it
// fades in after a pause and never takes the focus from the list.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class TTimer;

// The pop-up's fade as numbers: the opacity 0..255 and what the timer is
// asked to do, so that the steps can be followed without a window.
struct TThumbnailFade {
  int Opacity = 0;
  int Interval = 750;  // ms
  bool Enabled = false;
  // Showing the window starts the pause.
  void Show() { Enabled = true; }
  // A tick: 5 more every 30 ms while below 225, then the timer stops.
  void Tick() {
    if (Opacity < 225) {
      Interval = 30;
      Opacity += 5;
    } else {
      Interval = 750;
      Enabled = false;
    }
  }
  // Hiding stops the timer and makes the window transparent again.
  void Hide() {
    Enabled = false;
    Interval = 750;
    Opacity = 0;
  }
};

class TForm16 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm16(QWidget* parent = nullptr);
  ~TForm16() override;
  // The pop-up is enabled (kept in the settings file under "[Preview]").
  bool ShowPreview = false;
  int ImageIndex() const { return imageIndex_; }
  // Picture k of the samples belongs to the k-th effect item of the list.
  void SetImageIndex(int index);
  // Left edge at left, vertically centred on centreY.
  void PlaceBeside(int left, int centreY);

  QLabel* Image1 = nullptr;  // 195 x 195 at (3, 3)
  QWidget* Shape1 = nullptr;  // the white frame
  TTimer* Timer1 = nullptr;
  // The opacity 0..255 the window has.
  int Opacity() const { return fade_.Opacity; }

  void FormShow();
  void FormHide();
  void FormClose();
  // Up and Down go on to the effect list; true when the key was used.
  bool FormKeyDown(int key);
  void Timer1Timer();

  // The picture shown for a sample index: the effect's sample, or grey with
  // the list text when that effect has none (pictures 30 and 31 are grey).
  static QImage SamplePicture(int index);

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void ApplyFade();
  void GiveFocusBack();
  TThumbnailFade fade_;
  int imageIndex_ = -1;
  int settingsSection_ = 0;
};

extern TForm16* Form16;
