#include "parameters/effect_catalogue.h"

#include <algorithm>

#include "languages/language_text.h"

namespace {

constexpr bool Y = true;
constexpr bool N = false;
constexpr int NC = NoCaptionLine;

}  // namespace

// clang-format off
const std::array<TEffectCatalogueEntry, EffectCount> EffectCatalogue = {{
  { 0,  1,  82, "TForm1.ProcessPencilSketch",        {Y, Y, Y, Y, Y}, {43, 44, 45, 46, 47},  {25, 100, 80, 160, 25}},
  { 1,  2,  83, "TForm1.ProcessSobelFilter",         {Y, Y, Y, Y, N}, {43, 44, 48, 46, NC},  {7, 127, 30, 127, 0}},
  { 2,  3,  84, "TForm1.ProcessColourSobel",         {Y, Y, Y, Y, Y}, {43, 44, 48, 46, 45},  {10, 200, 20, 50, 50}},
  { 3,  8,  87, "TForm1.ProcessPenandInkSketch",     {Y, Y, N, Y, N}, {43, 44, 45, 46, NC},  {50, 50, 90, 110, 0}},
  { 4, 11,  89, "TForm1.ProcessPainting",            {Y, Y, Y, Y, Y}, {49, 44, 50, 46, 55},  {90, 110, 25, 140, 50}},
  { 5, 12,  90, "TForm1.ProcessPainting2",           {Y, Y, Y, Y, N}, {49, 51, 50, 46, NC},  {35, 255, 30, 140, 0}},
  { 6, 13,  91, "TForm1.ProcessPainting3",           {Y, Y, Y, Y, N}, {49, 52, 50, 46, NC},  {35, 5, 30, 140, 0}},
  { 7, 14,  92, "TForm1.ProcessPainting4",           {Y, Y, Y, Y, N}, {50, 53, 45, 46, NC},  {5, 30, 60, 140, 0}},
  { 8, 15,  93, "TForm1.ProcessRegionGrowing",       {Y, Y, Y, Y, Y}, {50, 54, 45, 46, 55},  {200, 10, 60, 160, 70}},
  { 9, 16,  94, "TForm1.ProcessRegionGrowing",       {Y, Y, Y, Y, Y}, {50, 54, 45, 46, 55},  {200, 10, 60, 140, 50}},
  {10, 22,  97, "TForm1.ProcessColouredSquares",     {Y, Y, Y, Y, Y}, {56, 57, 45, 58, 59},  {65, 100, 55, 15, 180}},
  {11, 23,  98, "TForm1.ProcessColouredCircles",     {Y, Y, Y, Y, Y}, {56, 60, 45, 61, 62},  {65, 100, 55, 15, 180}},
  {12, 31, 102, "TForm1.ProcessVivify",              {Y, Y, Y, Y, Y}, {43, 44, 45, 46, 47},  {35, 100, 55, 128, 20}},
  {13, 33, 104, "TForm1.ProcessAlphaBlend",          {Y, Y, Y, N, N}, {63, 228, 46, 46, 46}, {127, 0, 50, 0, 0}},
  {14, 35, 106, "TForm1.ProcessNoFilter",            {N, N, N, N, N}, {NC, NC, NC, NC, NC},  {200, 10, 60, 160, 70}},
  {15, 17,  95, "TForm1.ProcessRandomStrokes",       {Y, Y, Y, Y, Y}, {64, 65, 66, 44, 67},  {10, 200, 50, 30, 190}},
  {16,  4,  85, "TForm1.ProcessPencilStrokes",       {Y, Y, Y, Y, Y}, {68, 69, 70, 44, 71},  {0, 200, 20, 100, 200}},
  {17, 24,  99, "TForm1.ProcessCartoonify",          {Y, Y, Y, Y, Y}, {50, 54, 46, 44, 45},  {225, 70, 55, 220, 127}},
  {18, 25, 100, "TForm1.ProcessColourInk",           {Y, Y, Y, Y, N}, {49, 44, 50, 46, NC},  {30, 30, 10, 127, 0}},
  {19, 32, 103, "TForm1.ProcessSepia",               {Y, Y, Y, Y, Y}, {50, 72, 73, 74, 46},  {255, 127, 50, 220, 140}},
  {20, 18, 199, "TForm1.ProcessExpressivePainting",  {Y, Y, Y, Y, Y}, {65, 66, 67, 47, 200}, {50, 25, 70, 85, 215}},
  {21,  9,  87, "TForm1.ProcessPenandInkSketch2",    {Y, Y, Y, N, N}, {200, 46, 54, 54, 54}, {40, 160, 40, 0, 0}},
  {22, 26, 206, "TForm1.ProcessRandomPolygons",      {Y, Y, Y, Y, Y}, {56, 70, 47, 61, 62},  {100, 80, 30, 25, 130}},
  {23,  5,  82, "TForm1.ProcessNewPencilSketch",     {Y, Y, Y, Y, Y}, {43, 70, 48, 56, 45},  {20, 100, 25, 10, 140}},
  {24,  6,  82, "TForm1.ProcessPencilSketch5",       {Y, Y, Y, Y, Y}, {43, 44, 63, 46, 45},  {50, 150, 25, 128, 200}},
  {25, 27, 206, "TForm1.ProcessShadedTriangles",     {Y, Y, Y, Y, Y}, {56, 70, 47, 61, 62},  {130, 100, 10, 15, 180}},
  {26, 28, 230, "TForm1.ProcessHalfToneLines",       {Y, Y, Y, N, N}, {56, 231, 45, 45, 45}, {12, 45, 100, 0, 0}},
  {27, 19,  89, "TForm1.ProcessPainting9",           {Y, Y, Y, Y, Y}, {70, 52, 51, 44, 46},  {7, 170, 90, 127, 10}},
  {28, 20,  95, "TForm1.ProcessPainting10",          {Y, Y, Y, Y, Y}, {64, 70, 56, 50, 161}, {50, 50, 50, 130, 130}},
  {29, 29, 237, "TForm1.ProcessAbstract",            {Y, Y, Y, Y, Y}, {62, 70, 45, 46, 47},  {150, 15, 55, 127, 127}},
}};

const std::array<TEffectListHeading, HeadingCount> EffectListHeadings = {{
  {0, 81}, {7, 86}, {10, 88}, {21, 96}, {30, 101}, {34, 105},
}};
// clang-format on

bool IsEffectListHeading(EffectListIndex item) {
  return std::any_of(EffectListHeadings.begin(), EffectListHeadings.end(),
                     [item](const TEffectListHeading& h) { return h.Item == item; });
}

TEffectId EffectForListIndex(EffectListIndex item) {
  for (const TEffectCatalogueEntry& e : EffectCatalogue)
    if (e.Item == item) return e.Id;
  return NoFilterEffect;
}

EffectListIndex ListIndexForEffect(TEffectId id) {
  if (id < 0 || id >= EffectCount) return NoListIndex;
  return EffectCatalogue[id].Item;
}

int HeadingsAbove(EffectListIndex item) {
  return static_cast<int>(std::count_if(EffectListHeadings.begin(), EffectListHeadings.end(),
                                        [item](const TEffectListHeading& h) { return h.Item < item; }));
}

int ThumbnailImageIndex(EffectListIndex item) { return item - HeadingsAbove(item); }

TSliderRange SliderRowRange(TEffectId id, int slot) {
  switch (slot) {
    case 0:
      return id == 7 ? TSliderRange{0, 10, 1} : TSliderRange{0, 255, 5};
    case 1:
      if (id == 6) return {1, 10, 1};
      if (id == 26) return {0, 360, 7};
      return {0, 255, 5};
    case 2:
      return {0, 100, 5};
    default:
      return {0, 255, 5};
  }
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
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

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
  if (greyed) c.Text = {128, 128, 128};
  return c;
}
