// Printing: the placement arithmetic, one page through a recording target,
// the print-preview window's controls, and a real PDF file turned back into
// a picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "automation/U_batch.h"
#include "imageio/atomic_file.h"
#include "imageio/picture_codec.h"
#include "imaging/core/drawing.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "platform/file_dialogs.h"
#include "platform/print_target.h"
#include "platform/startup_arguments.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"
#include "tools/U_printpreview.h"
#include "tools/print_geometry.h"

namespace fs = std::filesystem;

// Each case gives printer metrics (page width and height in dots, horizontal and vertical dpi,
// landscape), the result size, scale in percent and offsets, with the expected preview page size
// and both rectangles.
TEST(PrintGeometry, PreviewAndPrintRectangles) {
  struct Case {
    const char* name;
    TPrinterMetrics printer;
    int resultWidth, resultHeight, scale, x, y;
    TPoint page;           // preview page size
    TRect preview, print;  // left, top, right, bottom
  };
  const TPrinterMetrics a4at600{4960, 7016, 600, 600, false};
  // In the first case the printed picture is 5640 x 4230 dots and sits centred on the 4960 x 7016
  // page: left (4960 − 5640) / 2 = −340, top (7016 − 4230) / 2 = 1393, so a picture wider than the
  // page runs off both sides. Its preview is that rectangle times 130 / 4960, rounded: −340 gives
  // −9 and 5300 gives 139.
  const std::vector<Case> cases = {
      // The preview is the printed rectangle to the preview page's scale.
      {"600 dpi, 100 %", a4at600, 1000, 750, 100, 0, 0, {130, 183}, {-9, 36, 139, 147}, {-340, 1393, 5300, 5623}},
      {"X = 100", a4at600, 1000, 750, 100, 100, 0, {130, 183}, {91, 36, 239, 147}, {3475, 1393, 9115, 5623}},
      {"landscape", {7016, 4960, 600, 600, true}, 1000, 750, 100, 0, 0, {185, 130}, {18, 10, 167, 120},
       {688, 365, 6328, 4595}},
      // Under 96 dpi the ratio is still 1: a picture, not an empty page.
      {"72 dpi", {595, 842, 72, 72, false}, 1000, 750, 100, 0, 0, {130, 183}, {-38, 15, 168, 168},
       {-172, 68, 768, 773}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPoint page = PreviewPageSize(c.printer);
    EXPECT_EQ(page.X, c.page.X);
    EXPECT_EQ(page.Y, c.page.Y);
    const TRect preview = PreviewPictureRect(c.printer, page, c.resultWidth, c.resultHeight, c.scale, c.x, c.y);
    EXPECT_EQ(std::vector<int>({preview.Left, preview.Top, preview.Right, preview.Bottom}),
              std::vector<int>({c.preview.Left, c.preview.Top, c.preview.Right, c.preview.Bottom}));
    const TRect print = PrintRect(c.printer, page, c.resultWidth, c.resultHeight, c.scale, c.x, c.y);
    EXPECT_EQ(std::vector<int>({print.Left, print.Top, print.Right, print.Bottom}),
              std::vector<int>({c.print.Left, c.print.Top, c.print.Right, c.print.Bottom}));
    // The only requirement shared by every case is a positive printed width.
    EXPECT_GT(print.Width(), 0);
  }
  // The page drawing right of the controls, its shadow 7 pixels off.
  const TPreviewLayout layout = PlacePreviewPage(440, 290, {130, 183});
  EXPECT_EQ(layout.Page.Left, 245);
  EXPECT_EQ(layout.Page.Top, 53);
  EXPECT_EQ(layout.Shadow.Left, 252);
  EXPECT_EQ(layout.Shadow.Bottom, 53 + 7 + 183);
}

// "Full page" on every picture shape and both orientations: the printed
// picture lies on the page, fills it on one side, and the preview shows it
// where it prints, to the preview page's scale.
TEST(PrintGeometry, FullPageFitsEveryShapeAndThePreviewShowsThePrint) {
  // Each page size appears portrait and landscape with the sides swapped.
  const std::vector<TPrinterMetrics> printers = {
      {4960, 7016, 600, 600, false}, {7016, 4960, 600, 600, true},    // A4 at 600 dpi
      {9921, 14031, 1200, 1200, false}, {14031, 9921, 1200, 1200, true},  // the PDF file's A4
      {2550, 3300, 300, 300, false}, {3300, 2550, 300, 300, true},    // Letter at 300 dpi
      {595, 842, 72, 72, false}, {842, 595, 72, 72, true},
  };
  // Shapes range from 3 x 2 to 12000 x 9000, square, both orientations and long strips.
  const std::vector<std::pair<int, int>> shapes = {{1000, 872}, {301, 281}, {872, 1000}, {281, 301}, {1000, 1000},
                                                   {4000, 500}, {500, 4000}, {12000, 9000}, {9000, 12000},
                                                   {3, 2}, {1000, 707}, {707, 1000}};
  for (const TPrinterMetrics& printer : printers)
    for (const auto& [w, h] : shapes) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " on " + std::to_string(printer.PageWidth) +
                   " x " + std::to_string(printer.PageHeight));
      // Full-page scale for this shape, printed at offsets 0: the rectangle must lie inside the
      // page and its preview inside the preview page.
      const int scale = FullPageScale(printer, w, h);
      const TPoint page = PreviewPageSize(printer);
      const TRect print = PrintRect(printer, page, w, h, scale, 0, 0);
      EXPECT_GE(print.Left, 0);
      EXPECT_GE(print.Top, 0);
      EXPECT_LE(print.Right, printer.PageWidth);
      EXPECT_LE(print.Bottom, printer.PageHeight);
      // Full: one side takes most of the page (94 % of the fill less 5 points,
      // which the whole-percent scale makes coarse for pictures much larger
      // than the page).
      if (scale >= 50) {
        EXPECT_GT(std::max(print.Width() * 100 / printer.PageWidth, print.Height() * 100 / printer.PageHeight), 80);
      }
      const TRect preview = PreviewPictureRect(printer, page, w, h, scale, 0, 0);
      EXPECT_GE(preview.Left, 0);
      EXPECT_GE(preview.Top, 0);
      EXPECT_LE(preview.Right, page.X);
      EXPECT_LE(preview.Bottom, page.Y);
      // A preview edge may differ from the matching print edge, scaled by preview side over page
      // side, by at most half a pixel, which rounding to the nearest gives; the 1e-9 absorbs
      // floating-point error at exact halves.
      auto near = [](int previewAt, int printAt, int previewSide, int pageSide) {
        return std::abs(double(previewAt) - double(printAt) * previewSide / pageSide) <= 0.5 + 1e-9;
      };
      EXPECT_TRUE(near(preview.Left, print.Left, page.X, printer.PageWidth));
      EXPECT_TRUE(near(preview.Right, print.Right, page.X, printer.PageWidth));
      EXPECT_TRUE(near(preview.Top, print.Top, page.Y, printer.PageHeight));
      EXPECT_TRUE(near(preview.Bottom, print.Bottom, page.Y, printer.PageHeight));
    }
}

TEST(PrintGeometry, FullPageScale) {
  EXPECT_EQ(FullPageScale({2480, 3508, 300, 300, false}, 1000, 750), 77);
  // A near-square landscape picture on a landscape page: its height decides.
  EXPECT_EQ(FullPageScale({7016, 4960, 600, 600, true}, 1000, 872), 4960 * 100 / (6 * 872) - 5);
  EXPECT_EQ(FullPageScale({4960, 7016, 600, 600, false}, 750, 1000), 111);
  EXPECT_GE(FullPageScale({595, 842, 72, 72, false}, 1000, 750), 1);
  EXPECT_GE(FullPageScale({10, 10, 50, 50, false}, 30000, 100), 1);  // never 0 or negative
  // 95 dpi gives a ratio of 1 and 1200 dpi gives 12.
  EXPECT_EQ(PrintRatio(95), 1);
  EXPECT_EQ(PrintRatio(1200), 12);
}

namespace {

// A print target that records each document call by name, reports an A4 page at 600 dpi with the
// sides swapped when landscape, and can be made to fail BeginDoc or throw from DrawScaled.
class RecordingTarget : public PrintTarget {
 public:
  std::vector<std::string> calls;
  // The last destination rectangle passed to DrawScaled.
  TRect drawn;
  bool failBegin = false, throwOnDraw = false;
  QStringList Printers() const override { return {"Recorder"}; }
  int PrinterIndex() const override { return 0; }
  QString PrinterName() const override { return "Recorder"; }
  void SetLandscape(bool l) override { landscape = l; }
  bool Landscape() const override { return landscape; }
  TPrintPage Page() const override {
    return landscape ? TPrintPage{7016, 4960, 600, 600} : TPrintPage{4960, 7016, 600, 600};
  }
  bool RunSetupDialog(QWidget*) override {
    calls.push_back("setup");
    return true;
  }
  bool BeginDoc(std::string& error) override {
    calls.push_back("begin");
    // On failure the message goes out through error for the caller to show.
    if (failBegin) error = "the printer is gone";
    return !failBegin;
  }
  // Only white is named, so a test can see the page was cleared to white.
  void FillPage(TColor c) override { calls.push_back(c == clWhite ? "fill white" : "fill"); }
  void DrawScaled(const Bitmap24&, TRect dest) override {
    calls.push_back("draw");
    drawn = dest;
    // The call and rectangle are recorded before the throw.
    if (throwOnDraw) throw std::runtime_error("out of paper");
  }
  // Always reports success; records whether the document was completed.
  bool EndDoc(bool completed, std::string&) override {
    calls.push_back(completed ? "end" : "end incomplete");
    return true;
  }
  // Starts portrait; only SetLandscape changes it.
  bool landscape = false;
};

}  // namespace

TEST(PrintPicture, OnePageAndTheDocumentAlwaysEnds) {
  const Bitmap24 picture = NoisePicture(10, 10, 1);
  std::string error;
  RecordingTarget target;
  // Rectangle fields run left, top, right, bottom, so the drawn Right of 3 shows the rectangle
  // reaches DrawScaled unchanged.
  EXPECT_TRUE(PrintPicture(target, picture, {1, 2, 3, 4}, error));
  EXPECT_EQ(target.calls, (std::vector<std::string>{"begin", "fill white", "draw", "end"}));
  EXPECT_EQ(target.drawn.Right, 3);

  RecordingTarget throwing;
  throwing.throwOnDraw = true;
  // An exception from drawing reaches the caller, yet the document is still ended, marked
  // incomplete.
  EXPECT_THROW(PrintPicture(throwing, picture, {0, 0, 5, 5}, error), std::runtime_error);
  EXPECT_EQ(throwing.calls.back(), "end incomplete");

  RecordingTarget gone;
  gone.failBegin = true;
  // When BeginDoc fails nothing more is called and its message is returned in error.
  EXPECT_FALSE(PrintPicture(gone, picture, {0, 0, 5, 5}, error));
  EXPECT_EQ(error, "the printer is gone");
  EXPECT_EQ(gone.calls, (std::vector<std::string>{"begin"}));
}

namespace {

class PrintPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory per process and test, removed first so files left by an earlier run cannot
    // satisfy an existence check.
    dir = fs::temp_directory_path() / ("vellumine_print_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    form = new TForm6;
    Form6 = form;
    // A 1000 x 750 result: black border, red inside.
    main->Image2 = MakePicture(1000, 750, [](int x, int y) {
      const bool edge = x < 10 || y < 10 || x >= 990 || y >= 740;
      return edge ? Bgr{0, 0, 0} : Bgr{0, 0, 255};
    });
    main->ResultWidth = 1000;
    main->ResultHeight = 750;
    // A name with two dots checks that only the last extension is replaced when the PDF name is
    // suggested.
    main->SourceName = "holiday.photo.jpg";
    // Every file dialog is recorded; it answers with chosen, or as cancelled when chosen is empty.
    FileDialogs::SetResponder([this](const TFileDialogRequest& r) -> std::optional<TFileDialogChoice> {
      requests.push_back(r);
      if (chosen.empty()) return std::nullopt;
      return TFileDialogChoice{QString::fromStdString(chosen.string()), 1, {}};
    });
  }
  void TearDown() override {
    // The responder is reset so no later test calls into this finished fixture.
    FileDialogs::SetResponder({});
    delete form;
    fs::remove_all(dir);
  }
  // The form takes ownership of the recorder; the raw pointer stays usable while the form keeps
  // it.
  RecordingTarget* UseRecorder() {
    auto target = std::make_unique<RecordingTarget>();
    RecordingTarget* raw = target.get();
    form->SetTarget(std::move(target));
    return raw;
  }

  MainAndParametersWindows windows;
  TForm1* main = windows.main;
  TForm6* form = nullptr;
  fs::path dir, chosen;
  std::vector<TFileDialogRequest> requests;
};

}  // namespace

TEST_F(PrintPreviewTest, ShowingTurnsTheLandscapeResultAndPreviews) {
  RecordingTarget* target = UseRecorder();
  // Showing a 1000 x 750 result turns the target to landscape, and the preview page becomes 185
  // wide.
  form->show();
  EXPECT_TRUE(target->landscape);
  EXPECT_TRUE(form->RadioButton5->isChecked());
  EXPECT_EQ(form->PageSize.X, 185);
  EXPECT_EQ(form->Memo1->toPlainText(), "Recorder");
  // RadioButton4 sets portrait, giving the 130 x 183 page.
  form->RadioButton4->click();
  EXPECT_FALSE(target->landscape);
  EXPECT_EQ(form->PageSize.Y, 183);
  // The picture sits on the page drawing: red in its middle, white at the page's corner.
  EXPECT_EQ(PixelAt(form->PagePicture, 65, 91), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(form->PagePicture, 1, 1), Grey(255));
}

TEST_F(PrintPreviewTest, ScaleEditOffsetsAndFullPage) {
  UseRecorder();
  form->show();
  form->RadioButton4->click();
  struct Case {
    const char* typed;
    int scale;
  };
  // "150%" and " 80 " are taken; letters, "4", "1001", empty text and an overflowing number keep
  // the previous scale, and each time the edit is rewritten as the number and a percent sign.
  for (const Case c : {Case{"150%", 150}, Case{"abc", 150}, Case{"4", 150}, Case{"1001", 150}, Case{" 80 ", 80},
                       Case{"", 80}, Case{"99999999999999", 80}}) {
    form->Edit1->setText(c.typed);
    form->Edit1Change();
    form->Edit1Done();
    EXPECT_EQ(form->Scale, c.scale) << c.typed;
    EXPECT_EQ(form->Edit1->text(), QString::number(c.scale) + "%");
  }
  // Stepping the offset control selects RadioButton3 and shows the offset in Label3.
  form->UpDown2->Step(5);
  EXPECT_TRUE(form->RadioButton3->isChecked());
  EXPECT_EQ(form->Label3->text(), "5");
  // Full page clears the offset and sets the scale from the page: 496000 / 6000 = 82, less 5, is
  // 77.
  form->RadioButton1->click();
  EXPECT_EQ(form->UpDown2->Position, 0);
  EXPECT_EQ(form->Scale, 4960 * 100 / (6 * 1000) - 5);
  EXPECT_EQ(form->Edit1->text(), "77%");
  // A tick keeps the full page while it stays ticked.
  form->Scale = 300;
  // A timer tick puts the full-page scale back over a changed one.
  form->Timer1Timer();
  EXPECT_EQ(form->Scale, 77);
}

TEST_F(PrintPreviewTest, OkPrintsTheComputedRectangleAndRefusesWhileBusy) {
  RecordingTarget* target = UseRecorder();
  form->show();
  form->RadioButton4->click();
  main->Busy = true;
  // While the main window is busy OK refuses and the target is not touched.
  EXPECT_FALSE(form->Button2Click());
  EXPECT_TRUE(target->calls.empty());
  main->Busy = false;
  // An offset of 100 in portrait prints the "X = 100" rectangle of the geometry table, left 3475
  // and 5640 wide.
  form->UpDown2->Position = 100;
  EXPECT_TRUE(form->Button2Click());
  EXPECT_EQ(target->calls, (std::vector<std::string>{"begin", "fill white", "draw", "end"}));
  EXPECT_EQ(target->drawn.Left, 3475);
  EXPECT_EQ(target->drawn.Width(), 5640);
  // A successful print closes the preview.
  EXPECT_FALSE(form->isVisible());
}

TEST_F(PrintPreviewTest, AFailedPrintIsReported) {
  RecordingTarget* target = UseRecorder();
  target->failBegin = true;
  form->show();
  ScriptedDialogs boxes;
  EXPECT_FALSE(form->Button2Click());
  // The target's error text is shown as is, and the window stays open for another try.
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"the printer is gone"}));
  EXPECT_TRUE(form->isVisible());
}

namespace {

// The bounding box of the pixels darker than near-white.
TRect InkBox(const Bitmap24& b) {
  // The box starts inverted so the first dark pixel sets all four sides; with no dark pixel it
  // stays inverted. Right and Bottom end one past the last dark pixel.
  TRect box{b.Width(), b.Height(), -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const Bgr p = PixelAt(b, x, y);
      // Near-white means all three channels above 240.
      if (p.B > 240 && p.G > 240 && p.R > 240) continue;
      box.Left = std::min(box.Left, x);
      box.Top = std::min(box.Top, y);
      box.Right = std::max(box.Right, x + 1);
      box.Bottom = std::max(box.Bottom, y + 1);
    }
  return box;
}

}  // namespace

TEST_F(PrintPreviewTest, PdfFileEndToEnd) {
  // The PDF target describes itself in Memo1 before the window is shown.
  form->SetTarget(MakePdfPrintTarget());
  EXPECT_TRUE(form->Target->WritesFile());
  EXPECT_EQ(form->Memo1->toPlainText(), "PDF file");
  form->show();
  form->Edit1->setText("50%");
  form->Edit1Done();
  // Chosen without extension; the written file gets .pdf appended.
  chosen = dir / "out";
  ASSERT_TRUE(form->Button2Click());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].Save);
  EXPECT_EQ(requests[0].FileName, "holiday.photo.pdf");
  const fs::path pdf = dir / "out.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  // No leftover .part file remains beside the finished PDF.
  EXPECT_FALSE(fs::exists(dir / "out.pdf.part"));
  const std::vector<uint8_t> bytes = ReadWholeFile(pdf);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");

  const TPrinterMetrics m = form->Metrics;
  // The PDF target reports 1200 dpi, and the landscape result turned it landscape.
  EXPECT_EQ(m.DpiX, 1200);
  EXPECT_TRUE(m.Landscape);
  const TRect printed = PrintRect(m, PreviewPageSize(m), 1000, 750, 50, 0, 0);
  // At 1200 dpi the ratio is 12, so 50 % prints as wide as 100 % at 600 dpi: 5640 dots.
  EXPECT_EQ(printed.Width(), 5640);

  // The raster check needs pdftoppm; without it the test is skipped after the file checks.
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";
  QProcess p;
  // Rendered at 72 dpi, so dots convert to pixels by 72 / 1200.
  p.start("pdftoppm", {"-r", "72", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                       QString::fromStdString((dir / "page").string())});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0);
  const Bitmap24 page = LoadPictureFile((dir / "page.png").string());
  // One page, the whole page at 72 dpi.
  EXPECT_NEAR(page.Width(), m.PageWidth * 72 / 1200, 2);
  EXPECT_NEAR(page.Height(), m.PageHeight * 72 / 1200, 2);
  const TRect ink = InkBox(page);
  // The drawn area must land where PrintRect put it, within 2 pixels after conversion.
  EXPECT_NEAR(ink.Left, printed.Left * 72 / 1200, 2);
  EXPECT_NEAR(ink.Top, printed.Top * 72 / 1200, 2);
  EXPECT_NEAR(ink.Right, printed.Right * 72 / 1200, 2);
  EXPECT_NEAR(ink.Bottom, printed.Bottom * 72 / 1200, 2);
  // The middle of the drawn area is the red inside: strong red, little green and blue.
  const Bgr middle = PixelAt(page, (ink.Left + ink.Right) / 2, (ink.Top + ink.Bottom) / 2);
  EXPECT_GT(middle.R, 240);
  EXPECT_LT(middle.G, 16);
  EXPECT_LT(middle.B, 16);
}

// A near-square landscape photo printed "Full page" into the PDF file: the
// whole picture, its black border on all four sides, lies on the page.
TEST_F(PrintPreviewTest, AFullPagePdfKeepsTheWholePictureOnThePage) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1000, 872}, {301, 281}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    // The init-captures copy the structured bindings, which a lambda cannot name in its capture
    // list before C++20.
    main->Image2 = MakePicture(w, h, [w = w, h = h](int x, int y) {
      const bool edge = x < 10 || y < 10 || x >= w - 10 || y >= h - 10;
      return edge ? Bgr{0, 0, 0} : Bgr{0, 0, 255};
    });
    main->ResultWidth = w;
    main->ResultHeight = h;
    form->SetTarget(MakePdfPrintTarget());
    form->show();
    // A result wider than tall opens in landscape.
    ASSERT_TRUE(form->RadioButton5->isChecked());
    form->RadioButton1->click();
    // The preview's picture lies on its page drawing.
    EXPECT_GE(form->PictureRect.Top, 0);
    EXPECT_LE(form->PictureRect.Bottom, form->PageSize.Y);
    chosen = dir / ("full" + std::to_string(w));
    ASSERT_TRUE(form->Button2Click());
    const fs::path pdf = dir / ("full" + std::to_string(w) + ".pdf");
    // Rendered at 36 dpi into the same page.png each round, overwriting the previous one.
    QProcess p;
    p.start("pdftoppm", {"-r", "36", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                         QString::fromStdString((dir / "page").string())});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const Bitmap24 page = LoadPictureFile((dir / "page.png").string());
    EXPECT_GT(page.Width(), page.Height());
    const TRect ink = InkBox(page);
    // At least one white pixel on every side: the picture is not cut by the page edge.
    EXPECT_GE(ink.Left, 1);
    EXPECT_GE(ink.Top, 1);
    EXPECT_LE(ink.Right, page.Width() - 1);
    EXPECT_LE(ink.Bottom, page.Height() - 1);
    // It fills the page's height, as full page should.
    EXPECT_GT(ink.Bottom - ink.Top, page.Height() * 80 / 100);
    // The black border shows at the top and the bottom: nothing was cut off.
    const int mid = (ink.Left + ink.Right) / 2;
    // Bottom is one past the last dark row, so Bottom − 2 lies inside the bottom border.
    EXPECT_LT(PixelAt(page, mid, ink.Top + 1).R, 60);
    EXPECT_LT(PixelAt(page, mid, ink.Bottom - 2).R, 60);
    EXPECT_GT(PixelAt(page, mid, (ink.Top + ink.Bottom) / 2).R, 200);
  }
}

TEST_F(PrintPreviewTest, AnUnwritablePdfPathGivesAMessageAndNoFile) {
  form->SetTarget(MakePdfPrintTarget());
  form->show();
  { std::ofstream(dir / "plain.txt") << "x"; }
  chosen = dir / "plain.txt" / "out.pdf";  // under a regular file: fails whoever runs it
  ScriptedDialogs boxes;
  EXPECT_FALSE(form->Button2Click());
  ASSERT_EQ(boxes.requests.size(), 1u);
  // The message names the failure, nothing is left at the chosen path, and the window stays open.
  EXPECT_NE(boxes.requests[0].Text.find("could not be written"), std::string::npos);
  EXPECT_FALSE(fs::exists(chosen));
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PrintPreviewTest, ReplacingAPdfAsksFirst) {
  form->SetTarget(MakePdfPrintTarget());
  form->show();
  chosen = dir / "old.pdf";
  { std::ofstream(chosen) << "old"; }
  // Every question is answered Cancel.
  ScriptedDialogs no(TDialogAnswer::Cancel);
  EXPECT_FALSE(form->Button2Click());
  EXPECT_EQ(no.Texts(), (std::vector<std::string>{OverwriteFileMsg}));
  ASSERT_EQ(no.requests.size(), 1u);
  EXPECT_EQ(no.requests[0].Kind, TDialogKind::Question);
  EXPECT_TRUE(no.requests[0].WarningIcon);
  // The old three-byte file is untouched.
  EXPECT_EQ(fs::file_size(chosen), 3u);
}

TEST_F(PrintPreviewTest, ThePrinterIsLookedForOnlyWhenThePreviewOpens) {
  int lookups = 0;
  // Counts each time a print target is asked for.
  PrintTargetFactory = [&lookups]() -> std::unique_ptr<PrintTarget> {
    ++lookups;
    return std::make_unique<RecordingTarget>();
  };
  // Restores the factory when the test leaves, whatever the outcome.
  struct Reset {
    ~Reset() { PrintTargetFactory = {}; }
  } reset;
  // Made at start like every window: the printing service is not asked.
  TForm6 fresh;
  EXPECT_EQ(fresh.Target, nullptr);
  EXPECT_EQ(form->Target, nullptr);
  EXPECT_EQ(lookups, 0);
  // Opening the print preview from the main window looks the printer up once.
  main->Imprimer1Click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(form->Memo1->toPlainText(), "Recorder");
  // Hiding and showing again reuses the target found.
  form->hide();
  form->show();
  EXPECT_EQ(lookups, 1);
}

TEST_F(PrintPreviewTest, TheButtonOfAPdfTargetChoosesTheFile) {
  form->SetTarget(MakePdfPrintTarget());
  form->show();
  chosen = dir / "chosen";
  // With a PDF target this button opens the save dialog with the suggested name and lists the
  // chosen file under the target.
  form->BitBtn1->click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].Save);
  EXPECT_EQ(requests[0].FileName, "holiday.photo.pdf");
  EXPECT_EQ(form->Memo1->toPlainText(), "PDF file\nchosen.pdf");
  // OK writes the file chosen, without asking again.
  chosen.clear();
  ASSERT_TRUE(form->Button2Click());
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "chosen.pdf"));
  // After writing, Memo1 no longer lists the chosen file.
  EXPECT_EQ(form->Memo1->toPlainText(), "PDF file");
}
