#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/settings_file.h"

namespace {

TSettings Sample() {
  TSettings s;
  s.SkinNumber = 1;
  s.HasWindowBounds = true;
  s.WindowLeft = 40;
  s.WindowTop = 30;
  s.WindowWidth = 1200;
  s.WindowHeight = 800;
  s.LanguageName = "French";
  s.OpenFolder = "/home/ann/Pictures";
  s.BrushFolder = "/home/ann/Brushes";
  s.FrameType = 4;
  s.FrameUpDown2 = 12;
  s.FrameUpDown3 = 3;
  s.FrameUpDown4 = 7;
  s.FrameTrackBar1 = 100;
  s.FrameTrackBar2 = 50;
  s.FrameTrackBar3 = 25;
  s.FrameFillColor = 0x123456;
  s.FrameLineColor = 0x00FF00;
  s.FrameMarginText = "150";
  s.FrameSpacingText = "20";
  s.UseFrame = true;
  s.Text = "Summer in the hills";
  s.AnchorIndex = 3;
  s.UserX = 120;
  s.UserY = 340;
  s.FontName = "DejaVu Serif";
  s.TextSize = 28;
  s.FontBold = true;
  s.FontUnderline = true;
  s.TextColor = 0x0000FF;
  s.TextureIndex = 7;
  s.TextureStrength = 2;
  s.AutoUpdateCheck = false;
  s.ShowPreview = false;
  s.SaveParametersInFilename = true;
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// The first n lines of a file, joined with the given line end.
std::string Head(const std::string& text, size_t n, const char* eol = "\r\n") {
  std::string out;
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < n && i < lines.size(); ++i) out += lines[i] + eol;
  return out;
}

}  // namespace

TEST(SettingsFile, WritesFortyThreeLinesWithHeadersInOrder) {
  const std::string text = FormatSettings(Sample());
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::pair<int, std::string>> headers = {
      {1, "[Skin number]"}, {3, "[Main window size and position]"}, {8, "[Language]"}, {10, "[Directories]"},
      {13, "[Frames]"},     {26, "[Text]"},   {35, "[Texture]"},  {38, "[Update]"},  {40, "[Preview]"},
      {42, "[SaveParametersInFilename]"}};
  for (const auto& [line, header] : headers) EXPECT_EQ(lines[line - 1], header);
  EXPECT_EQ(lines[24], "Checked");
  EXPECT_EQ(lines[32], "Bold Underline ");
  EXPECT_EQ(lines[42], "True");
}

TEST(SettingsFile, RoundTripRestoresEveryValue) {
  TSettings expected = Sample();
  expected.UseFrame = false;  // the check box line is not read back
  EXPECT_EQ(ParseSettings(FormatSettings(Sample())), expected);
  // LF line ends read the same.
  std::string lf = FormatSettings(Sample());
  std::erase(lf, '\r');
  EXPECT_EQ(ParseSettings(lf), expected);
}

TEST(SettingsFile, MaximizedWindowReadsAsMinusOne) {
  TSettings s = Sample();
  s.WindowLeft = 0;
  s.WindowTop = 0;
  s.WindowWidth = -1;
  s.WindowHeight = 600;  // ignored once the width says maximized
  const TSettings read = ParseSettings(FormatSettings(s));
  EXPECT_EQ(read.WindowWidth, -1);
  EXPECT_EQ(read.WindowHeight, -1);
}

TEST(SettingsFile, ReadingStopsAndKeepsDefaults) {
  const std::string full = FormatSettings(Sample());
  const TSettings defaults;

  // An older file that ends after the frames section.
  TSettings s = ParseSettings(Head(full, 25));
  EXPECT_EQ(s.FrameType, 4);
  EXPECT_EQ(s.FrameFillColor, 0x123456);
  EXPECT_EQ(s.FrameSpacingText, "20");
  EXPECT_EQ(s.Text, std::nullopt);
  EXPECT_EQ(s.TextureIndex, -1);
  EXPECT_TRUE(s.AutoUpdateCheck);
  EXPECT_TRUE(s.ShowPreview);
  EXPECT_FALSE(s.SaveParametersInFilename);

  // A foreign first line: every default.
  EXPECT_EQ(ParseSettings("[Something else]\r\n" + full), defaults);
  EXPECT_EQ(ParseSettings(""), defaults);

  // A line that is not a number ends the reading there.
  std::vector<std::string> lines = Lines(full);
  lines[15] = "twelve";  // the second frame value
  std::string broken;
  for (const std::string& l : lines) broken += l + "\r\n";
  s = ParseSettings(broken);
  EXPECT_EQ(s.FrameType, 4);
  EXPECT_EQ(s.FrameUpDown2, 12);
  EXPECT_EQ(s.FrameUpDown3, std::nullopt);
  EXPECT_EQ(s.FrameFillColor, 0x000000);
  EXPECT_EQ(s.FrameLineColor, 0xFFFFFF);
  EXPECT_TRUE(s.AutoUpdateCheck);
}

TEST(SettingsFile, ValueWordsAreExact) {
  const std::string full = FormatSettings(Sample());
  std::vector<std::string> lines = Lines(full);
  auto with = [&lines](size_t index, const std::string& value) {
    std::vector<std::string> copy = lines;
    copy[index] = value;
    std::string text;
    for (const std::string& l : copy) text += l + "\r\n";
    return ParseSettings(text);
  };
  TSettings on = Sample();
  on.AutoUpdateCheck = true;
  lines = Lines(FormatSettings(on));
  EXPECT_FALSE(with(38, "true").AutoUpdateCheck);
  EXPECT_TRUE(with(38, "True").AutoUpdateCheck);
  EXPECT_EQ(with(1, "4").SkinNumber, 3);
  EXPECT_EQ(with(1, "2").SkinNumber, 2);
  const TSettings styled = with(32, "xItalicStrikeout");
  EXPECT_TRUE(styled.FontItalic);
  EXPECT_TRUE(styled.FontStrikeout);
  EXPECT_FALSE(styled.FontBold);
  EXPECT_FALSE(with(32, "bold").FontBold);
}

TEST(SettingsFile, FolderWithLineBreakIsWrittenEmpty) {
  TSettings s = Sample();
  s.OpenFolder = "/tmp/evil\r\n[Language]";
  const std::vector<std::string> lines = Lines(FormatSettings(s));
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(ParseSettings(FormatSettings(s)).BrushFolder, "/home/ann/Brushes");
}


// A file of the ANSI code page keeps its accents: a line that is not UTF-8
// reads as Windows-1252, so writing it back gives the same letters in UTF-8.
TEST(SettingsFile, ALineThatIsNotUtf8ReadsAsWindows1252) {
  std::vector<std::string> lines = Lines(FormatSettings(Sample()));
  lines[10] = "C:\\Photos\\\xE9t\xE9 \x80";   // "été €" in Windows-1252
  lines[26] = "Caf\xC3\xA9";                   // already UTF-8: kept as it is
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  const TSettings read = ParseSettings(text);
  EXPECT_EQ(read.OpenFolder, "C:\\Photos\\\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(read.Text, "Caf\xC3\xA9");
  EXPECT_EQ(ParseSettings(FormatSettings(read)), read);
}

// Every user's settings are their own, under $XDG_CONFIG_HOME (or
// ~/.config): never the file beside the executable, even in a writable
// program folder; that file is read only until the user has one.
TEST(SettingsFile, EachUsersSettingsLiveInTheirOwnConfigurationFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vellumine_settings_home_" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", program = root / "program";
  fs::create_directories(home);
  fs::create_directories(program);
  const auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> oldHome = keep("HOME"), oldXdg = keep("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");

  const fs::path own = home / ".config" / "Vellumine" / "Vellumine.ini";
  EXPECT_EQ(UserSettingsPath(), own);
  EXPECT_EQ(SettingsPathToRead(program), own);  // neither exists
  {
    std::ofstream beside(program / "Vellumine.ini");
    beside << FormatSettings(Sample());
  }
  EXPECT_EQ(SettingsPathToRead(program), program / "Vellumine.ini");  // the installation's defaults
  fs::create_directories(own.parent_path());
  { std::ofstream(own) << "[Skin number]\r\n2\r\n"; }
  EXPECT_EQ(SettingsPathToRead(program), own);  // the user's own from then on
  // A relative XDG_CONFIG_HOME is not a place; an absolute one is.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(UserSettingsPath(), own);
  setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
  EXPECT_EQ(UserSettingsPath(), root / "xdg" / "Vellumine" / "Vellumine.ini");

  if (oldHome) setenv("HOME", oldHome->c_str(), 1); else unsetenv("HOME");
  if (oldXdg) setenv("XDG_CONFIG_HOME", oldXdg->c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(root);
}
