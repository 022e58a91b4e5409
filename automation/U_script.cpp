/*
 * The script editor window. It keeps the script in the TScriptGrid model `Grid`, whose row 0 holds
 * the header and rows 1 and up hold one step each. ShowGrid and SetCellShown copy that model into
 * the table, so grid row r appears as table row r - 1. Steps are added or edited through the
 * pop-up menu on the caption column, an input box on the value cells, and the menu bar's new, load
 * and save entries. Each edit that can grow the script goes through EditWithinLimits, which puts
 * the earlier grid back when a limit is broken. Timer1 is a click guard, and moving the window
 * keeps the parameters window docked on its right.
 */
#include "automation/U_script.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "automation/U_batch.h"
#include "automation/U_delay.h"
#include "imageio/atomic_file.h"
#include "imaging/core/primitives.h"
#include "imaging/filters/tone_filters.h"
#include "languages/language_text.h"
#include "languages/language_bindings.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/window_placement.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "parameters/effect_list_widget.h"
#include "platform/file_messages.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/text_lines.h"
#include "platform/timer.h"
#include "platform/wait.h"
#include "platform/window_style.h"
#include "tools/resize_model.h"

TForm14* Form14 = nullptr;

namespace {

// Fixed pixel height of every table row, applied through the vertical header's default section
// size.
constexpr int RowHeight = 19;
// The picture commands the pop-up writes, with their language lines.
struct TCommandEntry {
  int Code;
  int Line;
  const char* Name;
};
// Each Code indexes commandEntries_ at Code - 100, and PopupEntry looks entries up the same way,
// so every code here must lie from 100 to 112.
constexpr TCommandEntry CommandEntries[] = {
    {scStoreLeftImage, 213, "Storeleftimage1"},    {scStoreRightImage, 214, "Storerightimage1"},
    {scRetrieveToLeft, 215, "Retrievetoleft1"},    {scRetrieveToRight, 216, "Retrievetoright1"},
    {scSwapImages, 217, "Swapimages1"},            {scRestoreSource, 218, "Restoresource1"},
    {scResizeLeftImage, 219, "Resizeleftimage1"},  {scResizeRightImage, 220, "Resizerightimage1"},
    {scAutoContrast, 17, "Autocontrast1"},         {scInvertColors, 236, "Invertcolors1"},
};

void BindScriptTexts(TForm14& f) {
  TLanguageBinder bind(&f, TLanguageStep::Script);
  // The window sets its caption, menus, pop-up, header, button and question
  // together, so that the grid shows the header of the language at once.
  bind.Custom([&f](const TLanguageApplication& a) { f.ApplyTexts([&a](int line) { return a.Line(line); }); });
}

}  // namespace

// The grid starts with the English header in cell (0,0). ApplyTexts later replaces that cell with
// the line of the current language.
TForm14::TForm14(QWidget* parent) : QWidget(parent, Qt::Window), Grid(EnglishTable().Line(226).toStdString()) {
  setObjectName("Form14");
  BuildComponents();
  BindScriptTexts(*this);
  ShowGrid();
  // The click guard runs from creation until its first tick.
  Timer1 = new TTimer(this, 1000);
  Timer1->OnTimer = [this] { Timer1->SetInterval(0); };
  Timer2 = new TTimer(this);
  Timer2->OnTimer = [this] { Timer2Timer(); };
  if (Form1) Form1->PlugCommand("Scripting1", this, {});
}

TForm14::~TForm14() {
  if (Form14 == this) Form14 = nullptr;
}

void TForm14::BuildComponents() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MainMenu1 = new QMenuBar(this);
  layout->setMenuBar(MainMenu1);
  Newscript1 = MainMenu1->addAction(QString());
  Loadscript1 = MainMenu1->addAction(QString());
  Savescript1 = MainMenu1->addAction(QString());
  Newscript1->setObjectName("Newscript1");
  Loadscript1->setObjectName("Loadscript1");
  Savescript1->setObjectName("Savescript1");
  connect(Newscript1, &QAction::triggered, this, [this] { GuardedCall([this] { Newscript1Click(); }); });
  connect(Loadscript1, &QAction::triggered, this, [this] { GuardedCall([this] { Loadscript1Click(); }); });
  connect(Savescript1, &QAction::triggered, this, [this] { GuardedCall([this] { Savescript1Click(); }); });

  StringGrid1 = new QTableWidget(this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setColumnCount(ScriptColumnCount);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
  StringGrid1->horizontalHeader()->setSectionsClickable(false);
  // The value columns are narrower than the style's own minimum.
  StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
  // The viewport is filtered for mouse releases on cells. The table and SpeedButton1 are filtered
  // for Enter, which eventFilter turns into SpeedButton1Click.
  StringGrid1->viewport()->installEventFilter(this);
  StringGrid1->installEventFilter(this);
  layout->addWidget(StringGrid1);

  SpeedButton1 = new QPushButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setAutoDefault(false);
  SpeedButton1->installEventFilter(this);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { GuardedCall([this] { SpeedButton1Click(); }); });
  layout->addWidget(SpeedButton1);

  PopupMenu1 = new QMenu(this);
  AddCurrentEffect1 = PopupMenu1->addAction(QString());
  AddCurrentEffect1->setObjectName("AddCurrentEffect1");
  connect(AddCurrentEffect1, &QAction::triggered, this, [this] { GuardedCall([this] { AddCurrentEffect1Click(); }); });
  for (const TCommandEntry& e : CommandEntries) {
    QAction* a = PopupMenu1->addAction(QString());
    a->setObjectName(e.Name);
    // The action is stored under its code, so PopupEntry and ApplyTexts can find it again from the
    // code alone.
    commandEntries_[static_cast<size_t>(e.Code - 100)] = a;
    const int code = e.Code;
    connect(a, &QAction::triggered, this, [this, code] {
      GuardedCall([this, code] {
        // The two resize codes first ask for a width and a height. Every other code writes its
        // step at once.
        if (code == scResizeLeftImage || code == scResizeRightImage)
          ResizeEntryClick(code);
        else
          CommandEntryClick(code);
      });
    });
  }
  PopupMenu1->addSeparator();
  Deleteline1 = PopupMenu1->addAction(QString());
  Deleteline1->setObjectName("Deleteline1");
  Insertline1 = PopupMenu1->addAction(QString());
  Insertline1->setObjectName("Insertline1");
  connect(Deleteline1, &QAction::triggered, this, [this] { GuardedCall([this] { Deleteline1Click(); }); });
  connect(Insertline1, &QAction::triggered, this, [this] { GuardedCall([this] { Insertline1Click(); }); });

  SetColumnWidths();
  // The width covers the caption column, five value columns and 24 pixels; the hidden code column
  // adds nothing. With 'A' 8 pixels wide, that is 320 + 5 * 32 + 24 = 504.
  resize(StringGrid1->columnWidth(0) + 5 * StringGrid1->columnWidth(1) + 24, 420);
}

// line maps a language line number to its text. The header goes into the model's cell (0,0), and
// ShowGrid then takes it from there into the table's header labels.
void TForm14::ApplyTexts(const std::function<QString(int line)>& line) {
  setWindowTitle(line(208));
  Newscript1->setText(line(209));
  Loadscript1->setText(line(210));
  Savescript1->setText(line(211));
  AddCurrentEffect1->setText(line(212));
  for (const TCommandEntry& e : CommandEntries) commandEntries_[static_cast<size_t>(e.Code - 100)]->setText(line(e.Line));
  Deleteline1->setText(line(223));
  Insertline1->setText(line(224));
  SpeedButton1->setText(line(227));
  NewScriptMsg = line(225);
  Grid.SetCell(0, 0, line(226).toStdString());
  ShowGrid();
}

void TForm14::SetColumnWidths() {
  // Widths follow the font: 40 'A' widths for the caption, 4 for each value column. With 'A' 7
  // pixels wide, that gives 280 and 28.
  const int a = QFontMetrics(font()).horizontalAdvance(QLatin1Char('A'));
  StringGrid1->setColumnWidth(0, 40 * a);
  for (int col = 1; col <= 5; ++col) StringGrid1->setColumnWidth(col, 4 * a);
  StringGrid1->setColumnHidden(ScriptCodeColumn, true);
}

// --- The grid ------------------------------------------------------------------

void TForm14::ShowGrid() {
  if (!StringGrid1) return;
  // Table signals are held while the table is rebuilt, so no handler sees it half filled.
  const QSignalBlocker block(StringGrid1);
  // The header row is not a table row. A grid of 4 rows shows 3 rows, and a grid with only its
  // header shows none.
  StringGrid1->setRowCount(std::max(Grid.RowCount() - 1, 0));
  QStringList header;
  for (int col = 0; col < ScriptColumnCount; ++col) header << QString::fromStdString(Grid.Cell(col, 0));
  StringGrid1->setHorizontalHeaderLabels(header);
  for (int row = 1; row < Grid.RowCount(); ++row)
    for (int col = 0; col < ScriptColumnCount; ++col) SetCellShown(col, row);
  SetColumnWidths();
  // row_ is kept from 1 to RowCount - 1, and never below 1. With only the header present it
  // becomes 1, and SetRow then selects no cell because no table row exists.
  SetRow(std::clamp(row_, 1, std::max(Grid.RowCount() - 1, 1)));
}

// Items are made only for text that is not empty, and existing items are rewritten only when their
// text changed.
void TForm14::SetCellShown(int col, int row) {
  const QString text = QString::fromStdString(Grid.Cell(col, row));
  QTableWidgetItem* item = StringGrid1->item(row - 1, col);
  if (!item) {
    if (text.isEmpty()) return;
    StringGrid1->setItem(row - 1, col, new QTableWidgetItem(text));
  } else if (item->text() != text) {
    item->setText(text);
  }
}

void TForm14::SetRow(int row) {
  row_ = std::clamp(row, 1, std::max(Grid.RowCount() - 1, 1));
  // The table cell is selected only when the table has that row, since row_ is 1-based and the
  // table's rows start at 0.
  if (StringGrid1 && row_ - 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row_ - 1, 0);
}

EffectListIndex TForm14::getitemnumber(int code) { return ListIndexForEffect(code); }

// --- Files -------------------------------------------------------------------------

bool TForm14::SaveStringGrid(const TScriptGrid& grid, const QString& fileName) {
  // A write failure is shown as an error and reported as false; the exception does not leave this
  // method.
  try {
    WriteUserFile(fileName.toStdString(), FormatScriptFile(grid));
    return true;
  } catch (const std::exception& e) {
    Dialogs::ShowError(MessageText("ScriptNotSavedBecause", {InCurrentLanguage(e.what())}));
    return false;
  }
}

// grid is assigned only after the file passes all three checks: size, read and parse. On any
// failure the caller's grid is left untouched and an error is shown.
bool TForm14::LoadStringGrid(TScriptGrid& grid, const QString& fileName) {
  const std::string path = fileName.toStdString();
  const std::string name = QuotedFileName(path);
  std::string bytes;
  try {
    // A file too large to be a script is refused before it is read.
    if (RegularFileSize(path) >= ScriptMaxFileBytes) {
      Dialogs::ShowError(MessageText("ScriptTooLarge", {name}));
      return false;
    }
    const std::vector<uint8_t> data = ReadUserFile(path, TUserFileKind::Script);
    bytes.assign(data.begin(), data.end());
  } catch (const std::exception& e) {
    Dialogs::ShowError(
        MessageText("ScriptNotLoadedBecause", {InCurrentLanguage(ReadFailureMessage(e, path, TUserFileKind::Script))}));
    return false;
  }
  TScriptParseResult parsed = ParseScriptFile(bytes);
  if (!parsed.Grid) {
    const std::string reason = InCurrentLanguage(parsed.Error.Reason);
    // A parse error that carries a line number above 0 names that line; otherwise only the file
    // and the reason are shown.
    Dialogs::ShowError(parsed.Error.Line > 0
                           ? MessageText("ScriptNotLoadedAtLine", {name, std::to_string(parsed.Error.Line), reason})
                           : MessageText("ScriptNotLoaded", {name, reason}));
    return false;
  }
  grid = std::move(*parsed.Grid);
  return true;
}

// --- The editor ---------------------------------------------------------------------

void TForm14::StringGrid1MouseUp(Qt::MouseButton button, int col, int row, const QPoint& globalPos) {
  // row is a grid row, 1-based: eventFilter passes the table row plus 1. Clicks on the header or
  // past the last step do nothing.
  if (Timer1->Running() || gridLocked_) return;
  if (row < 1 || row >= Grid.RowCount()) return;
  // A left click on the caption column selects the row and opens the pop-up at the pointer.
  if (button == Qt::LeftButton && col == 0) {
    SetRow(row);
    PopupMenu1->popup(globalPos);
    return;
  }
  if (col >= 1 && col <= ScriptCodeColumn) {
    // The parameters window stops staying on top, so the input box can appear above it.
    if (Form4) SetStaysOnTop(Form4, false);
    const std::optional<std::string> typed = Dialogs::InputBox("", "# = ", Grid.Cell(col, row));
    // The typed text is kept as typed, and only when it parses as an integer and the grid stays
    // within the script limits.
    if (typed && ParseInteger(*typed) && EditWithinLimits([&] { Grid.SetCell(col, row, *typed); })) {
      SetCellShown(col, row);
      // The row's code column decides what happens next: a row with no code gets the value cleared
      // again.
      const std::optional<int> code = ParseInteger(Grid.Cell(ScriptCodeColumn, row));
      if (!code) {
        // An edit in an empty row leaves nothing behind.
        Grid.SetCell(col, row, "");
        SetCellShown(col, row);
      } else if (Form4) {
        // A code that names no effect leaves the selection as it is.
        if (*code < 100) {
          const EffectListIndex item = getitemnumber(*code);
          if (item != NoListIndex) Form4->Selection.SelectItem(item);
        }
        Form4->Selection.ListBox1Click();
        // The sliders take the row's values, and a cell that is not an integer leaves its slider
        // as it is.
        for (int c = 1; c <= 5; ++c)
          if (const std::optional<int> v = ParseInteger(Grid.Cell(c, row))) Form4->TrackBars[static_cast<size_t>(c - 1)]->setValue(*v);
      }
    }
  }
  SetRow(row);
}

// The edit runs on the live grid. If ScriptLimitProblem then reports a problem, the copy taken
// before the edit and the old row_ are put back, a warning is shown, and the result is false.
bool TForm14::EditWithinLimits(const std::function<void()>& edit) {
  TScriptGrid before = Grid;
  const int rowBefore = row_;
  edit();
  const std::optional<std::string> problem = ScriptLimitProblem(Grid);
  if (!problem) return true;
  Grid = std::move(before);
  row_ = rowBefore;
  Dialogs::ShowWarning(InCurrentLanguage(*problem));
  return false;
}

void TForm14::AddCurrentEffect1Click() {
  if (gridLocked_ || !Form4) return;
  // A slot the effect does not show stays empty, so its cell in the new step stays blank.
  std::array<std::optional<int>, 5> sliders{};
  // The rows the effect shows, also before the preview tick has shown them.
  const TEffectId effect = Form4->Selection.CurrentEffect;
  for (int slot = 0; slot < 5; ++slot)
    if (effect >= 0 && effect < EffectCount && EffectCatalogue[static_cast<size_t>(effect)].ShownRows[static_cast<size_t>(slot)])
      sliders[static_cast<size_t>(slot)] = Form4->TrackBars[static_cast<size_t>(slot)]->value();
  const EffectListIndex item = Form4->Selection.ItemIndex();
  // An index outside the effect list gives an empty caption.
  const std::string caption =
      item >= 0 && item < EffectListCount ? Form4->Selection.Items[static_cast<size_t>(item)] : std::string();
  // ShowGrid runs either way. After a rollback it shows the restored grid.
  EditWithinLimits([&] { AddEffectStep(Grid, row_, caption, sliders, Form4->Selection.CurrentEffect); });
  ShowGrid();
}

void TForm14::CommandEntryClick(int code) {
  if (gridLocked_) return;
  QAction* entry = PopupEntry(code);
  // With no entry the caption is empty; otherwise the entry's text is used without its hot-key
  // marker.
  EditWithinLimits(
      [&] { SetCommandStep(Grid, row_, WithoutHotKey(entry ? entry->text().toStdString() : std::string()), code); });
  ShowGrid();
}

void TForm14::ResizeEntryClick(int code) {
  if (gridLocked_ || !Form1) return;
  const std::string caption = WithoutHotKey(PopupEntry(code)->text().toStdString());
  // Both boxes start from the current source picture's size. Cancelling either one drops the step.
  const std::optional<std::string> x =
      Dialogs::InputBox("Resize image", "x = ", std::to_string(Form1->SourceWidth));
  if (!x) return;
  const std::optional<std::string> y =
      Dialogs::InputBox("Resize image", "y = ", std::to_string(Form1->SourceHeight));
  if (!y) return;
  const std::optional<int> w = ParseInteger(*x), h = ParseInteger(*y);
  if (!w || !h) {
    Dialogs::ShowWarning(MessageText("WholeNumbers"));
    return;
  }
  // Zero or negative sizes are dropped with no message. The step keeps the typed strings, not the
  // parsed numbers.
  if (*w <= 0 || *h <= 0) return;
  if (*w > MaxResizeWidth || *h > MaxResizeHeight) {
    Dialogs::ShowWarning(
        MessageText("ResizeTooLarge", {std::to_string(MaxResizeWidth), std::to_string(MaxResizeHeight)}));
    return;
  }
  EditWithinLimits([&] { SetResizeStep(Grid, row_, caption, *x, *y, code); });
  ShowGrid();
}

void TForm14::Insertline1Click() {
  if (gridLocked_) return;
  // A grid already at ScriptMaxRows is refused with its own message before EditWithinLimits is
  // tried.
  if (Grid.RowCount() >= ScriptMaxRows) {
    Dialogs::ShowWarning(MessageText("ScriptTooManyRows", {std::to_string(ScriptMaxRows)}));
    return;
  }
  EditWithinLimits([&] { Grid.InsertRow(row_); });
  ShowGrid();
}

void TForm14::Deleteline1Click() {
  if (gridLocked_) return;
  Grid.DeleteRow(row_);
  ShowGrid();
}

QAction* TForm14::PopupEntry(int code) const {
  // Codes 100 to 112 map to slots 0 to 12. Any other code gives nullptr, which CommandEntryClick
  // turns into an empty caption.
  if (code < 100 || code > 112) return nullptr;
  return commandEntries_[static_cast<size_t>(code - 100)];
}

void TForm14::Newscript1Click() {
  if (gridLocked_) return;
  // Only an Ok answer clears the steps; row_ then goes back to the first step.
  if (Dialogs::AskOkCancel(NewScriptMsg.toStdString(), "") != TDialogAnswer::Ok) return;
  Grid.ClearSteps();
  row_ = 1;
  ShowGrid();
}

void TForm14::HideForDialog() {
  // The window is hidden and pending events are processed before the file dialog opens;
  // ShowAfterDialog undoes both steps.
  NormalizeTopmostWindows();
  hide();
  Pump::PumpEventsNow();
}

void TForm14::ShowAfterDialog(bool armGuard) {
  RestoreTopmostWindows();
  // Only after the load dialog is the click guard armed again, for 500 ms; the save dialog does
  // not arm it.
  if (armGuard) Timer1->SetInterval(500);
  show();
  SetStaysOnTop(this, true);
}

void TForm14::Loadscript1Click() {
  if (gridLocked_) return;
  HideForDialog();
  TFileDialogRequest request;
  request.Filter = ScriptFileFilter;
  request.DefaultExtension = ScriptFileExtension;
  if (const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request)) {
    TScriptGrid loaded;
    // The file is loaded into a separate grid, so a failed load keeps the current script.
    if (LoadStringGrid(loaded, choice->Path)) {
      Grid = std::move(loaded);
      row_ = 1;
      ShowGrid();
    }
  }
  ShowAfterDialog(true);
}

// Works like the load command without the dialogs. On false, LoadStringGrid has already shown the
// error.
bool TForm14::LoadStartupScript(const QString& fileName) {
  TScriptGrid loaded;
  if (!LoadStringGrid(loaded, fileName)) return false;
  Grid = std::move(loaded);
  row_ = 1;
  ShowGrid();
  return true;
}

void TForm14::Savescript1Click() {
  HideForDialog();
  TFileDialogRequest request;
  request.Save = true;
  request.Filter = ScriptFileFilter;
  request.DefaultExtension = ScriptFileExtension;
  if (const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request)) {
    QString path = choice->Path;
    // The default extension goes on a file name that has none; dots in the
    // folders do not count.
    if (!QFileInfo(path).fileName().contains('.')) path += ScriptFileExtension;
    SaveStringGrid(Grid, path);
  }
  ShowAfterDialog(false);
}

// --- Window ----------------------------------------------------------------------------

void TForm14::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // On every activation the window asks again to stay on top.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) SetStaysOnTop(this, true);
}

void TForm14::showEvent(QShowEvent* event) {
  // Set before every show, so that no show makes this window the active one.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  QWidget::showEvent(event);
  // The first time, beside the parameters window rather than over it: to
  // its left where there is room, the parameters window docked to the right.
  if (!placed_ && Form4 && Form4->isVisible()) {
    placed_ = true;
    // The x coordinate is kept at 0 or more. With the parameters window at x = 300 and a frame
    // width of 504, the window goes to 0.
    move(std::max(Form4->x() - frameGeometry().width(), 0), Form4->y());
    KeepWindowOnScreen(*this);
    DockParameters();
  }
}

void TForm14::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Only moves made while this window is active bring the parameters window along with it.
  if (isActiveWindow()) DockParameters();
}

void TForm14::DockParameters() {
  if (Form4) Form4->move(x() + frameGeometry().width(), y());
}

bool TForm14::eventFilter(QObject* watched, QEvent* event) {
  // Enter or Return in any watched object (the table, its viewport or the button) runs
  // SpeedButton1Click and is consumed.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      GuardedCall([this] { SpeedButton1Click(); });
      return true;
    }
  }
  // A release outside a cell is ignored. The result is false, so the table still handles the
  // release itself.
  if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const int row = StringGrid1->rowAt(at.y()), col = StringGrid1->columnAt(at.x());
    if (row >= 0 && col >= 0) {
      const QPoint global = mouse->globalPosition().toPoint();
      const Qt::MouseButton button = mouse->button();
      GuardedCall([=, this] { StringGrid1MouseUp(button, col, row + 1, global); });
    }
    return false;
  }
  return QWidget::eventFilter(watched, event);
}
