// The busy overlay over the main window while the open command replaces
// the picture: shown at half opacity, always taken down, deaf to clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "automation/U_batch.h"
#include "imageio/picture_codec.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/support/pictures.h"

namespace fs = std::filesystem;

namespace {

// Records the requested state, whether the overlay is visible, its opacity from 0 to 255 and
// whether its bar shows, all taken after the real hook has run.
struct OverlaySeen {
  bool Shown;
  bool Visible;
  int Opacity;
  bool BarVisible;
};

class BusyOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    SetStartupArguments({});
    // The folder name carries the process id, so separate test processes never share it.
    dir = fs::temp_directory_path() / ("vellumine_overlay_" + std::to_string(getpid()));
    fs::create_directories(dir);
    Form2 = new TForm2;
    Form4 = new TForm4;
    form = new TForm1;
    Form7 = new TForm7;
    form->setGeometry(100, 80, 640, 480);
    // Watch the overlay as the open command moves it.
    std::function<void(bool)> real = form->Seams.BusyOverlay;
    // The main window must already have a real hook to wrap.
    ASSERT_TRUE(real);
    form->Seams.BusyOverlay = [this, real](bool shown) {
      real(shown);
      // At 0.5 opacity this reads 128, since 127.5 rounds up.
      seen.push_back({shown, Form7->isVisible(), qRound(Form7->windowOpacity() * 255), Form7->Image2->isVisible()});
      if (shown) geometry = Form7->geometry();
    };
    // Each file dialog answers with the current `chosen`, so a test picks its file by setting
    // `chosen` first.
    FileDialogs::SetResponder([this](const TFileDialogRequest&) -> std::optional<TFileDialogChoice> {
      return TFileDialogChoice{QString::fromStdString(chosen.string()), 1, {}};
    });
  }
  void TearDown() override {
    FileDialogs::SetResponder({});
    delete Form7;
    Form7 = nullptr;
    delete form;
    delete Form4;
    Form4 = nullptr;
    delete Form2;
    Form2 = nullptr;
    fs::remove_all(dir);
  }
  TForm1* form = nullptr;
  fs::path dir, chosen;
  std::vector<OverlaySeen> seen;
  QRect geometry;
};

}  // namespace

TEST_F(BusyOverlayTest, OpenShowsItAtHalfOpacityOverTheMainWindowAndHidesIt) {
  chosen = dir / "picture.png";
  WriteFileBytes(chosen.string(), EncodePng(Flat(40, 30, 90)));
  form->Openpicture1Click();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(seen[0].Shown && seen[0].Visible && seen[0].BarVisible);
  EXPECT_EQ(seen[0].Opacity, 128);
  // The overlay takes the main window's geometry, 100, 80, 640 x 480.
  EXPECT_EQ(geometry, form->geometry());
  // The bar is centred in the overlay.
  EXPECT_EQ(Form7->Image2->size(), QSize(220, 15));
  EXPECT_FALSE(Form7->isVisible());
  EXPECT_FALSE(Form7->Image2->isVisible());
  EXPECT_EQ(form->Image1.Width(), 40);
}

TEST_F(BusyOverlayTest, AFileThatFailsToDecodeStillTakesItDown) {
  chosen = dir / "broken.jpg";
  // The .jpg file's contents cannot be decoded as a picture.
  std::ofstream(chosen, std::ios::binary) << "\xFF\xD8\xFF\xE0 not a picture";
  ScriptedDialogs boxes;
  form->Action("Ouvrir")->trigger();
  EXPECT_FALSE(boxes.requests.empty());  // the failure is told
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front().Shown);
  EXPECT_FALSE(Form7->isVisible());
}

TEST_F(BusyOverlayTest, AClickOnItDoesNothing) {
  Form7->ShowBusyOverlay(128);
  ASSERT_TRUE(Form7->isVisible());
  const QPoint centre = Form7->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, centre, Form7->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, Form7->mapToGlobal(centre), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers each event straight away, and the loop then runs so any queued reaction can
  // happen.
  QApplication::sendEvent(Form7, &press);
  QApplication::sendEvent(Form7, &release);
  RunLoopFor(50);
  EXPECT_TRUE(Form7->isVisible());
  // The offsets are half of 220 and half of 15 rounded down, which centres the bar.
  EXPECT_EQ(Form7->Image2->pos(), QPoint(Form7->width() / 2 - 110, Form7->height() / 2 - 7));
  ASSERT_NE(Form7->Image2->movie(), nullptr);
  EXPECT_EQ(Form7->Image2->movie()->state(), QMovie::Running);
  Form7->HideBusyOverlay();
  EXPECT_FALSE(Form7->isVisible());
}

TEST_F(BusyOverlayTest, TheMainWindowsBusyBarAndVeilHaveTheirPictures) {
  ASSERT_NE(form->Image6->movie(), nullptr);
  EXPECT_EQ(form->Image6->size(), QSize(220, 15));
  EXPECT_FALSE(form->Image7->pixmap().isNull());
}

// Esc or a click on the overlay's Cancel while the picture is read gives
// the open up: the pictures, the history, the names and the status stay
// as they were, nothing is said, and the overlay comes down.
TEST_F(BusyOverlayTest, EscOrItsCancelGivesTheOpenUp) {
  // A 64 x 3000 picture; the final open checks that its height arrives once no cancel is given.
  chosen = dir / "tall.png";
  WriteFileBytes(chosen.string(), EncodePng(NoisePicture(64, 3000, 5)));
  // Everything the cancelled opens must leave untouched is taken before the first attempt.
  const Bitmap24 source = form->Image1, result = form->Image2;
  const int position = form->History.Pos();
  const QString status = form->Label1->text(), name = form->SourceName;
  // Both ways post their events instead of sending them, so the events wait in the queue until the
  // open pumps events. The cancel way posts a press with the left button held, then a release with
  // no button held, at the button's centre.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Esc", [this] { QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)); }},
      {"Cancel",
       [] {
         QPushButton* button = Form7->CancelButton;
         const QPointF centre = QRectF(button->rect()).center();
         for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
           QCoreApplication::postEvent(
               button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                       Qt::NoModifier));
       }},
  };
  // Holds the fixture's recording hook, so each way can wrap it and the last open can put it back.
  std::function<void(bool)> watched = form->Seams.BusyOverlay;
  for (const auto& [way, give] : ways) {
    SCOPED_TRACE(way);
    bool cancelShown = false;
    // The init-capture copies the structured binding into the lambda.
    form->Seams.BusyOverlay = [&, give = give](bool shown) {
      watched(shown);
      if (!shown) return;
      // Checks that the cancel button is shown and labelled at the moment the overlay comes up.
      cancelShown = Form7->CancelButton->isVisible() && !Form7->CancelButton->text().isEmpty();
      give();  // waits in the queue for the first pump of the open
    };
    // A new ScriptedDialogs for each way, so one way's messages are never counted for the next.
    ScriptedDialogs boxes;
    form->Openpicture1Click();
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_TRUE(form->Image1.SamePixels(source));
    EXPECT_TRUE(form->Image2.SamePixels(result));
    EXPECT_EQ(form->History.Pos(), position);
    EXPECT_EQ(form->Label1->text(), status);
    EXPECT_EQ(form->SourceName, name);
    EXPECT_FALSE(Form7->isVisible());
    EXPECT_FALSE(Form7->CancelButton->isVisible());
  }
  // Without a cancel the same file opens, and both of its history steps
  // keep the one stream encoded for them.
  form->Seams.BusyOverlay = watched;
  form->Openpicture1Click();
  EXPECT_EQ(form->Image1.Height(), 3000);
  EXPECT_TRUE(form->Image2.SamePixels(form->Image1));
  // A finished open adds two history steps, one for the source and one for the result.
  EXPECT_EQ(form->History.Pos(), position + 2);
  ASSERT_TRUE(form->History.CurrentStep(hkSource) && form->History.CurrentStep(hkResult));
  // SharedWith checks that the two steps hold the same encoded stream, not two separate encodings.
  EXPECT_TRUE(form->History.CurrentStep(hkSource)->Jpeg.SharedWith(form->History.CurrentStep(hkResult)->Jpeg));
}

// Keys and clicks other than Esc and the cancel reach nothing while the
// picture is read, and the open goes on.
TEST_F(BusyOverlayTest, OtherInputDuringTheOpenIsIgnored) {
  chosen = dir / "picture.png";
  WriteFileBytes(chosen.string(), EncodePng(NoisePicture(40, 500, 6)));
  std::function<void(bool)> watched = form->Seams.BusyOverlay;
  int pasted = 0;
  // Counts any trigger of the paste action, to show that the posted Ctrl+V never reaches it.
  QObject::connect(form->Action("Collerpressepapier1"), &QAction::triggered, [&] { ++pasted; });
  form->Seams.BusyOverlay = [&](bool shown) {
    watched(shown);
    if (!shown) return;
    // Posted while the overlay is up, so the keys are delivered during the open's own event
    // pumping.
    QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
    QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  };
  ScriptedDialogs boxes;
  form->Openpicture1Click();
  EXPECT_TRUE(boxes.requests.empty());
  EXPECT_EQ(pasted, 0);
  // The open still completes with the 500-pixel-tall picture.
  EXPECT_EQ(form->Image1.Height(), 500);
}
