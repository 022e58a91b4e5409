// The batch window on a real display, for a person to look at: set
// VELLUMINE_LOOK to a folder and run under xvfb-run. Converts a batch of
// photo-like files of mixed formats (a 12-megapixel one and a real GIF among
// them) with the vintage-photo effect, keeps screenshots of the window, of
// the parameters window and of the main window in the middle of the
// 12-megapixel file, and PNG copies of the outputs; then runs the same list
// again with overwriting off, which must leave every output as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "automation/U_batch.h"
#include "imageio/picture_codec.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/dialogs.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"
#include "tests/support/photo_like.h"
#include "tests/support/tiny_gif.h"

namespace {

// A real GIF file of the picture in the 6 x 6 x 6 colour cube.
std::vector<uint8_t> CubeGif(const Bitmap24& picture) {
  std::vector<uint8_t> palette;
  for (int i = 0; i < 216; ++i)
    palette.insert(palette.end(), {static_cast<uint8_t>(i / 36 * 51), static_cast<uint8_t>(i / 6 % 6 * 51),
                                   static_cast<uint8_t>(i % 6 * 51)});
  const auto six = [](uint8_t v) { return (v * 5 + 127) / 255; };
  std::vector<uint8_t> indices;
  indices.reserve(static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()));
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x)
      indices.push_back(static_cast<uint8_t>(six(row[3 * x + 2]) * 36 + six(row[3 * x + 1]) * 6 + six(row[3 * x])));
  }
  return UncompressedGif(picture.Width(), picture.Height(), palette, indices);
}

struct TLookFile {
  const char* Input;
  const char* Output;
  PictureFormat Format;
  int Width, Height;
};

}  // namespace

TEST(BatchLook, OnARealDisplay) {
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the window");
  const QString in = folder + "/batch-in/", out = folder + "/batch-out/";
  QDir(in).removeRecursively();
  QDir(out).removeRecursively();
  QDir().mkpath(in);
  QDir().mkpath(out);

  const TLookFile files[] = {
      {"portrait.jpg", "portrait_Vellumine.jpg", PictureFormat::Jpeg, 900, 1200},
      {"sky.PNG", "sky_Vellumine.PNG", PictureFormat::Png, 1600, 1000},
      {"street.bmp", "street_Vellumine.bmp", PictureFormat::Bmp, 1200, 800},
      {"sky-12MP.jpeg", "sky-12MP_Vellumine.jpeg", PictureFormat::Jpeg, 4000, 3000},
      {"portrait.gif", "portrait_Vellumine.bmp", PictureFormat::Bmp, 600, 800},
      // PNG bytes under a GIF name: read by its content, written as BMP.
      {"street-copy.gif", "street-copy_Vellumine.bmp", PictureFormat::Bmp, 640, 480},
  };
  SavePictureFile((in + files[0].Input).toStdString(), Portrait(900, 1200));
  SavePictureFile((in + files[1].Input).toStdString(), Sky(1600, 1000));
  SavePictureFile((in + files[2].Input).toStdString(), DarkScene(1200, 800));
  SavePictureFile((in + files[3].Input).toStdString(), Sky(4000, 3000));
  WriteFileBytes((in + files[4].Input).toStdString(), CubeGif(Portrait(600, 800)));
  WriteFileBytes((in + files[5].Input).toStdString(), EncodePng(DarkScene(640, 480)));
  QStringList inputs;
  for (const TLookFile& f : files) inputs << in + f.Input;

  ASSERT_TRUE(StartProgramOnDisplay(1240, 900));
  std::vector<std::string> messages;
  Dialogs::SetResponder([&messages](const TDialogRequest& r) {
    messages.push_back(r.Text);
    return TDialogAnswer::Ok;
  });
  const auto openBatch = [&](bool overwrite) {
    Form1->Action("Batch1")->trigger();
    RunLoopFor(300);
    ASSERT_TRUE(Form2->isVisible());
    Form2->FilesDrop(inputs);
    Form2->Edit1->setText(out);
    Form2->CheckBox1->setChecked(overwrite);
    Form2->move(300, 200);
    RunLoopFor(300);
  };
  openBatch(true);
  ShootScreen(folder, "batch-window.png");

  // The parameters window, shown modally by the run: vintage photo, then "Draw!".
  bool firstRun = true;
  Form2->ShowModal = [&folder, &firstRun](QWidget* parameters) {
    parameters->show();
    Form4->Selection.SelectItem(ListIndexForEffect(19));
    Form4->Selection.ListBox1Click();
    RunLoopFor(600);
    if (firstRun) ShootScreen(folder, "batch-parameters.png");
    Form4->SpeedButton1Click();
  };
  // The middle of the run: the 12-megapixel file's render reaching its
  // finishing stage, the windows painted as they are then.
  int renders = 0;
  Form1->Seams.OnFinishing = [&](int) {
    if (++renders != 4) return;
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ShootScreen(folder, "batch-mid-run.png");
  };
  Form2->Button5Click();
  RunLoopFor(1500);
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(messages, std::vector<std::string>{"6 files were written."});
  EXPECT_EQ(renders, 6);
  ShootScreen(folder, "batch-after.png");

  std::map<QString, std::vector<uint8_t>> written;
  for (const TLookFile& f : files) {
    const QString path = out + f.Output;
    ASSERT_TRUE(QFileInfo::exists(path)) << f.Output;
    written[path] = ReadFileBytes(path.toStdString());
    EXPECT_EQ(SniffPictureFormat(written[path]), f.Format) << f.Output;
    const Bitmap24 result = DecodePicture(written[path]);
    EXPECT_EQ(result.Width(), f.Width) << f.Output;
    EXPECT_EQ(result.Height(), f.Height) << f.Output;
    WriteFileBytes((folder + "/batch-view-" + f.Output + ".png").toStdString(), EncodePng(result));
  }
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), std::size(files));

  // The same list again with overwriting off: nothing written, and the end says so.
  openBatch(false);
  firstRun = false;
  renders = 0;
  Form1->Seams.OnFinishing = [&renders](int) { ++renders; };
  Form2->Button5Click();
  RunLoopFor(1500);
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(messages, (std::vector<std::string>{"6 files were written.", "0 files were written."}));
  for (const auto& [path, bytes] : written) EXPECT_EQ(ReadFileBytes(path.toStdString()), bytes) << path.toStdString();
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), std::size(files));

  Form1->Seams.OnFinishing = {};
  Dialogs::SetResponder({});
  DestroyProgramWindows();
}
