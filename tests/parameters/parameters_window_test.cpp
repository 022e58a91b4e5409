// The parameters window under the offscreen platform: choosing effects, the
// slider rows, the preview tick and its guards, "Draw!", brushes, the menu,
// keys and the deferred close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>

#include "automation/U_batch.h"
#include "languages/U_Repository.h"
#include "imaging/effects/paint_textures.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/startup.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/effect_list_widget.h"
#include <QComboBox>
#include <QPushButton>
#include "parameters/parameter_file.h"
#include "mainwindow/picture_files.h"
#include "mainwindow/settings_file.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/modal_window.h"
#include "automation/U_script.h"
#include "tools/U_controls2.h"
#include "mainwindow/toolbar.h"
#include "platform/text_fit.h"
#include "tools/U_text.h"
#include <QKeyEvent>
#include "platform/idle.h"
#include "platform/startup_arguments.h"
#include "platform/timer.h"
#include "tests/support/pictures.h"
#include "tests/support/qt_app.h"
#include "tests/support/look_display.h"
#include "tests/support/look_folder.h"

namespace {

class ParametersWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    SetStartupArguments({});
    // Every message box is answered Ok at once and its text is recorded in messages, so tests can
    // count and read messages without a dialog blocking the run.
    Dialogs::SetResponder([this](const TDialogRequest& r) {
      messages.push_back(r.Text);
      return TDialogAnswer::Ok;
    });
    // Form2 is created before the main window, and the main window before the parameters window;
    // TearDown deletes them in the reverse order.
    Form2 = new TForm2;
    if (!Repository) Repository = new TRepository;  // kept for the whole binary: its pictures decode once
    main = new TForm1;
    form = new TForm4;
    // The global Form4 points at this fixture's window, so code that reaches the window through
    // the global works on the instance under test; TearDown sets it back to nullptr.
    Form4 = form;
    // The window asks this hook whether the left button is held, so a test can pretend a drag is
    // in progress by setting buttonDown.
    form->LeftButtonDown = [this] { return buttonDown; };
    // Each file dialog is logged with whether the idle gate was held at that moment. An empty
    // chosen acts as a cancelled dialog; otherwise the dialog answers with chosen as the single
    // picked file.
    FileDialogs::SetResponder([this](const TFileDialogRequest& r) -> std::optional<TFileDialogChoice> {
      dialogs.push_back({r, Idle::Gated()});
      if (chosen.isEmpty()) return std::nullopt;
      return TFileDialogChoice{chosen, 1, {}};
    });
  }
  // Responders are reset to empty so later tests, including ones without this fixture, do not call
  // into a destroyed fixture.
  void TearDown() override {
    delete form;
    Form4 = nullptr;
    delete main;
    delete Form2;
    Form2 = nullptr;
    Dialogs::SetResponder({});
    FileDialogs::SetResponder({});
  }
  // Opens the effect list and presses the left button on one row, as a user would; the assertion
  // stops the helper when the list failed to appear.
  void ChooseItem(EffectListIndex item) {
    form->Edit1Click();  // opens the list
    ASSERT_TRUE(form->ListBox1->isVisible());
    // y is 1 plus item rows of EffectListItemHeight plus 6, so the press lands a few pixels inside
    // row item rather than on its top edge; item 0 gives y 7.
    const QPoint at(40, 1 + item * EffectListItemHeight + 6);
    QMouseEvent press(QEvent::MouseButtonPress, at, form->ListBox1->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->ListBox1, &press);
  }
  // True after any code asked the running render to stop; tests clear it first and then check
  // whether an action raised it.
  bool Abort() const { return Form2->AbortRendering; }
  void ClearAbort() { Form2->AbortRendering = false; }
  // The window's preview tick as the timer runs it.
  void Tick() { form->Timer1->Tick(); }

  struct DialogCall {
    TFileDialogRequest request;
    // Compared against the filters and the idle gate in the brush and parameter-file tests.
    bool gated;  // the idle gate was held while it showed
  };
  TForm1* main = nullptr;
  TForm4* form = nullptr;
  bool buttonDown = false;
  QString chosen;
  std::vector<DialogCall> dialogs;
  std::vector<std::string> messages;
};

}  // namespace

// List index 31 maps to effect 12: list positions and effect numbers differ because the list also
// holds headings.
TEST_F(ParametersWindowTest, ChoosingAnEffectShowsItsRowsWithCaptionsAndDefaults) {
  form->show();
  ChooseItem(31);  // Vivify photo
  EXPECT_FALSE(form->ListBox1->isVisible());
  EXPECT_EQ(form->Selection.CurrentEffect, 12);
  EXPECT_EQ(form->EffectName().toStdString(), "Vivify photo");
  const char* captions[] = {"Edge threshold", "Edge intensity", "Color intensity", "Darken/Lighten",
                            "Level of contrast"};
  const int defaults[] = {35, 100, 55, 128, 20};
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(form->CaptionLabels[slot]->text().toStdString(), captions[slot]);
    EXPECT_EQ(form->TrackBars[slot]->value(), defaults[slot]);
    EXPECT_EQ(form->ValueLabels[slot]->text().toInt(), defaults[slot]);
  }
  // Choosing an effect stops any running render and arms the preview with a 100 ms delay.
  EXPECT_TRUE(Abort());
  EXPECT_EQ(form->Timer1->Interval(), 100);

  // Effect 21 shows three rows once its preview ran.
  ChooseItem(9);
  EXPECT_EQ(form->Selection.CurrentEffect, 21);
  // The abort flag is cleared first because a tick leaves the preview alone while that flag is
  // set, as StalePreviewTickStaysArmed shows.
  ClearAbort();
  Tick();
  EXPECT_TRUE(form->TrackBars[2]->isVisible());
  EXPECT_FALSE(form->TrackBars[3]->isVisible());
  EXPECT_FALSE(form->CaptionLabels[4]->isVisible());
  // A click on a heading chooses nothing.
  ChooseItem(10);
  EXPECT_TRUE(form->ListBox1->isVisible());
  EXPECT_EQ(form->Selection.CurrentEffect, 21);
}

// A slider move stores its value in ParamValues, writes the value label, stops the render and arms
// a 500 ms preview, unless the button is still held.
TEST_F(ParametersWindowTest, SliderChangeStoresAndRearmsThePreview) {
  form->show();
  ChooseItem(14);  // effect 7, row 1 on 0..10
  EXPECT_EQ(form->TrackBars[0]->maximum(), 10);
  ClearAbort();
  form->Timer1->SetInterval(0);
  // Row 1 goes to 90 although row 0 of effect 7 only reaches 10; each slider has its own range.
  form->TrackBars[1]->setValue(90);
  EXPECT_EQ(form->Selection.ParamValues[7][1], 90);
  EXPECT_EQ(form->ValueLabels[1]->text(), "90");
  EXPECT_TRUE(Abort());
  EXPECT_EQ(form->Timer1->Interval(), 500);
  // While the button is held the value is stored, the preview waits.
  ClearAbort();
  form->Timer1->SetInterval(0);
  buttonDown = true;
  form->TrackBars[1]->setValue(95);
  EXPECT_EQ(form->Selection.ParamValues[7][1], 95);
  EXPECT_EQ(form->Timer1->Interval(), 0);
  // ...and a tick while it is held does nothing.
  form->Timer1->SetInterval(500);
  const Bitmap24 before = form->PreviewImage;
  Tick();
  EXPECT_EQ(form->Timer1->Interval(), 0);
  EXPECT_TRUE(form->PreviewImage.SamePixels(before));
  buttonDown = false;
  // Releasing the slider re-arms the full 500 ms delay that was held back during the drag.
  form->TBMouseUp(1);
  EXPECT_EQ(form->Timer1->Interval(), 500);
}

// The preview is computed from the main window's picture, so a 640 x 480 noise picture with
// matching source and result sizes is set up first.
TEST_F(ParametersWindowTest, PreviewImageChangesAfterTheDelay) {
  main->Image1 = NoisePicture(640, 480, 11);
  main->SourceWidth = main->ResultWidth = 640;
  main->SourceHeight = main->ResultHeight = 480;
  form->show();
  ChooseItem(14);  // effect 7: median rounds
  form->TrackBars[0]->setValue(3);
  ClearAbort();
  const Bitmap24 before = form->PreviewImage;
  EXPECT_TRUE(form->Timer1->Running());
  // 700 ms covers the 500 ms delay plus the render; afterwards the timer has stopped, and
  // PreviewBusy and PreviewRunning are back to idle.
  RunLoopFor(700);
  EXPECT_FALSE(form->Timer1->Running());
  EXPECT_FALSE(form->PreviewImage.SamePixels(before));
  EXPECT_EQ(form->PreviewBusy, 0);
  EXPECT_FALSE(main->PreviewRunning);
  EXPECT_EQ(PixelAt(form->PreviewImage, 0, 50), Grey(0));
  EXPECT_EQ(PixelAt(form->PreviewImage, 1, 50), Grey(0));
}

// While a render is being stopped, a preview is running or PreviewBusy is nonzero, a tick keeps
// its 500 ms interval so it retries later. Only when all three are clear does it run and disarm
// itself.
TEST_F(ParametersWindowTest, StalePreviewTickStaysArmed) {
  form->show();
  form->Timer1->SetInterval(500);
  Form2->AbortRendering = true;
  Tick();
  EXPECT_EQ(form->Timer1->Interval(), 500);
  ClearAbort();
  main->PreviewRunning = true;  // a preview of effect 0 is computing
  Tick();
  EXPECT_EQ(form->Timer1->Interval(), 500);
  main->PreviewRunning = false;
  form->PreviewBusy = 9;
  Tick();
  EXPECT_EQ(form->Timer1->Interval(), 500);
  form->PreviewBusy = 0;
  Tick();
  EXPECT_EQ(form->Timer1->Interval(), 0);
  // Busy or hidden: the tick is dropped; the next change re-arms.
  form->Timer1->SetInterval(500);
  // main->Busy differs from the guards above: the tick is dropped (interval 0) instead of kept,
  // and a later change has to re-arm it.
  main->Busy = true;
  Tick();
  EXPECT_EQ(form->Timer1->Interval(), 0);
  main->Busy = false;
}

// Minimum 40 above maximum 20: the tick lowers the minimum to 20 in the row model, in ParamValues
// and on the slider.
TEST_F(ParametersWindowTest, TheTickPullsTheMinimumBrushSizeDownWithoutRearmingItself) {
  form->show();
  ChooseItem(17);  // effect 15: rows 1 and 2 are the minimum and maximum brush sizes
  form->TrackBars[0]->setValue(40);
  form->TrackBars[1]->setValue(20);
  ClearAbort();
  form->Timer1->SetInterval(500);
  Tick();
  EXPECT_EQ(form->Selection.Rows[0].Position(), 20);
  EXPECT_EQ(form->Selection.ParamValues[15][0], 20);
  EXPECT_EQ(form->TrackBars[0]->value(), 20);
  // The correction neither stops a render nor arms a further preview, so it cannot cause a tick
  // loop.
  EXPECT_FALSE(Abort());
  EXPECT_EQ(form->Timer1->Interval(), 0);
}

TEST_F(ParametersWindowTest, DrawHidesTheWindowAndArmsTheDispatch) {
  form->show();
  ClearAbort();
  // "Draw!" hides the window, stops the preview render and arms the main window's dispatch timer
  // at 400 ms.
  form->SpeedButton1->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Abort());
  EXPECT_EQ(main->Timer1->Interval(), 400);
  // Disarmed so the second half can tell whether "Draw!" armed it again.
  main->Timer1->SetInterval(0);

  // With the batch window open "Draw!" only closes this window.
  form->show();
  // With Form2 visible, the abort flag stays clear and the main timer stays at 0.
  Form2->show();
  ClearAbort();
  form->SpeedButton1->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(Abort());
  EXPECT_EQ(main->Timer1->Interval(), 0);
  Form2->hide();
}

// Label6Click sets "MAX" only for some effects; for effect 12 it changes neither the label nor
// MaxBoost.
TEST_F(ParametersWindowTest, MaxLabelOnlyForItsEffects) {
  form->show();
  ChooseItem(31);  // effect 12
  form->Label6Click();
  EXPECT_NE(form->ValueLabels[1]->text(), "MAX");
  EXPECT_FALSE(form->EffectParameters().MaxBoost);

  ChooseItem(26);  // effect 22
  ClearAbort();
  form->Label6Click();
  // For effect 22 the click pushes row 1 to 255, shows "MAX", sets MaxBoost, stops the render and
  // arms a 200 ms preview.
  EXPECT_EQ(form->TrackBars[1]->value(), 255);
  EXPECT_EQ(form->ValueLabels[1]->text(), "MAX");
  EXPECT_TRUE(form->EffectParameters().MaxBoost);
  EXPECT_TRUE(Abort());
  EXPECT_EQ(form->Timer1->Interval(), 200);
  // A later change writes the number again.
  form->TrackBars[1]->setValue(200);
  EXPECT_EQ(form->ValueLabels[1]->text(), "200");
  EXPECT_FALSE(form->EffectParameters().MaxBoost);
}

// Double-clicking the row 2 caption puts back its default 50, both on the slider and in the stored
// values, and the effect stays chosen.
TEST_F(ParametersWindowTest, CaptionDoubleClickRestoresTheRowDefault) {
  form->show();
  ChooseItem(17);  // effect 15
  form->TrackBars[2]->setValue(80);
  form->CaptionDblClick(2);
  EXPECT_EQ(form->TrackBars[2]->value(), 50);
  EXPECT_EQ(form->Selection.ParamValues[15][2], 50);
  EXPECT_EQ(form->Selection.CurrentEffect, 15);
}

// Each tick-box click adds 100 ms to the pending delay, from 0 to 500 after five clicks, without
// stopping a render.
TEST_F(ParametersWindowTest, OptionClicksLengthenThePendingDelay) {
  form->show();
  form->Timer1->SetInterval(0);
  ClearAbort();
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    form->CheckBox2->click();
    seen.push_back(form->Timer1->Interval());
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 200, 300, 400, 500}));
  EXPECT_FALSE(Abort());
  EXPECT_TRUE(form->EffectParameters().SoftenEdges);
  // CheckBox3 enables ComboBox2 when ticked and disables it when unticked.
  form->CheckBox3->click();
  EXPECT_TRUE(form->ComboBox2->isEnabled());
  form->CheckBox3->click();
  EXPECT_FALSE(form->ComboBox2->isEnabled());
}

// A 300 x 120 RGB picture of one colour serves as a custom brush; effect 15 (list item 17) is the
// brush-stroke effect that uses it.
TEST_F(ParametersWindowTest, CustomBrushLoadAndFailures) {
  QTemporaryDir dir;
  const QString good = dir.filePath("brush.png");
  QImage picture(300, 120, QImage::Format_RGB888);
  picture.fill(QColor(30, 20, 10));
  ASSERT_TRUE(picture.save(good));
  form->show();
  ChooseItem(17);
  chosen = good;
  form->Timer1->SetInterval(0);
  // A successful load keeps the window shown, ticks CheckBox5, arms a 500 ms preview, stores the
  // brush folder, and leaves a 426-pixel-wide brush.
  form->spSkinButton1Click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->CheckBox5->isChecked());
  EXPECT_EQ(form->Timer1->Interval(), 500);
  ASSERT_EQ(Repository->CustomBrush.Width(), 426);
  // Bgr{10, 20, 30} is the saved colour (30, 20, 10) in blue-green-red order.
  EXPECT_EQ(PixelAt(Repository->CustomBrush, 63, 153), (Bgr{10, 20, 30}));
  EXPECT_EQ(PixelAt(Repository->CustomBrush, 62, 153), Grey(255));
  EXPECT_EQ(main->BrushFolder, QFileInfo(good).absolutePath());
  // Through the program's dialog layer, with the idle gate held.
  ASSERT_EQ(dialogs.size(), 1u);
  // The chooser goes through FileDialogs with the picture-open filter, as an open dialog, while
  // the idle gate is held.
  EXPECT_EQ(dialogs[0].request.Filter, PictureOpenFilter);
  EXPECT_FALSE(dialogs[0].request.Save);
  EXPECT_TRUE(dialogs[0].gated);

  // A file that is no picture, and one that declares an impossible size:
  // a message, the window back, nothing else changed.
  const QString junk = dir.filePath("junk.png");
  QFile(junk).open(QIODevice::WriteOnly);
  QFile f(junk);
  f.open(QIODevice::WriteOnly);
  f.write("not a picture");
  f.close();
  const QString huge = dir.filePath("huge.bmp");
  {
    // A BMP header declaring 30000 x 30000 pixels and no pixels after it.
    unsigned char h[54] = {'B', 'M'};
    auto put32 = [&h](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
    // BMP header fields as the format lays them out: file size at 2, pixel data offset at 10, info
    // header size 40 at 14, width at 18, height at 22, one plane at 26, 24 bits per pixel at 28.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    h[26] = 1;
    h[28] = 24;
    QFile b(huge);
    b.open(QIODevice::WriteOnly);
    b.write(reinterpret_cast<const char*>(h), sizeof h);
  }
  // A file that is not a picture, a header with an impossible size, and a missing file each give
  // exactly one message and leave the window, the 426-wide brush and CheckBox5 as they were.
  for (const QString& bad : {junk, huge, dir.filePath("missing.jpg")}) {
    messages.clear();
    form->Timer1->SetInterval(0);
    chosen = bad;
    form->spSkinButton1Click();
    EXPECT_TRUE(form->isVisible()) << bad.toStdString();
    ASSERT_EQ(messages.size(), 1u) << bad.toStdString();
    EXPECT_EQ(Repository->CustomBrush.Width(), 426);
    EXPECT_TRUE(form->CheckBox5->isChecked());
  }
  // Reset brush unticks the box and re-arms.
  form->spSkinButton2Click();
  EXPECT_FALSE(form->CheckBox5->isChecked());
  EXPECT_EQ(form->Timer1->Interval(), 500);

  // The 3-D brush's chooser asks for transparent PNGs, through the same layer.
  QImage tip(7, 5, QImage::Format_ARGB32);
  tip.fill(qRgba(10, 20, 30, 128));
  const QString tipPath = dir.filePath("tip.png");
  ASSERT_TRUE(tip.save(tipPath));
  chosen = tipPath;
  dialogs.clear();
  // The 3-D brush chooser asks for transparent PNGs with the idle gate held; a successful load
  // sets the brush and arms a 1000 ms preview.
  form->Button6Click();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].request.Filter, TransparentPngFilter);
  EXPECT_TRUE(dialogs[0].gated);
  EXPECT_EQ(Repository->PaintBrush3D.Width(), 7);
  EXPECT_EQ(form->Timer1->Interval(), 1000);
  // Button7Click brings back the standard 3-D brush.
  form->Button7Click();
  EXPECT_EQ(Repository->PaintBrush3D.Width(), Repository->StandardPaintBrush3D.Width());
}

TEST_F(ParametersWindowTest, ParameterFileMenu) {
  QTemporaryDir dir;
  form->show();
  // No extension is typed, yet the file appears as mine.vlp, so saving adds .vlp; the dialog
  // proposes Params.vlp under the vlp filter.
  chosen = dir.filePath("mine");
  form->Saveparameters1->trigger();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].request.Save);
  EXPECT_EQ(dialogs[0].request.FileName, "Params.vlp");
  EXPECT_EQ(dialogs[0].request.Filter, "Vellumine parameter files (*.vlp)|*.vlp");
  EXPECT_TRUE(dialogs[0].gated);
  EXPECT_TRUE(QFile::exists(dir.filePath("mine.vlp")));

  // The file was saved before any change, so loading after a slider move restores the saved state:
  // effect 0 with row 0 at 25, and effect 12 back at its default 35.
  ChooseItem(31);
  form->TrackBars[0]->setValue(3);
  chosen = dir.filePath("mine.vlp");
  form->Loadparameters1->trigger();
  EXPECT_EQ(form->Selection.CurrentEffect, 0);
  EXPECT_EQ(form->TrackBars[0]->value(), 25);
  EXPECT_EQ(form->Selection.ParamValues[12][0], 35);

  // Loading a missing file reports "File not found" through the message layer.
  chosen = dir.filePath("absent.vlp");
  form->Loadparameters1->trigger();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "File not found");

  ChooseItem(31);
  form->TrackBars[0]->setValue(3);
  // Reset parameters puts effect 12's row 0 back at 35 after the move to 3.
  form->Resetparameters1->trigger();
  EXPECT_EQ(form->Selection.ParamValues[12][0], 35);
}

// A startup parameter file holds one item name and then one number per line, CRLF-terminated; 11
// to 14 go to rows 0 to 3 of effect 0, so row 3 reads 14.
TEST_F(ParametersWindowTest, StartupParameterFileReachesTheWindow) {
  QTemporaryDir dir;
  const QString path = dir.filePath("old.vlp");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Item zero\r\n11\r\n12\r\n13\r\n14\r\n");
  f.close();
  // The main window exposes the startup loader through its Seams, and the test calls it directly.
  ASSERT_TRUE(Form1->Seams.ApplyStartupParameterFile);
  Form1->Seams.ApplyStartupParameterFile(path.toStdString());
  EXPECT_EQ(form->Selection.Items[0], "Item zero");
  EXPECT_EQ(form->Selection.ParamValues[0][3], 14);

  // A broken file is reported and changes nothing.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Item zero\r\n1\r\nx\r\n");
  f.close();
  const auto values = form->Selection.ParamValues;
  Form1->Seams.ApplyStartupParameterFile(path.toStdString());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(form->Selection.ParamValues, values);
}

TEST_F(ParametersWindowTest, KeysAndTheDeferredClose) {
  form->show();
  int switches = 0;
  form->SwitchWindowStyle = [&switches] { ++switches; };
  // While a render is busy, Insert is consumed (returns true) but the style switch does not run.
  main->Busy = true;
  EXPECT_TRUE(form->FormKeyDown(Qt::Key_Insert));
  EXPECT_EQ(switches, 0);
  main->Busy = false;
  form->FormKeyDown(Qt::Key_Insert);
  EXPECT_EQ(switches, 1);

  ChooseItem(1);
  // List item 0 is a heading, so Up from item 1 stays on item 1.
  form->FormKeyDown(Qt::Key_Up);  // never onto heading 0
  EXPECT_EQ(form->Selection.ItemIndex(), 1);
  // Down moves to the next item, effect 1, and leaves the list open; Escape closes it and reports
  // the key as handled.
  form->FormKeyDown(Qt::Key_Down);
  EXPECT_EQ(form->Selection.CurrentEffect, 1);
  EXPECT_TRUE(form->ListBox1->isVisible());
  EXPECT_TRUE(form->FormKeyDown(Qt::Key_Escape));
  EXPECT_FALSE(form->ListBox1->isVisible());

  // Closing during a render: the render is stopped, the close comes later.
  main->Busy = true;
  ClearAbort();
  // Closing while busy keeps the window shown, marks ClosePending, stops the render and schedules
  // Timer2 at 500 ms; its tick then performs the close.
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->ClosePending);
  EXPECT_TRUE(Abort());
  EXPECT_EQ(form->Timer2->Interval(), 500);
  form->Timer2->Tick();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->ClosePending);
  main->Busy = false;
}

// A 1000 x 800 picture is larger than the crop, so the crop can move both ways.
TEST_F(ParametersWindowTest, PanAndZoomMoveTheCrop) {
  main->Image1 = NoisePicture(1000, 800, 5);
  main->SourceWidth = main->ResultWidth = 1000;
  main->SourceHeight = main->ResultHeight = 800;
  form->show();
  form->PreviewOrigin = {400, 300};
  // Slider position 95 gives 30 % zoom and a crop side of 666. The origin {167, 67} is half of
  // 1000 - 666 and half of 800 - 666.
  form->TrackBar6->setValue(95);  // 30 %
  EXPECT_EQ(form->PreviewZoom, 30);
  EXPECT_EQ(form->CropSide, 666);
  EXPECT_EQ(form->PreviewOrigin, (TPreviewOrigin{167, 67}));
  form->Timer1->SetInterval(0);
  // Pressing on the preview disables the preview timer so no render starts during the drag.
  form->Image2MouseDown(100, 100);
  EXPECT_FALSE(form->Timer1->Enabled());
  // A 7-pixel move left shifts the crop 23 pixels right (167 to 190), the opposite way and by more
  // than the mouse moved, and arms a 100 ms preview.
  form->Image2MouseMove(93, 100);
  EXPECT_EQ(form->PreviewOrigin, (TPreviewOrigin{190, 67}));
  EXPECT_EQ(form->Timer1->Interval(), 100);
  // Dragging far past the corner clamps the origin at {0, 0} instead of going negative.
  form->Image2MouseMove(2000, 2000);  // far past the corner
  EXPECT_EQ(form->PreviewOrigin, (TPreviewOrigin{0, 0}));
  // Releasing the button re-enables the timer and ends panning.
  form->Image2MouseUp();
  EXPECT_TRUE(form->Timer1->Enabled());
  EXPECT_FALSE(form->Panning);
}

// The render host reads the chosen effect and this window's own preview bitmap, and reports
// preview mode while the window is shown and final mode once it is hidden.
TEST_F(ParametersWindowTest, HostSeesTheWindow) {
  ProgramRenderHost& host = TheRenderHost();
  form->show();
  ChooseItem(31);
  EXPECT_EQ(host.CurrentEffect(), 12);
  EXPECT_EQ(host.RenderMode(), TRenderMode::PreviewRender);
  EXPECT_EQ(&host.PreviewImage(), &form->PreviewImage);
  form->hide();
  EXPECT_EQ(host.RenderMode(), TRenderMode::FinalRender);
}

TEST_F(ParametersWindowTest, RoutinesWriteSlidersSilentlyAndReadBothDoubleSizeBoxes) {
  ProgramRenderHost& host = TheRenderHost();
  form->show();
  ChooseItem(ListIndexForEffect(11));
  ClearAbort();
  form->Timer1->SetInterval(0);
  // A routine's slider write updates the slider, its label, the stored value and EffectParameters,
  // but does not stop a render or arm a preview.
  host.SetSliderValue(3, 40);
  EXPECT_EQ(form->TrackBars[3]->value(), 40);
  EXPECT_EQ(form->ValueLabels[3]->text(), "40");
  EXPECT_EQ(form->Selection.ParamValues[11][3], 40);
  EXPECT_EQ(form->EffectParameters().SliderValues[3], 40);
  EXPECT_FALSE(Abort());
  EXPECT_EQ(form->Timer1->Interval(), 0);

  // Each "X 2" box has its own field, whichever effect is chosen.
  form->CheckBox6->setChecked(true);
  form->CheckBox8->setChecked(false);
  ChooseItem(ListIndexForEffect(28));
  TEffectParameters p = form->EffectParameters();
  EXPECT_TRUE(p.DoubleBrushSize);
  EXPECT_FALSE(p.DoubleBrushSize3D);
  form->CheckBox6->setChecked(false);
  form->CheckBox8->setChecked(true);
  p = form->EffectParameters();
  EXPECT_FALSE(p.DoubleBrushSize);
  EXPECT_TRUE(p.DoubleBrushSize3D);

  // The main window's sizes as routines see them.
  main->ResultWidth = 700;
  main->ResultHeight = 800;
  // ResultSize returns the main window's result sizes as they are now.
  EXPECT_EQ(host.ResultSize().Width, 700);
  EXPECT_EQ(host.ResultSize().Height, 800);
  main->Image1 = Bitmap24(400, 300);
  main->SetZoom(50);
  // The source pane width is the image width scaled by the zoom percentage; at 50 % a 400-pixel
  // picture gives 200.
  EXPECT_EQ(host.SourcePaneWidth(), 400 * main->Zoom() / 100);
}

// On a real display (VELLUMINE_LOOK names a folder): the program's windows,
// the parameters window opened by its command, an effect chosen and a
// slider moved; screenshots of the whole screen go to the folder.
TEST(ParametersWindowLook, OnARealDisplay) {
  // Skips unless a folder was named; everything below needs a real display.
  VELLUMINE_LOOK_FOLDER_OR_SKIP(folder, "the window");
  ASSERT_TRUE(StartProgramOnDisplay(1500, 900));
  // Opens the window through the program's own action, as a user would, and waits for it to
  // appear.
  Form1->Action("Dessin1")->trigger();
  RunLoopFor(1500);
  auto shot = [&folder](const char* name) { ShootScreen(folder, name); };
  shot("1-opened.png");
  Form4->Edit1Click();
  RunLoopFor(300);
  shot("2-list.png");
  // Here the choice goes through the model, so SyncFromModel brings the window's controls in line
  // before the sliders are moved.
  Form4->Selection.ClickItem(14);  // Painting 4 (recursive median filter)
  Form4->SyncFromModel();
  Form4->TrackBars[0]->setValue(4);
  Form4->TrackBars[1]->setValue(120);
  Form4->CheckBox3->click();
  // The long waits let the delayed preview finish before each screenshot.
  RunLoopFor(2500);
  shot("3-effect7.png");
  Form4->TrackBar6->setValue(75);  // 50 %
  RunLoopFor(2500);
  shot("4-zoom50.png");
  Form4->Selection.ClickItem(29);
  Form4->SyncFromModel();
  RunLoopFor(1500);
  shot("5-item29.png");
  // The last item, padded in the list: the field shows its name from the start.
  Form4->Selection.ClickItem(35);
  Form4->SyncFromModel();
  RunLoopFor(1500);
  shot("5-last-item.png");
  // The brush-stroke paintings: "X 2", the brush buttons and "MAX" for effect 15.
  for (EffectListIndex item : {17, 18, 11, 4}) {
    Form4->Selection.ClickItem(item);
    Form4->SyncFromModel();
    RunLoopFor(6000);
    shot(("5-brush-item" + std::to_string(item) + ".png").c_str());
  }
  Form4->TrackBar6->setValue(25);
  for (EffectListIndex item : {1, 3, 8, 25, 32}) {
    Form4->Selection.ClickItem(item);
    Form4->SyncFromModel();
    RunLoopFor(2500);
    shot(("6-item" + std::to_string(item) + ".png").c_str());
  }
  // "Draw!" renders the whole picture; the window comes back afterwards.
  Form4->Selection.ClickItem(31);
  Form4->SyncFromModel();
  RunLoopFor(1000);
  Form1->activateWindow();
  // The main window is activated first so "Draw!" starts from the state the command leaves.
  Form4->SpeedButton1->click();
  RunLoopFor(300);
  shot("7-drawing.png");
  RunLoopFor(4000);
  shot("8-drawn.png");
  // Closes the program's windows so later tests start without them.
  DestroyProgramWindows();
}

TEST_F(ParametersWindowTest, CollapseIntoTheThumbnailAndRestore) {
  main->move(100, 50);
  form->show();
  form->move(600, 300);
  const QRect before = form->geometry();
  // Collapsing turns the window into a square of ThumbnailSide at a fixed offset from the main
  // window's corner, shows Panel1 and sets the opacity to 180/255.
  form->Image7Click();
  EXPECT_TRUE(form->Collapsed);
  EXPECT_TRUE(form->Panel1->isVisible());
  EXPECT_EQ(form->size(), QSize(ThumbnailSide, ThumbnailSide));
  EXPECT_EQ(form->geometry().topLeft(), QPoint(main->x() + 11, main->y() + 106));
  EXPECT_NEAR(form->windowOpacity(), 180 / 255.0, 0.01);
  // Hovering over the thumbnail restores the earlier size and full opacity.
  form->Image8MouseEnter();
  EXPECT_FALSE(form->Collapsed);
  EXPECT_FALSE(form->Panel1->isVisible());
  EXPECT_EQ(form->geometry().size(), before.size());
  EXPECT_NEAR(form->windowOpacity(), 1.0, 0.01);
}

// With SaveParametersInFilename on, the proposed name is "Vellumine", the source base name, the
// effect name and the five slider values, joined by underscores.
TEST_F(ParametersWindowTest, SavingProposesTheEffectAndItsSlidersAndTheFieldShowsTheNameFromItsStart) {
  form->show();
  ChooseItem(31);  // Vivify photo
  const int values[SliderRowCount] = {60, 40, 30, 100, 10};
  for (int slot = 0; slot < SliderRowCount; ++slot) form->TrackBars[slot]->setValue(values[slot]);
  main->SourceName = "portrait.jpg";
  main->SaveParametersInFilename = true;
  std::vector<QString> proposed;
  // The responder only records the proposed name and cancels, so nothing is written.
  FileDialogs::SetResponder([&](const TFileDialogRequest& r) -> std::optional<TFileDialogChoice> {
    proposed.push_back(r.FileName);
    return std::nullopt;
  });
  main->Savepicture1Click();
  ChooseItem(35);  // the list pads this one with blanks
  // The list pads item 35 with blanks; the field shows the name without them and the cursor at 0,
  // so its start stays in view.
  EXPECT_EQ(form->Edit1->text(), "Frame, texture and text only");
  EXPECT_EQ(form->Edit1->cursorPosition(), 0);
  main->Savepicture1Click();
  FileDialogs::SetResponder({});
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(proposed[0], "Vellumine_portrait_Vivify photo_60_40_30_100_10.jpg");
  // The second proposal uses the unpadded name as well.
  EXPECT_TRUE(proposed[1].startsWith("Vellumine_portrait_Frame, texture and text only_")) << proposed[1].toStdString();
}

// The Escape press is queued, so it is delivered only once ShowWindowModally runs its own loop; it
// goes to a child line edit, so an Escape that reaches an inner control still closes the window.
TEST(ModalWindow, EscClosesIt) {
  EnsureQtApplication();
  QWidget window;
  auto* inner = new QLineEdit(&window);
  inner->setFocus();
  QMetaObject::invokeMethod(
      &window,
      [inner] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(inner, &esc);
      },
      Qt::QueuedConnection);
  ShowWindowModally(&window);  // returns only once closed
  EXPECT_FALSE(window.isVisible());
  // After closing, the window is no longer modal.
  EXPECT_FALSE(window.isModal());
}

TEST_F(ParametersWindowTest, TheMainWindowReadsTheRunFromHereAndDrawRendersIt) {
  main->Image1 = NoisePicture(120, 90, 21);
  main->Image2 = main->Image1;
  main->SourceWidth = main->ResultWidth = 120;
  main->SourceHeight = main->ResultHeight = 90;
  form->show();
  ChooseItem(31);  // Vivify photo
  form->TrackBars[0]->setValue(60);
  form->CheckBox2->click();
  // The main window reads the slider values and options straight from this window, and the effect
  // name without the list padding.
  const TEffectParameters p = main->EffectParameters();
  EXPECT_EQ(p.SliderValues[0], 60);
  EXPECT_TRUE(p.SoftenEdges);
  EXPECT_EQ(main->EffectName(), "Vivify photo");
  ChooseItem(35);
  EXPECT_EQ(main->EffectName(), "Frame, texture and text only");  // without the list's padding

  const Bitmap24 before = main->Image2;
  form->SpeedButton1->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(main->Timer1->Interval(), 400);
  // "Draw!" raised the abort flag; it is cleared so the dispatch tick renders instead of stopping
  // at once.
  ClearAbort();
  main->Timer1->Tick();
  EXPECT_FALSE(main->Image2.SamePixels(before));  // softened
  // After a full render, the main window is marked to show this window again.
  EXPECT_TRUE(main->ReshowParameters);
}

TEST_F(ParametersWindowTest, TheFirstActivationLoadsThePaintTextures) {
  // Starts from unloaded textures so the first show has to load them.
  ResetPaintTextures();
  form->show();
  EXPECT_TRUE(PaintTexturesLoaded());
  // Bitmap24 rows are stored blue-green-red, as the brush test shows, so byte 3x + 2 is the red
  // value of pixel x.
  const auto red = [](const Bitmap24& b, int x, int y) { return b.Row(y)[3 * x + 2]; };
  for (const auto& [x, y] : {std::pair{0, 0}, {513, 200}, {1023, 767}}) {
    EXPECT_EQ(WatercolorTextureTable[PaintTextureIndex(x, y)], red(main->Watercolor_Texture, x, y));
    EXPECT_EQ(ImpastoTextureTable[PaintTextureIndex(x, y)], red(main->Impasto_Texture2, x, y));
  }
  // (1024, 768) is outside the sampled points; its table entry equals the texture mean, which must
  // be positive.
  EXPECT_EQ(WatercolorTextureTable[PaintTextureIndex(1024, 768)], WatercolorTextureMean);
  EXPECT_GT(WatercolorTextureMean, 0);
  // Reset again so other tests also start with unloaded textures.
  ResetPaintTextures();
}

TEST_F(ParametersWindowTest, AnInvertedSizeRangeFromAScriptRendersFully) {
  main->Image1 = NoisePicture(90, 60, 22);
  // The target starts all white, so untouched pixels stay white and can be counted after the
  // render.
  main->Image2 = Flat(90, 60, 255);
  main->SourceWidth = main->ResultWidth = 90;
  main->SourceHeight = main->ResultHeight = 60;
  form->show();
  ChooseItem(ListIndexForEffect(10));
  // A script's values: row 5 below row 4, stored without the coupling.
  form->Selection.ParamValues[10][3] = 100;
  form->Selection.ParamValues[10][4] = 20;
  form->Selection.Edit1Change();
  ASSERT_EQ(form->TrackBars[3]->value(), 100);
  form->SpeedButton1->click();
  ClearAbort();
  form->Timer1->SetInterval(0);
  // The final render corrects row 3 down to 20 on the slider, label and stored value, without
  // stopping itself or arming a preview.
  main->Timer1->Tick();
  EXPECT_FALSE(Abort());
  EXPECT_EQ(form->TrackBars[3]->value(), 20);
  EXPECT_EQ(form->ValueLabels[3]->text(), "20");
  EXPECT_EQ(form->Selection.ParamValues[10][3], 20);
  EXPECT_EQ(form->Timer1->Interval(), 0);
  int white = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) white += PixelAt(main->Image2, x, y) == Grey(255);
  // Fewer than 540 of the 5400 pixels stay white, so the inverted range still painted almost the
  // whole picture.
  EXPECT_LT(white, 90 * 60 / 10);
}

// The script runner chooses through the model, not the list: the name the
// main window records and proposes, and the sliders it sets, follow at once.
TEST_F(ParametersWindowTest, ChoosingThroughTheModelReachesTheNameAndTheSliders) {
  form->show();
  ChooseItem(31);  // Vivify photo
  // SelectItem followed by ListBox1Click is the model path a script takes; list item 5 is effect
  // 23.
  form->Selection.SelectItem(5);  // Pencil sketch 4
  form->Selection.ListBox1Click();
  EXPECT_EQ(form->Selection.CurrentEffect, 23);
  EXPECT_EQ(main->EffectName(), "Pencil sketch 4");
  EXPECT_EQ(form->EffectName().toStdString(), "Pencil sketch 4");
  // The sliders show effect 23's defaults right away, without a preview tick.
  const int defaults[] = {20, 100, 25, 10, 140};
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(form->TrackBars[slot]->value(), defaults[slot]) << slot;
  EXPECT_EQ(form->Edit1->text().toStdString(), "Pencil sketch 4");
}

TEST_F(ParametersWindowTest, TheCollapsedThumbnailFollowsTheMainWindow) {
  main->show();
  main->move(100, 50);
  form->show();
  form->Image7Click();
  ASSERT_TRUE(form->Collapsed);
  main->move(240, 130);
  // Processing events delivers the main window's move, and the collapsed thumbnail follows it to
  // the same offset.
  QApplication::processEvents();
  EXPECT_EQ(form->geometry().topLeft(), QPoint(main->x() + 11, main->y() + 106));
  // Restored, the window stays where it is when the main window moves.
  form->Image8MouseEnter();
  // Once restored, the window keeps its own position when the main window moves.
  const QPoint restored = form->pos();
  main->move(300, 160);
  QApplication::processEvents();
  EXPECT_EQ(form->pos(), restored);
}

TEST_F(ParametersWindowTest, TheTextureFromTheSettingsShowsAtTheFirstShow) {
  TSettings settings;
  settings.TextureIndex = 3;
  settings.TextureStrength = 2;
  // Texture settings reach the window through the main window's settings; FormShow is called
  // directly so the window is not activated.
  main->WindowSettings.ApplyAll(settings);
  // Shown without being activated (the main window keeps the focus).
  form->FormShow();
  // Settings value 3 appears as combo index 2 and as the number 4 in the caption.
  EXPECT_EQ(form->ComboBox2->currentIndex(), 2);
  EXPECT_EQ(form->Label12->text(), InterfaceMessages.TextureCaption + " 4  ");
}

TEST_F(ParametersWindowTest, TheSettingsFileKeepsTheFrameBox) {
  for (const bool ticked : {true, false}) {
    form->CheckBox1->setChecked(ticked);
    TSettings settings;
    main->WindowSettings.CollectAll(settings);
    const std::string text = FormatSettings(settings);
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    ASSERT_GE(lines.size(), 25u);
    EXPECT_EQ(lines[24], ticked ? "Checked" : "Unchecked");
  }
}

TEST_F(ParametersWindowTest, ShowingBringsTheMainWindowForwardWithTheFocusOnItsToolBar) {
  // A few rounds of event processing let activation and focus changes take effect.
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  main->show();
  QWidget other;
  other.show();
  other.activateWindow();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), &other);
  // Shown and activated, as the drawing-parameters command shows it.
  form->show();
  form->raise();
  form->activateWindow();
  settle();
  EXPECT_TRUE(form->isVisible());
  // When this window is activated, the main window comes forward instead, with the focus on its
  // toolbar panel.
  EXPECT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(main));
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(main->Panel1));
  form->hide();

  // Hidden again before the show had run its course: nothing moves.
  other.activateWindow();
  settle();
  // Shown and hidden again before events run: the main window is not brought forward.
  form->show();
  form->hide();
  settle();
  EXPECT_NE(QApplication::activeWindow(), main);

  // Shown modally, as the batch run shows it: this window keeps the keys.
  form->setWindowModality(Qt::ApplicationModal);
  form->show();
  form->activateWindow();
  settle();
  EXPECT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(form));
  form->hide();
  form->setWindowModality(Qt::NonModal);
}

TEST_F(ParametersWindowTest, FittingTheTextsLeavesTheFocusButtonOutOfSight) {
  form->show();
  const int height = form->height();
  // Fitting the texts keeps the window height and leaves Go_Button outside the window's visible
  // area.
  FitTextsToControls(form);
  EXPECT_EQ(form->height(), height);
  EXPECT_FALSE(form->rect().intersects(form->Go_Button->geometry()));
  // It still takes the focus from a slider.
  form->activateWindow();
  QApplication::processEvents();
  form->TrackBars[0]->setFocusPolicy(Qt::StrongFocus);
  form->TrackBars[0]->setFocus();
  // Releasing a slider moves the focus to Go_Button even though it cannot be seen.
  form->TBMouseUp(0);
  EXPECT_TRUE(form->Go_Button->hasFocus());
}

TEST_F(ParametersWindowTest, TheDrawingParametersCommandLeavesTheKeysWithTheMainWindow) {
  main->show();
  main->activateWindow();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // The drawing-parameters command shows this window while the main window stays active with the
  // focus on Panel1.
  main->Sketchit1Click();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(main));
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(main->Panel1));
}
