/*
 * Runs the About window: a white band with a turning cylinder banner, a version line, a site link
 * and a legal-notice link. The banner strip is drawn once in the constructor. Each show resets the
 * banner and starts RotationTimer, whose ticks render the next frame from the strip and advance
 * ScrollOffset. Closing takes two steps: the first request stops the turning and arms Timer1,
 * whose tick closes the window for good. About2Click, plugged into a main-window command, shows
 * the single Form3 modally in the main window's language.
 */
#include "mainwindow/U_About.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <cstring>

#include "languages/language_bindings.h"
#include "imaging/core/cylinder_banner.h"
#include "languages/language_text.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_Splash.h"
#include "mainwindow/U_copyright.h"
#include "mainwindow/link_label.h"
#include "mainwindow/version.h"
#include "mainwindow/window_placement.h"
#include "platform/browser.h"
#include "platform/modal_window.h"
#include "platform/pump.h"
#include "platform/text_service.h"
#include "platform/timer.h"
#include "platform/web_addresses.h"

// Cleared by the destructor when it points at that window, so About2Click then sees null rather
// than a destroyed form.
TForm3* Form3 = nullptr;

namespace {

// The starting fixed size; LayOutBanner spreads the banner and labels over whatever the actual
// width is.
constexpr int AboutWidth = 230;
constexpr int AboutHeight = 178;
// About 60 frames a second.
constexpr int FrameInterval = 16;

void BindAboutTexts(TForm3& f) {
  TLanguageBinder bind(&f, TLanguageStep::About);
  bind.Title(&f, 23);
  bind.Text(f.Label1, 40);
  bind.Hint(f.Label1, 41);
  bind.Custom([&f](const TLanguageApplication& a) { f.ApplyLanguage(a.LanguageName); });
}

}  // namespace

Bitmap24 BuildAboutBannerStrip() {
  Bitmap24 strip(BannerStripWidth, BannerHeight);
  strip.Fill(clWhite);
  // The splash's logo, drawn as the splash draws it.
  const QImage logo = SplashLogoPicture().convertToFormat(QImage::Format_BGR888);
  // Rows beyond BannerHeight are dropped. Each logo row is copied as BGR bytes starting at pixel
  // 250, which is byte 750.
  for (int y = 0; y < logo.height() && y < BannerHeight; ++y)
    std::memcpy(strip.Row(y) + 3 * 250, logo.constScanLine(y), static_cast<size_t>(logo.width()) * 3);
  TTextFont version;
  version.Points = 11;
  version.Color = RGB(255, 0, 0);
  // The version is drawn in red, 11 points, at x 535, y 82, with a space after it.
  DrawTextLine(strip, 535, 82, QStringLiteral("Version ") + QString::fromLatin1(VellumineVersion) + " ", version);
  TTextFont makers;
  makers.Points = 15;
  makers.Color = RGB(128, 128, 128);
  DrawTextLine(strip, 640, 40, QString::fromUtf8("\u00A9 the Vellumine team"), makers);
  return strip;
}

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Dialog) {
  setObjectName("Form3");
  setWindowTitle("About Vellumine");
  setFixedSize(AboutWidth, AboutHeight);
  // FormCreate: the strip is made once per run.
  AboutBannerStrip = BuildAboutBannerStrip();

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);
  Image2 = new QLabel(Panel1);
  Image2->setObjectName("Image2");
  Image2->resize(BannerWidth, BannerHeight);

  // The version stays in view; on the banner it turns past now and then.
  VersionLabel = new QLabel(this);
  VersionLabel->setObjectName("VersionLabel");
  VersionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

  Label1 = new TLinkLabel(EnglishTable().Line(40), this);
  Label1->setObjectName("Label1");
  Label1->setToolTip(EnglishTable().Line(41));
  Label1->setGeometry(4, BannerHeight + 28, AboutWidth - 8, 18);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  Label1->SetLinked(true);
  Label1->OnClick = [this] { Label1Click(); };
  // Without a site there is nothing to go to.
  Label1->setVisible(WebAddresses::HasSite());
  Label2 = new TLinkLabel("COPYRIGHT NOTICE AND DISCLAIMER", this);
  Label2->setObjectName("Label2");
  Label3 = new TLinkLabel("NOTE LEGALE ET COPYRIGHT", this);
  Label3->setObjectName("Label3");
  // Label2 (English) and Label3 (French) share one place and one click handler; ApplyLanguage
  // shows only one of them.
  for (TLinkLabel* l : {Label2, Label3}) {
    QFont small = l->font();
    small.setPixelSize(11);
    l->setFont(small);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    l->setGeometry(4, BannerHeight + 48, AboutWidth - 8, 18);
    l->SetLinked(true);
    l->OnClick = [this] { Label3Click(); };
  }
  // Stays hidden until ApplyLanguage is given "French".
  Label3->hide();
  LayOutBanner();

  // Both timers are created with interval 0; FormActivate and WMClose give them intervals later.
  Timer1 = new TTimer(this, 0);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  RotationTimer = new TTimer(this, 0);
  RotationTimer->OnTimer = [this] { RotateCylinder(); };

  // Only when the main window exists; the command calls About2Click, which works through the
  // global Form3.
  if (Form1) Form1->PlugCommand("Apropos1", this, [] { About2Click(); });
  BindAboutTexts(*this);
}

TForm3::~TForm3() {
  if (Form3 == this) Form3 = nullptr;
}

void TForm3::About2Click() {
  // Does nothing before Form3 exists or while the main window is busy.
  if (!Form3 || (Form1 && Form1->Busy)) return;
  // Applied at each opening so the version text and the notice label match the current language.
  if (Form1) Form3->ApplyLanguage(Form1->LanguageName);
  CentreWindowOver(*Form3, Form1);
  Form3->ShowModal(Form3);
}

void TForm3::ApplyLanguage(const QString& languageName) {
  // The version is inserted as %1 of the AboutVersion message.
  VersionLabel->setText(MessageText(QStringLiteral("AboutVersion"), {QString::fromLatin1(VellumineVersion)}));
  const bool french = languageName == "French";
  Label2->setVisible(!french);
  Label3->setVisible(french);
}

void TForm3::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayOutBanner();
}

void TForm3::LayOutBanner() {
  // A window widened for its title keeps the banner whole: the white band
  // spans it and the cylinder turns in its middle.
  Panel1->setGeometry(0, 0, width(), BannerHeight);
  // Places the banner so that its point BannerCentre lands on the window's middle.
  Image2->move(width() / 2 - BannerCentre, 0);
  VersionLabel->setGeometry(4, BannerHeight + 6, width() - 8, 18);
  // Each label keeps its y and height and spans the width less a 4-pixel margin on each side.
  for (QLabel* l : {static_cast<QLabel*>(Label1), static_cast<QLabel*>(Label2), static_cast<QLabel*>(Label3)})
    l->setGeometry(4, l->y(), width() - 8, l->height());
}

void TForm3::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Activation proper happens once a show; returning from the legal notice
  // keeps the banner turning where it was.
  FormActivate();
}

void TForm3::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  RotationTimer->SetInterval(0);
  Timer1->SetInterval(0);
}

void TForm3::FormActivate() {
  AboutClosing = false;
  ModalResultOk = false;
  // A fresh white banner on each show, so no frame from an earlier showing appears.
  Banner = Bitmap24(BannerWidth, BannerHeight);
  Banner.Fill(clWhite);
  ScrollOffset = 0;
  ShowBanner();
  Relayout();
  // 16 ms ticks give about 60 frames a second.
  RotationTimer->SetInterval(FrameInterval);
}

void TForm3::ShowBanner() {
  // The QImage wraps Banner's rows without copying. QPixmap::fromImage makes the copy, so Banner
  // can be redrawn on the next tick.
  const QImage view(Banner.Row(0), Banner.Width(), Banner.Height(), static_cast<qsizetype>(Banner.Stride()),
                    QImage::Format_BGR888);
  Image2->setPixmap(QPixmap::fromImage(view));
}

void TForm3::Relayout() {
  // The window lays itself out again.
  const QSize s = size();
  // Shrinking by one pixel and restoring forces a resize, which runs resizeEvent and thus
  // LayOutBanner.
  setFixedSize(s.width() - 1, s.height());
  setFixedSize(s);
}

void TForm3::RotateCylinder() {
  // A tick arriving after a close request sets the interval to 0 and draws nothing.
  if (AboutClosing) {
    RotationTimer->SetInterval(0);
    return;
  }
  RenderBannerFrame(AboutBannerStrip, ScrollOffset, Banner);
  ShowBanner();
  // The offset runs 0, 1, … up to the strip width minus one, then wraps back to 0.
  ScrollOffset = ScrollOffset + 1 == AboutBannerStrip.Width() ? 0 : ScrollOffset + 1;
}

bool TForm3::WMClose() {
  // The second request, from Timer1Timer or Label1Click, is accepted.
  if (AboutClosing) return true;
  // The first request ends the turning; the window goes a moment later.
  AboutClosing = true;
  RotationTimer->SetInterval(0);
  // The window closes 300 ms later, through Timer1Timer.
  Timer1->SetInterval(300);
  return false;
}

void TForm3::closeEvent(QCloseEvent* e) {
  if (WMClose())
    e->accept();
  else
    e->ignore();
}

void TForm3::Timer1Timer() {
  // The interval is set to 0 first so that this tick runs only once.
  Timer1->SetInterval(0);
  // Only this path sets ModalResultOk; a close through the site link leaves it false, as
  // FormActivate set it.
  ModalResultOk = true;
  close();
  Pump::PumpEvents();
}

void TForm3::Label1Click() {
  OpenWebPage(WebAddresses::HomePage());
  // Setting AboutClosing first makes WMClose accept this close at once, without the 300 ms wait.
  AboutClosing = true;
  close();
}

void TForm3::Label3Click() {
  // Opacity is used instead of hiding, so no hide or show event fires: the turning goes on and
  // FormActivate does not reset the banner.
  setWindowOpacity(0);
  {
    // The notice exists only while it is shown.
    TCopyright notice;
    // The notice gets an empty language name when there is no main window.
    notice.LanguageName = Form1 ? Form1->LanguageName : QString();
    CentreWindowOver(notice, Form1);
    ShowModal(&notice);
  }
  // The notice is destroyed at the end of the block, before this window becomes visible again.
  setWindowOpacity(1);
  Relayout();
}
