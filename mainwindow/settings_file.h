// Vellumine.ini: the program's only persistent settings, one value a line
// after fixed bracketed headers in a fixed order. This is the pure reader and
// writer; the main window applies and collects the values.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "mainwindow/view_geometry.h"

struct TSettings {
  // [Skin number]: 1 Charcoal Dark Slate, 2 Emerald Light Slate, 3 Obsidian.
  int SkinNumber = 3;

  // [Main window size and position]; width and height -1 mean maximized.
  bool HasWindowBounds = false;
  int WindowLeft = 0;
  int WindowTop = 0;
  int WindowWidth = -1;
  int WindowHeight = -1;

  // [Language]
  std::string LanguageName = "void";

  // [Directories]
  std::string OpenFolder;
  std::string BrushFolder;

  // [Frames]; unset values keep the frames window's design values.
  int FrameType = 1;
  std::optional<int> FrameUpDown2, FrameUpDown3, FrameUpDown4;
  std::optional<int> FrameTrackBar1, FrameTrackBar2, FrameTrackBar3;
  int FrameFillColor = 0x000000;
  int FrameLineColor = 0xFFFFFF;
  std::optional<std::string> FrameMarginText, FrameSpacingText;
  bool UseFrame = false;  // written only; reading skips the line

  // [Text]
  std::optional<std::string> Text;
  int AnchorIndex = -1;
  int UserX = -1;
  int UserY = -1;
  std::optional<std::string> FontName;
  int TextSize = -1;
  bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikeout = false;
  int TextColor = -1;

  // [Texture]
  int TextureIndex = -1;
  int TextureStrength = -1;

  // [Update], [Preview], [SaveParametersInFilename]
  bool AutoUpdateCheck = true;
  bool ShowPreview = true;
  bool SaveParametersInFilename = false;

  bool operator==(const TSettings&) const = default;
};

// Reads the text of a settings file. Reading stops silently at the first
// header out of place, at a value that is not a number where one is
// expected, or at the end of the text: what was read so far stays, the rest
// keeps its defaults. Lines may end in LF or CR LF; a line that is not
// UTF-8 (a file in the ANSI code page) is read as Windows-1252.
TSettings ParseSettings(std::string_view text);

// The 43 lines of the file, each ending in CR LF.
std::string FormatSettings(const TSettings& settings);

// Where the user's settings live, read and written: always
// $XDG_CONFIG_HOME/Vellumine/Vellumine.ini (~/.config/... when unset); empty
// when the user has no home folder.
std::filesystem::path UserSettingsPath();
// The file read at start: the user's own, or, until the user has one, a
// Vellumine.ini beside the executable (an installation's defaults, never
// written). The user's path when neither exists.
std::filesystem::path SettingsPathToRead(const std::filesystem::path& executableDir);
