/*
 * Checks the effect catalogue against expectations written out here: which effect each list
 * position holds and back, which positions are headings, each slider row's range and default, the
 * English list texts and captions, texts derived from another language's lines, thumbnail
 * numbering, the list's display text and colours. The last two tests check SliderRow's clamping
 * and change notification on their own. Each test only calls catalogue functions and compares with
 * constants, so the tests do not depend on one another's order.
 */
#include "parameters/effect_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "parameters/slider_row.h"

namespace {

// The six list positions that are headings; the list has 36 positions, so 30 hold effects.
const std::set<int> kHeadings = {0, 7, 10, 21, 30, 34};

// List position -> effect, written out independently of the catalogue table.
const std::map<int, int> kEffectAtItem = {
    {1, 0},   {2, 1},   {3, 2},   {4, 16},  {5, 23},  {6, 24},  {8, 3},   {9, 21},  {11, 4},  {12, 5},
    {13, 6},  {14, 7},  {15, 8},  {16, 9},  {17, 15}, {18, 20}, {19, 27}, {20, 28}, {22, 10}, {23, 11},
    {24, 17}, {25, 18}, {26, 22}, {27, 25}, {28, 26}, {29, 29}, {31, 12}, {32, 19}, {33, 13}, {35, 14},
};

TEST(EffectCatalogue, EveryListPositionMapsToItsEffect) {
  // Positions from -3 to 40 run past both ends of the list. Positions outside the map, headings
  // included, must give NoFilterEffect.
  for (int item = -3; item <= 40; ++item) {
    SCOPED_TRACE(item);
    const auto found = kEffectAtItem.find(item);
    const int expected = found == kEffectAtItem.end() ? NoFilterEffect : found->second;
    EXPECT_EQ(EffectForListIndex(item), expected);
    EXPECT_EQ(IsEffectListHeading(item), kHeadings.count(item) == 1);
  }
  EXPECT_EQ(EffectForListIndex(5), 23);
  // Position 30 is a heading, so the loop expects NoFilterEffect there. This line expects 14, so
  // both hold only when NoFilterEffect is effect 14, the one at position 35.
  EXPECT_EQ(EffectForListIndex(30), 14);
}

TEST(EffectCatalogue, RowsAreInIdOrderAndTheInverseMapRoundTrips) {
  std::set<int> items;
  for (int id = 0; id < EffectCount; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(EffectCatalogue[id].Id, id);
    const int item = ListIndexForEffect(id);
    EXPECT_EQ(EffectForListIndex(item), id);
    EXPECT_FALSE(IsEffectListHeading(item));
    items.insert(item);
  }
  // 30 distinct positions plus 6 headings must make up the whole list, so each non-heading
  // position holds exactly one effect.
  EXPECT_EQ(items.size() + kHeadings.size(), static_cast<size_t>(EffectListCount));
  EXPECT_EQ(ListIndexForEffect(-1), NoListIndex);
  // Id 30 lies past the last effect, so like -1 it has no list position.
  EXPECT_EQ(ListIndexForEffect(30), NoListIndex);
}

TEST(EffectCatalogue, EveryDefaultLiesInItsRowsRange) {
  // A default outside its range would be clamped, and so changed, the first
  // time the effect is chosen.
  for (const TEffectCatalogueEntry& e : EffectCatalogue)
    for (int slot = 0; slot < SliderRowCount; ++slot) {
      const TSliderRange r = SliderRowRange(e.Id, slot);
      EXPECT_GE(e.Defaults[slot], r.Min) << "effect " << e.Id << " slot " << slot;
      EXPECT_LE(e.Defaults[slot], r.Max) << "effect " << e.Id << " slot " << slot;
    }
}

// Ranges differ by effect and slot. For example, effect 26's slot 1 runs from 0 to 360 in steps of
// 7, while effect 6's slot 1 runs from 1 to 10 in steps of 1.
TEST(EffectCatalogue, RowRanges) {
  struct Case {
    int id, slot, min, max, frequency;
  };
  const Case cases[] = {
      {0, 0, 0, 255, 5},  {7, 0, 0, 10, 1},   {6, 0, 0, 255, 5},  {0, 1, 0, 255, 5},
      {6, 1, 1, 10, 1},   {26, 1, 0, 360, 7}, {7, 1, 0, 255, 5},  {26, 0, 0, 255, 5},
      {0, 2, 0, 100, 5},  {7, 2, 0, 100, 5},  {13, 3, 0, 255, 5}, {29, 4, 0, 255, 5},
  };
  for (const Case& c : cases) {
    const TSliderRange r = SliderRowRange(c.id, c.slot);
    EXPECT_EQ(r.Min, c.min) << c.id << "/" << c.slot;
    EXPECT_EQ(r.Max, c.max) << c.id << "/" << c.slot;
    EXPECT_EQ(r.Frequency, c.frequency) << c.id << "/" << c.slot;
  }
}

TEST(EffectCatalogue, EnglishListTexts) {
  // The last item's text ends in 53 spaces.
  const std::string expected[EffectListCount] = {
      "Pencil sketch effects",
      "Pencil sketch 1",
      "Pencil sketch 2 (b&w)",
      "Pencil sketch 3 (color)",
      "Oil pastel sketch (color)",
      "Pencil sketch 4",
      "Pencil sketch 5",
      "Pen & Ink sketch effects",
      "Pen & Ink sketch 1",
      "Pen & Ink sketch 2",
      "Painting effects",
      "Painting 1 (watercolor)",
      "Painting 2 (bilateral filter)",
      "Painting 3 (median + bilateral filter)",
      "Painting 4 (recursive median filter)",
      "Painting 5 (watercolor)",
      "Painting 6 (oil painting)",
      "Painting 7 (brushstrokes)",
      "Painting 8 (expressive brushstrokes)",
      "Painting 9 (watercolor)",
      "Painting 10 (brushstrokes)",
      "Stylized effects",
      "Pixelation",
      "Colored dots",
      "Cartoon 1",
      "Cartoon 2",
      "Emergence",
      "Emergence 2",
      "Linear halftoning",
      "Abstract",
      "Miscellaneous effects",
      "Vivify photo",
      "Vintage photo",
      "Merge source and result images",
      "No effect",
      "Frame, texture and text only" + std::string(53, ' '),
  };
  const auto texts = EffectListTexts(EnglishCatalogueLines());
  for (int i = 0; i < EffectListCount; ++i) EXPECT_EQ(texts[i], expected[i]) << "item " << i;
}

TEST(EffectCatalogue, DerivedTextsFollowTheirLineInAnyLanguage) {
  // The lookup returns an empty string for every line that is not in this table.
  std::map<int, std::string> table = {
      {82, "\xE9\x89\x9B\xE7\xAD\x86\xE7\x94\xBB\xEF\xBC\x91"},  // ends in a three-byte character
      {87, "Plume 1"},
      {89, "Peinture 1 (aquarelle 1)"},
      {95, "Peinture 7 (7 traits)"},
      {206, "Emergence"},
      {106, "Cadre"},
  };
  const TLanguageLines lines = [&](int line) {
    const auto f = table.find(line);
    return f == table.end() ? std::string() : f->second;
  };
  EXPECT_EQ(EffectListText(5, lines), "\xE9\x89\x9B\xE7\xAD\x86\xE7\x94\xBB" "4");
  EXPECT_EQ(EffectListText(6, lines), "\xE9\x89\x9B\xE7\xAD\x86\xE7\x94\xBB" "5");
  EXPECT_EQ(EffectListText(9, lines), "Plume 2");
  EXPECT_EQ(EffectListText(19, lines), "Peinture 9 (aquarelle 9)");
  EXPECT_EQ(EffectListText(20, lines), "Peinture 10 (10 traits)");
  EXPECT_EQ(EffectListText(27, lines), "Emergence 2");
  EXPECT_EQ(EffectListText(35, lines), "Cadre" + std::string(53, ' '));
  // A table without line 237 leaves item 29 empty; an empty base line stays sound.
  EXPECT_EQ(EffectListText(29, lines), "");
  // With an empty base line, only the number is left.
  EXPECT_EQ(EffectListText(5, [](int) { return std::string(); }), "4");
}

TEST(EffectCatalogue, EnglishCaptionsIncludeHiddenRows) {
  // Captions are kept for hidden rows as well; a row with no caption is an empty string, and
  // trailing spaces are kept.
  const CaptionTable captions = CatalogueCaptions(EnglishCatalogueLines());
  using Row = std::array<std::string, SliderRowCount>;
  EXPECT_EQ(captions[0], (Row{"Edge threshold", "Edge intensity", "Color intensity", "Darken/Lighten", "Level of contrast"}));
  EXPECT_EQ(captions[3], (Row{"Edge threshold", "Edge intensity", "Color intensity", "Darken/Lighten", ""}));
  EXPECT_EQ(captions[4][0], "Color blending ");
  EXPECT_EQ(captions[7][1], "Contrast enhancement ");
  EXPECT_EQ(captions[13], (Row{"Blending intensity", "Multiplication", "Darken/Lighten", "Darken/Lighten", "Darken/Lighten"}));
  EXPECT_EQ(captions[14], Row{});
  EXPECT_EQ(captions[21], (Row{"Level of details", "Darken/Lighten", "Image simplification", "Image simplification",
                               "Image simplification"}));
  EXPECT_EQ(captions[26], (Row{"Level of abstraction", "Angle", "Color intensity", "Color intensity", "Color intensity"}));
  EXPECT_EQ(captions[28][4], "Saturation");
  // Every shown row has a caption.
  for (const TEffectCatalogueEntry& e : EffectCatalogue)
    for (int slot = 0; slot < SliderRowCount; ++slot) {
      if (e.ShownRows[slot]) {
        EXPECT_FALSE(captions[e.Id][slot].empty()) << e.Id << "/" << slot;
      }
    }
}

TEST(EffectCatalogue, ThumbnailImagesFollowTheListWithoutHeadings) {
  int expected = 0;
  for (int item = 0; item < EffectListCount; ++item) {
    if (IsEffectListHeading(item)) continue;
    // A thumbnail's index counts the non-heading items before it, so item 5, with heading 0 before
    // it, gets 4.
    EXPECT_EQ(ThumbnailImageIndex(item), expected++) << item;
  }
  EXPECT_EQ(expected, EffectCount);
  EXPECT_EQ(ThumbnailImageIndex(5), 4);
}

TEST(EffectCatalogue, ListDrawing) {
  EXPECT_EQ(EffectListDisplayText(0, "Pencil sketch effects"), "Pencil sketch effects");
  // Headings are shown as they stand, while effects get the "     >  " prefix.
  EXPECT_EQ(EffectListDisplayText(1, "Pencil sketch 1"), "     >  Pencil sketch 1");
  using C = std::array<int, 3>;
  // Each combination of the three flags is checked against fixed RGB triples.
  EXPECT_EQ(EffectListColours(true, true, false).Background, (C{102, 187, 255}));
  EXPECT_EQ(EffectListColours(true, false, false).Background, (C{255, 255, 255}));
  EXPECT_EQ(EffectListColours(true, false, false).Text, (C{0, 0, 0}));
  EXPECT_EQ(EffectListColours(false, true, false).Background, (C{51, 153, 255}));
  EXPECT_EQ(EffectListColours(false, true, false).Text, (C{255, 255, 255}));
  EXPECT_EQ(EffectListColours(false, false, false).Background, (C{35, 35, 35}));
  EXPECT_EQ(EffectListColours(false, false, false).Text, (C{192, 192, 192}));
  EXPECT_EQ(EffectListColours(false, false, true).Text, (C{128, 128, 128}));
}

TEST(SliderRow, ClampingToANewRangeIsAChange) {
  // OnChange fires whenever the position actually changes, including when a new range clamps it.
  // Here: 300 counts 1, SetMax(255) clamps to 255 and counts 2, a clamp onto 255 counts nothing,
  // SetMax(10) counts 3, and -5 clamps to 1 and counts 4.
  SliderRow row(0, 360, 7);
  int changes = 0;
  row.OnChange = [&] { ++changes; };
  row.SetPosition(300);
  EXPECT_EQ(changes, 1);
  row.SetMin(0);
  EXPECT_EQ(changes, 1);
  row.SetMax(255);
  EXPECT_EQ(row.Position(), 255);
  EXPECT_EQ(changes, 2);
  row.SetPosition(255);
  row.SetPosition(999);  // clamps onto where it already is: no change
  EXPECT_EQ(changes, 2);
  row.SetMin(1);
  row.SetMax(10);
  EXPECT_EQ(row.Position(), 10);
  EXPECT_EQ(changes, 3);
  row.SetPosition(-5);
  EXPECT_EQ(row.Position(), 1);
  EXPECT_EQ(changes, 4);
}

TEST(SliderRow, RangeNeverEmpties) {
  // A new minimum above the maximum pulls the maximum up to it, and a new maximum below the
  // minimum pulls the minimum down; the position follows in both cases.
  SliderRow row(0, 10, 1);
  row.SetMin(20);
  EXPECT_EQ(row.Max(), 20);
  EXPECT_EQ(row.Position(), 20);
  row.SetMax(5);
  EXPECT_EQ(row.Min(), 5);
  EXPECT_EQ(row.Position(), 5);
}

}  // namespace
