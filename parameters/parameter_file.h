// Parameter files (.vlp): the slider values of effects 0..28 and the chosen
// list position as 175 text lines. The text functions are pure; loading
// validates the whole file first and then applies all of it or nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "parameters/effect_catalogue.h"

class EffectSelection;

// Effect 29 has no block: files predate it, and readers count on 175 lines.
constexpr int ParameterFileEffectCount = 29;
constexpr int ParameterFileLineCount = ParameterFileEffectCount * 6 + 1;
inline constexpr std::string_view ParameterFileExtension = ".vlp";
inline constexpr std::string_view DefaultParameterFileName = "Params.vlp";
inline constexpr std::string_view FileNotFoundMessage = "File not found";

using ParameterFileValues = std::array<std::array<int, SliderRowCount>, ParameterFileEffectCount>;

struct TParameterFileContents {
  ParameterFileValues Values{};
  // -1: nothing selected.
  EffectListIndex ListIndex = NoListIndex;
};

// "The parameter file "x.vlp" is incomplete: it has <holds>. No parameters
// were changed."; the file unnamed when quotedName is empty.
std::string IncompleteParameterFileMessage(std::string_view quotedName, const std::string& holds);

// The chosen name with ".vlp" appended unless it already ends in exactly
// ".vlp" (case-sensitive).
std::string ParameterFileName(std::string_view chosen);

// The file's text, every line ended by CR LF.
std::string FormatParameterFile(const TParameterFileContents& contents);

struct TParameterFileReading {
  bool Ok = false;
  TParameterFileContents Contents;
  std::string Message;  // why the text was refused
};
// Reads lines ended by LF or CR LF. A file with fewer lines than the format
// has is refused as incomplete, and so is one without a single value line.
// Messages name the file by quotedName ("the parameter file" when empty).
TParameterFileReading ParseParameterFile(std::string_view text, std::string_view quotedName = {});

// What a save of the chooser's state writes.
TParameterFileContents ParameterFileContentsOf(const EffectSelection& selection);
// Takes the values, selects the list position, applies it and names it in Edit1.
void ApplyParameterFile(EffectSelection& selection, const TParameterFileContents& contents);
// Every effect back to its defaults, then the selected item applied again.
void ResetParameters(EffectSelection& selection);

struct TParameterFileOutcome {
  bool Ok = false;
  std::string Path;     // the file written or read
  std::string Message;  // for the message box when !Ok
};
// Writes under the name rule, through a temporary renamed over the target,
// so a failed save leaves any earlier file intact.
TParameterFileOutcome SaveParameterFile(const EffectSelection& selection, std::string_view chosenName);
// Leaves the chooser untouched unless the whole file is sound.
TParameterFileOutcome LoadParameterFile(EffectSelection& selection, const std::string& path);
