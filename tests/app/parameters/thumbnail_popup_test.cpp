// The effect thumbnail pop-up beside the open list: its fade on the test
// clock, the sample it shows, the list's keys, and its setting.
#include <gtest/gtest.h>

#include <array>

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <filesystem>
#include <unistd.h>

#include "automation/U_batch.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/settings_apply.h"
#include "parameters/U_controls.h"
#include "parameters/U_preview.h"
#include "parameters/effect_list_widget.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a new TForm16 installed as Form16, alongside the main and parameters windows.
class ThumbnailPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Form16 must point at this instance, because the test reads popup and the windows under test
    // reach the pop-up through Form16.
    Form16 = popup = new TForm16;
    popup->ShowPreview = true;
    // The first idle moment applies the language, which closes an open list:
    // let it come and go before a test opens one.
    RunLoopFor(30);
  }
  void TearDown() override {
    delete popup;
  }
  // Shows the parameters window, then opens its effect list with Edit1Click; the pop-up shows with
  // the list.
  void OpenList() {
    Form4->show();
    Form4->Edit1Click();
  }
  void Hover(EffectListIndex item) {
    // Aims 6 px below the top of the item's row, after a 1 px offset, at x = 40, so the pointer
    // lies inside that item.
    const QPoint at(40, 1 + item * EffectListItemHeight + 6);
    QMouseEvent move(QEvent::MouseMove, at, Form4->ListBox1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Form4->ListBox1, &move);
    // grab forces the list to paint, and its item drawing is what loads the pop-up's picture.
    Form4->ListBox1->grab();  // the item drawing fills the pop-up
  }
  MainAndParametersWindows windows;
  TForm1* main = windows.main;
  TForm16* popup = nullptr;
};

}  // namespace

TEST_F(ThumbnailPopupTest, FadesInAfterThePauseAndStops) {
  OpenList();
  ASSERT_TRUE(popup->isVisible());
  // (time since shown, opacity): nothing before 750 ms, then 5 every 30 ms.
  const std::pair<int, int> timeline[] = {{0, 0}, {749, 0}, {750, 5}, {779, 5}, {780, 10}, {2040, 220}, {2070, 225}, {3000, 225}};
  int now = 0;
  for (const auto& [at, opacity] : timeline) {
    RunLoopFor(at - now);
    now = at;
    EXPECT_EQ(popup->Opacity(), opacity) << at << " ms";
    EXPECT_NEAR(popup->windowOpacity(), opacity / 255.0, 0.01) << at << " ms";
  }
  // Once the fade ends the timer stops and its interval returns to 750, ready for the next
  // opening.
  EXPECT_FALSE(popup->Timer1->Running());
  EXPECT_EQ(popup->Timer1->Interval(), 750);
}

TEST_F(ThumbnailPopupTest, ClosingTheListEarlyNeverShowsIt) {
  OpenList();
  // 700 ms is before the 750 ms pause, so closing here comes before any fade step.
  RunLoopFor(700);
  Form4->Selection.HideList();
  Form4->SyncFromModel();
  EXPECT_FALSE(popup->isVisible());
  RunLoopFor(2000);
  EXPECT_EQ(popup->Opacity(), 0);
  EXPECT_FALSE(popup->Timer1->Running());
  // Opened again, the pause starts over.
  OpenList();
  RunLoopFor(749);
  EXPECT_EQ(popup->Opacity(), 0);
  RunLoopFor(1);
  EXPECT_EQ(popup->Opacity(), 5);
}

TEST_F(ThumbnailPopupTest, SwitchedOffItNeverShowsAndTheListStillWorks) {
  // With ShowPreview off the list still opens and takes keys, but the pop-up stays hidden at
  // opacity 0.
  popup->ShowPreview = false;
  OpenList();
  EXPECT_TRUE(Form4->ListBox1->isVisible());
  EXPECT_FALSE(popup->isVisible());
  Form4->FormKeyDown(Qt::Key_Down);
  EXPECT_TRUE(Form4->ListBox1->isVisible());
  RunLoopFor(3000);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(popup->Opacity(), 0);
}

TEST_F(ThumbnailPopupTest, ShowsTheSampleOfTheItemUnderThePointer) {
  OpenList();
  // Vivify photo is item 31, picture 26; the last item is picture 29.
  for (const auto& [item, picture] : {std::pair{31, 26}, std::pair{35, 29}, std::pair{1, 0}}) {
    Hover(item);
    EXPECT_EQ(popup->ImageIndex(), picture) << item;
    const QImage shown = popup->Image1->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The shown pixmap must equal the sample picture after converting it to the pixmap's format.
    EXPECT_EQ(shown, TForm16::SamplePicture(picture).convertToFormat(shown.format()));
  }
}

TEST_F(ThumbnailPopupTest, SamplesAreRealPicturesAndTheSparesGrey) {
  // Index 30 is a spare: a flat grey 195 x 195 square, and 31 is the same; indices 0 to 29 must
  // each differ from it.
  const QImage grey = TForm16::SamplePicture(30);
  EXPECT_EQ(grey.size(), QSize(195, 195));
  EXPECT_EQ(QColor(grey.pixel(2, 2)), QColor(128, 128, 128));
  EXPECT_EQ(TForm16::SamplePicture(31), grey);
  for (int k = 0; k < 30; ++k) {
    const QImage sample = TForm16::SamplePicture(k);
    EXPECT_EQ(sample.size(), QSize(195, 195));
    EXPECT_NE(sample, grey) << k;
  }
}

TEST_F(ThumbnailPopupTest, UpAndDownGoOnToTheList) {
  OpenList();
  const EffectListIndex before = Form4->Selection.ItemIndex();
  // Up and Down report true and move the list's selection by one; Left reports false.
  EXPECT_TRUE(popup->FormKeyDown(Qt::Key_Down));
  EXPECT_EQ(Form4->Selection.ItemIndex(), before + 1);
  EXPECT_TRUE(popup->FormKeyDown(Qt::Key_Up));
  EXPECT_EQ(Form4->Selection.ItemIndex(), before);
  EXPECT_FALSE(popup->FormKeyDown(Qt::Key_Left));
  // It never takes the focus from the list.
  EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(popup->focusPolicy(), Qt::NoFocus);
}

TEST_F(ThumbnailPopupTest, PreviewAndTextureSurviveWritingAndReading) {
  const fs::path dir = fs::temp_directory_path() / ("vellumine_popup_" + std::to_string(getpid()));
  fs::create_directories(dir);
  main->SettingsPath = QString::fromStdString((dir / "Vellumine.ini").string());
  popup->ShowPreview = false;
  Form4->TextureIndex = 7;
  Form4->TextureStrength = 2;
  // FormClose writes the settings to the ini file in the temporary folder; the values are then
  // spoiled and LoadIniFile must bring them back.
  main->FormClose();
  popup->ShowPreview = true;
  Form4->TextureIndex = Form4->TextureStrength = -1;
  TWindowBounds bounds{};
  main->LoadIniFile(bounds);
  EXPECT_FALSE(popup->ShowPreview);
  EXPECT_EQ(Form4->TextureIndex, 7);
  EXPECT_EQ(Form4->TextureStrength, 2);
  // Values the window does not offer come to the nearest it does.
  for (const auto& [index, strength, shownIndex, shownStrength] :
       std::vector<std::array<int, 4>>{{999, 7, 9, 2}, {-5, -3, 0, 0}}) {
    // Out-of-range values are clamped: index 999 to 9 and -5 to 0, strength 7 to 2 and -3 to 0;
    // the label ends with the index plus one, for example " 10".
    Form4->TextureIndex = index, Form4->TextureStrength = strength;
    Form4->FormActivate();
    EXPECT_EQ(Form4->TextureIndex, shownIndex) << index;
    EXPECT_EQ(Form4->TextureStrength, shownStrength) << strength;
    EXPECT_TRUE(Form4->Label12->text().trimmed().endsWith(" " + QString::number(shownIndex + 1)))
        << Form4->Label12->text().toStdString();
  }
  const std::vector<std::string> headers = main->WindowSettings.Headers();
  EXPECT_NE(std::find(headers.begin(), headers.end(), "[Preview]"), headers.end());
  EXPECT_NE(std::find(headers.begin(), headers.end(), "[Texture]"), headers.end());
  // Without a file the pop-up is on.
  fs::remove_all(dir);
  main->LoadIniFile(bounds);
  EXPECT_TRUE(popup->ShowPreview);
}
