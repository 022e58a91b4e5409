// A new source puts the parameters window's preview back to its start:
// zoom 100 %, the crop centred on the new size, the raw block shown, the
// preview armed; open and paste reach it through the main window's hooks.
#include <gtest/gtest.h>

#include <QAction>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "automation/U_batch.h"
#include "imageio/picture_codec.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/timer.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"

namespace fs = std::filesystem;

namespace {

class PreviewResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's order: the main window first, then the parameters window.
    dir = fs::temp_directory_path() / ("vellumine_preview_reset_" + std::to_string(getpid()));
    fs::create_directories(dir);
    FileDialogs::SetResponder([this](const TFileDialogRequest&) { return choice; });
  }
  void TearDown() override {
    FileDialogs::SetResponder({});
    fs::remove_all(dir);
  }
  // Zoomed, panned and dragged somewhere: everything a reset must undo.
  void Wander() {
    Form4->TrackBar6->setValue(95);  // 30 %
    Form4->PreviewOrigin = {321, 123};
    Form4->PanAnchor = {17, 19};
    Form4->Timer1->SetInterval(0);
  }
  void ExpectReset(TPreviewOrigin origin, int armedMs) {
    EXPECT_EQ(Form4->PreviewZoom, 100);
    EXPECT_EQ(Form4->TrackBar6->value(), 25);
    EXPECT_EQ(Form4->CropSide, 200);
    EXPECT_EQ(Form4->TrackBar6->toolTip(), "100%");
    EXPECT_EQ(Form4->PreviewOrigin, origin);
    EXPECT_EQ(Form4->PanAnchor.X, 0);
    EXPECT_EQ(Form4->PanAnchor.Y, 0);
    EXPECT_EQ(Form4->Timer1->Interval(), armedMs);
  }

  MainAndParametersWindows windows;
  TForm1* main = windows.main;
  fs::path dir;
  std::optional<TFileDialogChoice> choice;
};

}  // namespace

TEST_F(PreviewResetTest, NavigationResetCentresTheCropAndShowsTheRawBlock) {
  struct Case {
    int w, h;
    TPreviewOrigin origin;
  };
  for (const Case c : {Case{600, 400, {200, 100}}, Case{201, 200, {0, 0}}, Case{150, 900, {0, 350}}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    windows.UsePictures(NoisePicture(c.w, c.h, 3), NoisePicture(c.w, c.h, 3));
    Wander();
    Form4->ResetPreviewNavigation(300);
    ExpectReset(c.origin, 300);
    // The crop holds the source's top-left block; the picture shows it raw.
    ASSERT_EQ(Form4->PreviewCrop.Width(), 200);
    EXPECT_EQ(PixelAt(Form4->PreviewCrop, 5, 7), PixelAt(main->Image1, 5, 7));
  }
}

TEST_F(PreviewResetTest, OpenAndPasteResetThePreview) {
  const Bitmap24 photo = NoisePicture(1000, 800, 4);
  {
    const std::vector<uint8_t> png = EncodePng(photo);
    std::ofstream out(dir / "photo.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  choice = TFileDialogChoice{QString::fromStdString((dir / "photo.png").string()), 1, {}};
  Wander();
  main->Action("Ouvrir")->trigger();
  ASSERT_EQ(main->Image1.Width(), 1000);
  // Showing the window again arms the preview itself.
  ExpectReset({400, 300}, Form4->isVisible() ? 500 : 0);

  Wander();
  PutPictureOnClipboard(NoisePicture(150, 120, 5));
  main->Action("Collerpressepapier1")->trigger();
  ASSERT_EQ(main->Image1.Width(), 150);
  ExpectReset({0, 0}, 500);
  EXPECT_EQ(PixelAt(Form4->PreviewCrop, 3, 4), PixelAt(main->Image1, 3, 4));
}

// A dropped picture and a picture given at start-up leave the preview and
// the zoom as the open command does: the crop from the new picture, the
// zoom fitted to the panes.
TEST_F(PreviewResetTest, DropAndTheStartupArgumentResetThePreviewAndFit) {
  const std::string path = (dir / "photo.png").string();
  {
    const std::vector<uint8_t> png = EncodePng(NoisePicture(1000, 800, 4));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  const auto expect = [&] {
    EXPECT_EQ(main->Image1.Width(), 1000);
    EXPECT_EQ(Form4->PreviewZoom, 100);
    EXPECT_EQ(Form4->TrackBar6->value(), 25);
    EXPECT_EQ(Form4->PreviewOrigin, (TPreviewOrigin{400, 300}));
    EXPECT_EQ(Form4->PanAnchor.X, 0);
    // Fitted: the whole picture inside its pane.
    EXPECT_LT(main->Zoom(), 100);
    EXPECT_LE(1000 * main->Zoom() / 100, main->ScrollBox1->width());
    EXPECT_LE(800 * main->Zoom() / 100, main->ScrollBox1->height());
  };
  main->SetZoom(250);
  Wander();
  main->HandleDroppedFile(QString::fromStdString(path));
  expect();

  windows.UsePictures(NoisePicture(60, 40, 1), NoisePicture(60, 40, 1));
  main->SetZoom(250);
  Wander();
  SetStartupArguments({QString::fromStdString(path)});
  main->LoadImageatStartup();
  SetStartupArguments({});
  expect();
}

// The edge sketches re-centre the panes as they start; in a preview that must
// not redraw the zoomed main panes at the pictures' own size.
TEST_F(PreviewResetTest, APreviewLeavesTheZoomedPanesAtTheirZoom) {
  windows.UsePictures(NoisePicture(600, 400, 5), NoisePicture(600, 400, 5));
  main->SetZoom(50);
  main->TrackBar3Change();
  ASSERT_EQ(main->ScrollBox1->Picture().Width, 300);
  Form4->show();
  for (const int effect : {1, 2}) {
    SCOPED_TRACE(effect);
    Form4->Selection.SelectItem(ListIndexForEffect(effect));
    Form4->Selection.ListBox1Click();
    main->SetAbortRendering(false);
    Form4->Timer1->Tick();
    for (TPane* pane : {main->ScrollBox1, main->ScrollBox2}) {
      EXPECT_EQ(pane->Picture().Width, 300);
      EXPECT_EQ(pane->Picture().Height, 200);
    }
  }
  Form4->hide();
}
