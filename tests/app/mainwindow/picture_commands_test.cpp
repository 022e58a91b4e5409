// The main window's picture commands on real files in a temporary folder:
// open, drop, the first argument, paste, save, wallpaper and the settings
// file, with scripted dialogs, a fake network and a fake desktop.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "automation/U_batch.h"
#include "imageio/atomic_file.h"
#include "imageio/picture_codec.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/picture_files.h"
#include "mainwindow/settings_apply.h"
#include "parameters/U_controls.h"
#include "platform/clipboard.h"
#include "platform/guard.h"
#include "platform/file_dialogs.h"
#include "platform/http_download.h"
#include "platform/startup_arguments.h"
#include "platform/wallpaper.h"
#include "tests/app/app_support.h"
#include "tests/support/pictures.h"
#include "tests/support/tiny_gif.h"

namespace fs = std::filesystem;

namespace {

// Records every address it is asked for and hands back whatever `result` holds; tests check that
// `urls` stays empty to show no download was tried.
class FakeFetcher : public PictureFetcher {
 public:
  TDownloadResult Fetch(const std::string& url) override {
    urls.push_back(url);
    return result;
  }
  TDownloadResult result;
  std::vector<std::string> urls;
};

std::vector<uint8_t> Bytes(const fs::path& p) { return ReadWholeFile(p); }

// Replaces the file with exactly these bytes; an empty vector leaves a zero-length file, which is
// how the `empty.*` cases are made.
void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PictureCommandsTest : public ::testing::Test {
 protected:
  // Runs before each test: a fresh folder and settings path, a new main window, and a file dialog
  // that answers from `choice`.
  void SetUp() override {
    TestApp();
    SetStartupArguments({});
    // The folder name holds the process id and the test's name, so parallel runs and separate
    // tests never share files; `remove_all` first clears anything a crashed run left.
    dir = fs::temp_directory_path() / ("vellumine_commands_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // `Form2` and `Form4` are assigned before the main window is built, and `TearDown` deletes
    // them in reverse order after it.
    Form2 = new TForm2;
    Form4 = new TForm4;
    form = new TForm1;
    // Points the settings file into the temporary folder, so `FormClose` and `LoadIniFile` read
    // and write only there.
    form->SettingsPath = QString::fromStdString((dir / "Vellumine.ini").string());
    form->Seams.Fetcher = &fetcher;
    // The history may already hold steps after construction; `baseline` counts them so `NewSteps`
    // returns only the ones the test's commands add.
    baseline = StepKinds().size();
    // Every file dialog is logged in `requests` and answered with `choice`; when `choice` is empty
    // the responder returns `nullopt`, which `CancelledOpenChangesNothing` treats as a cancelled
    // dialog.
    FileDialogs::SetResponder([this](const TFileDialogRequest& r) -> std::optional<TFileDialogChoice> {
      requests.push_back(r);
      return choice;
    });
  }
  void TearDown() override {
    // The responder captures `this`, so it is cleared before the fixture goes away.
    FileDialogs::SetResponder({});
    delete form;
    delete Form4;
    Form4 = nullptr;
    delete Form2;
    Form2 = nullptr;
    fs::remove_all(dir);
  }
  // Chooses a file in the next dialog.
  void Choose(const fs::path& p, int filterIndex = 1) { choice = TFileDialogChoice{QString::fromStdString(p.string()), filterIndex, {}}; }
  // Fires the action found under its object name, as a menu click would.
  void Trigger(const char* action) { form->Action(action)->trigger(); }
  // The window's state that a failed load must leave alone.
  struct Snapshot {
    Bitmap24 source, result;
    int dpi;
    QString sourceName, resultName, status;
    // Pictures are compared by their pixels through `SamePixels`; the other members by plain
    // equality.
    bool operator==(const Snapshot& o) const {
      return source.SamePixels(o.source) && result.SamePixels(o.result) && dpi == o.dpi &&
             sourceName == o.sourceName && resultName == o.resultName && status == o.status;
    }
  };
  Snapshot Take() const {
    // The order follows the fields of `Snapshot`: source, result, resolution, the two names, then
    // the status line's text.
    return {form->Image1, form->Image2, form->ImageDpi, form->SourceName, form->ResultName, form->Label1->text()};
  }

  // The kinds of the history's steps, oldest first.
  std::vector<int> StepKinds() const {
    std::vector<int> kinds;
    // Positions run from 1 to `Pos()` inclusive, so steps after the current position are not
    // counted.
    for (int i = 1; i <= form->History.Pos(); ++i) kinds.push_back(form->History.KindAt(i));
    return kinds;
  }
  // The steps the test's commands added.
  std::vector<int> NewSteps() const {
    const std::vector<int> kinds = StepKinds();
    // `min` keeps the start iterator in range if the history has become shorter than `baseline`;
    // in that case the result is empty.
    return std::vector<int>(kinds.begin() + static_cast<ptrdiff_t>(std::min(baseline, kinds.size())), kinds.end());
  }
  // Moves the baseline to the current history length, so later checks see only steps added from
  // here on.
  void ForgetSteps() { baseline = StepKinds().size(); }

  fs::path dir;
  size_t baseline = 0;
  TForm1* form = nullptr;
  FakeFetcher fetcher;
  std::vector<TFileDialogRequest> requests;
  std::optional<TFileDialogChoice> choice;
};

// A JPEG with a 600 dpi density must open with that resolution, its file name, the result equal to
// the source, and two history steps.
TEST_F(PictureCommandsTest, OpenTakesPictureDensityAndNames) {
  const Bitmap24 picture = NoisePicture(31, 17, 4);
  JpegWriteOptions options;
  // Writes a JFIF density of 600 in both directions, so `ImageDpi` can come from the file and not
  // from a default.
  options.Density = JfifDensity{1, 600, 600};
  Write(dir / "photo.JPG", EncodeJpeg(picture, options));
  Choose(dir / "photo.JPG");
  ScriptedDialogs boxes;
  Trigger("Ouvrir");
  EXPECT_TRUE(boxes.requests.empty());
  ASSERT_EQ(requests.size(), 1u);
  // The program's filter form is a description, then a bar, then semicolon-separated upper-case
  // patterns.
  EXPECT_EQ(requests[0].Filter.toStdString(), "Image files (*.bmp, *.jpg, *.jpeg, *.png)|*.BMP;*.JPG;*.JPEG;*.PNG");
  EXPECT_EQ(form->Image1.Width(), 31);
  EXPECT_TRUE(form->Image2.SamePixels(form->Image1));
  EXPECT_EQ(form->ImageDpi, 600);
  EXPECT_EQ(form->SourceName, "photo.JPG");
  EXPECT_TRUE(form->ResultIsSource);
  EXPECT_EQ(form->OpenFolder.toStdString(), dir.string());
  EXPECT_EQ(form->Label1->text(), "photo.JPG - 31x17 - 600 dpi");
  // An open adds exactly two history steps, of kinds 1 and then 2.
  EXPECT_EQ(NewSteps(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(form->Action("Cancel1")->isEnabled());

  // A PNG keeps nothing of the JPEG's density: the open command starts at 300.
  Write(dir / "b.png", EncodePng(NoisePicture(5, 5, 1)));
  Choose(dir / "b.png");
  Trigger("Ouvrir");
  // 300 here, not the 600 left over from the JPEG, shows that the resolution is reset for each
  // opened file.
  EXPECT_EQ(form->ImageDpi, 300);
  EXPECT_EQ(form->Image1.Width(), 5);
}

// The one conversion of the program's filters into Qt's: descriptions kept,
// patterns once, also in lower case.
TEST(FileDialogFilters, InQtsForm) {
  // Commas in the description are dropped, and each pattern appears in lower and upper case.
  EXPECT_EQ(FileDialogs::QtNameFilters(PictureOpenFilter),
            QStringList{"Image files (*.bmp *.BMP *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"});
  // Two description/pattern pairs give two Qt filters; in this case the output has no upper-case
  // copies, and the trailing semicolon adds no empty pattern.
  EXPECT_EQ(FileDialogs::QtNameFilters("JPG Image files (*.jpg, *.jpeg)|*.jpg; *.jpeg|PNG Image files (*.png)|*.png;"),
            (QStringList{"JPG Image files (*.jpg *.jpeg)", "PNG Image files (*.png)"}));
  EXPECT_EQ(FileDialogs::QtNameFilters("Vellumine parameter files (*.vlp)|*.vlp"),
            QStringList{"Vellumine parameter files (*.vlp)"});
}

// The open dialog's type speaks the interface language; the patterns stay.
TEST(FileDialogFilters, ThePictureTypeIsTranslated) {
  const struct {
    const char* Table;
    const char* Filter;
  } cases[] = {
      {"German", "Bilddateien (*.bmp *.BMP *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"},
      {"Japanese", "画像ファイル (*.bmp *.BMP *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"},
      {"English", "Image files (*.bmp *.BMP *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"},
  };
  for (const auto& c : cases) {
    // The language is global state; the loop sets each table in turn, and English is restored at
    // the end so later tests read English messages.
    SetMessageLanguage(c.Table);
    EXPECT_EQ(FileDialogs::QtNameFilters(PictureOpenFilter), QStringList{QString::fromUtf8(c.Filter)}) << c.Table;
    // Compares only the description part before " (" of the first any-case filter, so that
    // variant's patterns may differ while its type name must match the translation.
    EXPECT_EQ(FileDialogs::AnyCaseNameFilters(PictureOpenFilter).first().section(" (", 0, 0),
              QString::fromUtf8(c.Filter).section(" (", 0, 0));
  }
  SetMessageLanguage("English");
}

// A GIF typed by name in the open dialog opens like the other pictures.
TEST_F(PictureCommandsTest, OpenTakesAGifTypedByName) {
  // A 3 x 2 GIF of two colours, its codes written 9 bits wide.
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255,
                              0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0, 2};
  // Packs the codes least significant bit first, three bits per code, into `data`; full bytes are
  // flushed as they fill.
  std::vector<uint8_t> data;
  uint32_t acc = 0;
  int bits = 0;
  // Trace: eight codes of 3 bits make 24 bits, pushed after codes 3, 6 and 8, so `data` ends with
  // three bytes and `bits` at 0.
  for (int code : {4, 0, 1, 0, 1, 1, 0, 5}) {  // clear, six pixels, end
    acc |= static_cast<uint32_t>(code) << bits;
    for (bits += 3; bits >= 8; bits -= 8, acc >>= 8) data.push_back(static_cast<uint8_t>(acc));
  }
  // Flushes a partly filled last byte; with these eight codes none is left over.
  if (bits) data.push_back(static_cast<uint8_t>(acc));
  // The packed codes go out as a single data sub-block: a length byte, then the bytes.
  gif.push_back(static_cast<uint8_t>(data.size()));
  gif.insert(gif.end(), data.begin(), data.end());
  // A zero-length block ends the image data, and 0x3B is the GIF trailer.
  gif.insert(gif.end(), {0, 0x3B});
  Write(dir / "typed.gif", gif);
  Choose(dir / "typed.gif");
  ScriptedDialogs boxes;
  Trigger("Ouvrir");
  EXPECT_TRUE(boxes.requests.empty());
  ASSERT_EQ(form->Image1.Width(), 3);
  EXPECT_EQ(form->Image1.Height(), 2);
  // Pixel (0,0) and pixel (1,0) come out as the two different palette colours, as `Bgr` values.
  EXPECT_EQ(PixelAt(form->Image1, 0, 0), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(form->Image1, 1, 0), (Bgr{255, 0, 0}));
  EXPECT_EQ(form->SourceName, "typed.gif");
  EXPECT_EQ(NewSteps(), (std::vector<int>{1, 2}));
}

TEST_F(PictureCommandsTest, CancelledOpenChangesNothing) {
  const Snapshot before = Take();
  // With no choice, the responder returns `nullopt`, like a dialog the user cancelled.
  choice.reset();
  Trigger("Ouvrir");
  EXPECT_TRUE(Take() == before);
  EXPECT_TRUE(NewSteps().empty());
}

// Every bad file gives one message and leaves pictures, names, resolution
// and history as they were.
TEST_F(PictureCommandsTest, UnreadableFilesChangeNothing) {
  // The same 40 x 30 picture is encoded three ways, to serve as whole files and as material to cut
  // short.
  const std::vector<uint8_t> jpeg = EncodeJpeg(NoisePicture(40, 30, 2));
  const std::vector<uint8_t> png = EncodePng(NoisePicture(40, 30, 2));
  const std::vector<uint8_t> bmp = EncodeBmp(NoisePicture(40, 30, 2));
  std::vector<uint8_t> huge = jpeg;
  // Searches past the two start bytes for the baseline frame marker; `i + 9 < size` keeps the
  // writes at `i + 5` to `i + 8` inside the buffer.
  for (size_t i = 2; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      // In a baseline frame header these four bytes are the height and width, here each set to
      // 0xFFDC (65500), while the data still holds a 40 x 30 picture.
      huge[i + 5] = 0xFF, huge[i + 6] = 0xDC, huge[i + 7] = 0xFF, huge[i + 8] = 0xDC;
      break;
    }
  // Each entry is a file name with its content; the last three are made in the loop as other kinds
  // of file system objects instead of being written.
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"empty.jpg", {}},
      {"empty.png", {}},
      {"empty.bmp", {}},
      {"cut.jpg", {jpeg.begin(), jpeg.begin() + 200}},
      {"cut.png", {png.begin(), png.begin() + 60}},
      {"cut.bmp", {bmp.begin(), bmp.begin() + 40}},
      {"cut-in-pixels.bmp", {bmp.begin(), bmp.begin() + static_cast<ptrdiff_t>(bmp.size() * 6 / 10)}},
      {"text.jpg", {'h', 'e', 'l', 'l', 'o'}},
      {"huge.jpg", huge},
      {"cut.gif", {}},
      // Not files at all: read, they would block, flood memory or fail.
      {"x.jpg", {}},
      {".jpg", {}},
      {"folder.jpg", {}},
  };
  // Marks every fifth pixel (indexes 0, 5, 10, …) of a 48 x 32 picture, giving `TinyGif` a
  // two-value pattern.
  std::vector<uint8_t> gifBits(48 * 32);
  for (size_t i = 0; i < gifBits.size(); ++i) gifBits[i] = static_cast<uint8_t>(i % 5 == 0);
  const std::vector<uint8_t> gif = TinyGif(48, 32, gifBits);
  // 123 is a resolution no load sets, so any change made by a failed load would show in the
  // snapshot.
  form->ImageDpi = 123;
  for (const auto& [name, bytes] : files) {
    // A FIFO with no writer: an ordinary read of it would wait forever.
    if (name == "x.jpg") {
      ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    } else if (name == ".jpg") {
      // A link to /dev/zero, which never ends if read.
      fs::create_symlink("/dev/zero", dir / name);
    } else if (name == "folder.jpg") {
      fs::create_directory(dir / name);
    } else {
      // The table's entry for `cut.gif` is empty; the file instead gets the first 200 bytes of the
      // whole GIF, so its header is complete but the data is cut.
      Write(dir / name, name == "cut.gif" ? std::vector<uint8_t>(gif.begin(), gif.begin() + 200) : bytes);
    }
    const Snapshot before = Take();
    ScriptedDialogs boxes;
    Choose(dir / name);
    Trigger("Ouvrir");
    // Exactly one message for each bad file; `ASSERT` stops at the first file that breaks this,
    // naming it.
    ASSERT_EQ(boxes.requests.size(), 1u) << name;
    // The message names the file and says what is wrong with it.
    const std::string& said = boxes.requests[0].Text;
    EXPECT_NE(said.find("\"" + name + "\""), std::string::npos) << said;
    // Each phrase must appear for its own files and for no other: "is empty" only for the
    // `empty.*` files, "is a folder" only for the folder, "is not a picture file" only for the
    // FIFO and the device link.
    EXPECT_EQ(said.find("is empty") != std::string::npos, name.starts_with("empty")) << said;
    EXPECT_EQ(said.find("is a folder") != std::string::npos, name == "folder.jpg") << said;
    EXPECT_EQ(said.find("is not a picture file") != std::string::npos, name == "x.jpg" || name == ".jpg") << said;
    if (name == "cut.gif") {
      EXPECT_NE(said.find("is incomplete"), std::string::npos) << said;
    }
    EXPECT_TRUE(Take() == before) << name;
    EXPECT_TRUE(NewSteps().empty()) << name;
    // Dropped and loaded by name alike (a GIF only opens through the dialog).
    EXPECT_EQ(GuardedCall([&] { form->HandleDroppedFile(QString::fromStdString((dir / name).string())); }),
              name == "cut.gif");
    EXPECT_TRUE(Take() == before) << name;
    EXPECT_TRUE(NewSteps().empty()) << name;
  }
  // The first argument alike: refused with its message, and the window still comes up.
  for (const char* name : {"x.jpg", "folder.jpg"}) {
    ScriptedDialogs boxes;
    EXPECT_FALSE(GuardedCall([&] { form->LoadImageFile(QString::fromStdString((dir / name).string())); })) << name;
    EXPECT_EQ(boxes.requests.size(), 1u) << name;
  }
  // The whole GIF opens.
  Write(dir / "whole.gif", gif);
  Choose(dir / "whole.gif");
  Trigger("Ouvrir");
  EXPECT_EQ(form->Image1.Width(), 48);
  // Still alive and still opening.
  Write(dir / "good.bmp", bmp);
  Choose(dir / "good.bmp");
  Trigger("Ouvrir");
  EXPECT_EQ(form->Image1.Width(), 40);
}

TEST_F(PictureCommandsTest, DropLoadsWithThreeStepsAndIgnoresWhileBusy) {
  const Bitmap24 picture = NoisePicture(9, 7, 3);
  Write(dir / "dropped.bmp", EncodeBmp(picture));
  const QString path = QString::fromStdString((dir / "dropped.bmp").string());
  // While `Busy` is set, a drop adds no step.
  form->Busy = true;
  form->HandleDroppedFile(path);
  EXPECT_TRUE(NewSteps().empty());
  form->Busy = false;
  // The drop keeps this 150 dpi; the status line below reports it.
  form->ImageDpi = 150;
  form->HandleDroppedFile(path);
  EXPECT_TRUE(form->Image1.SamePixels(picture));
  // A drop adds three steps, 1, 1 and 2, where an open adds two.
  EXPECT_EQ(NewSteps(), (std::vector<int>{1, 1, 2}));
  // A dropped file goes by the program's generic name, not by its file name.
  EXPECT_EQ(form->SourceName, "Vellumine image");
  EXPECT_EQ(form->Label1->text(), "Vellumine image - 9x7 - 150 dpi");
  // An extension the program does not know is ignored without a word.
  Write(dir / "notes.txt", {1, 2, 3});
  // Returns false for the unknown extension; no scripted dialogs are set up here, since no message
  // is expected.
  EXPECT_FALSE(form->LoadImageFile(QString::fromStdString((dir / "notes.txt").string())));
}

TEST_F(PictureCommandsTest, StartupArgumentDispatch) {
  const Bitmap24 picture = NoisePicture(6, 4, 8);
  // The fake download succeeds and returns a PNG of the 6 x 4 picture.
  fetcher.result = {true, EncodePng(picture), {}};
  SetStartupArguments({"http://pictures.test/a.png"});
  form->LoadImageatStartup();
  EXPECT_TRUE(form->Image1.SamePixels(picture));
  // A downloaded picture gets 300 dpi.
  EXPECT_EQ(form->Label1->text(), "Vellumine image - 6x4 - 300 dpi");
  EXPECT_EQ(NewSteps(), (std::vector<int>{1, 2}));

  // Unknown first bytes: the Part's message, nothing changes.
  ForgetSteps();
  // Bytes that begin like HTML, not like any picture.
  fetcher.result = {true, {'<', 'h', 't', 'm', 'l'}, {}};
  {
    ScriptedDialogs boxes;
    EXPECT_FALSE(GuardedCall([&] { form->LoadImageatStartup(); }));
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_NE(boxes.requests[0].Text.find("Unrecognized file format!"), std::string::npos);
  }
  EXPECT_TRUE(form->Image1.SamePixels(picture));
  EXPECT_TRUE(NewSteps().empty());

  // https:// is not downloaded, and the user is told; a missing parameter
  // file is reported.
  fetcher.urls.clear();
  SetStartupArguments({"https://pictures.test/a.png"});
  {
    ScriptedDialogs told;
    form->LoadImageatStartup();
    EXPECT_EQ(told.Texts(), (std::vector<std::string>{
                                "https://pictures.test/a.png is not downloaded: only http:// addresses of pictures "
                                "are fetched."}));
  }
  EXPECT_TRUE(fetcher.urls.empty());
  // A parameter file that does not exist gives exactly the text "File not found".
  SetStartupArguments({(dir / "missing.vlp").string().c_str()});
  ScriptedDialogs boxes;
  form->LoadImageatStartup();
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"File not found"}));
  // A parameter file that cannot be used is the user's to mend: a warning.
  std::ofstream(dir / "empty.vlp").put('\n');
  SetStartupArguments({(dir / "empty.vlp").string().c_str()});
  form->LoadImageatStartup();
  // The same `boxes` collects both messages, so the warning about the empty file is at index 1.
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_NE(boxes.requests[1].Text.find("holds no parameters"), std::string::npos) << boxes.requests[1].Text;
  // Both messages, the missing file and the empty one, are warnings.
  for (const TDialogRequest& r : boxes.requests) EXPECT_EQ(r.Kind, TDialogKind::Warning) << r.Text;

  // A picture argument keeps the resolution.
  Write(dir / "arg.jpg", EncodeJpeg(picture));
  SetStartupArguments({QString::fromStdString((dir / "arg.jpg").string())});
  // A file argument keeps the 72 dpi already set, unlike the 300 given to the download.
  form->ImageDpi = 72;
  form->LoadImageatStartup();
  EXPECT_EQ(form->Image1.Width(), 6);
  EXPECT_EQ(form->ImageDpi, 72);
  // The status line names it as the open dialog does: without its folder.
  EXPECT_EQ(form->Label1->text().toStdString(), "arg.jpg - 6x4 - 72 dpi");
}

// What the desktop or a terminal may give beside the four picture names: a
// JPEG under another name opens by its content; what the program does not
// take is named in a message and changes nothing.
TEST_F(PictureCommandsTest, StartupArgumentsByContentAndTheOnesNotTaken) {
  const Bitmap24 picture = NoisePicture(7, 3, 9);
  Write(dir / "photo.jpe", EncodeJpeg(picture));
  Write(dir / "photo.jfif", EncodeJpeg(picture));
  Write(dir / "photo", EncodeJpeg(picture));
  // A PNG named `.webp` is still expected to open (its case below has Opens = true), so the
  // content, not the extension, decides.
  Write(dir / "photo.webp", EncodePng(picture));  // a PNG under a name it is not
  Write(dir / "notes.txt", {'h', 'e', 'l', 'l', 'o'});
  // A real GIF given as an argument is refused with the same message as a text file.
  Write(dir / "anim.gif", TinyGif(2, 1, {0, 1}));
  const auto path = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
  const struct {
    QStringList Arguments;
    bool Opens;
    std::string Message;  // empty: none
  } cases[] = {
      {{path("photo.jpe")}, true, ""},
      {{path("photo.jfif")}, true, ""},
      {{path("photo")}, true, ""},
      {{path("photo.webp")}, true, ""},
      {{path("notes.txt")}, false,
       (dir / "notes.txt").string() +
           " cannot be opened: it is not a JPEG, PNG or BMP picture, a parameter file (.vlp) or a script (.vls)."},
      {{path("anim.gif")}, false,
       (dir / "anim.gif").string() +
           " cannot be opened: it is not a JPEG, PNG or BMP picture, a parameter file (.vlp) or a script (.vls)."},
      {{"ftp://pictures.test/a.jpg"}, false,
       "ftp://pictures.test/a.jpg is not downloaded: only http:// addresses of pictures are fetched."},
      {{path("photo.jpe"), path("notes.txt"), "b.png"}, true,
       "Only one file is opened at a time; these were left out: " + (dir / "notes.txt").string() + ", b.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    // Each case starts from a 2 x 2 picture, so a 7 x 3 result can only come from the argument.
    form->InstallNewSource(NoisePicture(2, 2, 1));
    const Snapshot before = Take();
    SetStartupArguments(c.Arguments);
    ScriptedDialogs boxes;
    // The guarded call is expected to return true in every case, even when the argument is
    // refused.
    EXPECT_TRUE(GuardedCall([&] { form->LoadImageatStartup(); }));
    EXPECT_EQ(boxes.Texts(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
    if (c.Opens) {
      EXPECT_EQ(form->Image1.Width(), 7);
      EXPECT_EQ(form->Image1.Height(), 3);
      // The opened argument is remembered as the open dialog's file name.
      EXPECT_EQ(form->OpenDialogFileName, c.Arguments.first());
    } else {
      EXPECT_TRUE(Take() == before);
    }
  }
  EXPECT_TRUE(fetcher.urls.empty());
}

TEST_F(PictureCommandsTest, PasteKeepsResultOfTheSameSize) {
  const Bitmap24 result = form->Image2;
  // A pasted picture of the source's size replaces only the source; the result stays as it was.
  const Bitmap24 same = NoisePicture(form->Image1.Width(), form->Image1.Height(), 5);
  PutPictureOnClipboard(same);
  Trigger("Collerpressepapier1");
  EXPECT_TRUE(form->Image1.SamePixels(same));
  EXPECT_TRUE(form->Image2.SamePixels(result));
  EXPECT_EQ(form->SourceName, "Vellumine image");
  EXPECT_EQ(NewSteps(), (std::vector<int>{1, 2}));

  // A picture of another size replaces both, and the result then is the source again.
  const Bitmap24 other = NoisePicture(12, 5, 6);
  PutPictureOnClipboard(other);
  Trigger("Collerpressepapier1");
  EXPECT_TRUE(form->Image1.SamePixels(other));
  EXPECT_TRUE(form->Image2.SamePixels(other));
  EXPECT_TRUE(form->ResultIsSource);

  // Copy puts the result there.
  form->Image2 = NoisePicture(3, 3, 7);
  Trigger("Copierpressepapier1");
  EXPECT_TRUE(ClipboardPicture()->SamePixels(form->Image2));
}

TEST_F(PictureCommandsTest, SaveWritesEachKindWithItsName) {
  // 13 pixels of 3 bytes is 39 bytes a row, which BMP pads to 40.
  form->Image2 = NoisePicture(13, 9, 11);  // an odd width: rows are padded in BMP
  form->ImageDpi = 300;
  form->SourceName = "portrait.jpg";

  // Filter 1 is JPEG; the dialog proposes a name built from the source's name, and "photo.jpeg" is
  // saved as "photo.jpeg.jpg".
  Choose(dir / "photo.jpeg", 1);
  Trigger("Savedrawing1");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].FileName, "portrait_Vellumine.jpg");
  EXPECT_EQ(requests[0].FilterIndex, 1);
  const std::vector<uint8_t> jpeg = Bytes(dir / "photo.jpeg.jpg");
  // In a JFIF header, byte 13 is the density unit (1, dots per inch) and bytes 14 to 17 the two
  // densities, each 0x012C = 300, matching `ImageDpi`.
  EXPECT_EQ(std::vector<uint8_t>(jpeg.begin() + 13, jpeg.begin() + 18), (std::vector<uint8_t>{1, 1, 0x2C, 1, 0x2C}));
  EXPECT_EQ(form->SaveFolder.toStdString(), dir.string());

  // Filter 2 is PNG; a name without an extension is saved with ".png" added.
  Choose(dir / "drawing", 2);
  Trigger("Savedrawing1");
  EXPECT_TRUE(DecodePicture(Bytes(dir / "drawing.png")).SamePixels(form->Image2));

  Choose(dir / "plain", 3);
  Trigger("Savedrawing1");
  // A BMP name without an extension gets one, so the program opens it again.
  EXPECT_TRUE(DecodePicture(Bytes(dir / "plain.bmp")).SamePixels(form->Image2));
}

TEST_F(PictureCommandsTest, DeclinedOverwriteAndFailedSaveKeepTheOldFile) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  Write(dir / "kept.jpg", old);
  Choose(dir / "kept.jpg", 1);
  {
    // Cancel answers the overwrite question, so the file must keep its three bytes.
    ScriptedDialogs boxes(TDialogAnswer::Cancel);
    Trigger("Savedrawing1");
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].Text, "A file with this name already exists. Do you wish to overwrite it?");
  }
  EXPECT_EQ(Bytes(dir / "kept.jpg"), old);
  {
    // OK to the same question: the old bytes are replaced by a JPEG of the result.
    ScriptedDialogs boxes(TDialogAnswer::Ok);
    Trigger("Savedrawing1");
  }
  EXPECT_TRUE(DecodePicture(Bytes(dir / "kept.jpg")).Width() == form->Image2.Width());

  // A folder the program cannot write into: one message, nothing left behind.
  fs::create_directories(dir / "locked");
  Write(dir / "locked" / "x.bmp", old);
  // Read and search rights only, so files in the folder cannot be created or replaced.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  // Some accounts can write anyway; the checks that need the refusal run only when `access`
  // reports the folder as not writable.
  const bool enforced = ::access((dir / "locked").c_str(), W_OK) != 0;
  Choose(dir / "locked" / "x.bmp", 3);
  {
    ScriptedDialogs boxes(TDialogAnswer::Ok);
    Trigger("Savedrawing1");
    if (enforced) {
      EXPECT_EQ(boxes.requests.size(), 2u);  // the question, then the failure
    }
  }
  if (enforced) {
    EXPECT_EQ(Bytes(dir / "locked" / "x.bmp"), old);
  }
  // Write rights are given back so the folder can be listed and the fixture can remove it; one
  // entry means only the old `x.bmp` is there, with no leftover file.
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), fs::directory_iterator()), 1);
}

// A save into a folder that is not there names the first folder missing.
TEST_F(PictureCommandsTest, ASaveIntoAMissingFolderNamesIt) {
  // Neither "gone" nor "deeper" exists; the message must name "gone", the first folder missing.
  Choose(dir / "gone" / "deeper" / "x.png", 2);
  ScriptedDialogs boxes(TDialogAnswer::Ok);
  Trigger("Savedrawing1");
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].Text,
            "Cannot write \"x.png\": the folder \"" + (dir / "gone").string() + "\" does not exist.");
  // The failed save creates no folder.
  EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(PictureCommandsTest, SaveInProgressProposesTheProgress) {
  form->SourceName = "Vellumine image";
  // The dialog is cancelled, so nothing is written; only the proposed name is checked.
  choice.reset();
  Trigger("Savecurrentimage1");
  ASSERT_EQ(requests.size(), 1u);
  // The proposed name is the source's name plus a space and something more, ending in ".jpg".
  EXPECT_TRUE(requests[0].FileName.startsWith("Vellumine image "));
  EXPECT_TRUE(requests[0].FileName.endsWith(".jpg"));
}

TEST_F(PictureCommandsTest, WallpaperThroughTheDesktopsSettings) {
  std::vector<TProgramCall> calls;
  form->Seams.WallpaperFolder = QString::fromStdString((dir / "Documents").string());
  // Records each program the wallpaper code would run and reports exit code 0 with no output.
  form->Seams.WallpaperRunner = [&](const TProgramCall& call) {
    calls.push_back(call);
    return TProgramOutcome{0, {}};
  };
  // A colon-separated desktop list; the GNOME entry is expected to lead to gsettings.
  form->Seams.WallpaperDesktop = "ubuntu:GNOME";
  ScriptedDialogs boxes;
  Trigger("papierpeint1");
  const fs::path bmp = dir / "Documents" / "Vellumine.bmp";
  EXPECT_TRUE(DecodePicture(Bytes(bmp)).SamePixels(form->Image2));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].Program, "gsettings");
  EXPECT_EQ(calls[0].Arguments.back(), "file://" + bmp.string());
  EXPECT_TRUE(boxes.requests.empty());

  // An unknown desktop is said to be unsupported, never a success.
  calls.clear();
  // With an unknown desktop no program is run, and one message says it is not supported.
  form->Seams.WallpaperDesktop = "TWM";
  Trigger("papierpeint1");
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_NE(boxes.requests[0].Text.find("not supported"), std::string::npos);
}

TEST(Wallpaper, EachDesktopsCalls) {
  const std::string path = "/home/u/Documents/Vellumine.bmp";
  struct Case {
    const char* desktop;
    const char* program;
    const char* firstSchema;
  } cases[] = {{"GNOME", "gsettings", "org.gnome.desktop.background"},
               {"X-Cinnamon", "gsettings", "org.cinnamon.desktop.background"},
               {"MATE", "gsettings", "org.mate.background"},
               {"KDE", "dbus-send", "--session"}};
  for (const Case& c : cases) {
    std::vector<TProgramCall> calls;
    const TWallpaperResult r = SetDesktopWallpaper(path, c.desktop, [&](const TProgramCall& call) {
      calls.push_back(call);
      return TProgramOutcome{0, {}};
    });
    EXPECT_EQ(r.Outcome, TWallpaperOutcome::Set) << c.desktop;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].Program, c.program);
    // The expected schema is the second argument for gsettings and the first for dbus-send.
    EXPECT_EQ(calls[0].Arguments[c.program == std::string("gsettings") ? 1 : 0], c.firstSchema);
  }
  // XFCE: every monitor's picture, found by listing the properties.
  std::vector<TProgramCall> calls;
  const TWallpaperResult r = SetDesktopWallpaper(path, "XFCE", [&](const TProgramCall& call) {
    calls.push_back(call);
    // Every call gets the same output, a list of two properties; the second call sets the listed
    // monitor's `last-image` property.
    return TProgramOutcome{0, "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n/backdrop/screen0/x\n"};
  });
  EXPECT_EQ(r.Outcome, TWallpaperOutcome::Set);
  // Three program calls in all for this desktop and output.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].Arguments,
            (std::vector<std::string>{"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
                                      "-s", path}));
  // A failing program is a failure; a path with quotes stays one argument.
  EXPECT_EQ(SetDesktopWallpaper(path, "GNOME", [](const TProgramCall&) { return TProgramOutcome{1, {}}; }).Outcome,
            TWallpaperOutcome::Failed);
  EXPECT_EQ(JavaScriptString("a\"b\\c\n"), "\"a\\\"b\\\\c\\u000a\"");
}

TEST_F(PictureCommandsTest, SettingsPersistBetweenRuns) {
  form->OpenFolder = "/pictures/holiday";
  form->BrushFolder = "/brushes";
  form->SaveParametersInFilename = true;
  form->AutoUpdateCheck = false;
  form->SkinNumber = 2;
  form->Settings.TextureIndex = 4;
  // Closing the window writes the settings to `SettingsPath`.
  form->FormClose();
  const std::vector<uint8_t> bytes = Bytes(dir / "Vellumine.ini");
  const std::string text(bytes.begin(), bytes.end());
  // `rfind` from position 0 tests the start: the file must begin with the skin-number section and
  // value, each line ending in CR LF.
  EXPECT_EQ(text.rfind("[Skin number]\r\n2\r\n", 0), 0u);

  // A second window reading the same file must get back every value set above.
  TForm1 next;
  next.SettingsPath = form->SettingsPath;
  TWindowBounds bounds{10, 10, 800, 600};
  next.LoadIniFile(bounds);
  EXPECT_EQ(next.OpenFolder, "/pictures/holiday");
  EXPECT_EQ(next.BrushFolder, "/brushes");
  EXPECT_TRUE(next.SaveParametersInFilename);
  EXPECT_FALSE(next.AutoUpdateCheck);
  EXPECT_EQ(next.SkinNumber, 2);
  EXPECT_EQ(next.Settings.TextureIndex, 4);

  // An unwritable place is said once, and the old file survives.
  form->SettingsPath = QString::fromStdString((dir / "missing" / "\x01" / "Vellumine.ini").string());
  fs::create_directories(dir / "missing");
  Write(dir / "missing" / "\x01", {'x'});  // a file where the folder should be
  ScriptedDialogs boxes;
  form->FormClose();
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].Text.rfind("The settings could not be saved to \"", 0), 0u) << boxes.requests[0].Text;
  // The control character appears in the message written as the four characters \x01.
  EXPECT_NE(boxes.requests[0].Text.find("\\x01/Vellumine.ini\": "), std::string::npos) << boxes.requests[0].Text;
  // The file blocking the path keeps its single byte.
  EXPECT_EQ(Bytes(dir / "missing" / "\x01"), std::vector<uint8_t>{'x'});
}

// A FIFO or a folder where the settings file should be is said to be no
// settings file, not a system error number.
TEST_F(PictureCommandsTest, ASettingsPathThatIsNoFileSaysSo) {
  const fs::path fifo = dir / "fifo.ini", folder = dir / "folder.ini";
  // A FIFO and a folder stand where the settings file would be written.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder);
  const struct {
    fs::path path;
    std::string said;
  } cases[] = {
      {fifo, "The settings could not be saved: \"" + fifo.string() + "\" is not a settings file."},
      {folder, "The settings could not be saved: \"" + folder.string() + "\" is a folder."},
  };
  for (const auto& c : cases) {
    form->SettingsPath = QString::fromStdString(c.path.string());
    ScriptedDialogs boxes;
    form->FormClose();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].Text, c.said);
  }
  // After the failed saves both are still there as they were made, a FIFO and a folder.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(SettingsApply, SavedBounds) {
  TSettings s;
  const TWindowBounds current{5, 6, 700, 500};
  // Without saved bounds, the current bounds are returned.
  EXPECT_EQ(SavedWindowBounds(s, current), current);
  s.HasWindowBounds = true;
  s.WindowLeft = 1800, s.WindowTop = 100, s.WindowWidth = 800, s.WindowHeight = 600;
  // Saved bounds are returned as they are, even a left edge of 1800.
  EXPECT_EQ(SavedWindowBounds(s, current), (TWindowBounds{1800, 100, 800, 600}));
  s.WindowWidth = -1;
  // A width of -1 is returned unchanged, while -5 in the loop below gives the current bounds.
  EXPECT_EQ(SavedWindowBounds(s, current).Width, -1);
  // Sizes no window can be used at give the defaults.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 600}, {-5, 600}, {800, 0}, {800, -7}, {769, 600}, {800, 110}}) {
    s.WindowWidth = w, s.WindowHeight = h;
    EXPECT_EQ(SavedWindowBounds(s, current), current) << w << " x " << h;
  }
  s.WindowWidth = 770, s.WindowHeight = UsableWindowMinHeight;
  EXPECT_EQ(SavedWindowBounds(s, current), (TWindowBounds{1800, 100, 770, UsableWindowMinHeight}));
}

}  // namespace
