/*
 * Parses a command-line parameter file into a reading and applies that reading in a separate step.
 * Parsing stops at the first problem with a message and leaves Ok false, so applying changes
 * nothing unless the whole text was sound. A first line of "[0]" hands the text to the
 * saved-parameter parser; otherwise the lines are taken in groups of five.
 */
#include "parameters/startup_parameter_file.h"

#include <algorithm>

#include "parameters/effect_selection.h"
#include "platform/text_lines.h"

TStartupParameterReading ParseStartupParameterFile(std::string_view text, std::string_view quotedName) {
  TStartupParameterReading r;
  const std::vector<std::string_view> lines = SplitLines(text);
  const std::string of = quotedName.empty() ? std::string("the parameter file") : std::string(quotedName);
  // A text in which no line parses as a whole number, an empty one included, is rejected before
  // its layout is examined.
  if (std::none_of(lines.begin(), lines.end(), [](std::string_view l) { return ParseInteger(l).has_value(); })) {
    r.Message = (quotedName.empty() ? std::string("The parameter file") : of) + " holds no parameters.";
    return r;
  }
  if (!lines.empty() && lines[0] == "[0]") {
    TParameterFileReading saved = ParseParameterFile(text, quotedName);
    r.SavedLayout = true;
    r.Ok = saved.Ok;
    r.Saved = saved.Contents;
    r.Message = saved.Message;
    return r;
  }
  for (size_t first = 0; first < lines.size(); first += 5) {
    const size_t group = first / 5;
    if (group >= static_cast<size_t>(StartupParameterGroupLimit)) {
      r.Message = (quotedName.empty() ? std::string("The parameter file") : of) + " has more than " + std::to_string(StartupParameterGroupLimit) +
                  " groups. No parameters were changed.";
      return r;
    }
    // For example, 12 lines leave 2 lines for the third group, which gives "2 of the 5 lines of
    // its last group".
    if (lines.size() - first < 5) {
      r.Message = IncompleteParameterFileMessage(
          quotedName, std::to_string(lines.size() - first) + " of the 5 lines of its last group");
      return r;
    }
    TStartupParameterGroup g;
    g.ItemText = std::string(lines[first]);
    for (size_t k = 0; k < 4; ++k) {
      const size_t line = first + 1 + k;
      const std::string_view value = line < lines.size() ? lines[line] : std::string_view();
      const std::optional<int> parsed = ParseInteger(value);
      if (parsed) g.Values[k] = *parsed;
      if (!parsed) {
        r.Message = "Line " + std::to_string(line + 1) + " of " + of + " is not a whole number (" +
                    QuotedForMessage(value) + "). No parameters were changed.";
        return r;
      }
    }
    r.Groups.push_back(std::move(g));
  }
  r.Ok = true;
  return r;
}

void ApplyStartupParameterFile(EffectSelection& selection, const TStartupParameterReading& reading) {
  if (!reading.Ok) return;
  if (reading.SavedLayout) {
    ApplyParameterFile(selection, reading.Saved);
    return;
  }
  for (size_t n = 0; n < reading.Groups.size(); ++n) {
    const TStartupParameterGroup& g = reading.Groups[n];
    selection.Items[n] = g.ItemText;
    // Groups beyond ParamValues set only their list text.
    if (n < selection.ParamValues.size())
      for (size_t k = 0; k < g.Values.size(); ++k) selection.ParamValues[n][k] = g.Values[k];
  }
  // The list-changed hook runs once, after all the groups have been written.
  if (selection.Hooks.ListChanged) selection.Hooks.ListChanged();
}
