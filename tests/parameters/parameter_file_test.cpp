/*
 * Tests saving an EffectSelection to a parameter file, loading it back, and refusing damaged
 * files. The expected layout is 29 blocks, each a "[i]" header and five values, followed by the
 * list position: 29 × 6 + 1 = 175 lines, each ending in CR LF. File tests run in a fresh temporary
 * folder made by the fixture. Most load tests format a selection's contents, alter or cut its
 * lines, write them back and load them. Snapshot then checks that a refused load changed nothing.
 */
#include "parameters/parameter_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "parameters/effect_selection.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own empty folder, removed afterwards, so files written by one test never
// meet another's.
class ParameterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable; data() is
    // writable since C++17.
    std::string pattern = (fs::temp_directory_path() / "vlp-test-XXXXXX").string();
    // An ASSERT in SetUp stops the test before its body runs, so no test works in an unmade
    // folder.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload reports a failed removal instead of throwing from TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before any load reads it. Binary mode writes "\r\n" exactly as given.
    std::ofstream(PathOf(name), std::ios::binary) << text;
    return PathOf(name);
  }
  static std::string Read(const std::string& path) {
    // Binary mode keeps each CR byte, which SplitCrLf depends on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// Splits only on CR LF, so a bare LF stays inside a line. "a\r\nb\r\n" gives {"a", "b"} and ends
// with start = 6 = size. "a\r\nb" drops "b" and fails the expectation.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// Everything a load may change, to compare before and after.
struct Snapshot {
  ParamTable values;
  int item, applied, effect;
  std::string edit;
  std::array<int, SliderRowCount> positions;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const EffectSelection& s) {
  // The slider positions are left empty here and read from the rows below.
  Snapshot n{s.ParamValues, s.ItemIndex(), s.AppliedItem(), s.CurrentEffect, s.Edit1Text(), {}};
  for (int i = 0; i < SliderRowCount; ++i) n.positions[i] = s.Rows[i].Position();
  return n;
}

// Puts the terminator after every line, the last included, as a saved file has it.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string t;
  for (const std::string& l : lines) t += l + end;
  return t;
}

TEST(ParameterFileName, AppendsTheExtensionUnlessItEndsInExactlyDotVlp) {
  // Only an exact lower-case ".vlp" ending is kept: "x.VLP" and "x.vlp.txt" still gain the
  // extension, while ".vlp" alone counts as ending in it.
  const std::pair<const char*, const char*> cases[] = {
      {"x", "x.vlp"},         {"x.VLP", "x.VLP.vlp"}, {"x.vlp", "x.vlp"}, {"dir/Params.vlp", "dir/Params.vlp"},
      {"x.vl", "x.vl.vlp"},   {"vlp", "vlp.vlp"},     {".vlp", ".vlp"},   {"x.vlp.txt", "x.vlp.txt.vlp"},
  };
  for (const auto& [chosen, expected] : cases) EXPECT_EQ(ParameterFileName(chosen), expected) << chosen;
}

TEST_F(ParameterFileTest, SavedFileAfterResetHasTheExactLayout) {
  EffectSelection sel;
  ResetParameters(sel);
  // Saving to "x" writes "x.vlp", and the outcome reports that path.
  const TParameterFileOutcome saved = SaveParameterFile(sel, PathOf("x"));
  ASSERT_TRUE(saved.Ok) << saved.Message;
  EXPECT_EQ(saved.Path, PathOf("x.vlp"));

  const std::vector<std::string> lines = SplitCrLf(Read(saved.Path));
  ASSERT_EQ(lines.size(), 175u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{"[0]", "25", "100", "80", "160", "25"}));
  for (int i = 0; i < ParameterFileEffectCount; ++i) {
    EXPECT_EQ(lines[i * 6], "[" + std::to_string(i) + "]");
    for (int s = 0; s < SliderRowCount; ++s)
      EXPECT_EQ(lines[i * 6 + 1 + s], std::to_string(EffectCatalogue[i].Defaults[s]));
  }
  EXPECT_EQ(lines[168], "[28]");
  // After a reset the list position written is 1.
  EXPECT_EQ(lines.back(), "1");  // the list position
}

TEST_F(ParameterFileTest, RoundTripLeavesEffect29Alone) {
  EffectSelection saver;
  // Each value is e × 7 + s, so every value is distinct and a value that moves to a wrong place
  // shows up.
  for (int e = 0; e < EffectCount; ++e)
    for (int s = 0; s < SliderRowCount; ++s) saver.ParamValues[e][s] = e * 7 + s;
  saver.ParamValues[3][2] = -4;  // written with its sign
  saver.SelectItem(ListIndexForEffect(21));
  saver.Edit1Change();
  const TParameterFileOutcome saved = SaveParameterFile(saver, PathOf("round.vlp"));
  ASSERT_TRUE(saved.Ok) << saved.Message;
  EXPECT_NE(Read(saved.Path).find("\r\n-4\r\n"), std::string::npos);

  EffectSelection loader;
  loader.ApplyLanguage(EnglishCatalogueLines());
  // The file holds blocks 0 to 28 only, so this preset for effect 29 must survive the load.
  loader.ParamValues[29] = {1, 2, 3, 4, 5};
  const TParameterFileOutcome loaded = LoadParameterFile(loader, saved.Path);
  ASSERT_TRUE(loaded.Ok) << loaded.Message;
  // Values travel as stored, out-of-range ones of unchosen effects included.
  for (int e = 0; e < ParameterFileEffectCount; ++e) EXPECT_EQ(loader.ParamValues[e], saver.ParamValues[e]) << e;
  EXPECT_EQ(loader.ParamValues[28][2], 28 * 7 + 2);
  EXPECT_EQ(loader.ParamValues[29], (std::array<int, 5>{1, 2, 3, 4, 5}));
  // List item 9 is the one ListIndexForEffect gave for effect 21 when saving.
  EXPECT_EQ(loader.ItemIndex(), 9);
  EXPECT_EQ(loader.CurrentEffect, 21);
  EXPECT_EQ(loader.Edit1Text(), "Pen & Ink sketch 2");
  // The chosen effect's values are on the sliders (clamped where out of range).
  EXPECT_EQ(loader.Rows[0].Position(), 21 * 7);
  // The stored 21 × 7 + 2 = 149 reaches the slider as 100, while ParamValues keeps 149.
  EXPECT_EQ(loader.Rows[2].Position(), 100);
}

TEST(ParameterFile, ReadsLfAndCrLfAlike) {
  std::vector<std::string> lines;
  for (int i = 0; i < ParameterFileEffectCount; ++i) {
    lines.push_back("[" + std::to_string(i) + "]");
    for (int s = 0; s < SliderRowCount; ++s) lines.push_back(std::to_string(i + s));
  }
  lines.push_back("12");
  const TParameterFileReading crlf = ParseParameterFile(Lines(lines));
  // The same lines with LF only, and below without a final line break, must read the same.
  const TParameterFileReading lf = ParseParameterFile(Lines(lines, "\n"));
  std::string noFinalBreak = Lines(lines, "\n");
  noFinalBreak.pop_back();
  const TParameterFileReading last = ParseParameterFile(noFinalBreak);
  ASSERT_TRUE(crlf.Ok && lf.Ok && last.Ok);
  EXPECT_EQ(crlf.Contents.Values, lf.Contents.Values);
  EXPECT_EQ(crlf.Contents.Values, last.Contents.Values);
  EXPECT_EQ(lf.Contents.ListIndex, 12);
  EXPECT_EQ(last.Contents.ListIndex, 12);
  // Block 28, value 4 holds 28 + 4 = 32.
  EXPECT_EQ(lf.Contents.Values[28][4], 32);
}

// A file with fewer lines than the format has is damaged: it is refused as
// incomplete and changes nothing, however many values it still holds.
TEST_F(ParameterFileTest, AFileWithFewerLinesIsRefusedAsIncomplete) {
  EffectSelection sel;
  sel.ApplyLanguage(EnglishCatalogueLines());
  sel.SelectItem(ListIndexForEffect(3));
  sel.Edit1Change();
  const Snapshot before = Take(sel);
  // The well-formed file whose leading lines the cases below keep.
  const std::vector<std::string> all = SplitCrLf(FormatParameterFile(ParameterFileContentsOf(sel)));
  ASSERT_EQ(all.size(), static_cast<size_t>(ParameterFileLineCount));
  const struct {
    size_t lines;
    std::string text;
  } cases[] = {
      {1, "3\r\n"},
      {3, "[0]\r\n25\r\n100\r\n"},
      {28 * 6, ""},                          // ends after block 27
      {ParameterFileLineCount - 1, ""},      // only the list position missing
  };
  for (const auto& c : cases) {
    // An empty text means: keep the first c.lines lines of the whole file.
    const std::string text =
        c.text.empty() ? Lines(std::vector<std::string>(all.begin(), all.begin() + static_cast<ptrdiff_t>(c.lines)))
                       : c.text;
    const TParameterFileOutcome outcome = LoadParameterFile(sel, Write("short.vlp", text));
    EXPECT_FALSE(outcome.Ok) << c.lines;
    // The count in the message is the number of lines actually present, against the fixed 175.
    EXPECT_EQ(outcome.Message, "The parameter file \"short.vlp\" is incomplete: it has " + std::to_string(c.lines) +
                                   " of its 175 lines. No parameters were changed.");
    EXPECT_TRUE(Take(sel) == before) << c.lines;
  }
  // Parsing text alone has no file name, so the message leaves out the quoted name.
  EXPECT_EQ(ParseParameterFile("7\r\n").Message,
            "The parameter file is incomplete: it has 1 of its 175 lines. No parameters were changed.");
  // The whole file still loads.
  EXPECT_TRUE(LoadParameterFile(sel, Write("whole.vlp", Lines(all))).Ok);
}

TEST_F(ParameterFileTest, ABadLineOrPositionChangesNothing) {
  EffectSelection sel;
  sel.ApplyLanguage(EnglishCatalogueLines());
  sel.SelectItem(ListIndexForEffect(12));
  sel.Edit1Change();
  sel.Rows[0].SetPosition(77);
  const Snapshot before = Take(sel);

  // Every case starts from this well-formed file and breaks one thing in it.
  const std::vector<std::string> good = SplitCrLf(FormatParameterFile(ParameterFileContentsOf(sel)));
  struct Case {
    const char* name;
    size_t line;  // 0-based line to replace, or past the end to cut the file there
    const char* text;
    const char* mentions;
  };
  // Index 174 is the list position, the last line. Cutting at 169 keeps header "[28]" at index 168
  // but none of its values. 2147483648 is one past the largest 32-bit int.
  const Case cases[] = {
      {"letters", 40, "abc", "Line 41"},
      {"empty line", 3, "", "Line 4"},
      {"too large", 100, "2147483648", "Line 101"},
      {"trailing garbage", 7, "12x", "Line 8"},
      {"position 36", 174, "36", "36"},
      {"position -2", 174, "-2", "-2"},
      {"ends after a header", 169, nullptr, "169 of its 175 lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = good;
    if (c.text) {
      lines[c.line] = c.text;
    } else {
      lines.resize(c.line);
    }
    const TParameterFileOutcome outcome = LoadParameterFile(sel, Write("bad.vlp", Lines(lines)));
    EXPECT_FALSE(outcome.Ok);
    EXPECT_NE(outcome.Message.find(c.mentions), std::string::npos) << outcome.Message;
    EXPECT_TRUE(Take(sel) == before);
  }

  const TParameterFileOutcome missing = LoadParameterFile(sel, PathOf("none.vlp"));
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.Message, "File not found");
  // A folder path fails to load as well, and the state check below covers it too.
  EXPECT_FALSE(LoadParameterFile(sel, dir_.string()).Ok);  // a folder
  EXPECT_TRUE(Take(sel) == before);
}

TEST_F(ParameterFileTest, PositionMinusOneTakesTheValuesAndSelectsNothing) {
  EffectSelection sel;
  sel.ApplyLanguage(EnglishCatalogueLines());
  TParameterFileContents contents = ParameterFileContentsOf(sel);
  contents.Values[5] = {1, 2, 3, 4, 5};
  // List position -1 is accepted: the values load and no item is selected.
  contents.ListIndex = -1;
  const std::string path = Write("none-selected.vlp", FormatParameterFile(contents));
  ASSERT_TRUE(LoadParameterFile(sel, path).Ok);
  EXPECT_EQ(sel.ParamValues[5], (std::array<int, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(sel.ItemIndex(), NoListIndex);
  EXPECT_EQ(sel.Edit1Text(), "");
  // With nothing selected, the current effect stays at 0.
  EXPECT_EQ(sel.CurrentEffect, 0);
  EXPECT_EQ(SplitCrLf(FormatParameterFile(ParameterFileContentsOf(sel))).back(), "-1");
  sel.Edit1Click();  // nothing to open while nothing is selected
  EXPECT_FALSE(sel.ListVisible);
  // Showing the window selects item 1 and its English name.
  sel.FormShowSelection();  // showing the window selects item 1 again
  EXPECT_EQ(sel.ItemIndex(), 1);
  EXPECT_EQ(sel.Edit1Text(), "Pencil sketch 1");
}

TEST(ParameterFile, TolerantReading) {
  // Every line, headers included, holds "  +7\t" and still parses. So spaces, tabs and a plus sign
  // are accepted, and the header lines' text is not checked.
  std::vector<std::string> lines(ParameterFileLineCount, "  +7\t");
  lines.back() = " 3 ";
  TParameterFileReading r = ParseParameterFile(Lines(lines));
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(r.Contents.Values[0][0], 7);
  EXPECT_EQ(r.Contents.ListIndex, 3);
  // One value line is not a file: nothing repeats it into the later values.
  r = ParseParameterFile("[0]\r\n0\r\n");
  EXPECT_FALSE(r.Ok);
}

// A file without a single value (empty, blank lines, headers only) would set
// every slider to 0; it is refused, by name, and changes nothing.
TEST_F(ParameterFileTest, AFileWithoutValuesIsRefused) {
  EffectSelection sel;
  sel.ApplyLanguage(EnglishCatalogueLines());
  const auto before = Take(sel);
  // An empty file, blank lines, and headers without values each get the "holds no parameters"
  // refusal, not the incomplete one.
  for (const std::string& text : {std::string(), std::string("\r\n\r\n"), std::string("[0]\r\n[1]\r\n")}) {
    const TParameterFileOutcome outcome = LoadParameterFile(sel, Write("empty.vlp", text));
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Message, "\"empty.vlp\" holds no parameters.");
    EXPECT_TRUE(Take(sel) == before);
  }
}

TEST_F(ParameterFileTest, SaveWritesTheAppliedItemNotTheHoveredOne) {
  EffectSelection sel;
  sel.ApplyLanguage(EnglishCatalogueLines());
  sel.Edit1Click();
  // Hovering moves ItemIndex to 22 without applying it, and the save writes the applied item 1.
  sel.ListBox1MouseMove(22);
  ASSERT_EQ(sel.ItemIndex(), 22);
  const TParameterFileOutcome saved = SaveParameterFile(sel, PathOf("hover"));
  ASSERT_TRUE(saved.Ok);
  EXPECT_EQ(SplitCrLf(Read(saved.Path)).back(), "1");
}

TEST_F(ParameterFileTest, AFailedSaveLeavesTheOldFile) {
  EffectSelection sel;
  const std::string path = Write("keep.vlp", "old contents");
  // The folder does not exist. The message names the file with its extension added.
  const TParameterFileOutcome bad = SaveParameterFile(sel, PathOf("missing-folder/x"));
  EXPECT_FALSE(bad.Ok);
  EXPECT_NE(bad.Message.find("\"x.vlp\""), std::string::npos) << bad.Message;

  // The save writes somewhere first and then renames onto the target; a folder at the target makes
  // that rename fail.
  fs::create_directory(PathOf("folder.vlp"));  // the target is a folder: the rename fails
  EXPECT_FALSE(SaveParameterFile(sel, PathOf("folder.vlp")).Ok);
  EXPECT_EQ(Read(path), "old contents");
  // No temporary is left behind.
  std::vector<std::string> names;
  // Only the two entries made by this test may remain, so nothing written by the failed saves is
  // left behind.
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.vlp", "keep.vlp"}));

  // An existing file is replaced, and the result has the full 175 lines.
  ASSERT_TRUE(SaveParameterFile(sel, path).Ok);  // overwrites without asking
  EXPECT_EQ(SplitCrLf(Read(path)).size(), 175u);
}

TEST(ParameterFile, ResetRestoresEveryEffectAndReappliesTheItem) {
  EffectSelection sel;
  for (auto& row : sel.ParamValues) row = {1, 1, 1, 1, 1};
  sel.SelectItem(ListIndexForEffect(19));
  sel.Edit1Change();
  ASSERT_EQ(sel.Rows[0].Position(), 1);
  ResetParameters(sel);
  EXPECT_EQ(sel.ParamValues, CatalogueDefaults());
  EXPECT_EQ(sel.CurrentEffect, 19);
  // The reset puts back effect 19's default of 255 and reapplies it to the sliders, while the
  // selection stays on effect 19.
  EXPECT_EQ(sel.Rows[0].Position(), 255);
}

}  // namespace
