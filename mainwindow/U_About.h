// TForm3: the About window. Its banner turns the program's strip round a
// cylinder, one column a frame, from show to close; the first close request
// only ends the turning, and the window closes a moment later.
#pragma once

#include <QWidget>
#include <functional>

#include "imaging/core/bitmap24.h"
#include "platform/modal_window.h"

class QLabel;
class TLinkLabel;
class TTimer;

// The strip of the banner, 1225 x 110: white, the splash's logo at (250, 0),
// the version in red at (535, 82) and the makers' line in grey at (640, 40).
Bitmap24 BuildAboutBannerStrip();

class TForm3 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  Bitmap24 AboutBannerStrip;
  Bitmap24 Banner;  // Image2's picture, 235 x 110
  bool AboutClosing = false;
  int ScrollOffset = 0;  // the strip column at the cylinder's left edge
  bool ModalResultOk = false;

  QWidget* Panel1 = nullptr;  // white, the window's whole width
  QLabel* Image2 = nullptr;   // the banner, its cylinder centred in the window
  QLabel* VersionLabel = nullptr;  // "Version 3.30"
  TLinkLabel* Label1 = nullptr;  // the home page
  TLinkLabel* Label2 = nullptr;  // "COPYRIGHT NOTICE AND DISCLAIMER"
  TLinkLabel* Label3 = nullptr;  // "NOTE LEGALE ET COPYRIGHT"
  TTimer* Timer1 = nullptr;     // the delayed close
  TTimer* RotationTimer = nullptr;  // one banner frame

  // How the window and the legal notice are shown modally (tests record).
  std::function<void(QWidget*)> ShowModal = ShowWindowModally;

  // The Help menu's command: modal, refused while the main window is busy.
  static void About2Click();
  void FormActivate();
  void RotateCylinder();  // one frame, then the next column
  void Timer1Timer();
  void Label1Click();
  void Label3Click();
  // Which legal-notice label shows, by the interface language.
  void ApplyLanguage(const QString& languageName);
  // The handler of a close request; false when it was refused.
  bool WMClose();

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void Relayout();
  void LayOutBanner();
  void ShowBanner();
};

extern TForm3* Form3;
