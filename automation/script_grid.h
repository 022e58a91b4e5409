// The script as data: a grid of cells whose row 0 is the header and whose
// rows 1.. are steps (column 0 a caption, columns 1..5 values, column 6 the
// step's code), its text file, and the editing operations of the script
// window's pop-up menu. No widgets here; the script window shows the grid.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Codes 0..29 are effects; these are the picture commands.
enum TScriptCommand {
  scResizeLeftImage = 101,
  scAutoContrast = 102,
  scRotateLeft = 103,
  scRotateRight = 104,
  scStoreLeftImage = 105,
  scStoreRightImage = 106,
  scRetrieveToLeft = 107,
  scRetrieveToRight = 108,
  scResizeRightImage = 109,
  scSwapImages = 110,
  scRestoreSource = 111,
  scInvertColors = 112,
};

inline constexpr int ScriptColumnCount = 7;
inline constexpr int ScriptDesignRowCount = 50;
inline constexpr int ScriptCodeColumn = 6;
// The last row "Add current effect" moves down to.
inline constexpr int ScriptLastAddRow = 49;
// What a script file may hold: anything past these is not a script.
inline constexpr int ScriptMinRows = 2;
inline constexpr int ScriptMaxRows = 10000;
inline constexpr size_t ScriptMaxFileBytes = 4u << 20;

class TScriptGrid {
 public:
  // The designed grid: 7 columns, 50 rows, the header written.
  explicit TScriptGrid(const std::string& actionCaption = "Action");

  int ColCount() const { return static_cast<int>(cells_.size()); }
  int RowCount() const { return rows_; }
  // Outside the grid reads as empty and writes nothing.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);
  // Cells outside the new size go; new cells are empty.
  void Resize(int cols, int rows);

  // The header: "Action" (or its translation), "1" to "5", and an empty cell.
  void WriteHeader(const std::string& actionCaption);
  // Every cell of rows 1 to the last emptied.
  void ClearSteps();
  void ClearRow(int row);
  // One more row; the rows from `row` down move down one and `row` is empty.
  // Refused (false, nothing changes) when the grid already has the most
  // rows a script file may hold.
  bool InsertRow(int row);
  // The rows below `row` move up one; the last row is emptied; the count stays.
  void DeleteRow(int row);

  // A row is a step when its code cell is not empty.
  bool IsStep(int row) const { return !Cell(ScriptCodeColumn, row).empty(); }

  bool operator==(const TScriptGrid&) const = default;

 private:
  std::vector<std::vector<std::string>> cells_;  // [column][row]
  int rows_ = 0;
};

// The script file's text: the column count, the row count, then every cell
// column by column (header row included), one a line, CR LF, UTF-8. A line
// break inside a cell would shift every cell after it, so it is written as
// a blank.
std::string FormatScriptFile(const TScriptGrid& grid);

// The size of the file FormatScriptFile writes for the grid, in bytes.
size_t ScriptFileSize(const TScriptGrid& grid);
// Why the grid could not be saved as a file that reads back (too many rows,
// too large a file), or nothing when it can. The editor keeps every edit
// within these limits, so whatever it holds it saves and reopens.
std::optional<std::string> ScriptLimitProblem(const TScriptGrid& grid);
inline constexpr const char* ScriptTooManyRowsMessage = "A script holds at most 10000 rows.";
inline constexpr const char* ScriptTooLargeMessage = "A script file may not reach 4 MiB; the script would.";

// A script file's bytes read into a new grid, or why they are not a script
// (the 1-based line, 0 for the file as a whole). Lines may end in CR LF or LF;
// a line that is not UTF-8 is read as Windows-1252. The grid keeps its seven
// columns whatever the file's count (1..7); the rows are 2..10000; a file
// that ends early leaves the remaining cells empty. Both the file and the
// file the grid would be saved as (CR LF, UTF-8) stay below 4 MiB.
struct TScriptParseError {
  int Line = 0;
  std::string Reason;
};
struct TScriptParseResult {
  std::optional<TScriptGrid> Grid;
  TScriptParseError Error;
};
TScriptParseResult ParseScriptFile(std::string_view bytes);

// The pop-up menu's writes on the current row.
// "Add current effect": the effect's list text, the visible sliders'
// positions (empty for hidden rows), the effect; the current row then moves
// down one unless it is the last row an addition moves to.
void AddEffectStep(TScriptGrid& grid, int& row, const std::string& caption,
                   const std::array<std::optional<int>, 5>& sliders, int effect);
// A picture command without values.
void SetCommandStep(TScriptGrid& grid, int row, const std::string& caption, int code);
// A resize command: columns 1 and 2 the width and height as typed.
void SetResizeStep(TScriptGrid& grid, int row, const std::string& caption, const std::string& width,
                   const std::string& height, int code);

// A menu caption without its hot-key marker ("&Swap" -> "Swap", "&&" -> "&").
std::string WithoutHotKey(std::string_view caption);
