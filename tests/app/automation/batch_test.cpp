// The batch window on real files in a temporary folder, with effect 14 (the
// finishing stage alone, every option off: the result is the source). The
// dispatch timer runs on the test clock; the parameters window's modal
// showing is scripted to press "Draw!" at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <stdexcept>

#include "automation/U_batch.h"
#include "automation/batch_names.h"
#include "imageio/picture_codec.h"
#include "languages/message_texts.h"
#include "parameters/U_controls.h"
#include "platform/file_dialogs.h"
#include "tests/app/draw_fixture.h"
#include "tests/support/pictures.h"

namespace {

// --- The window on real files ---------------------------------------------------------

Bitmap24 TestPicture(int w, int h, int seed) {
  // Each pixel comes from its coordinates and the seed, so pictures with different seeds differ.
  // The uint8_t casts wrap large sums, for example the first channel at x = 60, seed 1 is 301,
  // stored as 45.
  return MakePicture(w, h, [seed](int x, int y) {
    return Bgr{static_cast<uint8_t>(x * 5 + seed), static_cast<uint8_t>(y * 7), static_cast<uint8_t>((x + y) * 3 + seed * 2)};
  });
}

std::vector<uint8_t> FileBytes(const QString& path) { return ReadFileBytes(path.toStdString()); }

// Each test gets a temporary folder with in/ and out/ subfolders, a visible batch window, a
// scripted parameters dialog, and hooks that count renders and watch the wait loop.
class BatchTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    in = dir.path() + "/in/";
    out = dir.path() + "/out/";
    QDir().mkpath(in);
    QDir().mkpath(out);
    // Every render that reaches the finishing stage is counted, and duringRender gets the 1-based
    // count, so a test can act in the middle of a chosen render.
    form->Seams.OnFinishing = [this](int) {
      ++renders;
      if (duringRender) duringRender(renders);
    };
    // The stay-on-top flag is read before the parameters window shows. That reading is what
    // EachFormatIsWrittenAsItsExtensionSays checks as false.
    Form2->ShowModal = [this](QWidget* parameters) {
      onTopWhileChoosing = Form2->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      parameters->show();
      Form4->SpeedButton1Click();  // in batch mode "Draw!" only closes the window
    };
    const auto realStep = Form2->WaitStep;
    // The real WaitStep still runs after the checks. busyWhileWaiting stays true only if Busy held
    // at every wait step, and firstArming records the timer interval once, at the first step only.
    Form2->WaitStep = [this, realStep] {
      busyWhileWaiting = busyWhileWaiting && form->Busy;
      if (firstArming < 0) firstArming = form->Timer1->Interval();
      realStep();
    };
    // Tests start with the window shown, because a finished run hides it and several checks depend
    // on whether it is visible.
    Form2->show();
  }
  void TearDown() override {
    // The file-dialog responder is cleared here, so a scripted answer from one test cannot answer
    // dialogs in the next.
    FileDialogs::SetResponder({});
    DrawFixture::TearDown();
  }

  // The encoder is chosen by the lowercased suffix: "png", "bmp", and anything else as JPEG, so
  // "d.JPEG" gets JPEG bytes.
  QString Write(const QString& name, const Bitmap24& picture) {
    const QString path = in + name;
    const QString ext = QFileInfo(name).suffix().toLower();
    const std::vector<uint8_t> bytes =
        ext == "png" ? EncodePng(picture) : (ext == "bmp" ? EncodeBmp(picture) : EncodeJpeg(picture));
    WriteFileBytes(path.toStdString(), bytes);
    return path;
  }
  // Each run first replaces the whole list and sets the output folder, and only then presses
  // Button5.
  void Process(const QStringList& files) {
    Form2->ListBox1->clear();
    Form2->ListBox1->addItems(files);
    Form2->Edit1->setText(out);
    Form2->Button5Click();
  }
  // Only checks that the file exists; content checks read the bytes separately.
  bool Written(const QString& name) const { return QFileInfo::exists(out + name); }

  QTemporaryDir dir;
  QString in, out;
  ScriptedDialogs dialogs;
  int renders = 0;
  std::function<void(int render)> duringRender;
  // Starts true and can only be cleared, since each wait step ANDs into it.
  bool busyWhileWaiting = true;
  // Stays -1 until the first wait step.
  int firstArming = -1;
  bool onTopWhileChoosing = true;
};

TEST_F(BatchTest, EachFormatIsWrittenAsItsExtensionSays) {
  const Bitmap24 a = TestPicture(40, 30, 1), b = TestPicture(33, 21, 2), c = TestPicture(17, 9, 3);
  // The history counts are taken before the run, to show that only the four renders' result steps
  // are added.
  const size_t sourceSteps = form->History.SourceStepCount(), resultSteps = form->History.ResultStepCount();
  Process({Write("a.jpg", a), Write("b.png", b), Write("c.bmp", c), Write("d.JPEG", a)});
  EXPECT_EQ(renders, 4);
  // While the effect is chosen the batch window is not kept over the
  // parameters window; it is again afterwards.
  EXPECT_FALSE(onTopWhileChoosing);
  EXPECT_TRUE(Form2->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // The run ends saying how many files it wrote.
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].Text, "4 files were written.");
  EXPECT_EQ(dialogs.requests[0].Kind, TDialogKind::Message);
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(Form2->ListBox1->count(), 0);
  // The interval the dispatch timer has at the first wait step.
  EXPECT_EQ(firstArming, 100);
  EXPECT_TRUE(busyWhileWaiting);
  EXPECT_FALSE(form->Busy);
  // Nothing of a batch goes into the history but the renders' own result steps.
  EXPECT_EQ(form->History.SourceStepCount(), sourceSteps);
  EXPECT_EQ(form->History.ResultStepCount(), resultSteps + 4);
  // The status line names the last input, left on the panes, with its size.
  EXPECT_TRUE(form->Label1->text().startsWith("d.JPEG - 40x30 - ")) << form->Label1->text().toStdString();

  // JPEG of quality 95 (first luminance quantiser 2), JFIF density 0 / 1 / 1.
  for (const char* name : {"a_Vellumine.jpg", "d_Vellumine.JPEG"}) {
    const std::vector<uint8_t> jpeg = FileBytes(out + name);
    ASSERT_GT(jpeg.size(), 30u) << name;
    ASSERT_EQ(jpeg[0], 0xFF);
    ASSERT_EQ(jpeg[1], 0xD8);
    // Byte layout of the JPEG start: SOI at 0 to 1, the APP0 marker at 2 to 3 and its length at 4
    // to 5, then the identifier "JFIF\0" at 6 to 10.
    ASSERT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 11), std::string("JFIF\0", 5));
    // In the APP0 segment, byte 13 holds the density unit, then the big-endian X density at 14 to
    // 15 and Y density at 16 to 17.
    EXPECT_EQ(jpeg[13], 0) << "density unit";
    EXPECT_EQ(jpeg[14] * 256 + jpeg[15], 1);
    EXPECT_EQ(jpeg[16] * 256 + jpeg[17], 1);
    // The loop walks the segments from offset 2. A segment is a 2-byte marker plus a big-endian
    // length that counts itself, so the next marker is at dqt + 2 + length. It stops at FF DB
    // (DQT).
    size_t dqt = 2;
    while (dqt + 4 < jpeg.size() && !(jpeg[dqt] == 0xFF && jpeg[dqt + 1] == 0xDB)) dqt += 2 + jpeg[dqt + 2] * 256 + jpeg[dqt + 3];
    ASSERT_LT(dqt + 5, jpeg.size());
    // After the DQT length, the low nibble gives the table number. The next byte is that table's
    // first quantiser value.
    EXPECT_EQ(jpeg[dqt + 4] & 0x0F, 0) << "table 0 first";
    EXPECT_EQ(jpeg[dqt + 5], 2);
    EXPECT_EQ(DecodeJpeg(jpeg).Width(), 40);
  }
  // PNG: colour with alpha (type 6), alpha 255 everywhere, zlib level 3 (FLEVEL 1).
  const std::vector<uint8_t> png = FileBytes(out + "b_Vellumine.png");
  ASSERT_GT(png.size(), 45u);
  // After the 8-byte signature come IHDR's length and type, then the 4-byte width and height. That
  // puts the bit depth at byte 24 and the colour type at 25.
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the next chunk
  // starts at chunk + 12 + length. The walk stops at the first IDAT.
  size_t chunk = 8;
  while (chunk + 8 < png.size() && std::string(png.begin() + chunk + 4, png.begin() + chunk + 8) != "IDAT")
    chunk += 12 + ((png[chunk] << 24) | (png[chunk + 1] << 16) | (png[chunk + 2] << 8) | png[chunk + 3]);
  ASSERT_LT(chunk + 9, png.size());
  // IDAT data starts at chunk + 8 with the zlib CMF byte. FLG at chunk + 9 keeps FLEVEL in its top
  // two bits.
  EXPECT_EQ(png[chunk + 9] >> 6, 1) << "FLEVEL";
  const Bitmap32 rgba = DecodePngRgba(png);
  bool opaque = true;
  for (int y = 0; y < rgba.Height(); ++y)
    for (int x = 0; x < rgba.Width(); ++x) opaque = opaque && rgba.Row(y)[4 * x + 3] == 255;
  EXPECT_TRUE(opaque);
  EXPECT_TRUE(DecodePng(png).SamePixels(b));
  // BMP: "BM", 24 bits, the same pixels.
  const std::vector<uint8_t> bmp = FileBytes(out + "c_Vellumine.bmp");
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  // Bits per pixel sit at offset 28: the 14-byte file header plus 14 bytes into the info header.
  EXPECT_EQ(bmp[28], 24);
  EXPECT_TRUE(DecodePicture(bmp).SamePixels(c));
}

TEST_F(BatchTest, OverwriteOffSkipsExistingFilesSilentlyAndOnReplacesThem) {
  const QString a = Write("a.png", TestPicture(12, 8, 4)), b = Write("b.bmp", TestPicture(12, 8, 5));
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteFileBytes((out + "a_Vellumine.png").toStdString(), old);
  Form2->CheckBox1->setChecked(false);
  Process({a, b});
  EXPECT_EQ(FileBytes(out + "a_Vellumine.png"), old);
  EXPECT_TRUE(Written("b_Vellumine.bmp"));
  // Only b counts as written, and the skipped a brings no question or warning, only the normal
  // count message.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"1 file was written."});

  // The first run hid the window, so it is shown again before the second run.
  Form2->show();
  Form2->CheckBox1->setChecked(true);
  Process({a});
  EXPECT_TRUE(DecodePicture(FileBytes(out + "a_Vellumine.png")).SamePixels(TestPicture(12, 8, 4)));
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"1 file was written.", "1 file was written."}));
}

TEST_F(BatchTest, InputsSharingANameAreAllWrittenAndReported) {
  QDir().mkpath(in + "p");
  QDir().mkpath(in + "q");
  Process({Write("p/beach.jpg", TestPicture(10, 10, 1)), Write("q/beach.jpg", TestPicture(10, 10, 2))});
  EXPECT_TRUE(Written("beach_Vellumine.jpg"));
  EXPECT_TRUE(Written("beach_Vellumine_2.jpg"));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  // The final message names the numbered output, so the user can find the renamed file.
  EXPECT_NE(dialogs.requests[0].Text.find("beach_Vellumine_2.jpg"), std::string::npos) << dialogs.requests[0].Text;
}

// Stopping the run in the middle of a render, by the window's Cancel or by
// closing it: the picture is not written, the window closes 1 s after.
TEST_F(BatchTest, CancelOrCloseDuringTheThirdOfFiveFilesStopsAfterIt) {
  // State is reset on each pass. Both passes also rely on StopBatch being cleared when the window
  // closes, which the end of the loop checks.
  for (const bool byClosing : {false, true}) {
    SCOPED_TRACE(byClosing ? "closing the window" : "Cancel");
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    dialogs.requests.clear();
    renders = 0;
    Form2->show();
    QStringList files;
    for (int i = 1; i <= 5; ++i) files << Write(QString("f%1.png").arg(i), TestPicture(16, 12, i));
    // At the third render the run is stopped, and the window must still be up inside the callback.
    // Closing is put off until the render has returned.
    duringRender = [byClosing](int render) {
      if (render != 3) return;
      if (byClosing)
        Form2->close();
      else
        Form2->Button4Click();
      EXPECT_TRUE(Form2->isVisible()) << "never closed inside a render";
    };
    Process(files);
    // Exactly three renders: f4 and f5 are never started.
    EXPECT_EQ(renders, 3);
    EXPECT_TRUE(Written("f1_Vellumine.png"));
    EXPECT_TRUE(Written("f2_Vellumine.png"));
    for (const char* name : {"f3_Vellumine.png", "f4_Vellumine.png", "f5_Vellumine.png"}) EXPECT_FALSE(Written(name));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const std::string report = dialogs.requests[0].Text;
    EXPECT_NE(report.find("f3.png"), std::string::npos) << report;
    EXPECT_NE(report.find("2 files were written"), std::string::npos) << report;
    EXPECT_EQ(Form2->ListBox1->count(), 0);
    EXPECT_FALSE(form->Busy);
    EXPECT_TRUE(Form2->isVisible());
    // The test clock is advanced 999 and then 1, so the window closes exactly at the 1000th step
    // after the run stops, not before.
    RunLoopFor(999);
    EXPECT_TRUE(Form2->isVisible());
    RunLoopFor(1);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form2->StopBatch);
  }
}

TEST_F(BatchTest, TheStopMarkerSkipsOnePictureAndTheRunGoesOn) {
  const QStringList files = {Write("m1.bmp", TestPicture(8, 8, 1)), Write("m2.bmp", TestPicture(8, 8, 2)),
                             Write("m3.bmp", TestPicture(8, 8, 3))};
  // With the stop marker at 50 and the label showing "50%", PercentTimerTimer treats render 2 as
  // having reached the marker. That render ends without a write, and the run goes on.
  form->StopPercentage = 50;
  duringRender = [this](int render) {
    if (render != 2) return;
    form->Label3->setText("50%");
    form->PercentTimerTimer();  // no question in batch mode: the render just ends
    EXPECT_TRUE(dialogs.requests.empty());
  };
  Process(files);
  EXPECT_EQ(renders, 3);
  EXPECT_TRUE(Written("m1_Vellumine.bmp"));
  EXPECT_FALSE(Written("m2_Vellumine.bmp"));
  EXPECT_TRUE(Written("m3_Vellumine.bmp"));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_NE(dialogs.requests[0].Text.find("m2.bmp"), std::string::npos) << dialogs.requests[0].Text;
  // The report lists only what was skipped, never a file that was written.
  EXPECT_EQ(dialogs.requests[0].Text.find("m1.bmp"), std::string::npos);
  EXPECT_FALSE(Form2->isVisible());
}

TEST_F(BatchTest, AFailureBoxThenActivationStillStopsTheRun) {
  const QStringList files = {Write("e1.png", TestPicture(8, 8, 1)), Write("e2.png", TestPicture(8, 8, 2)),
                             Write("e3.png", TestPicture(8, 8, 3))};
  duringRender = [](int render) {
    if (render == 2) throw std::runtime_error("the routine failed");
  };
  // This runs once the failure box has closed. Both the FormActivate call and a real activation
  // event must leave StopBatch set, so e3 is never rendered.
  dialogs.during = [] {
    // The user clicks the batch window once the box has gone.
    Form2->FormActivate();
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(Form2, &activation);
    EXPECT_TRUE(Form2->StopBatch);
  };
  Process(files);
  EXPECT_EQ(renders, 2);
  EXPECT_TRUE(Written("e1_Vellumine.png"));
  EXPECT_FALSE(Written("e2_Vellumine.png"));
  EXPECT_FALSE(Written("e3_Vellumine.png"));
  // There are two dialogs: the failure box first, then the final report counting e1 as written and
  // naming e2.
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_NE(dialogs.requests[0].Text.find("the routine failed"), std::string::npos);
  EXPECT_NE(dialogs.requests[1].Text.find("e2.png"), std::string::npos) << dialogs.requests[1].Text;
  EXPECT_NE(dialogs.requests[1].Text.find("1 file was written"), std::string::npos) << dialogs.requests[1].Text;
  RunLoopFor(1000);
  EXPECT_FALSE(Form2->isVisible());
}

// A file that cannot be read is left out and the run goes on; the end
// names it with its reason beside the count of files written.
TEST_F(BatchTest, AnUnreadableInputIsSkippedAndTheRunGoesOn) {
  QStringList files;
  for (int i = 1; i <= 5; ++i) files << Write(QString("g%1.png").arg(i), TestPicture(8, 8, i));
  // A cut-short JPEG, as a broken download leaves it.
  std::vector<uint8_t> cut = EncodeJpeg(TestPicture(40, 30, 9));
  // Half of a valid JPEG is kept, so the header still parses but decoding fails.
  cut.resize(cut.size() / 2);
  files[2] = in + "broken.jpg";
  WriteFileBytes(files[2].toStdString(), cut);
  Process(files);
  EXPECT_EQ(renders, 4);
  for (const char* name : {"g1_Vellumine.png", "g2_Vellumine.png", "g4_Vellumine.png", "g5_Vellumine.png"})
    EXPECT_TRUE(Written(name)) << name;
  EXPECT_FALSE(Written("broken_Vellumine.jpg"));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  const std::string report = dialogs.requests[0].Text;
  // rfind(prefix, 0) == 0 is a starts-with test. The reason after the colon is left unchecked.
  EXPECT_EQ(report.rfind("4 files were written.\n\nThese pictures were skipped:\nBad JPEG picture \"broken.jpg\": ", 0), 0u)
      << report;
  EXPECT_EQ(dialogs.requests[0].Kind, TDialogKind::Warning);
  // Each line of it is in the message tables.
  const QString german = TranslateMessage(QString::fromStdString(report), EmbeddedMessageTable("German"));
  EXPECT_TRUE(german.startsWith(QString::fromUtf8(
      "4 Dateien wurden geschrieben.\n\nDiese Bilder wurden übersprungen:\nFehlerhaftes JPEG-Bild")))
      << german.toStdString();
  // A run that went to its end: the list is emptied and the window closes.
  EXPECT_EQ(Form2->ListBox1->count(), 0);
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_FALSE(form->Busy);
  // Button5 is enabled again after a run that ended normally.
  EXPECT_TRUE(Form2->Button5->isEnabled());
}

// The effect is chosen on the first picture that can be read.
TEST_F(BatchTest, ABrokenFirstFileLeavesTheEffectToTheNextOne) {
  const QString bad = in + "first.png";
  // A truncated PNG signature followed by junk, so the file cannot be read.
  WriteFileBytes(bad.toStdString(), std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
  int shownOn = 0;
  // Records the picture width at the moment the parameters window shows. 11 can only come from s2,
  // so the effect was chosen on the second file.
  Form2->ShowModal = [&](QWidget* parameters) {
    shownOn = form->Image1.Width();
    parameters->show();
    Form4->SpeedButton1Click();
  };
  Process({bad, Write("s2.bmp", TestPicture(11, 7, 2)), Write("s3.bmp", TestPicture(8, 8, 3))});
  EXPECT_EQ(shownOn, 11);
  EXPECT_EQ(renders, 2);
  EXPECT_TRUE(Written("s2_Vellumine.bmp"));
  EXPECT_TRUE(Written("s3_Vellumine.bmp"));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_NE(dialogs.requests[0].Text.find("2 files were written."), std::string::npos);
  EXPECT_NE(dialogs.requests[0].Text.find("\"first.png\""), std::string::npos) << dialogs.requests[0].Text;
}

// With no file that can be read nothing is drawn and the list stays.
TEST_F(BatchTest, NoReadableFileDrawsNothingAndKeepsTheList) {
  const QString a = in + "a.jpg", b = in + "missing.png";
  // Only a JPEG start marker, and missing.png is never created, so both inputs fail.
  WriteFileBytes(a.toStdString(), std::vector<uint8_t>{0xFF, 0xD8, 0xFF});
  bool shown = false;
  Form2->ShowModal = [&](QWidget*) { shown = true; };
  Process({a, b});
  EXPECT_FALSE(shown);
  EXPECT_EQ(renders, 0);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  const std::string report = dialogs.requests[0].Text;
  EXPECT_EQ(report.rfind("0 files were written.\n\nThese pictures were skipped:\n", 0), 0u) << report;
  EXPECT_NE(report.find("\"a.jpg\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"missing.png\""), std::string::npos) << report;
  // The list is kept and the window stays open so the user can correct the inputs.
  EXPECT_EQ(Form2->ListBox1->count(), 2);
  EXPECT_TRUE(Form2->isVisible());
  EXPECT_TRUE(Form2->Button5->isEnabled());
  EXPECT_FALSE(form->Busy);
}

TEST_F(BatchTest, AFailedWriteIsSkippedAndTheRunGoesOn) {
  const QStringList files = {Write("w1.bmp", TestPicture(8, 8, 1)), Write("w2.bmp", TestPicture(8, 8, 2))};
  // A folder in the way of the first output: it cannot be replaced by a file.
  QDir().mkpath(out + "w1_Vellumine.bmp");
  Form2->CheckBox1->setChecked(true);
  Process(files);
  EXPECT_EQ(renders, 2);
  EXPECT_TRUE(Written("w2_Vellumine.bmp"));
  ASSERT_EQ(dialogs.requests.size(), 1u);
  const std::string report = dialogs.requests[0].Text;
  EXPECT_EQ(report.rfind("1 file was written.\n\nThese pictures were skipped:\n", 0), 0u) << report;
  EXPECT_NE(report.find("w1_Vellumine.bmp"), std::string::npos) << report;
  // Nothing is left beside the outputs.
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"w2_Vellumine.bmp"});
}

// Each input gives the parameters window's preview its crop, so a run that
// ends on a smaller picture leaves no origin of a bigger one behind.
TEST_F(BatchTest, ThePreviewCropFollowsEachInput) {
  // The preview reset seams are hooked to Form4 for this test only and set back to nullptr at the
  // end, so other tests do not reach Form4 through them.
  form->Seams.ResetPreviewZoom = [] { Form4->ResetPreviewZoom(); };
  form->Seams.ResetPreviewPosition = [](int l, int t) { Form4->ResetPreviewPosition(l, t); };
  std::vector<TPreviewOrigin> origins;
  duringRender = [&](int) { origins.push_back(Form4->PreviewOrigin); };
  Form4->PreviewZoom = 50;
  Process({Write("big.bmp", TestPicture(640, 480, 1)), Write("small.bmp", TestPicture(160, 120, 2))});
  ASSERT_EQ(origins.size(), 2u);
  EXPECT_EQ(origins[0], (TPreviewOrigin{220, 140}));
  EXPECT_EQ(origins[1], (TPreviewOrigin{0, 0}));
  EXPECT_EQ(Form4->PreviewOrigin, (TPreviewOrigin{0, 0}));
  // Each input resets the zoom, so the 50 set before the run does not survive it.
  EXPECT_EQ(Form4->PreviewZoom, 100);
  form->Seams.ResetPreviewZoom = nullptr;
  form->Seams.ResetPreviewPosition = nullptr;
}

TEST_F(BatchTest, WithoutAnOutputFolderNothingRuns) {
  const QString a = Write("a.png", TestPicture(8, 8, 1));
  // Both an empty folder and one that does not exist are refused with one dialog, and the list and
  // window are left as they were.
  for (const QString& folder : {QString(), dir.path() + "/missing/"}) {
    dialogs.requests.clear();
    Form2->ListBox1->clear();
    Form2->ListBox1->addItem(a);
    Form2->Edit1->setText(folder);
    Form2->Button5Click();
    EXPECT_EQ(renders, 0);
    ASSERT_EQ(dialogs.requests.size(), 1u) << folder.toStdString();
    EXPECT_EQ(Form2->ListBox1->count(), 1);
    EXPECT_TRUE(Form2->isVisible());
  }
  // An empty list closes the window.
  Form2->ListBox1->clear();
  Form2->Button5Click();
  EXPECT_FALSE(Form2->isVisible());
}

TEST_F(BatchTest, TheRunsListIsFixedAndTheControlsLockedWhileItRuns) {
  const QStringList files = {Write("l1.bmp", TestPicture(8, 8, 1)), Write("l2.bmp", TestPicture(8, 8, 2))};
  const QString extra = Write("l3.bmp", TestPicture(8, 8, 3));
  duringRender = [&](int render) {
    if (render != 1) return;
    EXPECT_FALSE(Form2->Button5->isEnabled());
    EXPECT_FALSE(Form2->Button1->isEnabled());
    EXPECT_FALSE(Form2->ListBox1->isEnabled());
    EXPECT_FALSE(Form2->Edit1->isEnabled());
    EXPECT_TRUE(Form2->Button4->isEnabled());
    // A drop and a Delete during the run change nothing: the count stays 2, and l3 is never
    // written.
    Form2->FilesDrop({extra});
    Form2->ListBox1->selectAll();
    Form2->ListBox1KeyDown(Qt::Key_Delete);
    EXPECT_EQ(Form2->ListBox1->count(), 2);
    EXPECT_TRUE(form->Busy);
  };
  Process(files);
  EXPECT_EQ(renders, 2);
  EXPECT_TRUE(Written("l2_Vellumine.bmp"));
  EXPECT_FALSE(Written("l3_Vellumine.bmp"));
}

// --- Filling the list and choosing the folder ----------------------------------------------

TEST_F(BatchTest, AddFilesTakesEveryChosenFileAndTheFirstOnesFolder) {
  std::vector<TFileDialogRequest> seen;
  // Folder requests get "/chosen/folder" and file requests get two paths, so one responder serves
  // both buttons.
  FileDialogs::SetResponder([&](const TFileDialogRequest& r) -> std::optional<TFileDialogChoice> {
    seen.push_back(r);
    TFileDialogChoice c;
    if (r.ChooseFolder) {
      c.Path = "/chosen/folder";
    } else {
      c.Paths = {"/pics/one.jpg", "/pics/two.PNG"};
    }
    return c;
  });
  // With Edit1 empty, the folder of the first chosen file is filled in with a trailing slash.
  Form2->Edit1->clear();
  Form2->Button1Click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].Multiple);
  EXPECT_TRUE(seen[0].AnyCase);
  EXPECT_EQ(seen[0].Filter, BatchOpenFilter);
  ASSERT_EQ(Form2->ListBox1->count(), 2);
  EXPECT_EQ(Form2->ListBox1->item(1)->text(), "/pics/two.PNG");
  EXPECT_EQ(Form2->Edit1->text(), "/pics/");
  // A folder already chosen stays.
  Form2->Button1Click();
  EXPECT_EQ(Form2->ListBox1->count(), 4);
  EXPECT_EQ(Form2->Edit1->text(), "/pics/");

  Form2->Button2Click();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[2].ChooseFolder);
  EXPECT_EQ(seen[2].Title, "Select a directory");
  EXPECT_EQ(Form2->Edit1->text(), "/chosen/folder/");

  // Leaving the edit with a folder that does not exist empties it.
  Form2->Edit1Exit();
  EXPECT_EQ(Form2->Edit1->text(), "");
  Form2->Edit1->setText(out);
  Form2->Edit1Exit();
  EXPECT_EQ(Form2->Edit1->text(), out);

  // Delete removes every selected entry.
  Form2->ListBox1->item(0)->setSelected(true);
  Form2->ListBox1->item(2)->setSelected(true);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(Form2->ListBox1, &del);
  ASSERT_EQ(Form2->ListBox1->count(), 2);
  EXPECT_EQ(Form2->ListBox1->item(0)->text(), "/pics/two.PNG");
}

TEST_F(BatchTest, DroppedLocalFilesAreTakenWhole) {
  // The full path is longer than 254 characters, so this checks that a dropped path is kept whole.
  const QString longFolder = in + QString(120, 'd') + "/" + QString(120, 'e') + "/";
  QDir().mkpath(longFolder);
  const QString longName = longFolder + QString(60, 'n') + ".png";
  ASSERT_GT(longName.size(), 254);
  auto* data = new QMimeData;
  // The non-local URL is dropped, and b.jpg need not exist to be taken.
  data->setUrls({QUrl::fromLocalFile(longName), QUrl("https://example.invalid/x.png"), QUrl::fromLocalFile(in + "b.jpg")});
  Form2->Edit1->clear();
  QWidget* target = Form2->ListBox1->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  // The events do not take ownership of data, so it is deleted by hand after both have been sent.
  delete data;
  ASSERT_EQ(Form2->ListBox1->count(), 2);
  EXPECT_EQ(Form2->ListBox1->item(0)->text(), longName);
  EXPECT_EQ(Form2->ListBox1->item(1)->text(), in + "b.jpg");
  // The output folder is taken from the first dropped file.
  EXPECT_EQ(Form2->Edit1->text(), longFolder);
}

TEST_F(BatchTest, TheRotateShortcutsAreOffWhileTheWindowShows) {
  // SetUp has shown the batch window, so the rotate shortcuts are already cleared. Closing
  // restores L and R, and showing again clears them.
  EXPECT_TRUE(form->Action("RotLeft1")->shortcut().isEmpty());
  EXPECT_TRUE(form->Action("RotRight1")->shortcut().isEmpty());
  Form2->close();
  EXPECT_EQ(form->Action("RotLeft1")->shortcut(), QKeySequence("L"));
  EXPECT_EQ(form->Action("RotRight1")->shortcut(), QKeySequence("R"));
  Form2->show();
  EXPECT_TRUE(form->Action("RotLeft1")->shortcut().isEmpty());
}

}  // namespace

namespace {

// The batch window opens where the other tool windows do, over the middle of
// the main window, not over its menu and tool bar at the screen's corner.
TEST(BatchWindowPlace, OpensOverTheMiddleOfTheMainWindow) {
  // This test builds its own ProgramWindows rather than using the fixture.
  ProgramWindows windows;
  windows.form->setGeometry(40, 30, 700, 520);
  windows.form->show();
  Form2->show();
  const QPoint middle = windows.form->frameGeometry().center(), batch = Form2->frameGeometry().center();
  // Within the frame's few pixels.
  EXPECT_LE(std::abs(batch.x() - middle.x()), 8) << batch.x() << " " << middle.x();
  EXPECT_LE(std::abs(batch.y() - middle.y()), 8) << batch.y() << " " << middle.y();
  Form2->close();
  windows.form->hide();
}

}  // namespace
