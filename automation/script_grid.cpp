/*
 * Keeps the script as a column-major table of strings. The column count is the outer vector's size
 * and the row count is rows_, so every accessor checks both before touching cells_. Edits either
 * go through SetCell or shift whole columns together, which keeps all columns the same length.
 * FormatScriptFile writes the two counts and then every cell, column by column. ScriptFileSize
 * predicts that length without building the text, and ParseScriptFile reads the same layout back,
 * checking counts and size limits before it hands out a grid.
 */
#include "automation/script_grid.h"

#include <algorithm>

#include "platform/text_lines.h"

namespace {
// Out-of-range reads return a reference to this, so Cell needs no stored cell for them.
const std::string Empty;
}  // namespace

// The columns are sized before WriteHeader runs because SetCell drops writes to any cell outside
// the grid.
TScriptGrid::TScriptGrid(const std::string& actionCaption)
    : cells_(ScriptColumnCount, std::vector<std::string>(ScriptDesignRowCount)), rows_(ScriptDesignRowCount) {
  WriteHeader(actionCaption);
}

const std::string& TScriptGrid::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= rows_) return Empty;
  return cells_[static_cast<size_t>(col)][static_cast<size_t>(row)];
}

void TScriptGrid::SetCell(int col, int row, std::string text) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= rows_) return;
  cells_[static_cast<size_t>(col)][static_cast<size_t>(row)] = std::move(text);
}

// No separate column count is stored, since ColCount reads cells_.size(), so a negative request
// becomes 0 columns. Every column, kept or new, is then resized to rows_. For example, Resize(7,
// 3) on a 7 x 50 grid drops rows 3..49 of each column.
void TScriptGrid::Resize(int cols, int rows) {
  cols = std::max(cols, 0);
  rows_ = std::max(rows, 0);
  cells_.resize(static_cast<size_t>(cols));
  for (auto& column : cells_) column.resize(static_cast<size_t>(rows_));
}

void TScriptGrid::WriteHeader(const std::string& actionCaption) {
  SetCell(0, 0, actionCaption);
  for (int col = 1; col <= 5; ++col) SetCell(col, 0, std::to_string(col));
  SetCell(ScriptCodeColumn, 0, "");
}

void TScriptGrid::ClearSteps() {
  // Starting at 1 keeps the header row.
  for (int row = 1; row < rows_; ++row) ClearRow(row);
}

void TScriptGrid::ClearRow(int row) {
  for (int col = 0; col < ColCount(); ++col) SetCell(col, row, "");
}

// Row 0 is refused so the header never moves. A row at or past rows_ is refused too.
bool TScriptGrid::InsertRow(int row) {
  if (row < 1 || row >= rows_ || rows_ >= ScriptMaxRows) return false;
  Resize(ColCount(), rows_ + 1);
  for (auto& column : cells_) {
    // After the resize, each column has one empty cell at its end. Shifting [row, end-1) right by
    // one fills that cell, and the next line empties cell row. For example, with 4 rows, inserting
    // at 1 moves old rows 1..3 to 2..4.
    std::move_backward(column.begin() + row, column.end() - 1, column.end());
    column[static_cast<size_t>(row)].clear();
  }
  return true;
}

void TScriptGrid::DeleteRow(int row) {
  if (row < 1 || row >= rows_) return;
  for (auto& column : cells_) {
    // Moves rows row+1 onward up by one. The last cell is left duplicated and is cleared next, and
    // rows_ does not change.
    std::move(column.begin() + row + 1, column.end(), column.begin() + row);
    column.back().clear();
  }
}

std::string FormatScriptFile(const TScriptGrid& grid) {
  std::string text;
  const auto line = [&](std::string_view s) {
    for (char c : s) text += (c == '\r' || c == '\n') ? ' ' : c;
    text += "\r\n";
  };
  line(std::to_string(grid.ColCount()));
  line(std::to_string(grid.RowCount()));
  for (int col = 0; col < grid.ColCount(); ++col)
    for (int row = 0; row < grid.RowCount(); ++row) line(grid.Cell(col, row));
  return text;
}

size_t ScriptFileSize(const TScriptGrid& grid) {
  // Matches FormatScriptFile byte for byte. Each count line adds its digits plus 2 for CR LF,
  // which gives the 4, and each cell adds its length plus 2. Replaced line breaks do not change a
  // cell's length. For example, 7 columns by 50 empty rows gives 1 + 2 + 4 + 350 * 2 = 707 bytes.
  size_t size = std::to_string(grid.ColCount()).size() + std::to_string(grid.RowCount()).size() + 4;
  for (int col = 0; col < grid.ColCount(); ++col)
    for (int row = 0; row < grid.RowCount(); ++row) size += grid.Cell(col, row).size() + 2;
  return size;
}

std::optional<std::string> ScriptLimitProblem(const TScriptGrid& grid) {
  // Rows are checked first, so the row message wins when both limits are passed. The size test
  // uses >=, as the reader does.
  if (grid.RowCount() > ScriptMaxRows) return ScriptTooManyRowsMessage;
  if (ScriptFileSize(grid) >= ScriptMaxFileBytes) return ScriptTooLargeMessage;
  return std::nullopt;
}

TScriptParseResult ParseScriptFile(std::string_view bytes) {
  TScriptParseResult result;
  // Grid is only set on success, so every failure returns with Grid empty and Error filled.
  const auto fail = [&](int line, std::string reason) {
    result.Error = {line, std::move(reason)};
    return result;
  };
  // Oversized input is refused before any splitting.
  if (bytes.size() >= ScriptMaxFileBytes) return fail(0, "the file is larger than 4 MiB");
  // These three leading bytes are dropped before splitting so they never reach the column count.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::vector<std::string_view> lines = SplitLines(bytes);
  // Nothing but blank lines: say so rather than that a count is missing.
  if (std::all_of(lines.begin(), lines.end(),
                  [](std::string_view l) { return l.find_first_not_of(" \t") == std::string_view::npos; }))
    return fail(0, "the file is empty");
  // The first line holds the column count and the second the row count. A missing line reads as
  // not a number, and the error names its 1-based line.
  const std::optional<int> cols = lines.size() > 0 ? ParseInteger(lines[0]) : std::nullopt;
  if (!cols) return fail(1, "the column count is not a number");
  if (*cols < 1 || *cols > ScriptColumnCount) return fail(1, "the column count must be 1 to 7");
  const std::optional<int> rows = lines.size() > 1 ? ParseInteger(lines[1]) : std::nullopt;
  if (!rows) return fail(2, "the row count is not a number");
  if (*rows < ScriptMinRows || *rows > ScriptMaxRows) return fail(2, "the row count must be 2 to 10000");

  TScriptGrid grid;
  // The grid always gets ScriptColumnCount columns, whatever count the file gives.
  grid.Resize(ScriptColumnCount, *rows);
  size_t next = 2;
  for (int col = 0; col < *cols; ++col)
    for (int row = 0; row < *rows; ++row) {
      // A short file leaves the remaining cells empty instead of failing. Lines after the last
      // cell are ignored.
      if (next >= lines.size()) {
        grid.SetCell(col, row, "");
        continue;
      }
      const std::string_view cell = lines[next++];
      // Each line is checked on its own, so one file may mix encodings.
      grid.SetCell(col, row, IsUtf8(cell) ? std::string(cell) : Windows1252ToUtf8(cell));
    }
  // This also removes the "1" to "5" header text the default constructor wrote in columns the file
  // does not cover.
  for (int col = *cols; col < ScriptColumnCount; ++col)
    for (int row = 0; row < *rows; ++row) grid.SetCell(col, row, "");
  // Line ends of one byte and single-byte characters grow when saved.
  if (ScriptFileSize(grid) >= ScriptMaxFileBytes) return fail(0, "saved, the script would reach 4 MiB");
  result.Grid = std::move(grid);
  return result;
}

void AddEffectStep(TScriptGrid& grid, int& row, const std::string& caption,
                   const std::array<std::optional<int>, 5>& sliders, int effect) {
  grid.SetCell(0, row, caption);
  for (int slot = 0; slot < 5; ++slot)
    grid.SetCell(slot + 1, row, sliders[static_cast<size_t>(slot)] ? std::to_string(*sliders[static_cast<size_t>(slot)]) : "");
  grid.SetCell(ScriptCodeColumn, row, std::to_string(effect));
  // Stops at ScriptLastAddRow, so repeated additions there overwrite that row.
  if (row < ScriptLastAddRow) ++row;
}

void SetCommandStep(TScriptGrid& grid, int row, const std::string& caption, int code) {
  // A command is a resize step with empty width and height, so its value columns are cleared.
  SetResizeStep(grid, row, caption, "", "", code);
}

void SetResizeStep(TScriptGrid& grid, int row, const std::string& caption, const std::string& width,
                   const std::string& height, int code) {
  grid.SetCell(0, row, caption);
  grid.SetCell(1, row, width);
  grid.SetCell(2, row, height);
  // Clears values left by an earlier step on this row.
  for (int col = 3; col <= 5; ++col) grid.SetCell(col, row, "");
  grid.SetCell(ScriptCodeColumn, row, std::to_string(code));
}

std::string WithoutHotKey(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A lone & is dropped, and && yields one & with the second skipped. For example, "A&&&B"
    // becomes "A&B".
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}
