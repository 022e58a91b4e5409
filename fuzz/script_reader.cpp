// The script reader on any bytes: a grid or a reason, never an exception;
// and a grid it gives is one the editor may hold, so its saved file reads
// back as the same grid.
#include <string>
#include <string_view>

#include "automation/script_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TScriptParseResult parsed = ParseScriptFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.Grid) {
    if (parsed.Error.Reason.empty()) __builtin_trap();
    return 0;
  }
  const TScriptGrid& grid = *parsed.Grid;
  if (grid.ColCount() != ScriptColumnCount || grid.RowCount() < ScriptMinRows || grid.RowCount() > ScriptMaxRows)
    __builtin_trap();
  if (ScriptLimitProblem(grid)) __builtin_trap();
  const std::string saved = FormatScriptFile(grid);
  if (saved.size() != ScriptFileSize(grid)) __builtin_trap();
  const TScriptParseResult again = ParseScriptFile(saved);
  if (!again.Grid) __builtin_trap();
  // Line breaks inside a cell are saved as blanks; nothing else changes.
  for (int col = 0; col < grid.ColCount(); ++col)
    for (int row = 0; row < grid.RowCount(); ++row) {
      std::string cell = grid.Cell(col, row);
      for (char& c : cell)
        if (c == '\r' || c == '\n') c = ' ';
      if (again.Grid->Cell(col, row) != cell) __builtin_trap();
    }
  return 0;
}
