// The thirty effects as the windows see them: their place in the effect
// list, the slider rows each one shows, the rows' captions, ranges and
// defaults, read off the effects' own descriptions (one beside each effect's
// routines in imaging/effects/). Plain data and functions, no widgets, so
// that the parameters window, the preview, the dispatcher, scripts and
// parameter files all read the same table and can be tested headless.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "imaging/effects/effect_description.h"

// One of the thirty effects, 0..29.
using TEffectId = int;
// A position in the effect list, 0..35 (-1: nothing selected).
using EffectListIndex = int;

constexpr int EffectCount = 30;
constexpr int EffectListCount = 36;
constexpr int HeadingCount = 6;
constexpr EffectListIndex NoListIndex = -1;
// The effect chosen by any list position that names no effect.
constexpr TEffectId NoFilterEffect = 14;
// The merge effect and the list positions its equal-size rule moves to.
constexpr TEffectId MergeEffect = 13;
constexpr EffectListIndex MergeItem = 33;
constexpr EffectListIndex MergeFallbackItem = 35;
constexpr EffectListIndex MergeFallbackItemUp = 31;
constexpr EffectListIndex LastListIndex = EffectListCount - 1;
// Height of one list line in pixels, for turning a pointer position into an item.
constexpr int EffectListItemHeight = 13;

struct TEffectCatalogueEntry {
  TEffectId Id;
  EffectListIndex Item;
  // The language line the list text is taken from (derived texts build on it).
  int TextLine;
  // The main window's render method the dispatcher calls for this effect.
  const char* Method;
  // Indexed by slot (row n is slot n-1): whether the row is shown.
  std::array<bool, SliderRowCount> ShownRows;
  // Indexed by slot: the caption's language line, hidden rows included.
  std::array<int, SliderRowCount> CaptionLines;
  // Indexed by slot: ParamDefaults.
  std::array<int, SliderRowCount> Defaults;
  // Indexed by slot: the range the row takes while the effect is chosen.
  std::array<TSliderRange, SliderRowCount> Ranges;
};

// The catalogue's row of one description.
TEffectCatalogueEntry CatalogueEntryOf(const TEffectDescription& effect);

// One row per TEffectId, in id order.
extern const std::array<TEffectCatalogueEntry, EffectCount> EffectCatalogue;

struct TEffectListHeading {
  EffectListIndex Item;
  int TextLine;
};
extern const std::array<TEffectListHeading, HeadingCount> EffectListHeadings;

bool IsEffectListHeading(EffectListIndex item);
// The effect a list position chooses: headings and unknown positions give 14.
TEffectId EffectForListIndex(EffectListIndex item);
// The list position of an effect; NoListIndex for an id outside 0..29.
EffectListIndex ListIndexForEffect(TEffectId id);
// Headings above a position: the thumbnail pop-up's image is item minus this.
int HeadingsAbove(EffectListIndex item);
int ThumbnailImageIndex(EffectListIndex item);

// The range a slot's row takes while the effect is chosen.
TSliderRange SliderRowRange(TEffectId id, int slot);

// Per-effect slider values, defaults and captions, indexed [effect id][slot].
using ParamTable = std::array<std::array<int, SliderRowCount>, EffectCount>;
using CaptionTable = std::array<std::array<std::string, SliderRowCount>, EffectCount>;

ParamTable CatalogueDefaults();

// A language table seen through one line at a time; a line the table does not
// have reads as the empty text.
using TLanguageLines = std::function<std::string(int line)>;

// A line of the English table (the empty text past its end).
std::string EnglishCatalogueLine(int line);
TLanguageLines EnglishCatalogueLines();

// The text of one list position in the given language (headings included).
std::string EffectListText(EffectListIndex item, const TLanguageLines& lines);
std::array<std::string, EffectListCount> EffectListTexts(const TLanguageLines& lines);
// The caption texts of every effect's rows, hidden rows included.
CaptionTable CatalogueCaptions(const TLanguageLines& lines);

// How the owner-drawn list shows an item: headings as they are, effect items
// indented behind a small arrow.
std::string EffectListDisplayText(EffectListIndex item, std::string_view text);

struct TListItemColours {
  std::array<int, 3> Background;  // red, green, blue
  std::array<int, 3> Text;
};
// Colours of one list line; lightStyle is true while "Slate" or "Obsidian"
// is the active window style.
TListItemColours EffectListColours(bool lightStyle, bool selected, bool greyed);

// Drops the last character (not byte) of a UTF-8 text.
std::string WithoutLastCharacter(std::string_view text);
