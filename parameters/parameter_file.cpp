/*
 * Reads, writes and applies parameter files. FormatParameterFile turns contents into CR LF lines,
 * and ParseParameterFile checks the whole text, reporting Ok only when every line is sound.
 * ApplyParameterFile copies the values into the EffectSelection and reselects its list item.
 * SaveParameterFile takes the selection's applied state and passes the text to WriteUserFile,
 * turning any exception into a message. LoadParameterFile caps the size, reads the bytes, parses,
 * and applies only after a clean parse, so a refused file leaves the selection as it was.
 */
#include "parameters/parameter_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "imageio/atomic_file.h"
#include "parameters/effect_selection.h"
#include "platform/file_messages.h"
#include "platform/text_lines.h"

namespace {

// Real parameter files are about a kilobyte; anything far larger is another
// kind of file and is not read into memory.
constexpr std::uintmax_t MaxParameterFileBytes = 1 << 20;

}  // namespace

// The name gets its leading space only when given, so an empty quotedName yields "The parameter
// file is incomplete: it has ...".
std::string IncompleteParameterFileMessage(std::string_view quotedName, const std::string& holds) {
  return "The parameter file" + (quotedName.empty() ? std::string() : " " + std::string(quotedName)) +
         " is incomplete: it has " + holds + ". No parameters were changed.";
}

std::string ParameterFileName(std::string_view chosen) {
  // Only the exact lowercase suffix counts, so "a.VLP" becomes "a.VLP.vlp". The size test runs
  // first so substr is never asked to start before the string's beginning.
  const bool hasExtension = chosen.size() >= ParameterFileExtension.size() &&
                            chosen.substr(chosen.size() - ParameterFileExtension.size()) == ParameterFileExtension;
  std::string name(chosen);
  if (!hasExtension) name += ParameterFileExtension;
  return name;
}

std::string FormatParameterFile(const TParameterFileContents& contents) {
  std::string text;
  text.reserve(ParameterFileLineCount * 6);
  // Per effect, a "[i]" header and then that effect's values, each on its own line; the list
  // position comes last.
  for (int i = 0; i < ParameterFileEffectCount; ++i) {
    text += "[" + std::to_string(i) + "]\r\n";
    for (int value : contents.Values[i]) text += std::to_string(value) + "\r\n";
  }
  text += std::to_string(contents.ListIndex) + "\r\n";
  return text;
}

TParameterFileReading ParseParameterFile(std::string_view text, std::string_view quotedName) {
  const std::vector<std::string_view> lines = SplitLines(text);
  TParameterFileReading reading;
  const std::string name = quotedName.empty() ? std::string("The parameter file") : std::string(quotedName);
  // Values a file lacks repeat its last one, but a file with none at all
  // (empty, or headers only) is no parameter file.
  if (std::none_of(lines.begin(), lines.end(), [](std::string_view l) { return ParseInteger(l).has_value(); })) {
    reading.Message = name + " holds no parameters.";
    return reading;
  }
  // A file with fewer lines than the format has is damaged, not an older
  // kind: taking it would spread its last value over every slider after it.
  if (lines.size() < static_cast<size_t>(ParameterFileLineCount)) {
    // For a 100-line file the message reads "it has 100 of its 175 lines".
    reading.Message = IncompleteParameterFileMessage(quotedName, std::to_string(lines.size()) + " of its " +
                                                                     std::to_string(ParameterFileLineCount) + " lines");
    return reading;
  }
  // The lowercase form for use mid-sentence, where `name` above starts a sentence.
  const std::string of = quotedName.empty() ? std::string("the parameter file") : std::string(quotedName);
  std::string_view current;
  size_t lineNumber = 0;  // 1-based number of the line `current` came from
  size_t next = 0;
  auto readLine = [&] {
    current = lines[next];
    lineNumber = ++next;
  };
  // A non-number stops the whole parse with the offending line quoted. Contents may then be partly
  // filled, but Ok stays false, so callers ignore them.
  auto readInteger = [&](int& into) {
    readLine();
    const std::optional<int> value = ParseInteger(current);
    if (!value) {
      reading.Message = "Line " + std::to_string(lineNumber) + " of " + of + " is not a whole number (" +
                        QuotedForMessage(current) + ")";
      reading.Message += ". No parameters were changed.";
      return false;
    }
    into = *value;
    return true;
  };

  // Headers are consumed but never checked, so values load by position whatever a header says.
  for (int i = 0; i < ParameterFileEffectCount; ++i) {
    readLine();  // the "[i]" header; its content does not matter
    for (int slot = 0; slot < SliderRowCount; ++slot)
      if (!readInteger(reading.Contents.Values[i][slot])) return reading;
  }
  int position = 0;
  if (!readInteger(position)) return reading;
  // The position must lie in NoListIndex..LastListIndex, where -1 means nothing selected; this
  // bound is what lets ApplyParameterFile index Items later.
  if (position < NoListIndex || position > LastListIndex) {
    reading.Message = "The effect list position " + std::to_string(position) + " on line " +
                      std::to_string(lineNumber) + " of " + of + " is not between -1 and " +
                      std::to_string(LastListIndex) + ". No parameters were changed.";
    return reading;
  }
  // Ok is set only here, after every line has passed, which makes a reading all or nothing.
  reading.Contents.ListIndex = position;
  reading.Ok = true;
  return reading;
}

TParameterFileContents ParameterFileContentsOf(const EffectSelection& selection) {
  TParameterFileContents contents;
  for (int i = 0; i < ParameterFileEffectCount; ++i) contents.Values[i] = selection.ParamValues[i];
  // The applied item, not one the mouse may be passing over in the open list.
  contents.ListIndex = selection.AppliedItem();
  return contents;
}

// Closes an open list first. Edit1Change runs only after the values and the selection are both in
// place, so it sees the loaded state.
void ApplyParameterFile(EffectSelection& selection, const TParameterFileContents& contents) {
  if (selection.ListVisible) selection.HideList();
  for (int i = 0; i < ParameterFileEffectCount; ++i) selection.ParamValues[i] = contents.Values[i];
  selection.SelectItem(contents.ListIndex);
  selection.Edit1Change();
  // Items is indexed only for a non-negative position, which ParseParameterFile has already
  // bounded by LastListIndex.
  selection.SetEdit1Text(contents.ListIndex < 0 ? std::string() : selection.Items[contents.ListIndex]);
}

// Restores ParamDefaults for every effect but leaves the current list selection as it is.
void ResetParameters(EffectSelection& selection) {
  if (selection.ListVisible) selection.HideList();
  selection.ParamValues = selection.ParamDefaults;
  selection.Edit1Change();
}

TParameterFileOutcome SaveParameterFile(const EffectSelection& selection, std::string_view chosenName) {
  TParameterFileOutcome outcome;
  // The path is set before the write, so a failed save still reports which file it meant.
  outcome.Path = ParameterFileName(chosenName);
  try {
    // Any std::exception from gathering, formatting or writing becomes the message, and Ok stays
    // false.
    WriteUserFile(outcome.Path, FormatParameterFile(ParameterFileContentsOf(selection)));
  } catch (const std::exception& e) {
    outcome.Message = "The parameters were not saved: " + std::string(e.what());
    return outcome;
  }
  outcome.Ok = true;
  return outcome;
}

TParameterFileOutcome LoadParameterFile(EffectSelection& selection, const std::string& path) {
  TParameterFileOutcome outcome;
  outcome.Path = path;
  std::string text;
  try {
    // Checked before ReadWholeFile, so a file over 1 << 20 bytes is refused without its contents
    // being read.
    if (RegularFileSize(path) > MaxParameterFileBytes) {
      outcome.Message = QuotedFileName(path) + " is not a parameter file: it is far too large.";
      return outcome;
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    text.assign(bytes.begin(), bytes.end());
  } catch (const std::system_error& e) {
    // A missing file gets the short FileNotFoundMessage; other system errors are worded by
    // ReadFailureMessage. Exceptions of other types are not caught here.
    outcome.Message = e.code() == std::errc::no_such_file_or_directory
                          ? std::string(FileNotFoundMessage)
                          : ReadFailureMessage(e, path, TUserFileKind::ParameterFile);
    return outcome;
  }
  // The file is parsed in full before anything is applied, so a bad file changes nothing in the
  // selection.
  const TParameterFileReading reading = ParseParameterFile(text, QuotedFileName(path));
  if (!reading.Ok) {
    outcome.Message = reading.Message;
    return outcome;
  }
  ApplyParameterFile(selection, reading.Contents);
  outcome.Ok = true;
  return outcome;
}
