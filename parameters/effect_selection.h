// The effect chooser of the parameters window as a model: the effect list
// with its selection, the read-only effect box Edit1, the five slider rows,
// the per-effect values, and the procedure that applies a chosen list item
// (Edit1Change). The window binds its widgets to this and forwards its
// events; everything here runs headless.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "imaging/core/effect_parameters.h"
#include "parameters/effect_catalogue.h"
#include "parameters/slider_row.h"

// What the chooser needs from the program around it. Every hook may be left
// empty: a missing query answers false, a missing action does nothing.
struct TEffectSelectionHooks {
  // The source and the result pictures differ in width or height.
  std::function<bool()> MergeSizesDiffer;
  std::function<bool()> WindowVisible;
  std::function<bool()> Busy;
  std::function<void()> SetAbortRendering;
  std::function<void()> ProcessMessages;
  std::function<void()> RepaintPreviewImage;
  // Arms the parameters window's preview timer.
  std::function<void(int milliseconds)> ArmPreview;
  std::function<void()> HideEditCaret;
  // After a slider row stored a new position (by the user, by code or by a
  // clamp); Selecting() tells whether the selection procedure made it.
  std::function<void(int slot)> SliderChanged;
  // The list's selection, visibility or texts changed: repaint it.
  std::function<void()> ListChanged;
  // An item was applied: every row now has the new effect's range and
  // position, also a row whose position happened to stay.
  std::function<void()> Applied;
};

class EffectSelection {
 public:
  // Builds the chooser as the window's creation leaves it: defaults filled,
  // item 1 selected, every effect at its defaults, effect 0 applied.
  explicit EffectSelection(TEffectSelectionHooks hooks = {});
  EffectSelection(const EffectSelection&) = delete;
  EffectSelection& operator=(const EffectSelection&) = delete;

  TEffectSelectionHooks Hooks;

  TEffectId CurrentEffect = 0;
  ParamTable ParamValues{};
  ParamTable ParamDefaults{};
  CaptionTable ParamCaptions{};

  // By slot: rows 1..5 are slots 0..4.
  std::array<SliderRow, SliderRowCount> Rows;
  SliderRow& TrackBar1() { return Rows[0]; }
  SliderRow& TrackBar2() { return Rows[1]; }
  SliderRow& TrackBar5() { return Rows[2]; }
  SliderRow& TrackBar3() { return Rows[3]; }
  SliderRow& TrackBar4() { return Rows[4]; }

  // Extra controls of single effects; the preview shows them, choosing an
  // effect hides them.
  bool CheckBox6Visible = false;
  bool CheckBox8Visible = false;
  bool Button6Visible = false;
  bool Button7Visible = false;

  // The effect list: its texts (the digits until a language is applied), its
  // selection and whether it is open.
  std::array<std::string, EffectListCount> Items;
  EffectListIndex ItemIndex() const { return itemIndex_; }
  // Selects a position without applying it; false (and no change) for a
  // position outside -1..35.
  bool SelectItem(EffectListIndex item);
  // The item whose effect was last applied (the one Edit1 names).
  EffectListIndex AppliedItem() const { return appliedItem_; }
  bool ListVisible = false;
  bool PopupVisible = false;
  // The thumbnail pop-up is enabled.
  bool ShowPreview = false;

  const std::string& Edit1Text() const { return edit1Text_; }
  // Writing a different text applies the selected item, as the box's change
  // event does.
  void SetEdit1Text(const std::string& text);

  // Applies the selected list item: effect, captions, ranges, positions,
  // preview.
  void Edit1Change();
  // True while Edit1Change runs.
  bool Selecting() const { return selecting_ > 0; }

  // Every stored position change of a row comes through here.
  void TrackBarChange(int slot);
  // A routine's write: the row moves (clamped to its range) and the current
  // effect stores the shown value, with no change event, so nothing aborts
  // and no preview is armed. A slot outside 0..4 is ignored.
  void SetSliderValueSilently(int slot, int value);

  // List behaviour.
  void ListBox1Click();                      // on the selected item (script runner)
  void ClickItem(EffectListIndex item);      // the user's click on a position
  void Edit1Click();                         // also the drop-down arrow pictures
  void ListBox1MouseMove(EffectListIndex item);
  void ListBox1MouseLeave();
  void KeyUp();
  void KeyDown();
  void KeyEscape();
  // The selection part of showing the window.
  void FormShowSelection();
  // Closes the list and the pop-up without choosing: the selection goes back
  // to the applied item, so the mouse's passing leaves nothing behind.
  void HideList();
  bool ItemGreyed(EffectListIndex item) const;
  void ApplyEqualSizeRule(EffectListIndex moveTo);
  static EffectListIndex ItemAtPoint(int y, int topIndex);

  // Captions and list texts in a language, then the current item again.
  void ApplyLanguage(const TLanguageLines& lines);
  // Shows exactly the rows of an effect's catalogue entry.
  void ShowRowsOf(TEffectId id);
  void FillSliderValues(TEffectParameters& parameters) const;

 private:
  // Writes the selected item's text into Edit1, applying it when that
  // changes the text or names another item than the applied one.
  void CommitSelected();
  void ListChanged();
  bool Query(const std::function<bool()>& hook) const { return hook && hook(); }
  static void Run(const std::function<void()>& hook) {
    if (hook) hook();
  }

  // One pass of the selection procedure; it stops early when a newer
  // selection arrived while it pumped.
  void ApplySelectedItem();
  void PumpDuringSelection();

  EffectListIndex itemIndex_ = NoListIndex;
  EffectListIndex appliedItem_ = NoListIndex;
  std::string edit1Text_;
  int selecting_ = 0;
  bool pumping_ = false;
  bool superseded_ = false;
};
