// The script as data: its file format, what a file may hold and how it
// fills the grid, and the pop-up's insert and delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/script_grid.h"

namespace {

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A file with nothing in it says so, not that its column count is missing.
TEST(ScriptFileTest, AnEmptyFileSaysItIsEmpty) {
  for (const char* text : {"", "\r\n", "\n \n\t\r\n"}) {
    const TScriptParseResult r = ParseScriptFile(text);
    EXPECT_FALSE(r.Grid);
    EXPECT_EQ(r.Error.Line, 0);
    EXPECT_EQ(r.Error.Reason, "the file is empty");
  }
  EXPECT_EQ(ParseScriptFile("\r\n7\r\n").Error.Reason, "the column count is not a number");
}

TEST(ScriptFileTest, TheDesignedEmptyGridIs352CrLfLines) {
  const std::vector<std::string> lines = CrLfLines(FormatScriptFile(TScriptGrid()));
  ASSERT_EQ(lines.size(), 352u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t n = i + 1;  // 1-based line
    std::string expected;
    if (n == 1) expected = "7";
    if (n == 2) expected = "50";
    if (n == 3) expected = "Action";
    for (int col = 1; col <= 5; ++col)
      if (n == static_cast<size_t>(3 + 50 * col)) expected = std::to_string(col);
    EXPECT_EQ(lines[i], expected) << "line " << n;
  }
}

TEST(ScriptFileTest, ARoundTripKeepsEveryCellAsItWas) {
  TScriptGrid grid;
  grid.SetCell(0, 1, "Crayon  d'été 日本 ");
  grid.SetCell(1, 1, "25");
  grid.SetCell(3, 1, " 80  ");
  grid.SetCell(6, 1, "0");
  grid.SetCell(6, 3, "110");
  grid.SetCell(0, 49, "last");
  const TScriptParseResult back = ParseScriptFile(FormatScriptFile(grid));
  ASSERT_TRUE(back.Grid);
  EXPECT_EQ(*back.Grid, grid);
  // A line break typed into a cell cannot shift the cells after it.
  grid.SetCell(0, 2, "two\r\nlines");
  const TScriptParseResult broken = ParseScriptFile(FormatScriptFile(grid));
  ASSERT_TRUE(broken.Grid);
  EXPECT_EQ(broken.Grid->Cell(0, 2), "two  lines");
  EXPECT_EQ(broken.Grid->Cell(6, 3), "110");
}

TEST(ScriptFileTest, AcceptedFilesAndHowTheyFillTheGrid) {
  // Cut in the middle of column 1: the rest stays empty.
  std::string cut = "7\r\n50\r\n";
  for (int i = 0; i < 60; ++i) cut += "c" + std::to_string(i) + "\r\n";
  TScriptParseResult r = ParseScriptFile(cut);
  ASSERT_TRUE(r.Grid);
  EXPECT_EQ(r.Grid->Cell(0, 49), "c49");
  EXPECT_EQ(r.Grid->Cell(1, 9), "c59");
  EXPECT_EQ(r.Grid->Cell(1, 10), "");
  EXPECT_EQ(r.Grid->Cell(6, 1), "");

  // LF only, and no end on the last line.
  r = ParseScriptFile("7\n2\nAction\nPencil\n1\n25\n2\n\n3\n\n4\n\n5\n\n\n0");
  ASSERT_TRUE(r.Grid);
  EXPECT_EQ(r.Grid->RowCount(), 2);
  EXPECT_EQ(r.Grid->Cell(0, 1), "Pencil");
  EXPECT_EQ(r.Grid->Cell(1, 1), "25");
  EXPECT_EQ(r.Grid->Cell(6, 1), "0");

  // 3 columns of 2 rows: six cells, the grid keeps seven columns.
  r = ParseScriptFile("3\r\n2\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
  ASSERT_TRUE(r.Grid);
  EXPECT_EQ(r.Grid->ColCount(), 7);
  EXPECT_EQ(r.Grid->RowCount(), 2);
  EXPECT_EQ(r.Grid->Cell(0, 0), "a");
  EXPECT_EQ(r.Grid->Cell(2, 1), "f");
  EXPECT_EQ(r.Grid->Cell(3, 0), "");

  // A line that is not UTF-8 is read as Windows-1252; UTF-8 lines as they are.
  r = ParseScriptFile("1\r\n3\r\nCaf\xE9 \x80\r\nd\xC3\xA9j\xC3\xA0\r\n\x93q\x94\r\n");
  ASSERT_TRUE(r.Grid);
  EXPECT_EQ(r.Grid->Cell(0, 0), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(r.Grid->Cell(0, 1), "d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(r.Grid->Cell(0, 2), "\xE2\x80\x9Cq\xE2\x80\x9D");
}

TEST(ScriptGridTest, InsertAndDeleteMoveTheRowsBelow) {
  TScriptGrid grid;
  for (int row = 1; row < 50; ++row) grid.SetCell(6, row, std::to_string(row));
  grid.InsertRow(5);
  EXPECT_EQ(grid.RowCount(), 51);
  EXPECT_EQ(grid.Cell(6, 5), "");
  EXPECT_EQ(grid.Cell(6, 4), "4");
  EXPECT_EQ(grid.Cell(6, 6), "5");
  EXPECT_EQ(grid.Cell(6, 50), "49");
  grid.DeleteRow(5);
  grid.DeleteRow(1);
  EXPECT_EQ(grid.RowCount(), 51);
  EXPECT_EQ(grid.Cell(6, 1), "2");
  EXPECT_EQ(grid.Cell(6, 48), "49");
  EXPECT_EQ(grid.Cell(6, 49), "");
  EXPECT_EQ(grid.Cell(6, 50), "");
  EXPECT_EQ(grid.Cell(0, 0), "Action");
}

}  // namespace
