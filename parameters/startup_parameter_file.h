// A parameter file given on the command line. Files written by "Save
// parameters" (they start with "[0]") are read as such; older files hold
// groups of five lines: a list text and four slider values per effect list
// item. Either way the file is checked whole before anything is applied.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "parameters/parameter_file.h"

struct TStartupParameterGroup {
  std::string ItemText;
  std::array<int, 4> Values{};
};

struct TStartupParameterReading {
  bool Ok = false;
  bool SavedLayout = false;  // the file starts with "[0]"
  TParameterFileContents Saved;  // when SavedLayout
  std::vector<TStartupParameterGroup> Groups;  // otherwise
  std::string Message;
};

// At most this many groups: one per effect list item.
inline constexpr int StartupParameterGroupLimit = EffectListCount;

TStartupParameterReading ParseStartupParameterFile(std::string_view text, std::string_view quotedName = {});

// Applies a sound reading: the saved layout as "Load parameters" does; the
// older layout by replacing list texts and the first four values of each
// effect (groups past the last effect set only their list text).
void ApplyStartupParameterFile(EffectSelection& selection, const TStartupParameterReading& reading);
