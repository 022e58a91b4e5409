/*
 * Drives EffectSelection through Chooser, whose hooks answer from its flags (sizesDiffer, visible,
 * busy) and record abort, pump, repaint and arm calls in log. An item is applied by SelectItem
 * followed by Edit1Change. The tests check that each choice sets the rows' ranges, captions and
 * positions and ParamValues consistently, how clamped values are stored, how rows 4 and 5 are
 * coupled for effects 10 and 11, the order of the hook calls, movement by keys and mouse across
 * headings and the greyed merge item, a selection made from inside another one's pump, and a
 * change of language.
 */
#include "parameters/effect_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A chooser with recording hooks and the English texts applied.
struct Chooser {
  bool sizesDiffer = false;
  bool visible = false;
  bool busy = false;
  std::vector<std::string> log;
  EffectSelection sel;

  // The hooks capture this, so a Chooser must not be copied or moved once it is made.
  Chooser() : sel(Hooks()) { sel.ApplyLanguage(EnglishCatalogueLines()); }

  TEffectSelectionHooks Hooks() {
    TEffectSelectionHooks h;
    h.MergeSizesDiffer = [this] { return sizesDiffer; };
    h.WindowVisible = [this] { return visible; };
    h.Busy = [this] { return busy; };
    h.SetAbortRendering = [this] { log.push_back("abort"); };
    h.ProcessMessages = [this] { log.push_back("pump"); };
    h.RepaintPreviewImage = [this] { log.push_back("repaint"); };
    h.ArmPreview = [this](int ms) { log.push_back("arm " + std::to_string(ms)); };
    return h;
  }

  // SelectItem must accept the item before Edit1Change applies it.
  void Choose(EffectListIndex item) {
    ASSERT_TRUE(sel.SelectItem(item));
    sel.Edit1Change();
  }
  std::array<int, SliderRowCount> Positions() const {
    std::array<int, SliderRowCount> p{};
    for (int s = 0; s < SliderRowCount; ++s) p[s] = sel.Rows[s].Position();
    return p;
  }
};

// A selection made without hooks applies item 1, effect 0. Items hold each position's number as
// text until ApplyLanguage runs.
TEST(EffectSelection, CreationLeavesEffectZeroAtItsDefaults) {
  EffectSelection sel;
  EXPECT_EQ(sel.CurrentEffect, 0);
  EXPECT_EQ(sel.ItemIndex(), 1);
  EXPECT_EQ(sel.AppliedItem(), 1);
  EXPECT_EQ(sel.ParamValues, CatalogueDefaults());
  EXPECT_EQ(sel.ParamDefaults, CatalogueDefaults());
  for (int s = 0; s < SliderRowCount; ++s) {
    EXPECT_EQ(sel.Rows[s].Position(), EffectCatalogue[0].Defaults[s]);
    EXPECT_EQ(sel.Rows[s].ValueText, std::to_string(EffectCatalogue[0].Defaults[s]));
  }
  EXPECT_EQ(sel.Items[7], "7");  // design texts until a language arrives
}

TEST(EffectSelection, EveryItemAppliesItsEffectAndKeepsTheDefaults) {
  Chooser c;
  // Forward and back over the whole list, so every effect follows several others.
  std::vector<int> order;
  for (int i = 0; i < EffectListCount; ++i) order.push_back(i);
  for (int i = EffectListCount - 1; i >= 0; --i) order.push_back(i);
  for (int item : order) {
    SCOPED_TRACE(item);
    c.Choose(item);
    const TEffectId id = EffectForListIndex(item);
    ASSERT_EQ(c.sel.CurrentEffect, id);
    EXPECT_EQ(c.sel.AppliedItem(), item);
    for (int s = 0; s < SliderRowCount; ++s) {
      const TSliderRange r = SliderRowRange(id, s);
      EXPECT_EQ(c.sel.Rows[s].Min(), r.Min);
      EXPECT_EQ(c.sel.Rows[s].Max(), r.Max);
      EXPECT_EQ(c.sel.Rows[s].Frequency(), r.Frequency);
      EXPECT_EQ(c.sel.Rows[s].Caption, c.sel.ParamCaptions[id][s]);
    }
    EXPECT_EQ(c.Positions(), c.sel.ParamValues[id]);
    EXPECT_EQ(c.sel.ParamValues, CatalogueDefaults());
  }
}

TEST(EffectSelection, Effect7ThenEffect26RestoresRow1) {
  Chooser c;
  // Effect 7 narrows row 0 to a maximum of 10. Effect 26 still gets its stored 12 and its range of
  // 0 to 255, instead of a value clamped to 10.
  c.Choose(ListIndexForEffect(7));
  EXPECT_EQ(c.sel.Rows[0].Max(), 10);
  c.Choose(ListIndexForEffect(26));
  EXPECT_EQ(c.sel.Rows[0].Position(), 12);
  EXPECT_EQ(c.sel.Rows[0].Max(), 255);
  EXPECT_EQ(c.sel.Rows[1].Max(), 360);
  EXPECT_EQ(c.sel.ParamValues[26][0], 12);
}

TEST(EffectSelection, LeavingEffect26AboveTheNewRangeStoresTheClamp) {
  Chooser c;
  c.Choose(ListIndexForEffect(26));
  // Effect 0's range clamps the shown 300 to 255, which is stored for effect 0 while effect 26
  // keeps 300. Returning to effect 26 shows 300 again, and effect 6 sets row 1 to 5.
  c.sel.Rows[1].SetPosition(300);
  EXPECT_EQ(c.sel.ParamValues[26][1], 300);
  c.Choose(ListIndexForEffect(0));
  EXPECT_EQ(c.sel.Rows[1].Position(), 255);
  EXPECT_EQ(c.sel.ParamValues[0][1], 255);
  EXPECT_EQ(c.sel.ParamValues[26][1], 300);

  c.Choose(ListIndexForEffect(26));
  EXPECT_EQ(c.sel.Rows[1].Position(), 300);
  c.Choose(ListIndexForEffect(6));
  EXPECT_EQ(c.sel.Rows[1].Position(), 5);
  EXPECT_EQ(c.sel.ParamValues[6][1], 5);
}

TEST(EffectSelection, Effects6And7ResetTheirPresetRowTo5) {
  Chooser c;
  // Effects 6 and 7 reset their preset row to 5 whatever is stored. Effect 0's own stored value
  // for that row is left at 8.
  c.sel.Rows[1].SetPosition(8);  // effect 0's row 2 at 8
  c.sel.ParamValues[6][1] = 8;
  c.Choose(ListIndexForEffect(6));
  EXPECT_EQ(c.sel.Rows[1].Position(), 5);
  EXPECT_EQ(c.sel.Rows[1].Min(), 1);
  EXPECT_EQ(c.sel.Rows[1].Max(), 10);
  EXPECT_EQ(c.sel.ParamValues[6][1], 5);
  EXPECT_EQ(c.sel.ParamValues[0][1], 8);

  c.sel.ParamValues[7][0] = 8;
  c.Choose(ListIndexForEffect(7));
  EXPECT_EQ(c.sel.Rows[0].Position(), 5);
  EXPECT_EQ(c.sel.ParamValues[7][0], 5);
}

TEST(EffectSelection, StoredAndShownValuesAgreeAfterEverySelection) {
  Chooser c;
  c.Choose(ListIndexForEffect(26));
  c.sel.Rows[1].SetPosition(360);
  // Edit1Change clamps the stored 400 to the row's maximum of 360. The row is already there, so it
  // does not move, and the stored value is corrected to the shown 360.
  c.sel.ParamValues[26][1] = 400;  // e.g. from a file; clamps onto where the row already is
  c.sel.Edit1Change();
  EXPECT_EQ(c.sel.Rows[1].Position(), 360);
  EXPECT_EQ(c.sel.ParamValues[26][1], 360);
}

TEST(EffectSelection, SizeCouplingActsOnChangesNotOnRestoring) {
  Chooser c;
  // Effect 1 leaves row 5 at 0. Arriving at effect 10 or 11 from there must keep their stored 15
  // and 180, because the coupling acts on changes, not on restoring.
  c.Choose(ListIndexForEffect(1));  // row 5 stands at 0
  ASSERT_EQ(c.sel.Rows[4].Position(), 0);
  for (TEffectId id : {10, 11}) {
    SCOPED_TRACE(id);
    c.Choose(ListIndexForEffect(1));
    c.Choose(ListIndexForEffect(id));
    EXPECT_EQ(c.sel.ParamValues[id][3], 15);
    EXPECT_EQ(c.sel.ParamValues[id][4], 180);
    EXPECT_EQ(c.sel.Rows[3].Position(), 15);

    // Row 3 acts as a minimum and row 4 as a maximum. Moving the maximum to 10 drags the minimum
    // down from 15 to 10, and a minimum of 200 is held at the maximum of 10.
    c.sel.Rows[4].SetPosition(10);  // maximum below minimum: minimum follows
    EXPECT_EQ(c.sel.Rows[3].Position(), 10);
    EXPECT_EQ(c.sel.ParamValues[id][3], 10);
    EXPECT_EQ(c.sel.ParamValues[id][4], 10);
    c.sel.Rows[3].SetPosition(200);  // minimum above maximum: held at it
    EXPECT_EQ(c.sel.Rows[3].Position(), 10);
    EXPECT_EQ(c.sel.ParamValues[id][3], 10);
    EXPECT_EQ(c.sel.Rows[3].ValueText, "10");
    // The stored values are reset so that the next effect starts from its defaults.
    c.sel.ParamValues[id] = EffectCatalogue[id].Defaults;
  }
  c.Choose(ListIndexForEffect(0));
  c.sel.Rows[4].SetPosition(10);
  EXPECT_EQ(c.sel.Rows[3].Position(), 160);  // no coupling elsewhere
}

TEST(EffectSelection, SilentSliderWriteMovesAndStoresWithoutAChangeEvent) {
  Chooser c;
  c.visible = true;
  c.Choose(ListIndexForEffect(10));
  int changes = 0;
  c.sel.Hooks.SliderChanged = [&](int) { ++changes; };
  c.log.clear();
  // A silent write moves the row, stores the value and updates ValueText, but calls neither
  // SliderChanged nor any logged hook. Slots outside 0..4 are ignored.
  c.sel.SetSliderValueSilently(3, 12);
  EXPECT_EQ(c.sel.Rows[3].Position(), 12);
  EXPECT_EQ(c.sel.ParamValues[10][3], 12);
  EXPECT_EQ(c.sel.Rows[3].ValueText, "12");
  // Clamped to the row's range, stored as shown.
  c.sel.SetSliderValueSilently(4, 100000);
  EXPECT_EQ(c.sel.Rows[4].Position(), c.sel.Rows[4].Max());
  EXPECT_EQ(c.sel.ParamValues[10][4], c.sel.Rows[4].Max());
  c.sel.SetSliderValueSilently(5, 1);  // no such row
  c.sel.SetSliderValueSilently(-1, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(c.log.empty());  // no abort, no preview armed
  // A later user change still goes through the handler.
  c.sel.Rows[3].SetPosition(20);
  EXPECT_EQ(changes, 1);
}

TEST(EffectSelection, ProcedureStepsAndPreviewArming) {
  Chooser c;
  c.log.clear();
  // Effect 12 hides CheckBox6 and Button7.
  c.sel.CheckBox6Visible = c.sel.Button7Visible = true;
  c.Choose(ListIndexForEffect(12));
  EXPECT_FALSE(c.sel.CheckBox6Visible);
  EXPECT_FALSE(c.sel.Button7Visible);
  // Every choice aborts, pumps and repaints. A visible window then pumps again and arms the
  // preview for 100 ms, while a busy one aborts again and arms it for 500 ms.
  EXPECT_EQ(c.log, (std::vector<std::string>{"abort", "pump", "repaint"}));  // hidden window: not armed

  c.visible = true;
  c.log.clear();
  c.Choose(ListIndexForEffect(6));
  EXPECT_EQ(c.log, (std::vector<std::string>{"abort", "pump", "repaint", "pump", "arm 100"}));

  c.busy = true;
  c.log.clear();
  c.Choose(ListIndexForEffect(0));
  EXPECT_EQ(c.log, (std::vector<std::string>{"abort", "pump", "repaint", "abort", "arm 500"}));

  c.log.clear();
  // Applying NoListIndex does nothing: no hook is called and the effect stays.
  c.sel.SelectItem(NoListIndex);
  c.sel.Edit1Change();
  EXPECT_TRUE(c.log.empty());
  EXPECT_EQ(c.sel.CurrentEffect, 0);
}

TEST(EffectSelection, UpAndDownAtTheEndsAndAcrossHeadings) {
  Chooser c;
  c.sel.KeyUp();  // at item 1: stays, never reaches heading 0
  EXPECT_EQ(c.sel.ItemIndex(), 1);
  EXPECT_TRUE(c.sel.ListVisible);
  EXPECT_EQ(c.sel.CurrentEffect, 0);

  // Down from 6 lands on heading 7, which applies NoFilterEffect and puts the heading's text in
  // Edit1; a second Down reaches item 8, effect 3. Up from 31 lands on heading 30, and Down at 35,
  // the last item, stays there.
  c.Choose(6);
  c.sel.KeyDown();
  EXPECT_EQ(c.sel.ItemIndex(), 7);
  EXPECT_EQ(c.sel.CurrentEffect, NoFilterEffect);
  EXPECT_EQ(c.sel.Edit1Text(), "Pen & Ink sketch effects");
  c.sel.KeyDown();
  EXPECT_EQ(c.sel.CurrentEffect, 3);
  c.sel.KeyUp();
  c.sel.KeyUp();
  EXPECT_EQ(c.sel.ItemIndex(), 6);
  EXPECT_EQ(c.sel.CurrentEffect, 24);

  c.Choose(31);
  c.sel.KeyUp();
  EXPECT_EQ(c.sel.ItemIndex(), 30);
  EXPECT_EQ(c.sel.CurrentEffect, 14);

  c.Choose(35);
  c.sel.KeyDown();
  EXPECT_EQ(c.sel.ItemIndex(), 35);
  EXPECT_EQ(c.sel.CurrentEffect, 14);
  EXPECT_EQ(c.sel.Edit1Text(), c.sel.Items[35]);
}

// A selection made by an event that an earlier selection's pump runs (a
// second Down key, a click) replaces the earlier one whole: the list, Edit1,
// CurrentEffect, the captions and the positions all name the later item.
TEST(EffectSelection, ASelectionFromInsideAnotherOnesPumpReplacesItWhole) {
  struct Case {
    EffectListIndex from;
    int pumpToInjectAt;  // the pumps of the first selection, counted from 1
    std::function<void(EffectSelection&)> first, second;
    EffectListIndex expectedItem;
  };
  // Each case applies from, then replaces ProcessMessages so that the pump numbered pumpToInjectAt
  // runs second once, in the middle of first. Every field must then name expectedItem.
  const std::vector<Case> cases = {
      // Pencil sketch 5, Down onto the heading, Down again during its pump.
      {6, 1, [](EffectSelection& s) { s.KeyDown(); }, [](EffectSelection& s) { s.KeyDown(); }, 8},
      // Painting 3 pumps a second time in the middle of its steps.
      {1, 2, [](EffectSelection& s) { s.ClickItem(13); }, [](EffectSelection& s) { s.ClickItem(8); }, 8},
      {1, 1, [](EffectSelection& s) { s.ClickItem(13); }, [](EffectSelection& s) { s.ClickItem(14); }, 14},
  };
  for (const Case& k : cases) {
    Chooser c;
    c.Choose(k.from);
    int pumps = 0;
    bool injected = false;
    c.sel.Hooks.ProcessMessages = [&] {
      if (++pumps == k.pumpToInjectAt && !injected) {
        injected = true;
        k.second(c.sel);
      }
    };
    k.first(c.sel);
    ASSERT_TRUE(injected);
    const TEffectId effect = EffectForListIndex(k.expectedItem);
    EXPECT_EQ(c.sel.ItemIndex(), k.expectedItem);
    EXPECT_EQ(c.sel.AppliedItem(), k.expectedItem);
    EXPECT_EQ(c.sel.Edit1Text(), c.sel.Items[k.expectedItem]);
    EXPECT_EQ(c.sel.CurrentEffect, effect);
    for (int slot = 0; slot < SliderRowCount; ++slot) {
      EXPECT_EQ(c.sel.Rows[slot].Caption, c.sel.ParamCaptions[effect][slot]) << "item " << k.expectedItem;
      EXPECT_EQ(c.sel.Rows[slot].Position(), c.sel.ParamValues[effect][slot]) << "item " << k.expectedItem;
      EXPECT_EQ(c.sel.Rows[slot].Max(), SliderRowRange(effect, slot).Max) << "item " << k.expectedItem;
    }
  }
}

TEST(EffectSelection, EqualSizeRuleOfTheMergeItem) {
  Chooser c;
  c.sizesDiffer = true;  // e.g. source 800 x 600, result 800 x 500
  // While the sizes differ, merge item 33 is greyed and 32 is not.
  EXPECT_TRUE(c.sel.ItemGreyed(33));
  EXPECT_FALSE(c.sel.ItemGreyed(32));

  c.sel.Edit1Click();
  c.sel.ListBox1MouseMove(32);
  c.sel.ListBox1MouseMove(33);
  EXPECT_EQ(c.sel.ItemIndex(), 32);  // hover skips the grey item
  // Hovering leaves the selection on 32. Clicking the greyed 33 applies 35, effect 14, and closes
  // the list.
  c.sel.ClickItem(33);
  EXPECT_EQ(c.sel.ItemIndex(), 35);
  EXPECT_EQ(c.sel.CurrentEffect, 14);
  EXPECT_FALSE(c.sel.ListVisible);

  c.Choose(34);
  // From 34, Up reaches 31, effect 12. From 32, Down reaches 35 and applies it, so Escape keeps
  // 35.
  c.sel.KeyUp();
  EXPECT_EQ(c.sel.ItemIndex(), 31);
  EXPECT_EQ(c.sel.CurrentEffect, 12);
  c.Choose(32);
  c.sel.KeyDown();
  EXPECT_EQ(c.sel.ItemIndex(), 35);
  c.sel.KeyEscape();
  EXPECT_EQ(c.sel.ItemIndex(), 35);  // Down applied it

  // Left on 33 (the sizes changed since): opening the list or showing the window moves on.
  c.sizesDiffer = false;
  // Item 33 is applied while the sizes agree; once they differ, opening the list or
  // FormShowSelection moves the selection to 35.
  c.Choose(33);
  EXPECT_EQ(c.sel.CurrentEffect, 13);
  c.sizesDiffer = true;
  c.sel.Edit1Click();
  EXPECT_EQ(c.sel.ItemIndex(), 35);
  EXPECT_EQ(c.sel.CurrentEffect, 14);
  c.sel.HideList();
  c.sizesDiffer = false;
  c.Choose(33);
  c.sizesDiffer = true;
  c.sel.FormShowSelection();
  EXPECT_EQ(c.sel.ItemIndex(), 35);
  EXPECT_EQ(c.sel.Edit1Text(), c.sel.Items[35]);

  c.sizesDiffer = false;
  // With equal sizes again, selecting 33 by hover and click applies it.
  c.sel.Edit1Click();
  c.sel.ListBox1MouseMove(33);
  c.sel.ListBox1Click();
  EXPECT_EQ(c.sel.CurrentEffect, 13);
}

TEST(EffectSelection, ClosingTheListWithoutAClickRestoresTheAppliedItem) {
  Chooser c;
  c.sel.ShowPreview = true;
  c.sel.Edit1Click();
  EXPECT_TRUE(c.sel.ListVisible);
  EXPECT_TRUE(c.sel.PopupVisible);
  // Hovering the heading at 10 leaves 12 selected. Leaving the list closes it and its popup and
  // goes back to the applied item 1, without applying anything.
  c.sel.ListBox1MouseMove(12);
  c.sel.ListBox1MouseMove(10);  // heading: not selected
  EXPECT_EQ(c.sel.ItemIndex(), 12);
  EXPECT_EQ(c.sel.CurrentEffect, 0);  // hovering applies nothing
  c.sel.ListBox1MouseLeave();
  EXPECT_FALSE(c.sel.ListVisible);
  EXPECT_FALSE(c.sel.PopupVisible);
  EXPECT_EQ(c.sel.ItemIndex(), 1);

  // Escape, or a second click on the box, also closes the list and restores the applied item.
  c.sel.Edit1Click();  // re-opening applies the item Edit1 names, not the one passed over
  EXPECT_EQ(c.sel.CurrentEffect, 0);
  EXPECT_EQ(c.sel.Edit1Text(), "Pencil sketch 1");
  c.sel.ListBox1MouseMove(15);
  c.sel.KeyEscape();
  EXPECT_EQ(c.sel.ItemIndex(), 1);
  c.sel.Edit1Click();
  c.sel.ListBox1MouseMove(15);
  c.sel.Edit1Click();  // a click on the box while open closes it
  EXPECT_FALSE(c.sel.ListVisible);
  EXPECT_EQ(c.sel.ItemIndex(), 1);
  EXPECT_EQ(c.sel.CurrentEffect, 0);
}

TEST(EffectSelection, ClicksOnTheList) {
  Chooser c;
  c.sel.Edit1Click();
  c.sel.ListBox1MouseMove(12);
  // A click on a heading neither closes the list nor applies anything.
  c.sel.ClickItem(10);  // heading: nothing
  EXPECT_TRUE(c.sel.ListVisible);
  EXPECT_EQ(c.sel.CurrentEffect, 0);
  c.sel.ClickItem(12);
  EXPECT_FALSE(c.sel.ListVisible);
  EXPECT_EQ(c.sel.CurrentEffect, 5);
  EXPECT_EQ(c.sel.Edit1Text(), "Painting 2 (bilateral filter)");
  EXPECT_EQ(EffectSelection::ItemAtPoint(0, 0), 0);
  // The item is the y position divided by the row height, so 12 rows and 5 pixels fall on 12. Row
  // 36 is past the list and gives NoListIndex.
  EXPECT_EQ(EffectSelection::ItemAtPoint(12 * EffectListItemHeight + 5, 0), 12);
  EXPECT_EQ(EffectSelection::ItemAtPoint(36 * EffectListItemHeight, 0), NoListIndex);

  // The script runner selects and clicks.
  c.sel.SelectItem(ListIndexForEffect(23));
  c.sel.ListBox1Click();
  EXPECT_EQ(c.sel.CurrentEffect, 23);
  EXPECT_EQ(c.sel.Edit1Text(), "Pencil sketch 4");
}

TEST(EffectSelection, ItemsThatReadTheSameStillApply) {
  Chooser c;
  // Empty lines give items 1 and 2 the same text. A click on 2 must still apply effect 1, so items
  // are told apart by position, not by text.
  c.sel.ApplyLanguage([](int) { return std::string(); });  // a table too short to name them
  ASSERT_EQ(c.sel.Items[1], c.sel.Items[2]);
  c.sel.ClickItem(2);
  EXPECT_EQ(c.sel.CurrentEffect, 1);
}

TEST(EffectSelection, LanguageKeepsTheEffectAndRenamesEverything) {
  Chooser c;
  c.Choose(33);
  c.sel.SetEdit1Text(c.sel.Items[33]);
  // The lines are English except 104 and 63. The effect stays 13 while Edit1 and row 0's caption
  // take the new texts.
  const TLanguageLines french = [](int line) {
    if (line == 104) return std::string("Fusionner");
    if (line == 63) return std::string("Intensité");
    return EnglishCatalogueLine(line);
  };
  c.sel.ApplyLanguage(french);
  EXPECT_EQ(c.sel.CurrentEffect, 13);
  EXPECT_EQ(c.sel.Edit1Text(), "Fusionner");
  EXPECT_EQ(c.sel.Rows[0].Caption, "Intensité");
  EXPECT_EQ(c.sel.Rows[1].Caption, "Multiplication");
}

TEST(EffectSelection, RowsShownAndSliderValues) {
  Chooser c;
  // The comments beside each check give the row that each TrackBar shows; effect 14 shows no row.
  c.sel.ShowRowsOf(3);
  EXPECT_TRUE(c.sel.TrackBar1().Visible);
  EXPECT_FALSE(c.sel.TrackBar5().Visible);  // row 3
  EXPECT_TRUE(c.sel.TrackBar3().Visible);   // row 4
  EXPECT_FALSE(c.sel.TrackBar4().Visible);  // row 5
  c.sel.ShowRowsOf(14);
  for (const SliderRow& r : c.sel.Rows) EXPECT_FALSE(r.Visible);

  // Choosing effect 14 keeps its default positions, and FillSliderValues copies those positions
  // into the parameters.
  c.Choose(ListIndexForEffect(14));  // no row shown, values kept all the same
  EXPECT_EQ(c.Positions(), EffectCatalogue[14].Defaults);
  TEffectParameters p;
  c.sel.FillSliderValues(p);
  EXPECT_EQ(p.SliderValues, EffectCatalogue[14].Defaults);
}

}  // namespace
