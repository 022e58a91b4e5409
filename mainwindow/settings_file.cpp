/*
 * Reads and writes the settings file as a fixed sequence: a bracketed header, then its values one
 * per line in a set order. ParseSettings walks the lines with LineReader and, at the first missing
 * header, missing line or bad integer, returns what it has read so far, so a short or damaged file
 * leaves the later fields at their TSettings defaults. FormatSettings writes the same layout with
 * CRLF line ends. UserSettingsPath builds the per-user path, and SettingsPathToRead falls back to
 * a file beside the executable.
 */
#include "mainwindow/settings_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/text_lines.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsName = "Vellumine.ini";

// Walks the lines; any failure ends the reading where it happened.
class LineReader {
 public:
  explicit LineReader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}
  // A mismatch clears ok_ and returns false; from then on every call fails, so parsing cannot
  // resume at a later line.
  bool Header(std::string_view header) {
    if (!ok_ || pos_ >= lines_.size() || lines_[pos_] != header) return ok_ = false;
    ++pos_;
    return true;
  }
  // Reading past the last line also fails the reader.
  std::optional<std::string> Text() {
    if (!ok_ || pos_ >= lines_.size()) {
      ok_ = false;
      return std::nullopt;
    }
    // A file written in the ANSI code page of old reads as Windows-1252.
    const std::string_view line = lines_[pos_++];
    // Lines that are not valid UTF-8 are converted rather than rejected.
    return IsUtf8(line) ? std::string(line) : Windows1252ToUtf8(line);
  }
  // A line that is present but not an integer fails the reader just as a missing line does.
  std::optional<int> Int() {
    auto t = Text();
    if (!t) return std::nullopt;
    auto v = ParseInteger(*t);
    if (!v) ok_ = false;
    return v;
  }

 private:
  std::vector<std::string_view> lines_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// A folder name that would break the line layout is written empty.
std::string SingleLine(const std::string& s) {
  // A value containing CR or LF would add lines and shift every field after it, so it is written
  // as an empty line and the line count is kept.
  return s.find_first_of("\r\n") == std::string::npos ? s : std::string();
}

}  // namespace

TSettings ParseSettings(std::string_view text) {
  TSettings s;
  LineReader r(SplitLines(text));

  if (!r.Header("[Skin number]")) return s;
  if (auto t = r.Text()) {
    // A skin outside 1 to 3 keeps the default, but reading goes on.
    if (*t == "1" || *t == "2" || *t == "3") s.SkinNumber = (*t)[0] - '0';
  } else {
    return s;
  }

  if (!r.Header("[Main window size and position]")) return s;
  {
    auto left = r.Int();
    // Each read runs only if the previous one succeeded, and no bound is stored unless all four
    // are read.
    auto top = left ? r.Int() : std::nullopt;
    auto width = top ? r.Int() : std::nullopt;
    auto height = width ? r.Int() : std::nullopt;
    if (!height) return s;
    s.HasWindowBounds = true;
    s.WindowLeft = *left;
    s.WindowTop = *top;
    s.WindowWidth = *width;
    // A width of -1 marks a maximized window, and the height is forced to -1 with it.
    s.WindowHeight = *width == -1 ? -1 : *height;
  }

  if (!r.Header("[Language]")) return s;
  if (auto t = r.Text()) s.LanguageName = *t; else return s;

  if (!r.Header("[Directories]")) return s;
  if (auto t = r.Text()) s.OpenFolder = *t; else return s;
  if (auto t = r.Text()) s.BrushFolder = *t; else return s;

  if (!r.Header("[Frames]")) return s;
  if (auto v = r.Int()) s.FrameType = *v; else return s;
  // The six optional fields are filled in this order, matching the order FormatSettings writes.
  for (std::optional<int>* field : {&s.FrameUpDown2, &s.FrameUpDown3, &s.FrameUpDown4, &s.FrameTrackBar1,
                                    &s.FrameTrackBar2, &s.FrameTrackBar3}) {
    auto v = r.Int();
    if (!v) return s;
    *field = v;
  }
  if (auto v = r.Int()) s.FrameFillColor = *v; else return s;
  if (auto v = r.Int()) s.FrameLineColor = *v; else return s;
  if (auto t = r.Text()) s.FrameMarginText = *t; else return s;
  if (auto t = r.Text()) s.FrameSpacingText = *t; else return s;
  // The check-box line must be present but is discarded; FormatSettings writes it as "Checked" or
  // "Unchecked".
  if (!r.Text()) return s;  // the frame check box is not restored

  if (!r.Header("[Text]")) return s;
  if (auto t = r.Text()) s.Text = *t; else return s;
  if (auto v = r.Int()) s.AnchorIndex = *v; else return s;
  if (auto v = r.Int()) s.UserX = *v; else return s;
  if (auto v = r.Int()) s.UserY = *v; else return s;
  if (auto t = r.Text()) s.FontName = *t; else return s;
  if (auto v = r.Int()) s.TextSize = *v; else return s;
  if (auto t = r.Text()) {
    // Styles are found by substring, so "Bold Italic " sets two of them and any word order works.
    s.FontBold = t->find("Bold") != std::string::npos;
    s.FontItalic = t->find("Italic") != std::string::npos;
    s.FontUnderline = t->find("Underline") != std::string::npos;
    s.FontStrikeout = t->find("Strikeout") != std::string::npos;
  } else {
    return s;
  }
  if (auto v = r.Int()) s.TextColor = *v; else return s;

  if (!r.Header("[Texture]")) return s;
  if (auto v = r.Int()) s.TextureIndex = *v; else return s;
  if (auto v = r.Int()) s.TextureStrength = *v; else return s;

  if (!r.Header("[Update]")) return s;
  // Only the exact text "True" counts as true; anything else is false.
  if (auto t = r.Text()) s.AutoUpdateCheck = *t == "True"; else return s;
  if (!r.Header("[Preview]")) return s;
  if (auto t = r.Text()) s.ShowPreview = *t == "True"; else return s;
  if (!r.Header("[SaveParametersInFilename]")) return s;
  // A missing last line simply leaves the default.
  if (auto t = r.Text()) s.SaveParametersInFilename = *t == "True";
  return s;
}

std::string FormatSettings(const TSettings& s) {
  std::string out;
  // Every line ends in CRLF, including the last one.
  auto line = [&out](const std::string& text) {
    out += text;
    out += "\r\n";
  };
  auto num = [&line](int v) { line(std::to_string(v)); };
  auto flag = [&line](bool v) { line(v ? "True" : "False"); };

  line("[Skin number]");
  // A skin outside 1 to 3 is written as 3.
  num(s.SkinNumber >= 1 && s.SkinNumber <= 3 ? s.SkinNumber : 3);
  line("[Main window size and position]");
  num(s.WindowLeft);
  num(s.WindowTop);
  num(s.WindowWidth);
  num(s.WindowHeight);
  line("[Language]");
  line(SingleLine(s.LanguageName));
  line("[Directories]");
  line(SingleLine(s.OpenFolder));
  line(SingleLine(s.BrushFolder));
  line("[Frames]");
  num(s.FrameType);
  for (const std::optional<int>& v : {s.FrameUpDown2, s.FrameUpDown3, s.FrameUpDown4, s.FrameTrackBar1,
                                      s.FrameTrackBar2, s.FrameTrackBar3})
    num(v.value_or(0));
  num(s.FrameFillColor);
  num(s.FrameLineColor);
  // An unset text is written as an empty line.
  line(SingleLine(s.FrameMarginText.value_or("")));
  line(SingleLine(s.FrameSpacingText.value_or("")));
  line(s.UseFrame ? "Checked" : "Unchecked");
  line("[Text]");
  line(SingleLine(s.Text.value_or("")));
  num(s.AnchorIndex);
  num(s.UserX);
  num(s.UserY);
  line(SingleLine(s.FontName.value_or("")));
  num(s.TextSize);
  std::string styles;
  if (s.FontBold) styles += "Bold ";
  if (s.FontItalic) styles += "Italic ";
  if (s.FontUnderline) styles += "Underline ";
  if (s.FontStrikeout) styles += "Strikeout ";
  // Each style word is followed by a space; with no style the line is empty.
  line(styles);
  num(s.TextColor);
  line("[Texture]");
  num(s.TextureIndex);
  num(s.TextureStrength);
  line("[Update]");
  flag(s.AutoUpdateCheck);
  line("[Preview]");
  flag(s.ShowPreview);
  line("[SaveParametersInFilename]");
  flag(s.SaveParametersInFilename);
  return out;
}

fs::path UserSettingsPath() {
  fs::path config;
  // XDG_CONFIG_HOME is used only when it is an absolute path; after it come HOME, then the
  // password entry's home folder, and with none of these the result is an empty path.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = fs::path(home) / ".config";
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
    config = fs::path(user->pw_dir) / ".config";
  } else {
    return {};
  }
  // With HOME set, this gives <home>/.config/Vellumine/Vellumine.ini.
  return config / "Vellumine" / kSettingsName;
}

// Order: the user file if it exists, else the file beside the executable if that exists, else the
// user path, which may be empty or may not exist yet; an error while checking counts as not
// existing.
fs::path SettingsPathToRead(const fs::path& executableDir) {
  const fs::path own = UserSettingsPath();
  std::error_code ec;
  if (!own.empty() && fs::exists(own, ec)) return own;
  const fs::path beside = executableDir / kSettingsName;
  if (fs::exists(beside, ec)) return beside;
  return own;
}
