// The script window: its file, its editor and its runner, on the program's
// real windows with small pictures. Time passes only by the test clock.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "automation/U_batch.h"
#include "automation/U_delay.h"
#include "automation/U_script.h"
#include "automation/script_grid.h"
#include "imaging/core/primitives.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"
#include "platform/idle.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/startup_arguments.h"
#include "platform/text_lines.h"
#include "platform/timer.h"
#include "tests/app/app_support.h"
#include "tests/app/program_windows.h"
#include "tests/support/pictures.h"

namespace fs = std::filesystem;

namespace {

// --- The window ---------------------------------------------------------------

class ScriptWindowTest : public ::testing::Test {
 protected:
  // Builds fresh main and parameters windows for each test and assigns new pause and script
  // windows to Form15 and Form14, which the program code reads. script is only another name for
  // Form14. TearDown undoes all of this.
  void SetUp() override {
    windows_ = std::make_unique<MainAndParametersWindows>();
    main = windows_->main;
    // The foreground check always answers yes, so any code that asks whether the program is in
    // front behaves as if it were.
    main->Seams.IsForeground = [] { return true; };
    Form15 = new TForm15;
    Form14 = new TForm14;
    script = Form14;
    // The folder name joins the process id and the test's name. Parallel test processes and
    // successive tests therefore never share files. TearDown removes the whole folder.
    dir = fs::temp_directory_path() / ("vellumine_script_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // Every input prompt is appended to inputs. The answers are handed out front first, so answers
    // = {"640", "480"} gives 640 to the first prompt and 480 to the second. Once answers is empty,
    // each further prompt gets nullopt, which the code under test treats as a cancel.
    Dialogs::SetInputResponder([this](const Dialogs::TInputRequest& r) -> std::optional<std::string> {
      inputs.push_back(r);
      if (answers.empty()) return std::nullopt;
      std::optional<std::string> a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
  }
  // Both responders are reset so that no lambda capturing this fixture outlives it. The windows
  // are deleted in the reverse of the order SetUp made them, and the globals go back to nullptr.
  void TearDown() override {
    Dialogs::SetInputResponder({});
    FileDialogs::SetResponder({});
    delete Form14;
    Form14 = nullptr;
    delete Form15;
    Form15 = nullptr;
    windows_.reset();
    fs::remove_all(dir);
  }
  void UsePictures(const Bitmap24& source, const Bitmap24& result) { windows_->InstallPictures(source, result); }
  // Every file dialog, whether for saving or opening, is answered with path and filter index 1.
  // Each request is kept in fileRequests so a test can check its kind, filter and extension.
  void Choose(const fs::path& path) {
    FileDialogs::SetResponder([path, this](const TFileDialogRequest& r) -> std::optional<TFileDialogChoice> {
      fileRequests.push_back(r);
      return TFileDialogChoice{QString::fromStdString(path.string()), 1, {}};
    });
  }
  // Binary mode writes the bytes exactly as given, so CR LF and LF line ends reach the file
  // untranslated.
  void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary, so its bytes can be compared with FormatScriptFile's output
    // one for one.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Advances only the test clock by 1001 ms. After this the window acts on grid clicks;
  // ClicksWaitForTheGuardAndColumnZeroOpensThePopup shows that a click made before it is ignored.
  void PastTheClickGuard() { RunLoopFor(1001); }

  std::unique_ptr<MainAndParametersWindows> windows_;
  TForm1* main = nullptr;
  TForm14* script = nullptr;
  fs::path dir;
  // Every input prompt in the order it was asked, including those answered with nullopt.
  std::vector<Dialogs::TInputRequest> inputs;
  // The queued replies for input prompts; std::nullopt stands for a cancelled prompt.
  std::vector<std::optional<std::string>> answers;
  std::vector<TFileDialogRequest> fileRequests;
};

// The pause window lies wholly left of the screen while it shows: no window
// manager may place it (one pulled it back to x = -46, a 6-pixel sliver).
TEST_F(ScriptWindowTest, ThePauseWindowShowsNothingOnTheScreen) {
  EXPECT_TRUE(Form15->windowFlags() & Qt::X11BypassWindowManagerHint);
  EXPECT_TRUE(Form15->windowFlags() & Qt::FramelessWindowHint);
  Form15->show();
  // At x = -100 with a width of 52, the window's rightmost pixel column is -49, so no part of the
  // client area lands on screen.
  EXPECT_EQ(Form15->geometry(), QRect(-100, 0, 52, 65));
  // frameGeometry includes any frame a window manager might add, and its right edge must also stay
  // below zero.
  EXPECT_LT(Form15->frameGeometry().right(), 0);
  Form15->hide();
}

TEST_F(ScriptWindowTest, TheWindowAsCreated) {
  EXPECT_EQ(script->windowTitle(), "Script");
  // Seven columns: 0 holds the label, 1 to 5 the values, and 6 the effect or command code, which
  // stays hidden.
  EXPECT_EQ(script->StringGrid1->columnCount(), 7);
  // The model grid counts its header as row 0, so 50 model rows appear as 49 widget rows.
  // PopupEntriesWriteTheCurrentRow shows the same offset, 51 against 50.
  EXPECT_EQ(script->StringGrid1->rowCount(), 49);  // the header is the widget's own
  EXPECT_TRUE(script->StringGrid1->isColumnHidden(6));
  EXPECT_EQ(script->StringGrid1->columnWidth(0), 10 * script->StringGrid1->columnWidth(1));
  EXPECT_EQ(script->StringGrid1->horizontalHeaderItem(0)->text(), "Action");
  EXPECT_EQ(script->StringGrid1->horizontalHeaderItem(3)->text(), "3");
  EXPECT_EQ(script->NewScriptMsg, "Are you sure you wish to start a new script?");
  EXPECT_EQ(script->SpeedButton1->text(), "Run script");
  // getitemnumber maps an effect code to its index in the parameters window's list. Code 30 has no
  // entry and gives NoListIndex, which ACodeNamingNoEffectLeavesTheSelection relies on.
  EXPECT_EQ(TForm14::getitemnumber(0), 1);
  EXPECT_EQ(TForm14::getitemnumber(13), 33);
  EXPECT_EQ(TForm14::getitemnumber(14), 35);
  EXPECT_EQ(TForm14::getitemnumber(30), NoListIndex);
}

// F5 shows both windows, and clicking the parameters window's icon reopens the script window.
// While main->Busy is set, the command leaves the window hidden.
TEST_F(ScriptWindowTest, TheScriptCommandAndTheParametersWindowIconOpenIt) {
  QAction* command = main->Action("Scripting1");
  EXPECT_TRUE(command->isEnabled());
  EXPECT_EQ(command->shortcut(), QKeySequence("F5"));
  main->show();
  command->trigger();
  EXPECT_TRUE(script->isVisible());
  EXPECT_TRUE(Form4->isVisible());
  // Side by side: the parameters window's top-left at the script window's top-right.
  EXPECT_EQ(Form4->y(), script->y());
  // The parameters window's x equals the script window's x plus its full frame width, frame
  // included, so the two touch without overlapping.
  EXPECT_EQ(Form4->x(), script->x() + script->frameGeometry().width());
  script->hide();
  Form4->Image10Click();
  EXPECT_TRUE(script->isVisible());
  // Refused while work runs.
  script->hide();
  main->Busy = true;
  command->trigger();
  EXPECT_FALSE(script->isVisible());
  main->Busy = false;
}

// A save makes exactly one save-kind request with the .vls filter, and it writes exactly
// FormatScriptFile's bytes. Loading brings back a non-ASCII label in both the model and the
// widget.
TEST_F(ScriptWindowTest, SaveAndLoadGoThroughTheDialogsAndKeepTheGrid) {
  PastTheClickGuard();
  script->Grid.SetCell(0, 1, "Vivify photo ü");
  script->Grid.SetCell(6, 1, "12");
  const fs::path file = dir / "mine.vls";
  Choose(file);
  script->Savescript1Click();
  ASSERT_EQ(fileRequests.size(), 1u);
  EXPECT_TRUE(fileRequests[0].Save);
  EXPECT_EQ(fileRequests[0].Filter, "Vellumine script file|*.vls");
  EXPECT_EQ(fileRequests[0].DefaultExtension, ".vls");
  EXPECT_EQ(Read(file), FormatScriptFile(script->Grid));
  EXPECT_TRUE(script->isVisible());

  // The extension goes on a bare file name, also under folders with dots.
  for (const char* folder : {"john.doe", "v1.2"}) {
    fs::create_directories(dir / folder);
    Choose(dir / folder / "mine");
    script->Savescript1Click();
    EXPECT_EQ(Read(dir / folder / "mine.vls"), FormatScriptFile(script->Grid)) << folder;
    EXPECT_FALSE(fs::exists(dir / folder / "mine")) << folder;
  }
  // The dialog is pointed back at mine.vls so that the load further down reads the first file
  // saved.
  Choose(file);

  {
    // Newscript1Click asks before clearing, and the Ok answer lets it go on, emptying the code
    // cell checked below.
    ScriptedDialogs ok(TDialogAnswer::Ok);
    script->Newscript1Click();
    EXPECT_EQ(ok.Texts(), std::vector<std::string>{"Are you sure you wish to start a new script?"});
  }
  EXPECT_EQ(script->Grid.Cell(6, 1), "");
  script->Loadscript1Click();
  EXPECT_EQ(script->Grid.Cell(0, 1), "Vivify photo ü");
  EXPECT_EQ(script->StringGrid1->item(0, 0)->text(), QString::fromUtf8("Vivify photo ü"));
  // Clicks wait 500 ms after a load.
  answers = {"7"};
  script->StringGrid1MouseUp(Qt::LeftButton, 1, 1);
  EXPECT_TRUE(inputs.empty());
  RunLoopFor(501);
  script->StringGrid1MouseUp(Qt::LeftButton, 1, 1);
  EXPECT_EQ(inputs.size(), 1u);
}

// A script given as the start-up argument (the desktop's "Open with") fills
// the grid and shows the script window over the main window; nothing runs.
TEST_F(ScriptWindowTest, AScriptOnTheCommandLineOpensInTheWindow) {
  // The file is written from the grid, and then the code cell is emptied. A "12" after start-up
  // can therefore only have come from the file.
  script->Grid.SetCell(0, 1, "Vivify photo");
  script->Grid.SetCell(6, 1, "12");
  const fs::path file = dir / "steps.vls";
  Write(file, FormatScriptFile(script->Grid));
  script->Grid.SetCell(6, 1, "");
  main->show();
  SetStartupArguments({QString::fromStdString(file.string())});
  main->LoadImageatStartup();
  EXPECT_EQ(script->Grid.Cell(6, 1), "12");
  EXPECT_EQ(script->StringGrid1->item(0, 0)->text(), "Vivify photo");
  // The window is only shown once the event loop has had a turn, so the check waits 1 ms.
  // Running() stays false because opening a script never starts it.
  RunLoopFor(1);
  EXPECT_TRUE(script->isVisible());
  EXPECT_FALSE(script->Running());

  // One that cannot be read is said so, and the grid stays.
  script->hide();
  // A missing file gives one message box whose text contains the file's name. The grid keeps "12"
  // and the window stays hidden. The start-up arguments are cleared at the end so later tests
  // start from none.
  SetStartupArguments({QString::fromStdString((dir / "missing.vls").string())});
  {
    ScriptedDialogs boxes;
    main->LoadImageatStartup();
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_NE(boxes.requests[0].Text.find("missing.vls"), std::string::npos);
  }
  RunLoopFor(1);
  EXPECT_FALSE(script->isVisible());
  EXPECT_EQ(script->Grid.Cell(6, 1), "12");
  SetStartupArguments({});
}

TEST_F(ScriptWindowTest, AMalformedFileIsRefusedWholeAndTheGridStays) {
  script->Grid.SetCell(0, 1, "kept");
  script->Grid.SetCell(6, 1, "14");
  const std::string before = FormatScriptFile(script->Grid);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"header", "abc\r\n50\r\n", "line 1"},
      {"no columns", "0\r\n50\r\n", "line 1"},
      {"negative", "-1\r\n50\r\n", "line 1"},
      {"eight columns", "8\r\n50\r\n", "line 1"},
      {"too many rows", "7\r\n100000000\r\n", "line 2"},
      {"one row", "7\r\n1\r\nAction\r\n", "line 2"},
      {"no rows line", "7", "line 2"},
      {"five MiB", "7\r\n50\r\n" + std::string(5u << 20, 'x'), "4 MiB"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / (std::string(c.name) + ".vls");
    Write(file, c.bytes);
    ScriptedDialogs dialogs;
    EXPECT_FALSE(script->LoadStringGrid(script->Grid, QString::fromStdString(file.string()))) << c.name;
    ASSERT_EQ(dialogs.requests.size(), 1u) << c.name;
    EXPECT_NE(dialogs.requests[0].Text.find(c.says), std::string::npos) << dialogs.requests[0].Text;
    // A refusal must not change the grid at all, not even in part. The grid's formatted bytes are
    // compared with those taken before any load.
    EXPECT_EQ(FormatScriptFile(script->Grid), before) << c.name;
  }
  // A missing file is one message too.
  ScriptedDialogs dialogs;
  EXPECT_FALSE(script->LoadStringGrid(script->Grid, QString::fromStdString((dir / "none.vls").string())));
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(FormatScriptFile(script->Grid), before);
}

// Writing fails both to a path that is a folder and to a path under a folder that does not exist.
// Each failure gives one "could not be saved" message.
TEST_F(ScriptWindowTest, AFailedSaveSaysSoAndLeavesWhatWasThere) {
  // A folder in the file's place, and a folder that is not there: neither
  // can be written, also for root.
  const fs::path folder = dir / "taken.vls";
  fs::create_directories(folder);
  Write(folder / "inside", "kept");
  for (const fs::path& target : {folder, dir / "missing" / "new.vls"}) {
    ScriptedDialogs dialogs;
    EXPECT_FALSE(script->SaveStringGrid(script->Grid, QString::fromStdString(target.string()))) << target;
    ASSERT_EQ(dialogs.requests.size(), 1u) << target;
    EXPECT_NE(dialogs.requests[0].Text.find("could not be saved"), std::string::npos);
  }
  // The folder's contents are untouched, the missing folder is not created, and dir holds only
  // taken.vls. Any temporary file written on the way must be gone.
  EXPECT_EQ(Read(folder / "inside"), "kept");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // No temporary is left beside the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

// In another language the script window's messages and the parts they are
// made of are in that language.
TEST_F(ScriptWindowTest, ItsMessagesAreInTheInterfaceLanguage) {
  const fs::path folder = dir / "taken.vls";
  fs::create_directories(folder);
  // All four messages are gathered under German: a load of a folder, a save to a folder, a row
  // count of 1, and an insert at the row limit. Switching back to English before the comparison
  // does not alter texts already captured.
  SetMessageLanguage("German");
  ScriptedDialogs dialogs;
  TScriptGrid loaded;
  EXPECT_FALSE(script->LoadStringGrid(loaded, QString::fromStdString(folder.string())));
  EXPECT_FALSE(script->SaveStringGrid(script->Grid, QString::fromStdString(folder.string())));
  Write(dir / "bad.vls", "7\r\n1\r\n");
  EXPECT_FALSE(script->LoadStringGrid(loaded, QString::fromStdString((dir / "bad.vls").string())));
  // Resizing to the most rows makes the following insert refuse with the row-limit message.
  script->Grid.Resize(ScriptColumnCount, ScriptMaxRows);
  script->Insertline1Click();
  SetMessageLanguage("English");
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{
                                 "Das Skript wurde nicht geladen: \"taken.vls\" ist ein Ordner.",
                                 "Das Skript konnte nicht gespeichert werden: \"taken.vls\" ist ein Ordner.",
                                 "Das Skript \"bad.vls\" wurde nicht geladen: Zeile 2: die Zeilenzahl muss 2 bis 10000 "
                                 "sein.",
                                 "Ein Skript hat höchstens 10000 Zeilen.",
                             }));
}

// What the editor holds it saves, and what it saves it reopens, at both
// limits: the most rows, and the largest file, counted as the writer writes
// it (CR LF, UTF-8), not as the file read happened to be.
TEST_F(ScriptWindowTest, AtTheLimitsWhatTheEditorHoldsItSavesAndReopens) {
  PastTheClickGuard();
  // Saves the grid, loads it into a new grid and requires the two to be equal, so nothing is lost
  // or added at that limit.
  const auto roundTrip = [&](const char* name) {
    const QString file = QString::fromStdString((dir / name).string());
    EXPECT_TRUE(script->SaveStringGrid(script->Grid, file)) << name;
    TScriptGrid back;
    EXPECT_TRUE(script->LoadStringGrid(back, file)) << name;
    EXPECT_TRUE(back == script->Grid) << name;
  };
  // The most rows: "Insert line" is refused with a message.
  script->Grid.Resize(ScriptColumnCount, ScriptMaxRows);
  // With row 0 as the header, row 9999 is the last of 10000 rows; a code there makes the last row
  // part of the round trip.
  script->Grid.SetCell(6, 9999, "14");
  {
    ScriptedDialogs said;
    script->Insertline1Click();
    EXPECT_EQ(said.Texts(), std::vector<std::string>{ScriptTooManyRowsMessage});
    ASSERT_EQ(said.requests.size(), 1u);
    EXPECT_EQ(said.requests[0].Kind, TDialogKind::Warning);
  }
  EXPECT_EQ(script->Grid.RowCount(), ScriptMaxRows);
  roundTrip("rows.vls");

  // The largest file: one byte short of 4 MiB as written.
  script->Grid = TScriptGrid();
  // ScriptFileSize counts bytes as the writer would produce them. The filler length is the limit
  // minus one minus the current size, so the assertion below can confirm that the file comes to
  // exactly one byte short.
  script->Grid.SetCell(0, 40, std::string(ScriptMaxFileBytes - 1 - ScriptFileSize(script->Grid), 'x'));
  ASSERT_EQ(ScriptFileSize(script->Grid), ScriptMaxFileBytes - 1);
  roundTrip("largest.vls");
  EXPECT_EQ(fs::file_size(dir / "largest.vls"), ScriptMaxFileBytes - 1);
  // Any growth past it is refused and undone.
  const TScriptGrid full = script->Grid;
  // An added line and a written command both grow the file past the limit. Each must raise exactly
  // one warning and leave the grid equal to full.
  for (const auto& grow : std::vector<std::function<void()>>{[&] { script->Insertline1Click(); },
                                                             [&] { script->CommandEntryClick(scSwapImages); }}) {
    ScriptedDialogs said;
    grow();
    EXPECT_EQ(said.Texts(), std::vector<std::string>{ScriptTooLargeMessage});
    ASSERT_EQ(said.requests.size(), 1u);
    EXPECT_EQ(said.requests[0].Kind, TDialogKind::Warning);
    EXPECT_TRUE(script->Grid == full);
  }

  // A file below 4 MiB with LF line ends that saving would take past it is
  // refused as it is read, so no grid is ever held that saves unreadable.
  std::string lf = "7\n50\n";
  // The file is made of "7\n50\n", 350 lines (the second holding a long run of y), and LF padding
  // up to one byte below the limit. That is 397 LF bytes in all. Written back with CR LF, each
  // gains a byte, so the load refuses the file rather than hold a grid that could not be saved
  // readable.
  for (int i = 0; i < 350; ++i) lf += i == 1 ? std::string(ScriptMaxFileBytes - 1 - 400, 'y') + "\n" : "\n";
  lf.resize(ScriptMaxFileBytes - 1, '\n');
  Write(dir / "lf.vls", lf);
  ScriptedDialogs said;
  TScriptGrid refused;
  EXPECT_FALSE(script->LoadStringGrid(refused, QString::fromStdString((dir / "lf.vls").string())));
  ASSERT_EQ(said.requests.size(), 1u);
  EXPECT_NE(said.requests[0].Text.find("4 MiB"), std::string::npos) << said.requests[0].Text;
}

// --- The editor ------------------------------------------------------------------

TEST_F(ScriptWindowTest, EditingAValueLoadsTheRowIntoTheParametersWindow) {
  PastTheClickGuard();
  // A Pencil sketch 1 row; slider row 3 is slot 2.
  script->Grid.SetCell(6, 1, "0");
  Form4->Selection.SelectItem(TForm14::getitemnumber(12));
  Form4->Selection.ListBox1Click();
  answers = {"80"};
  // A click on column 3 asks with the prompt "# = " and no caption. It then loads the row's
  // effect, puts the answer on slider slot 2 (column c uses slot c - 1), writes the cell, and
  // makes row 1 current.
  script->StringGrid1MouseUp(Qt::LeftButton, 3, 1);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].Prompt, "# = ");
  EXPECT_EQ(inputs[0].Caption, "");
  EXPECT_EQ(Form4->Selection.CurrentEffect, 0);
  EXPECT_EQ(Form4->TrackBars[2]->value(), 80);
  EXPECT_EQ(script->Grid.Cell(3, 1), "80");
  EXPECT_EQ(script->Row(), 1);
  answers = {"66"};
  script->StringGrid1MouseUp(Qt::LeftButton, 3, 1);
  EXPECT_EQ(Form4->TrackBars[2]->value(), 66);

  // Not an integer: the cell stays; an empty row: the cell is emptied.
  answers = {"abc"};
  script->StringGrid1MouseUp(Qt::LeftButton, 3, 1);
  EXPECT_EQ(script->Grid.Cell(3, 1), "66");
  answers = {"12"};
  // Row 7 has no code, so the answer is not kept and the cell is left empty.
  script->StringGrid1MouseUp(Qt::LeftButton, 2, 7);
  EXPECT_EQ(script->Grid.Cell(2, 7), "");
}

// A row's values take its own effect's ranges, not those of the effect
// shown before: effect 7's row 1 runs 0..10, effect 0's 0..255.
TEST_F(ScriptWindowTest, ARowsValuesUseItsOwnEffectsRanges) {
  PastTheClickGuard();
  // The value 5 is stored before effect 7 is shown, so its slider, whose range is 0..10, starts at
  // 5. The later 25 lies beyond that maximum, so it shows whether the row's own effect range is
  // used.
  Form4->Selection.ParamValues[0][0] = 5;  // the row keeps its position of 5 across the choice
  Form4->Selection.SelectItem(TForm14::getitemnumber(7));
  Form4->Selection.ListBox1Click();
  ASSERT_EQ(Form4->TrackBars[0]->maximum(), 10);
  ASSERT_EQ(Form4->TrackBars[0]->value(), 5);
  script->Grid.SetCell(6, 1, "0");
  answers = {"25"};
  script->StringGrid1MouseUp(Qt::LeftButton, 1, 1);
  EXPECT_EQ(Form4->Selection.CurrentEffect, 0);
  EXPECT_EQ(Form4->TrackBars[0]->maximum(), 255);
  EXPECT_EQ(Form4->TrackBars[0]->value(), 25);
  EXPECT_EQ(Form4->Selection.ParamValues[0][0], 25);
}

TEST_F(ScriptWindowTest, ACodeNamingNoEffectLeavesTheSelection) {
  PastTheClickGuard();
  Form4->Selection.SelectItem(TForm14::getitemnumber(19));
  Form4->Selection.ListBox1Click();
  // Code 30 has no list entry, and 99 and -1 are also written as codes. For each, the click
  // changes neither the current effect nor the list's selection.
  for (const char* code : {"30", "99", "-1"}) {
    script->Grid.SetCell(6, 2, code);
    answers = {"5"};
    script->StringGrid1MouseUp(Qt::LeftButton, 1, 2);
    EXPECT_EQ(Form4->Selection.CurrentEffect, 19) << code;
    EXPECT_EQ(Form4->Selection.ItemIndex(), TForm14::getitemnumber(19)) << code;
  }
}

TEST_F(ScriptWindowTest, PopupEntriesWriteTheCurrentRow) {
  PastTheClickGuard();
  Form4->Selection.SelectItem(TForm14::getitemnumber(3));
  Form4->Selection.ListBox1Click();
  // Row 49 is the last row. Adding at 48 writes there and moves to 49. Adding at 49 stays on 49
  // and overwrites it.
  script->SetRow(48);
  script->AddCurrentEffect1Click();
  EXPECT_EQ(script->Grid.Cell(6, 48), "3");
  EXPECT_EQ(script->Row(), 49);
  script->AddCurrentEffect1Click();
  EXPECT_EQ(script->Row(), 49);
  EXPECT_EQ(script->Grid.Cell(6, 49), "3");
  // Effect 3 hides slider row 3.
  EXPECT_EQ(script->Grid.Cell(3, 49), "");
  EXPECT_EQ(script->Grid.Cell(1, 49), std::to_string(Form4->TrackBars[0]->value()));

  script->SetRow(2);
  // A command entry writes the command's name as the label and its code, 110 here, in column 6.
  script->CommandEntryClick(scSwapImages);
  EXPECT_EQ(script->Grid.Cell(0, 2), "Swap left and right images");
  EXPECT_EQ(script->Grid.Cell(6, 2), "110");

  UsePictures(NoisePicture(40, 30, 1), NoisePicture(40, 30, 2));
  ScriptedDialogs dialogs;
  script->SetRow(3);
  answers = {"640", "480"};
  // The size prompts are preset to the right picture's 40 by 30. The accepted answers go to
  // columns 1 and 2, with code 109.
  script->ResizeEntryClick(scResizeRightImage);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].Caption, "Resize image");
  EXPECT_EQ(inputs[0].Preset, "40");
  EXPECT_EQ(inputs[1].Prompt, "y = ");
  EXPECT_EQ(inputs[1].Preset, "30");
  EXPECT_EQ(script->Grid.Cell(1, 3), "640");
  EXPECT_EQ(script->Grid.Cell(2, 3), "480");
  EXPECT_EQ(script->Grid.Cell(6, 3), "109");
  // Cancelled, zero, not a number, past the limits: nothing written.
  for (auto [x, y] : std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
           {std::nullopt, "1"}, {"10", std::nullopt}, {"0", "10"}, {"1x", "10"}, {"40000", "10"}}) {
    script->SetRow(4);
    answers = {x, y};
    script->ResizeEntryClick(scResizeLeftImage);
    EXPECT_EQ(script->Grid.Cell(6, 4), "");
  }
  EXPECT_EQ(dialogs.requests.size(), 2u);  // the number and the limit said so

  script->SetRow(5);
  script->Insertline1Click();
  EXPECT_EQ(script->Grid.RowCount(), 51);
  EXPECT_EQ(script->StringGrid1->rowCount(), 50);
  script->Deleteline1Click();
  EXPECT_EQ(script->Grid.RowCount(), 51);
}

// Before the guard has passed, a value click opens no prompt. Afterwards, a click on column 0
// opens the popup menu instead of a prompt and moves the current row. The menu is hidden again at
// the end.
TEST_F(ScriptWindowTest, ClicksWaitForTheGuardAndColumnZeroOpensThePopup) {
  answers = {"5"};
  script->Grid.SetCell(6, 1, "14");
  script->StringGrid1MouseUp(Qt::LeftButton, 1, 1);
  EXPECT_TRUE(inputs.empty());
  PastTheClickGuard();
  script->StringGrid1MouseUp(Qt::LeftButton, 0, 4);
  EXPECT_TRUE(inputs.empty());
  EXPECT_EQ(script->Row(), 4);
  script->PopupMenu1->hide();
}

TEST_F(ScriptWindowTest, EnterRunsTheScript) {
  main->show();
  script->show();
  RunLoopFor(50);
  // Return on the grid starts the run through Timer2. With an empty script, the run has ended
  // after 1100 ms of the test clock.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(script->StringGrid1, &enter);
  EXPECT_TRUE(script->Timer2->Running());
  RunLoopFor(1100);
  EXPECT_FALSE(script->Running());
}

// --- The runner --------------------------------------------------------------------

class ScriptRunTest : public ScriptWindowTest {
 protected:
  void SetUp() override {
    ScriptWindowTest::SetUp();
    UsePictures(NoisePicture(48, 36, 5), NoisePicture(48, 36, 6));
    main->show();
    RunLoopFor(50);
    // Each render's finishing step records its effect and whether the frame box was ticked at that
    // moment, then calls during, if it is set, so a test can act in the middle of a render.
    main->Seams.OnFinishing = [this](int effect) {
      renders.push_back({effect, Form4->CheckBox1->isChecked()});
      if (during) during(effect);
    };
  }
  void Step(int row, int code, std::vector<std::pair<int, int>> values = {}) {
    // Fills one row: a label in column 0, the code in column 6, and each (column, value) pair in
    // its column.
    script->Grid.SetCell(0, row, "step");
    script->Grid.SetCell(6, row, std::to_string(code));
    for (auto [col, v] : values) script->Grid.SetCell(col, row, std::to_string(v));
  }
  // Run, then the test clock until the run has ended.
  void Run() {
    script->SpeedButton1Click();
    ASSERT_TRUE(script->Timer2->Running());
    // Runs at most 600 steps of 100 ms on the test clock, 60 seconds in all, stopping as soon as
    // neither the timer nor the runner is active.
    for (int i = 0; i < 600 && (script->Timer2->Running() || script->Running()); ++i) RunLoopFor(100);
    ASSERT_FALSE(script->Running());
  }
  struct Render {
    int effect;
    bool frameTicked;
    // The defaulted == lets the renders be compared against a whole expected list.
    bool operator==(const Render&) const = default;
  };
  std::vector<Render> renders;
  std::function<void(int)> during;
};

TEST_F(ScriptRunTest, PictureCommandsRunWithoutAPauseAndTheSourceComesBack) {
  const Bitmap24 source = main->Image1;
  Step(1, scStoreLeftImage);
  Step(2, scInvertColors);
  Step(3, scRetrieveToRight);
  Step(4, scResizeLeftImage, {{1, 20}, {2, 10}});
  const int count = main->RenderCount();
  const int pos = main->History.Pos();
  Run();
  EXPECT_EQ(main->RenderCount(), count);
  EXPECT_TRUE(renders.empty());
  EXPECT_TRUE(main->Image1.SamePixels(source));
  EXPECT_TRUE(main->Image2.SamePixels(source));  // the stored source, retrieved
  EXPECT_EQ(main->SourceWidth, 48);
  // invert: 2, retrieve: 1, resize: 1, then the source put back: 1.
  EXPECT_EQ(main->History.Pos(), pos + 5);
  EXPECT_TRUE(script->isVisible());
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_EQ(script->windowOpacity(), 1.0);
}

TEST_F(ScriptRunTest, EffectsRunBareThenOneFramePassOnTheLastResult) {
  Form4->CheckBox1->setChecked(true);
  main->Seams.LoadFrameChoice = [] { return TFrameChoice{frSolid, 30, 0, 0}; };
  Step(1, 19);
  Step(2, 12, {{1, 40}});
  const Bitmap24 source = main->Image1;
  Run();
  // Both rows render with the frame box unticked. Then a single pass of effect 14 runs with it
  // ticked on the last result. Afterwards the box reads ticked again and the left picture is the
  // source.
  EXPECT_EQ(renders, (std::vector<Render>{{19, false}, {12, false}, {14, true}}));
  EXPECT_TRUE(Form4->CheckBox1->isChecked());
  EXPECT_TRUE(main->Image1.SamePixels(source));
  EXPECT_GT(main->Image2.Width(), 48);  // framed
  EXPECT_EQ(Form4->Selection.ParamValues[12][0], 40);
}

TEST_F(ScriptRunTest, ARowsValuesUseItsOwnEffectsRanges) {
  Form4->Selection.ParamValues[12][0] = 5;
  Step(1, 7);
  Step(2, 12, {{1, 25}});
  std::vector<int> rowOne;
  during = [&](int) { rowOne.push_back(Form4->EffectParameters().SliderValues[0]); };
  Run();
  // The render of row 2 uses the row's 25, although effect 12's stored value was 5 and the effect
  // before it has a maximum of 10.
  EXPECT_EQ(rowOne, (std::vector<int>{5, 25}));
  EXPECT_EQ(Form4->Selection.ParamValues[12][0], 25);
}

TEST_F(ScriptRunTest, CodesOfNoCommandSelectMergeAndDrawNothing) {
  Step(1, 100);
  Step(2, 113);
  const int count = main->RenderCount();
  Run();
  // Codes 100 and 113 are no command. The list ends up on index 33, which is getitemnumber(13),
  // and nothing is rendered.
  EXPECT_EQ(Form4->Selection.ItemIndex(), 33);
  EXPECT_EQ(main->RenderCount(), count);
}

TEST_F(ScriptRunTest, NothingToRetrieveAndTooSmallAResizeDoNothing) {
  Step(1, scRetrieveToLeft);
  Step(2, scResizeLeftImage, {{1, 1}, {2, 500}});
  Step(3, scResizeRightImage, {{1, 500}, {2, 1}});
  const int pos = main->History.Pos();
  Run();
  // Retrieving with nothing stored and resizing with a side of 1 add no history step. Only the
  // step that puts the source back is counted.
  EXPECT_EQ(main->History.Pos(), pos + 1);  // only the source put back
  EXPECT_EQ(main->Image2.Width(), 48);
}

TEST_F(ScriptRunTest, RetrieveUpdatesTheSizesAndTheStatusLine) {
  Step(1, scStoreLeftImage);
  Step(2, scResizeLeftImage, {{1, 30}, {2, 20}});
  Step(3, scStoreLeftImage);
  Step(4, scRetrieveToRight);
  // After the smaller picture is retrieved, the result's size fields read 30 by 20, matching the
  // stored one.
  Run();
  EXPECT_EQ(main->ResultWidth, 30);
  EXPECT_EQ(main->ResultHeight, 20);
  EXPECT_EQ(main->Image2.Width(), 30);
}

TEST_F(ScriptRunTest, AStopAnsweredInTheRenderEndsTheRun) {
  Form4->CheckBox1->setChecked(true);
  Form4->CheckBox3->setChecked(true);
  main->Seams.LoadFrameChoice = [] { return TFrameChoice{frSolid, 30, 0, 0}; };
  // Effect 14 reaches its finishing step while the main window is busy.
  Step(1, 14);
  Step(2, 12);
  const Bitmap24 source = main->Image1;
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  // Esc pressed while row 1 renders, inside the pause: the pause window
  // hands it to the main window, which asks.
  during = [this](int) {
    during = {};
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(main, &esc);
  };
  Run();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Do you really wish to stop the process?"});
  EXPECT_EQ(renders, (std::vector<Render>{{14, false}}));
  EXPECT_TRUE(Form4->CheckBox1->isChecked());
  EXPECT_TRUE(Form4->CheckBox3->isChecked());
  EXPECT_TRUE(main->Image1.SamePixels(source));
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_TRUE(script->isVisible());
  EXPECT_EQ(Form4->windowOpacity(), 1.0);
}

TEST_F(ScriptRunTest, AFailedRenderEndsTheRunWithoutTheFinishingPass) {
  Form4->CheckBox1->setChecked(true);
  Step(1, 19);
  Step(2, 12);
  ScriptedDialogs dialogs;
  // A throw from the finishing step makes the render fail. The run ends after it with one message,
  // no frame pass, and the frame box ticked again.
  during = [](int) { throw std::runtime_error("broken chain"); };
  Run();
  EXPECT_EQ(renders.size(), 1u);
  EXPECT_EQ(dialogs.requests.size(), 1u);  // the dispatcher's own message
  EXPECT_TRUE(Form4->CheckBox1->isChecked());
}

TEST_F(ScriptRunTest, ABadCellEndsTheRunAndOneMessageNamesTheRow) {
  const Bitmap24 source = main->Image1;
  struct Case {
    std::vector<std::pair<int, std::string>> cells;
    const char* says;
  };
  // Each case puts bad cells on row 2 between two valid rows. The single message must name the row
  // or column at fault. No render happens, and the script window ends up hidden.
  const std::vector<Case> cases = {
      {{{6, "x"}}, "row 2"},
      {{{6, "45"}}, "row 2"},
      {{{6, "12"}, {1, "ten"}}, "column 1"},
      {{{6, "101"}, {1, "20"}}, "column 2"},
      {{{6, "101"}, {1, "90000"}, {2, "20"}}, "row 2"},
  };
  for (const Case& c : cases) {
    script->Grid.ClearSteps();
    Step(1, scInvertColors);
    for (const auto& [col, text] : c.cells) script->Grid.SetCell(col, 2, text);
    Step(3, scSwapImages);
    renders.clear();
    ScriptedDialogs dialogs;
    script->show();
    Run();
    ASSERT_EQ(dialogs.requests.size(), 1u) << c.says;
    EXPECT_NE(dialogs.requests[0].Text.find(c.says), std::string::npos) << dialogs.requests[0].Text;
    EXPECT_TRUE(renders.empty());
    EXPECT_TRUE(main->Image1.SamePixels(source));
    EXPECT_FALSE(script->isVisible());
  }
}

TEST_F(ScriptRunTest, TheGridIsLockedWhileARunGoes) {
  Step(1, 14);
  // During the render, an insert, a command entry and a second run are all tried. None has any
  // effect: the grid keeps its 50 rows and its code, and no timer is left running. The same insert
  // works once the run has ended.
  during = [this](int) {
    script->Insertline1Click();
    script->CommandEntryClick(scSwapImages);
    script->SpeedButton1Click();
  };
  Run();
  EXPECT_EQ(script->Grid.RowCount(), 50);
  EXPECT_EQ(script->Grid.Cell(6, 1), "14");
  EXPECT_FALSE(script->Timer2->Running());
  script->Insertline1Click();
  EXPECT_EQ(script->Grid.RowCount(), 51);
}

TEST_F(ScriptRunTest, RunRefusesWhileTheBatchWindowIsOpen) {
  Step(1, 14);
  Form2->show();
  // While the batch window is shown, the run button does not start Timer2.
  script->SpeedButton1Click();
  EXPECT_FALSE(script->Timer2->Running());
  Form2->hide();
}

}  // namespace

namespace {

TEST_F(ScriptRunTest, TheCoverStaysOnTheResultPaneWhenThePictureIsLarger) {
  // At 1600 by 1200 the picture is larger than the pane. During the render the cover Image7, along
  // with Image6, must be shown and must lie wholly inside the result pane ScrollBox2. Afterwards
  // the cover is hidden.
  UsePictures(NoisePicture(1600, 1200, 7), NoisePicture(1600, 1200, 8));
  Step(1, 14);
  bool checked = false;
  during = [&](int) {
    checked = true;
    EXPECT_TRUE(main->Image7->isVisible());
    EXPECT_TRUE(main->Image6->isVisible());
    EXPECT_FALSE(main->Image7->geometry().isEmpty());
    EXPECT_TRUE(main->ScrollBox2->geometry().contains(main->Image7->geometry()))
        << "cover " << main->Image7->geometry().x() << "," << main->Image7->geometry().width() << " pane "
        << main->ScrollBox2->geometry().x() << "," << main->ScrollBox2->geometry().width();
  };
  Run();
  EXPECT_TRUE(checked);
  EXPECT_FALSE(main->Image7->isVisible());
}

}  // namespace
