// The busy overlay over the main window while the open command replaces
// the picture: shown at half opacity, always taken down, deaf to clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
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

// One snapshot per call of the overlay hook: the state asked for, then the overlay window's
// visibility, its opacity scaled to 0–255 and whether its bar shows, all read after the real hook
// has run.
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
    // The process id in the folder name keeps test processes running at the same time from sharing
    // one folder.
    dir = fs::temp_directory_path() / ("vellumine_overlay_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The globals are set here and deleted and cleared in TearDown, so no later test sees a
    // pointer to a destroyed window.
    Form2 = new TForm2;
    Form4 = new TForm4;
    form = new TForm1;
    Form7 = new TForm7;
    form->setGeometry(100, 80, 640, 480);
    // Watch the overlay as the open command moves it.
    std::function<void(bool)> real = form->FileHooks.BusyOverlay;
    // The main window must already carry a working hook, or the wrapper below would call an empty
    // function.
    ASSERT_TRUE(real);
    form->FileHooks.BusyOverlay = [this, real](bool shown) {
      // The real hook runs first, so the snapshot shows the overlay after the change.
      real(shown);
      // An opacity of 0.5 gives 127.5, which rounds to 128.
      seen.push_back({shown, Form7->isVisible(), qRound(Form7->windowOpacity() * 255), Form7->Image2->isVisible()});
      if (shown) geometry = Form7->geometry();
    };
    // Every file dialog answers with whatever `chosen` holds when it opens, so each test sets
    // `chosen` before the open.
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
  // 128 out of 255 is half opacity.
  EXPECT_EQ(seen[0].Opacity, 128);
  // The overlay covers the main window exactly, which is placed at 100, 80 with size 640 x 480.
  EXPECT_EQ(geometry, form->geometry());
  // The bar is centred in the overlay.
  EXPECT_EQ(Form7->Image2->size(), QSize(220, 15));
  // Once the open returns, the overlay and its bar are down.
  EXPECT_FALSE(Form7->isVisible());
  EXPECT_FALSE(Form7->Image2->isVisible());
  EXPECT_EQ(form->Image1.Width(), 40);
}

TEST_F(BusyOverlayTest, AFileThatFailsToDecodeStillTakesItDown) {
  chosen = dir / "broken.jpg";
  // A file with a .jpg name whose contents do not decode as a picture.
  std::ofstream(chosen, std::ios::binary) << "\xFF\xD8\xFF\xE0 not a picture";
  ScriptedDialogs boxes;
  // Goes through the menu action rather than the click handler.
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
  // sendEvent delivers the events at once, before the loop runs.
  QApplication::sendEvent(Form7, &press);
  QApplication::sendEvent(Form7, &release);
  RunLoopFor(50);
  EXPECT_TRUE(Form7->isVisible());
  // 110 and 7 are half of the bar's 220 x 15 size in integer division, so this position centres
  // the bar.
  EXPECT_EQ(Form7->Image2->pos(), QPoint(Form7->width() / 2 - 110, Form7->height() / 2 - 7));
  ASSERT_NE(Form7->Image2->movie(), nullptr);
  EXPECT_EQ(Form7->Image2->movie()->state(), QMovie::Running);
  Form7->HideBusyOverlay();
  EXPECT_FALSE(Form7->isVisible());
}

// The main window's own busy bar has an animation and the same 220 x 15 size as the overlay's bar,
// and its veil has a picture loaded.
TEST_F(BusyOverlayTest, TheMainWindowsBusyBarAndVeilHaveTheirPictures) {
  ASSERT_NE(form->Image6->movie(), nullptr);
  EXPECT_EQ(form->Image6->size(), QSize(220, 15));
  EXPECT_FALSE(form->Image7->pixmap().isNull());
}
