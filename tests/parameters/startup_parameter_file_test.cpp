/*
 * Tests for reading a startup parameter file. ParseStartupParameterFile turns text into a reading
 * with Ok, Message, Groups and SavedLayout, and ApplyStartupParameterFile copies that reading onto
 * an EffectSelection. The tests cover the older layout, which has five-line text groups, and the
 * saved layout that FormatParameterFile writes. They also check that rejected files produce a
 * message and leave the selection unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "parameters/effect_selection.h"
#include "parameters/startup_parameter_file.h"

namespace {

// Builds count groups of five lines each: "Item n", then the values n*10+k for k = 0..3. For
// example, group 2 is "Item 2", 20, 21, 22, 23. Lines end in CRLF unless eol says otherwise.
std::string Groups(int count, const char* eol = "\r\n") {
  std::string text;
  for (int n = 0; n < count; ++n) {
    text += "Item " + std::to_string(n) + eol;
    for (int k = 0; k < 4; ++k) text += std::to_string(n * 10 + k) + eol;
  }
  return text;
}

}  // namespace

TEST(StartupParameterFile, OlderLayoutSetsTextsAndFourValues) {
  EffectSelection selection;
  // The older layout carries only four values per group, so the value at index 4 must keep what
  // the selection started with.
  const int before = selection.ParamValues[2][4];
  const TStartupParameterReading r = ParseStartupParameterFile(Groups(3, "\n"));
  ASSERT_TRUE(r.Ok) << r.Message;
  ASSERT_EQ(r.Groups.size(), 3u);
  ApplyStartupParameterFile(selection, r);
  EXPECT_EQ(selection.Items[2], "Item 2");
  EXPECT_EQ(selection.ParamValues[2][0], 20);
  EXPECT_EQ(selection.ParamValues[2][3], 23);
  EXPECT_EQ(selection.ParamValues[2][4], before);
}

TEST(StartupParameterFile, BadFilesChangeNothing) {
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {Groups(37), "more than 36 groups"},
      {Groups(2) + "Item 2\r\n5\r\nfive\r\n1\r\n2\r\n", "a value that is not a number"},
      {Groups(2) + "Item 2\r\n5\r\n", "a group cut short"},
      {"", "an empty file"},
      {"Item 1\r\n\r\n", "no value at all"},
  };
  // Each case starts from a fresh selection and snapshots its values and items, so the comparisons
  // after Apply show that a failed reading changes nothing.
  for (const auto& c : cases) {
    EffectSelection selection;
    const auto values = selection.ParamValues;
    const auto items = selection.Items;
    const TStartupParameterReading r = ParseStartupParameterFile(c.text);
    EXPECT_FALSE(r.Ok) << c.why;
    EXPECT_FALSE(r.Message.empty()) << c.why;
    ApplyStartupParameterFile(selection, r);
    EXPECT_EQ(selection.ParamValues, values) << c.why;
    EXPECT_EQ(selection.Items, items) << c.why;
  }
  // Thirty-six groups is accepted, so together with the 37-group case this pins the limit exactly.
  EXPECT_TRUE(ParseStartupParameterFile(Groups(36)).Ok);
}

// A group cut short, the last line of a file that ends early, says that the
// file is incomplete; a saved file cut short the same as "Load parameters".
TEST(StartupParameterFile, AFileCutShortIsIncomplete) {
  for (int kept = 1; kept < 5; ++kept) {
    std::string text = Groups(2);
    // Groups(3) begins with the text of Groups(2), so extra is just the third group: "Item 2" and
    // 20 to 23.
    const std::string extra = Groups(3).substr(text.size());
    size_t at = 0;
    // Moves past kept line ends. With kept = 2, this keeps "Item 2\r\n20\r\n".
    for (int k = 0; k < kept; ++k) at = extra.find("\r\n", at) + 2;
    text += extra.substr(0, at);
    const TStartupParameterReading r = ParseStartupParameterFile(text, "\"old.vlp\"");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, "The parameter file \"old.vlp\" is incomplete: it has " + std::to_string(kept) +
                             " of the 5 lines of its last group. No parameters were changed.");
  }
  // A file starting with "[0]" is read in the saved layout. Here it has 3 lines where 175 are
  // expected.
  const TStartupParameterReading saved = ParseStartupParameterFile("[0]\r\n3\r\n3\r\n");
  EXPECT_FALSE(saved.Ok);
  EXPECT_EQ(saved.Message, "The parameter file is incomplete: it has 3 of its 175 lines. No parameters were changed.");
}

TEST(StartupParameterFile, ABadValueIsQuotedShortAndEscaped) {
  const std::string huge(200000, '7');
  const TStartupParameterReading r = ParseStartupParameterFile(Groups(1) + "Item 2\r\n5\r\n" + huge + "x\r\n1\r\n2\r\n");
  ASSERT_FALSE(r.Ok);
  // The bad value is quoted as its first 40 characters plus "...", which keeps the message under
  // 160 characters even for a 200000-character value.
  EXPECT_NE(r.Message.find("\"" + std::string(40, '7') + "...\""), std::string::npos) << r.Message;
  EXPECT_LT(r.Message.size(), 160u);
  // Control bytes in a bad value appear in the message as \x escapes.
  const TStartupParameterReading c = ParseStartupParameterFile(Groups(1) + "Item 2\r\n5\r\n\x01\x02\r\n1\r\n2\r\n");
  ASSERT_FALSE(c.Ok);
  EXPECT_NE(c.Message.find("\"\\x01\\x02\""), std::string::npos) << c.Message;
}

TEST(StartupParameterFile, SavedFilesAreReadAsSaved) {
  EffectSelection source;
  source.ParamValues[5][4] = 77;
  TParameterFileContents contents = ParameterFileContentsOf(source);
  const TStartupParameterReading r = ParseStartupParameterFile(FormatParameterFile(contents));
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_TRUE(r.SavedLayout);
  EffectSelection target;
  ApplyStartupParameterFile(target, r);
  EXPECT_EQ(target.ParamValues[5][4], 77);
  // A saved-layout file with a value that is not a number is rejected as well.
  EXPECT_FALSE(ParseStartupParameterFile("[0]\r\n1\r\nx\r\n").Ok);
}
