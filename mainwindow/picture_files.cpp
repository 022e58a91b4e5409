/*
 * Holds the window-free rules of the main window's file handling: classifying the first start-up
 * argument, naming a downloaded picture's kind from its first bytes, and building the names
 * proposed when saving. Lower-casing is byte-wise ASCII. LowerExtension takes the last dot that
 * follows the last '/'. Proposed names pass their borrowed parts through SafeNamePart and end with
 * ForceJpgExtension, which relies on that extension rule and on DropLastChars counting UTF-8 code
 * points.
 */
#include "mainwindow/picture_files.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The string less its last n characters (UTF-8 code points, not bytes).
std::string DropLastChars(std::string_view s, int n) {
  // Each step backs over one character's trailing continuation bytes and its lead byte; asking for
  // more characters than exist yields an empty string. "photo.jpg" with n = 4 gives "photo".
  size_t end = s.size();
  while (n-- > 0 && end > 0) {
    --end;
    while (end > 0 && IsContinuationByte(s[end])) --end;
  }
  return std::string(s.substr(0, end));
}

bool EndsWithLower(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && Lower(name.substr(name.size() - suffix.size())) == suffix;
}

// The extension rule of the proposed names: none gets ".jpg" appended, one
// has its last four characters replaced by ".jpg".
std::string ForceJpgExtension(const std::string& name) {
  // "photo.bmp" becomes "photo.jpg"; "photo" becomes "photo.jpg".
  if (LowerExtension(name).empty()) return name + ".jpg";
  return DropLastChars(name, 4) + ".jpg";
}

}  // namespace

TStartupArgument ClassifyStartupArgument(std::string_view argument) {
  if (argument.empty()) return TStartupArgument::None;
  if (argument == "-silent") return TStartupArgument::Silent;
  if (argument.size() >= 7 && Lower(argument.substr(0, 7)) == "http://") return TStartupArgument::Download;
  const std::string ext = LowerExtension(argument);
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".png") return TStartupArgument::Picture;
  if (ext == ".vlp") return TStartupArgument::ParameterFile;
  if (ext == ".vls") return TStartupArgument::Script;
  return TStartupArgument::Ignored;
}

std::optional<TPictureKind> SniffPictureKind(std::span<const uint8_t> b) {
  // The first matching test wins; input too short for every test gives nullopt.
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return TPictureKind::Bmp;
  if (b.size() >= 3 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return TPictureKind::Gif;
  // This test looks only at bytes 1 to 3; byte 0 may be anything.
  if (b.size() >= 4 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return TPictureKind::Png;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) return TPictureKind::Jpeg;
  return std::nullopt;
}

std::string LowerExtension(std::string_view name) {
  // "a/b.JPG" gives ".jpg"; "dir.v2/file" gives empty because its dot precedes the slash; "name."
  // gives "."; a backslash is not treated as a separator.
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return Lower(name.substr(dot));
}

std::string SafeNamePart(std::string_view part) {
  std::string out;
  for (char c : part) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes above 0x7F are kept, so UTF-8 characters in a name survive.
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) continue;
    out += c;
  }
  return out;
}

std::string ProposedSaveName(std::string_view sourceName, bool saveParametersInFilename, std::string_view effectName,
                             const std::array<int, 5>& sliderValues) {
  // An empty or default source name proposes the default name.
  const bool named = !sourceName.empty() && sourceName != DefaultPictureName;
  std::string proposed;
  if (named) {
    // The source name's last four characters are dropped before sanitizing, so "beach.png" gives
    // the base "beach".
    const std::string base = SafeNamePart(DropLastChars(sourceName, 4));
    if (saveParametersInFilename) {
      // This name never has an extension of its own: a dot in the source or
      // effect name must not make the extension rule cut the slider values.
      proposed = "Vellumine_" + base + "_" + SafeNamePart(effectName);
      for (int v : sliderValues) proposed += "_" + std::to_string(v);
      return proposed + ".jpg";
    } else {
      // This name already ends in ".jpg", so ForceJpgExtension below leaves it as it is.
      proposed = base + "_Vellumine" + ".jpg";
    }
  } else {
    proposed = std::string(DefaultPictureName) + ".jpg";
  }
  return ForceJpgExtension(proposed);
}

std::string ProposedInProgressName(int progressPosition, std::string_view sourceName) {
  const bool named = !sourceName.empty() && sourceName != DefaultPictureName;
  // The named case keeps the source's extension for ForceJpgExtension to replace: "beach.png" at
  // position 40 gives "Vellumine 40 beach.jpg".
  const std::string proposed =
      named ? "Vellumine " + std::to_string(progressPosition) + " " + SafeNamePart(sourceName)
            : std::string(DefaultPictureName) + " " + std::to_string(progressPosition) + ".jpg";
  return ForceJpgExtension(proposed);
}

std::string WithSaveExtension(std::string_view chosenName, TPictureKind kind) {
  std::string name(chosenName);
  // The comparison ignores case, so "PHOTO.JPG" gets nothing added; a GIF kind gets no extension
  // at all.
  if (kind == TPictureKind::Jpeg && !EndsWithLower(name, ".jpg")) name += ".jpg";
  if (kind == TPictureKind::Png && !EndsWithLower(name, ".png")) name += ".png";
  // Opening goes by the extension: a bare name could not be opened again.
  if (kind == TPictureKind::Bmp && LowerExtension(name).empty()) name += ".bmp";
  return name;
}
