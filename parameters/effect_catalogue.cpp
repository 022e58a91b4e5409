/*
 * Builds the effect tables from the preview chains: each chain row's effect description becomes a
 * catalogue entry at its id, holding its list position, language lines, shown rows, defaults and
 * ranges. The list's layout adds six fixed heading positions. The remaining functions map between
 * list positions, effect ids and thumbnail indexes, and build the list texts and slider captions
 * from a language-lines callback. EffectCatalogue is filled once, when the program's globals are
 * initialised.
 */
#include "parameters/effect_catalogue.h"

#include <algorithm>

#include "languages/language_text.h"
#include "parameters/preview_chains.h"

TEffectCatalogueEntry CatalogueEntryOf(const TEffectDescription& effect) {
  TEffectCatalogueEntry e{effect.Id, effect.Item, effect.TextLine, effect.Method, {}, {}, {}, {}};
  for (int slot = 0; slot < SliderRowCount; ++slot) {
    const TSliderRowDescription& row = effect.Rows[slot];
    e.ShownRows[slot] = row.Shown();
    e.CaptionLines[slot] = row.CaptionLine;
    e.Defaults[slot] = row.Default;
    e.Ranges[slot] = row.Range;
  }
  return e;
}

namespace {

// The live preview's table lists every effect in id order.
std::array<TEffectCatalogueEntry, EffectCount> CatalogueOfTheEffects() {
  std::array<TEffectCatalogueEntry, EffectCount> catalogue{};
  // Ids that no chain row names keep value-initialised entries. If two rows name the same id, the
  // later one wins.
  for (const TPreviewChainRow& row : PreviewChains()) catalogue[row.Id] = CatalogueEntryOf(*row.Effect);
  return catalogue;
}

}  // namespace

const std::array<TEffectCatalogueEntry, EffectCount> EffectCatalogue = CatalogueOfTheEffects();

// clang-format off
const std::array<TEffectListHeading, HeadingCount> EffectListHeadings = {{
  {0, 81}, {7, 86}, {10, 88}, {21, 96}, {30, 101}, {34, 105},
}};
// clang-format on

bool IsEffectListHeading(EffectListIndex item) {
  return std::any_of(EffectListHeadings.begin(), EffectListHeadings.end(),
                     [item](const TEffectListHeading& h) { return h.Item == item; });
}

TEffectId EffectForListIndex(EffectListIndex item) {
  // This is a linear search. Headings and positions that no entry claims give NoFilterEffect.
  for (const TEffectCatalogueEntry& e : EffectCatalogue)
    if (e.Item == item) return e.Id;
  return NoFilterEffect;
}

EffectListIndex ListIndexForEffect(TEffectId id) {
  if (id < 0 || id >= EffectCount) return NoListIndex;
  return EffectCatalogue[id].Item;
}

int HeadingsAbove(EffectListIndex item) {
  // This counts headings strictly above the item. Item 8 has the headings at 0 and 7 above it, so
  // its thumbnail is 8 - 2 = 6, matching ItemOfSample.
  return static_cast<int>(std::count_if(EffectListHeadings.begin(), EffectListHeadings.end(),
                                        [item](const TEffectListHeading& h) { return h.Item < item; }));
}

int ThumbnailImageIndex(EffectListIndex item) { return item - HeadingsAbove(item); }

TSliderRange SliderRowRange(TEffectId id, int slot) {
  // A bad slot gives ByteRange. A bad id gives PercentRange for slot 2 and ByteRange otherwise.
  if (slot < 0 || slot >= SliderRowCount) return ByteRange;
  if (id < 0 || id >= EffectCount) return slot == 2 ? PercentRange : ByteRange;
  return EffectCatalogue[id].Ranges[slot];
}

ParamTable CatalogueDefaults() {
  ParamTable t{};
  for (const TEffectCatalogueEntry& e : EffectCatalogue) t[e.Id] = e.Defaults;
  return t;
}

std::string EnglishCatalogueLine(int line) {
  // The catalogue reads none of the address lines: the table without an address will do.
  static const TLanguageText english = EmbeddedLanguageText("English", QString());
  return english.Line(line).toStdString();
}

TLanguageLines EnglishCatalogueLines() { return EnglishCatalogueLine; }

std::string WithoutLastCharacter(std::string_view text) {
  size_t n = text.size();
  // Step back over UTF-8 continuation bytes to the start of the last character.
  while (n > 0 && (static_cast<unsigned char>(text[n - 1]) & 0xC0) == 0x80) --n;
  if (n > 0) --n;
  return std::string(text.substr(0, n));
}

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never scanned again: "7 and 7"
  // with "10" gives "10 and 10".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// An empty callback yields empty text for every line.
std::string Line(const TLanguageLines& lines, int line) { return lines ? lines(line) : std::string(); }

// The language line each plain list position shows.
int ListLine(EffectListIndex item) {
  if (item >= 0 && item <= 4) return 81 + item;
  if (item == 7 || item == 8) return 79 + item;
  if (item >= 10 && item <= 17) return 78 + item;
  if (item == 18) return 199;
  if (item >= 21 && item <= 25) return 75 + item;
  if (item == 26) return 206;
  if (item == 28) return 230;
  if (item == 29) return 237;
  if (item >= 30 && item <= 34) return 71 + item;
  return -1;
}

}  // namespace

std::string EffectListText(EffectListIndex item, const TLanguageLines& lines) {
  switch (item) {
    case 5: return WithoutLastCharacter(Line(lines, 82)) + "4";
    case 6: return WithoutLastCharacter(Line(lines, 82)) + "5";
    case 9: return WithoutLastCharacter(Line(lines, 87)) + "2";
    case 19: return ReplaceAll(Line(lines, 89), "1", "9");
    case 20: return ReplaceAll(Line(lines, 95), "7", "10");
    case 27: return Line(lines, 206) + " 2";
    case 35: return Line(lines, 106) + std::string(53, ' ');
    default: {
      const int line = ListLine(item);
      return line < 0 ? std::string() : Line(lines, line);
    }
  }
}

std::array<std::string, EffectListCount> EffectListTexts(const TLanguageLines& lines) {
  std::array<std::string, EffectListCount> texts;
  for (int i = 0; i < EffectListCount; ++i) texts[i] = EffectListText(i, lines);
  return texts;
}

CaptionTable CatalogueCaptions(const TLanguageLines& lines) {
  CaptionTable t;
  for (const TEffectCatalogueEntry& e : EffectCatalogue)
    for (int slot = 0; slot < SliderRowCount; ++slot)
      t[e.Id][slot] = e.CaptionLines[slot] == NoCaptionLine ? std::string() : Line(lines, e.CaptionLines[slot]);
  return t;
}

std::string EffectListDisplayText(EffectListIndex item, std::string_view text) {
  // Headings are shown as they are, and every other item is indented behind "     >  ".
  if (IsEffectListHeading(item)) return std::string(text);
  return "     >  " + std::string(text);
}

TListItemColours EffectListColours(bool lightStyle, bool selected, bool greyed) {
  TListItemColours c{};
  if (lightStyle) {
    c.Background = selected ? std::array<int, 3>{102, 187, 255} : std::array<int, 3>{255, 255, 255};
    c.Text = {0, 0, 0};
  } else {
    c.Background = selected ? std::array<int, 3>{51, 153, 255} : std::array<int, 3>{35, 35, 35};
    c.Text = selected ? std::array<int, 3>{255, 255, 255} : std::array<int, 3>{192, 192, 192};
  }
  // Greyed text overrides the text colour in both styles; the background still shows the
  // selection.
  if (greyed) c.Text = {128, 128, 128};
  return c;
}
