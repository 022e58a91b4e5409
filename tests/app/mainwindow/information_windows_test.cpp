// The windows that show rather than edit: About with its turning banner and
// delayed close, the legal notice, the credits and the donation window, with
// a recording browser and configured or missing addresses.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QTimer>

#include "automation/U_batch.h"
#include "languages/U_Repository.h"
#include "languages/translation_credits.h"
#include "mainwindow/U_About.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_Paypal.h"
#include "mainwindow/U_copyright.h"
#include "mainwindow/U_credits.h"
#include "mainwindow/link_label.h"
#include "mainwindow/version.h"
#include "imaging/core/cylinder_banner.h"
#include "parameters/U_controls.h"
#include "platform/startup_arguments.h"
#include "platform/timer.h"
#include "platform/web_addresses.h"
#include "tests/app/app_support.h"
#include "tests/support/recording_browser.h"

namespace {

// Sends a press and a release at (2, 2) straight to the widget with sendEvent. The widget's
// handlers therefore run before this returns, with no event loop needed. The release carries
// NoButton because no button is still held after it.
void Click(QWidget* w) {
  const QPoint at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

// Fills every web setting these tests read: the site, the donation service with its button id, and
// the Italian translator page. SetUp installs empty settings, so each test runs unconfigured until
// it calls Override with this.
TWebSettings Configured() {
  TWebSettings s;
  s.Site = "https://vellumine.example";
  s.DonationService = "https://pay.example";
  s.DonationButtonId = "ABC123";
  s.ItalianTranslator = "https://it.example/translator";
  return s;
}

// SetUp builds Form2, Form4, the main form and Repository. TearDown deletes Form3, Form8 and
// Form12, which single tests may create, then the SetUp objects in reverse order. It resets the
// globals other code reads to null and restores the real web addresses.
class InformationWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    SetStartupArguments({});
    WebAddresses::Override(TWebSettings{});
    Form2 = new TForm2;
    Form4 = new TForm4;
    main = new TForm1;
    Repository = new TRepository;
  }
  void TearDown() override {
    delete Form3;
    delete Form8;
    delete Form12;
    delete Repository;
    Repository = nullptr;
    delete main;
    delete Form4;
    Form4 = nullptr;
    delete Form2;
    Form2 = nullptr;
    WebAddresses::Restore();
  }
  // Replaces modal showing with a recorder. About2Click and Label3Click then return at once, and
  // each widget they would show modally lands in shownModally.
  TForm3* MakeAbout() {
    Form3 = new TForm3;
    Form3->ShowModal = [this](QWidget* w) { shownModally.push_back(w); };
    return Form3;
  }
  TForm1* main = nullptr;
  std::vector<QWidget*> shownModally;
};

}  // namespace

// --- About -------------------------------------------------------------------------

TEST_F(InformationWindowsTest, AboutTurnsItsBannerOneColumnAFrameUntilClosed) {
  TForm3* about = MakeAbout();
  about->show();
  EXPECT_EQ(about->ScrollOffset, 0);
  // Ten frames of 16 ms move the banner one column each.
  RunLoopFor(16 * 10);
  EXPECT_EQ(about->ScrollOffset, 10);
  // Frame 9 was drawn at offset 9: the centre shows strip column 9 + 181.
  const uint8_t* centre = about->Banner.Row(50) + 3 * 117;
  const uint8_t* strip = about->AboutBannerStrip.Row(50) + 3 * (9 + 181);
  EXPECT_TRUE(std::equal(centre, centre + 3, strip));
  about->close();
  // The first close request already halts the turning, even though the window stays up a moment
  // longer.
  const int stopped = about->ScrollOffset;
  RunLoopFor(100);
  EXPECT_EQ(about->ScrollOffset, stopped);
}

TEST_F(InformationWindowsTest, AboutClosesAMomentAfterTheFirstRequestAndAtOnceOnTheSecond) {
  TForm3* about = MakeAbout();
  about->show();
  // The first close is deferred: the window is still visible at once and after 100 ms, and gone by
  // 300 ms with ModalResultOk set.
  about->close();
  EXPECT_TRUE(about->isVisible());
  RunLoopFor(100);
  EXPECT_TRUE(about->isVisible());
  RunLoopFor(200);
  EXPECT_FALSE(about->isVisible());
  EXPECT_TRUE(about->ModalResultOk);
  // Shown again, the first request is refused again; a second goes through.
  about->show();
  // Showing again resets AboutClosing, so the next single close is deferred once more.
  EXPECT_FALSE(about->AboutClosing);
  about->close();
  EXPECT_TRUE(about->isVisible());
  about->close();
  EXPECT_FALSE(about->isVisible());
  // The immediate close also stops Timer1.
  EXPECT_FALSE(about->Timer1->Running());
}

// In French, About offers Label3 instead of Label2. Each visit to the notice hides About by
// setting its opacity to 0, then restores 1.0. Two visits must not leave two timers: five frames
// still give exactly five columns.
TEST_F(InformationWindowsTest, LegalNoticeVisitsLeaveOneAnimationRunning) {
  TForm3* about = MakeAbout();
  main->LanguageName = "French";
  about->ApplyLanguage(main->LanguageName);
  EXPECT_TRUE(about->Label3->isVisibleTo(about));
  EXPECT_FALSE(about->Label2->isVisibleTo(about));
  about->show();
  std::vector<std::pair<double, bool>> during;  // About's opacity, the French text shown
  about->ShowModal = [&](QWidget* w) {
    auto* notice = qobject_cast<TCopyright*>(w);
    ASSERT_NE(notice, nullptr);
    notice->show();
    // Recorded while the notice is up: About's opacity, and whether the French memo shows without
    // the other one.
    during.push_back({about->windowOpacity(), notice->Memo1->isVisible() && !notice->Memo2->isVisible()});
    EXPECT_EQ(notice->size(), QSize(650, 211));
    EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(notice->Memo1->focusPolicy(), Qt::NoFocus);
    notice->hide();
  };
  about->Label3Click();
  about->Label3Click();
  ASSERT_EQ(during.size(), 2u);
  for (const auto& [opacity, french] : during) {
    EXPECT_EQ(opacity, 0.0);
    EXPECT_TRUE(french);
  }
  EXPECT_EQ(about->windowOpacity(), 1.0);
  // One timer, one column a frame.
  const int before = about->ScrollOffset;
  RunLoopFor(16 * 5);
  EXPECT_EQ(about->ScrollOffset, before + 5);
  // Two requests, because the first one only starts the delayed close.
  about->close();
  about->close();
}

// The version shows below the banner, in the language; a window widened for
// a long title keeps the banner whole, its cylinder in the middle of a white
// band that spans the window.
TEST_F(InformationWindowsTest, AboutShowsTheVersionAndItsBannerSpansTheWindow) {
  TForm3* about = MakeAbout();
  about->ApplyLanguage("English");
  EXPECT_EQ(about->VersionLabel->text(), QString("Version ") + VellumineVersion);
  EXPECT_TRUE(about->VersionLabel->isVisibleTo(about));
  EXPECT_GE(about->VersionLabel->y(), about->Panel1->geometry().bottom());
  for (QWidget* link : {static_cast<QWidget*>(about->Label1), static_cast<QWidget*>(about->Label2)}) {
    EXPECT_FALSE(link->geometry().intersects(about->VersionLabel->geometry()));
    EXPECT_LE(link->geometry().bottom(), about->height());
  }
  // Forced to 300 wide. The banner panel spans 0..300, and Image2 sits so that its BannerCentre
  // falls on x = 150. The version label keeps a 4-pixel margin each side (300 - 8). Columns 0, 1,
  // 298 and 299 at mid-height belong to the white band.
  about->setFixedSize(300, about->height());
  about->show();
  RunLoopFor(16 * 3);
  EXPECT_EQ(about->Panel1->geometry(), QRect(0, 0, 300, BannerHeight));
  EXPECT_EQ(about->Image2->x() + BannerCentre, 150);
  EXPECT_EQ(about->VersionLabel->width(), 300 - 8);
  const QImage shot = about->grab().toImage();
  for (int x : {0, 1, 298, 299}) EXPECT_EQ(shot.pixelColor(x, BannerHeight / 2), QColor(Qt::white)) << x;
  // The cylinder's front column shows the strip undarkened, its edges darker.
  const QColor front = shot.pixelColor(150, BannerHeight / 2);
  EXPECT_NE(front, about->palette().color(QPalette::Window));
  about->close();
  about->close();
}

// The notice reads like the other message boxes: the information icon, the
// window's own font and text colour, and an OK button that closes it.
TEST_F(InformationWindowsTest, TheLegalNoticeHasTheInformationIconReadableTextAndAnOkButton) {
  // French text goes to Memo1, every other language to Memo2. Only Hangul changes the button's
  // text. The button must lie inside the window, clear of the text, and clicking it hides the
  // notice.
  for (const char* language : {"English", "French", "Hangul"}) {
    TCopyright notice;
    notice.LanguageName = language;
    notice.show();
    ASSERT_NE(notice.Icon, nullptr);
    EXPECT_FALSE(notice.Icon->pixmap().isNull());
    QPlainTextEdit* text = std::string(language) == "French" ? notice.Memo1 : notice.Memo2;
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->font().family(), notice.font().family());
    EXPECT_EQ(text->palette().color(QPalette::Text), notice.palette().color(QPalette::WindowText));
    EXPECT_FALSE(text->geometry().intersects(notice.Icon->geometry()));
    ASSERT_NE(notice.Button1, nullptr);
    EXPECT_TRUE(notice.Button1->isVisible());
    EXPECT_FALSE(text->geometry().intersects(notice.Button1->geometry()));
    EXPECT_TRUE(QRect(QPoint(), notice.size()).contains(notice.Button1->geometry()));
    EXPECT_EQ(notice.Button1->text(), std::string(language) == "Hangul" ? QString::fromUtf8("확인") : QString("OK"));
    notice.Button1->click();
    EXPECT_FALSE(notice.isVisible());
  }
}

TEST_F(InformationWindowsTest, AboutIsRefusedWhileBusyAndItsLinkNeedsAnAddress) {
  MakeAbout();
  // While busy, About2Click shows nothing.
  main->Busy = true;
  TForm3::About2Click();
  EXPECT_TRUE(shownModally.empty());
  main->Busy = false;
  TForm3::About2Click();
  EXPECT_EQ(shownModally.size(), 1u);
  // With no site configured, the home-page link Label1 stays hidden.
  EXPECT_FALSE(Form3->Label1->isVisibleTo(Form3));
  delete Form3;

  WebAddresses::Override(Configured());
  RecordingBrowser browser;
  TForm3* about = MakeAbout();
  ASSERT_TRUE(about->Label1->isVisibleTo(about));
  about->show();
  // A click on the link opens the home page once and closes About.
  Click(about->Label1);
  ASSERT_EQ(browser.Opened.size(), 1u);
  EXPECT_EQ(browser.Opened[0], WebAddresses::HomePage());
  EXPECT_FALSE(about->isVisible());
}

// --- Credits -----------------------------------------------------------------------

TEST_F(InformationWindowsTest, CreditsThankEveryTranslationInOrder) {
  Form12 = new TForm12;
  // There are 21 labels in a fixed order, and each ends with the team name.
  ASSERT_EQ(Form12->Labels.size(), 21u);
  EXPECT_EQ(Form12->Labels[0]->text(), "Czech translation: the Vellumine team");
  EXPECT_EQ(Form12->Labels[19]->text(), "Japanese translation: the Vellumine team");
  EXPECT_EQ(Form12->Labels[20]->text(), "Korean translation:  the Vellumine team");
  for (TLinkLabel* l : Form12->Labels) EXPECT_TRUE(l->text().endsWith("the Vellumine team")) << l->text().toStdString();
  // In Korean the last label takes its own line and one blank.
  Form12->ApplyTexts([](int line) { return Repository->HangulText.Line(line); }, "Hangul");
  EXPECT_EQ(Form12->Labels[20]->text(), Repository->HangulText.Line(235) + " the Vellumine team");
}

TEST_F(InformationWindowsTest, CreditLinksOpenOnlyConfiguredPages) {
  RecordingBrowser browser;
  Form12 = new TForm12;
  Form12->show();
  // Without a translator page, no label is linked, and clicking the Italian one (index 4) opens
  // nothing.
  for (TLinkLabel* l : Form12->Labels) EXPECT_FALSE(l->Linked());
  Click(Form12->Labels[4]);  // Italian, no page
  EXPECT_TRUE(browser.Opened.empty());
  Form12->hide();

  WebAddresses::Override(Configured());
  Form12->show();
  // Once configured, only index 4 becomes a link.
  for (size_t i = 0; i < Form12->Labels.size(); ++i) EXPECT_EQ(Form12->Labels[i]->Linked(), i == 4) << i;
  Click(Form12->Labels[4]);
  EXPECT_EQ(browser.Opened, std::vector<std::string>{"https://it.example/translator"});
  Click(Form12->Button1);
  EXPECT_FALSE(Form12->isVisible());
}

// --- Donation ----------------------------------------------------------------------

TEST_F(InformationWindowsTest, DonationTextAndPictureFollowTheLanguage) {
  Form8 = new TForm8;
  // The combo box starts at index 1 and is never shown.
  EXPECT_EQ(Form8->ComboBox1->currentIndex(), 1);
  EXPECT_FALSE(Form8->ComboBox1->isVisibleTo(Form8));
  const struct {
    const char* language;
    const QStringList* memo;
    bool french;
  } cases[] = {{"English", &Repository->EnglishMemo, false},
               {"French", &Repository->FrenchMemo, true},
               {"Hangul", &Repository->HangulMemo, false},
               {"Swedish", &Repository->EnglishMemo, false},
               {"Japanese", &Repository->JapaneseMemo, false}};
  for (const auto& c : cases) {
    main->LanguageName = c.language;
    Form8->show();  // rebuilt at every show
    EXPECT_EQ(Form8->Memo2->toPlainText(), c.memo->join('\n')) << c.language;
    EXPECT_EQ(Form8->Image2->isVisible(), c.french) << c.language;
    EXPECT_EQ(Form8->Image1->isVisible(), !c.french) << c.language;
    EXPECT_EQ(Form8->Memo2->focusPolicy(), Qt::NoFocus);
    // The whole text shows, nothing to scroll; the window holds the memo.
    Form8->grab();
    EXPECT_EQ(Form8->Memo2->verticalScrollBar()->maximum(), 0) << c.language;
    EXPECT_LE(Form8->Memo2->geometry().bottom(), Form8->Image1->geometry().top()) << c.language;
    Form8->hide();
  }
}

TEST_F(InformationWindowsTest, JapaneseAndKoreanDonationTextsHaveGlyphs) {
  Form8 = new TForm8;
  const std::pair<const QStringList*, QFontDatabase::WritingSystem> memos[] = {
      {&Repository->JapaneseMemo, QFontDatabase::Japanese}, {&Repository->HangulMemo, QFontDatabase::Korean}};
  for (const auto& [memo, system] : memos) {
    // Takes the memo's font resolved for the script. Every character above U+2FFF must have a
    // glyph. More than 20 must be checked, so the test cannot pass on an empty memo.
    const QRawFont face = QRawFont::fromFont(Form8->Memo2->font(), system);
    int checked = 0;
    for (const QString& line : *memo)
      for (const QChar c : line)
        if (c.unicode() > 0x2FFF) {
          EXPECT_TRUE(face.supportsCharacter(c)) << QString(c).toStdString();
          ++checked;
        }
    EXPECT_GT(checked, 20);
  }
}

TEST_F(InformationWindowsTest, ThePictureOpensTheDonationPageOnlyWhenConfigured) {
  RecordingBrowser browser;
  Form8 = new TForm8;
  Form8->show();
  {
    ScriptedDialogs told;
    // Unconfigured: the click shows one message, opens nothing, and still closes the window.
    Click(Form8->Image1);
    EXPECT_EQ(told.Texts(), std::vector<std::string>{"This copy of Vellumine has no donation page."});
  }
  EXPECT_TRUE(browser.Opened.empty());
  EXPECT_FALSE(Form8->isVisible());

  WebAddresses::Override(Configured());
  Form8->show();
  Click(Form8->Image1);
  // Configured: the page is the donation service plus a fixed path carrying the button id.
  EXPECT_EQ(browser.Opened, std::vector<std::string>{"https://pay.example/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=ABC123"});
  EXPECT_FALSE(Form8->isVisible());

  // A browser that fails is told, and the window still closes.
  browser.Opens = false;
  ScriptedDialogs boxes;
  Form8->show();
  Click(Form8->Image1);
  // A failing browser gives one message box, and the window still closes.
  EXPECT_EQ(boxes.requests.size(), 1u);
  EXPECT_FALSE(Form8->isVisible());
  Form8->show();
  Click(Form8->Button1);
  EXPECT_FALSE(Form8->isVisible());
}

TEST_F(InformationWindowsTest, TheCoffeeToolbarButtonShowsTheDonationWindowModally) {
  Form8 = new TForm8;
  bool shown = false, modal = false;
  // Runs inside the modal loop that ToolbarPress starts. It records visibility and modality, then
  // hides the window to end that loop.
  auto look = [&] {
    shown = Form8->isVisible();
    modal = Form8->windowModality() == Qt::ApplicationModal;
    Form8->hide();
  };
  QTimer::singleShot(0, look);
  main->ToolbarPress(14, Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(Form8->isVisible());
  // After the modal run, modality returns to NonModal.
  EXPECT_EQ(Form8->windowModality(), Qt::NonModal);

  // Busy, the button does nothing.
  main->Busy = true;
  QTimer::singleShot(0, look);
  main->ToolbarPress(14, Qt::LeftButton);
  // Flushes the pending single shot, so look runs and sees the window hidden.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  main->Busy = false;
}
