#include "parameters/effect_catalogue.h"

#include <algorithm>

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
  switch (line) {
    case 42: return "Drawing parameters";
    case 43: return "Edge threshold";
    case 44: return "Edge intensity";
    case 45: return "Color intensity";
    case 46: return "Darken/Lighten";
    case 47: return "Level of contrast";
    case 48: return "Stroke length";
    case 49: return "Color blending ";
    case 50: return "Strength of effect";
    case 51: return "Precision of paintbrush";
    case 52: return "Size of paintbrush";
    case 53: return "Contrast enhancement ";
    case 54: return "Image simplification";
    case 55: return "Brushstrokes intensity";
    case 56: return "Level of abstraction";
    case 57: return "Number of squares";
    case 58: return "Minimum square size";
    case 59: return "Maximum square size";
    case 60: return "Number of circles";
    case 61: return "Minimum radius";
    case 62: return "Maximum radius";
    case 63: return "Blending intensity";
    case 64: return "Minimum brush size";
    case 65: return "Maximum brush size";
    case 66: return "Number of brushstrokes";
    case 67: return "Brushstroke precision";
    case 68: return "Minimum stroke size";
    case 69: return "Maximum stroke size";
    case 70: return "Number of iterations";
    case 71: return "Filter precision";
    case 72: return "Blur strength";
    case 73: return "Old paper defects";
    case 74: return "Sepia coloring";
    case 75: return "Drawing style";
    case 76: return "Soften edges";
    case 77: return "Texture";
    case 78: return "Add a frame";
    case 79: return "Add text";
    case 80: return "Draw!";
    case 81: return "Pencil sketch effects";
    case 82: return "Pencil sketch 1";
    case 83: return "Pencil sketch 2 (b&w)";
    case 84: return "Pencil sketch 3 (color)";
    case 85: return "Oil pastel sketch (color)";
    case 86: return "Pen & Ink sketch effects";
    case 87: return "Pen & Ink sketch 1";
    case 88: return "Painting effects";
    case 89: return "Painting 1 (watercolor)";
    case 90: return "Painting 2 (bilateral filter)";
    case 91: return "Painting 3 (median + bilateral filter)";
    case 92: return "Painting 4 (recursive median filter)";
    case 93: return "Painting 5 (watercolor)";
    case 94: return "Painting 6 (oil painting)";
    case 95: return "Painting 7 (brushstrokes)";
    case 96: return "Stylized effects";
    case 97: return "Pixelation";
    case 98: return "Colored dots";
    case 99: return "Cartoon 1";
    case 100: return "Cartoon 2";
    case 101: return "Miscellaneous effects";
    case 102: return "Vivify photo";
    case 103: return "Vintage photo";
    case 104: return "Merge source and result images";
    case 105: return "No effect";
    case 106: return "Frame, texture and text only";
    case 107: return "Strength...";
    case 108: return "Light texture ";
    case 109: return "Normal texture";
    case 110: return "Strong texture";
    case 111: return "Load parameters";
    case 112: return "Save parameters";
    case 113: return "Reset parameters";
    case 114: return "Vellumine parameter files (*.vlp)|*.vlp";
    case 126: return "Print preview ";
    case 128: return "Image scale ";
    case 129: return "Vertical ";
    case 130: return "Horizontal ";
    case 132: return "Full page ";
    case 133: return "Center image ";
    case 134: return "User-defined position ";
    case 137: return "Cancel";
    case 153: return "Resize source image";
    case 154: return "Width ";
    case 155: return "Height ";
    case 156: return "Keep image ratio ";
    case 157: return "Desktop size ";
    case 158: return "Source image modifications";
    case 159: return "Luminosity ";
    case 160: return "Contrast ";
    case 161: return "Saturation";
    case 162: return "Blur/Sharpen ";
    case 163: return "Simplification (median filter) ";
    case 164: return "Reset values";
    case 165: return "Apply changes";
    case 176: return "Load custom brush";
    case 177: return "Reset brush";
    case 199: return "Painting 8 (expressive brushstrokes)";
    case 200: return "Level of details";
    case 203: return "Manual brush";
    case 206: return "Emergence";
    case 228: return "Multiplication";
    case 230: return "Linear halftoning";
    case 231: return "Angle";
    case 237: return "Abstract";
    default: return {};
  }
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
