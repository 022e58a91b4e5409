#include "parameters/effect_selection.h"

#include <optional>

namespace {

void ApplyRange(SliderRow& row, const TSliderRange& range, std::optional<int> presetPosition) {
  row.SetFrequency(range.Frequency);
  // The preset lands while the old range still holds, so it is stored for
  // the new effect before the range changes.
  if (presetPosition) row.SetPosition(*presetPosition);
  row.SetMin(range.Min);
  row.SetMax(range.Max);
}

bool CoupledSizeEffect(TEffectId id) { return id == 10 || id == 11; }

}  // namespace

EffectSelection::EffectSelection(TEffectSelectionHooks hooks) : Hooks(std::move(hooks)) {
  for (int slot = 0; slot < SliderRowCount; ++slot) {
    const TSliderRange r = SliderRowRange(0, slot);
    Rows[slot] = SliderRow(r.Min, r.Max, r.Frequency);
    Rows[slot].ValueText = std::to_string(Rows[slot].Position());
    Rows[slot].OnChange = [this, slot] { TrackBarChange(slot); };
  }
  for (int i = 0; i < EffectListCount; ++i) Items[i] = std::to_string(i);
  ParamDefaults = CatalogueDefaults();
  itemIndex_ = 1;
  ParamValues = ParamDefaults;
  Edit1Change();
}

bool EffectSelection::SelectItem(EffectListIndex item) {
  if (item < NoListIndex || item > LastListIndex) return false;
  itemIndex_ = item;
  ListChanged();
  return true;
}

void EffectSelection::SetEdit1Text(const std::string& text) {
  if (text == edit1Text_) return;
  edit1Text_ = text;
  Edit1Change();
}

void EffectSelection::Edit1Change() {
  // A selection made from the events this one pumps replaces it whole: it
  // is noted here and applied from the start once the pump returns, so no
  // selection's steps ever mix with another's.
  if (pumping_) {
    superseded_ = true;
    return;
  }
  do {
    superseded_ = false;
    ApplySelectedItem();
  } while (superseded_);
}

void EffectSelection::PumpDuringSelection() {
  pumping_ = true;
  struct Reset {
    bool& Flag;
    ~Reset() { Flag = false; }
  } reset{pumping_};
  Run(Hooks.ProcessMessages);
}

void EffectSelection::ApplySelectedItem() {
  Run(Hooks.HideEditCaret);
  CheckBox6Visible = CheckBox8Visible = Button6Visible = Button7Visible = false;
  if (itemIndex_ < 0) {
    appliedItem_ = NoListIndex;
    return;
  }
  // Taken before any message is processed: a hover arriving meanwhile must
  // not change which item this run applies.
  const EffectListIndex item = itemIndex_;
  appliedItem_ = item;
  Run(Hooks.SetAbortRendering);
  PumpDuringSelection();
  if (superseded_) return;
  Run(Hooks.RepaintPreviewImage);

  ++selecting_;
  const TEffectId effect = EffectForListIndex(item);
  CurrentEffect = effect;
  for (int slot = 0; slot < SliderRowCount; ++slot) Rows[slot].Caption = ParamCaptions[effect][slot];

  ApplyRange(Rows[0], SliderRowRange(effect, 0), effect == 7 ? std::optional<int>(5) : std::nullopt);
  ApplyRange(Rows[1], SliderRowRange(effect, 1), effect == 6 ? std::optional<int>(5) : std::nullopt);
  if (effect == 6) {
    PumpDuringSelection();
    if (superseded_) {
      --selecting_;
      return;
    }
  }

  for (int slot = 0; slot < SliderRowCount; ++slot) {
    Rows[slot].SetPosition(ParamValues[effect][slot]);
    // A stored value outside the row's range that clamps onto the position
    // the row already had makes no change event; store the shown value all
    // the same, so the stored and the shown values agree.
    if (ParamValues[effect][slot] != Rows[slot].Position()) {
      ParamValues[effect][slot] = Rows[slot].Position();
      Rows[slot].ValueText = std::to_string(Rows[slot].Position());
    }
  }
  --selecting_;
  Run(Hooks.Applied);

  if (Query(Hooks.WindowVisible) && Hooks.ArmPreview) {
    if (Query(Hooks.Busy)) {
      Run(Hooks.SetAbortRendering);
      Hooks.ArmPreview(500);
    } else {
      Hooks.ArmPreview(100);
    }
  }
}

void EffectSelection::TrackBarChange(int slot) {
  // Minimum size never above maximum size: a rule for the user's changes,
  // not for restoring an effect's stored values.
  if (!Selecting() && CoupledSizeEffect(CurrentEffect) && (slot == 3 || slot == 4) &&
      Rows[4].Position() < Rows[3].Position())
    Rows[3].SetPosition(Rows[4].Position());
  if (CurrentEffect >= 0 && CurrentEffect < EffectCount) ParamValues[CurrentEffect][slot] = Rows[slot].Position();
  Rows[slot].ValueText = std::to_string(Rows[slot].Position());
  if (Hooks.SliderChanged) Hooks.SliderChanged(slot);
}

void EffectSelection::SetSliderValueSilently(int slot, int value) {
  if (slot < 0 || slot >= SliderRowCount) return;
  Rows[slot].SetPositionSilently(value);
  if (CurrentEffect >= 0 && CurrentEffect < EffectCount) ParamValues[CurrentEffect][slot] = Rows[slot].Position();
  Rows[slot].ValueText = std::to_string(Rows[slot].Position());
}

void EffectSelection::CommitSelected() {
  if (itemIndex_ < 0) return;
  const std::string& text = Items[itemIndex_];
  if (text != edit1Text_) {
    edit1Text_ = text;
    Edit1Change();
  } else if (itemIndex_ != appliedItem_) {
    // Two items may read the same (a short language table): still apply.
    Edit1Change();
  }
}

void EffectSelection::ListChanged() { Run(Hooks.ListChanged); }

bool EffectSelection::ItemGreyed(EffectListIndex item) const {
  return item == MergeItem && Query(Hooks.MergeSizesDiffer);
}

void EffectSelection::ApplyEqualSizeRule(EffectListIndex moveTo) {
  if (ItemGreyed(itemIndex_)) itemIndex_ = moveTo;
}

EffectListIndex EffectSelection::ItemAtPoint(int y, int topIndex) {
  if (y < 0) return NoListIndex;
  const int item = topIndex + y / EffectListItemHeight;
  return item <= LastListIndex ? item : NoListIndex;
}

void EffectSelection::HideList() {
  ListVisible = false;
  PopupVisible = false;
  itemIndex_ = appliedItem_;
  ListChanged();
}

void EffectSelection::ListBox1Click() {
  if (itemIndex_ < 0 || IsEffectListHeading(itemIndex_)) return;
  ApplyEqualSizeRule(MergeFallbackItem);
  CommitSelected();
  ListVisible = false;
  PopupVisible = false;
  ListChanged();
}

void EffectSelection::ClickItem(EffectListIndex item) {
  if (item < 0 || item > LastListIndex || IsEffectListHeading(item)) return;
  itemIndex_ = item;
  ListBox1Click();
}

void EffectSelection::Edit1Click() {
  if (ListVisible) {
    HideList();
    return;
  }
  if (itemIndex_ < 0) return;
  ApplyEqualSizeRule(MergeFallbackItem);
  CommitSelected();
  ListVisible = true;
  if (ShowPreview) PopupVisible = true;
  ListChanged();
}

void EffectSelection::ListBox1MouseMove(EffectListIndex item) {
  if (item < 0 || item > LastListIndex || IsEffectListHeading(item) || ItemGreyed(item)) return;
  if (item == itemIndex_) return;
  itemIndex_ = item;
  ListChanged();
}

void EffectSelection::ListBox1MouseLeave() { HideList(); }

void EffectSelection::KeyUp() {
  ListVisible = true;
  if (itemIndex_ > 1) --itemIndex_;
  ApplyEqualSizeRule(MergeFallbackItemUp);
  CommitSelected();
  ListChanged();
}

void EffectSelection::KeyDown() {
  ListVisible = true;
  if (itemIndex_ < LastListIndex) ++itemIndex_;
  ApplyEqualSizeRule(MergeFallbackItem);
  CommitSelected();
  ListChanged();
}

void EffectSelection::KeyEscape() {
  if (ListVisible) HideList();
}

void EffectSelection::FormShowSelection() {
  if (itemIndex_ < 0) itemIndex_ = 1;
  ApplyEqualSizeRule(MergeFallbackItem);
  CommitSelected();
  ListChanged();
}

void EffectSelection::ApplyLanguage(const TLanguageLines& lines) {
  if (ListVisible) HideList();
  ParamCaptions = CatalogueCaptions(lines);
  Items = EffectListTexts(lines);
  Edit1Change();
  if (itemIndex_ >= 0) SetEdit1Text(Items[itemIndex_]);
  ListChanged();
}

void EffectSelection::ShowRowsOf(TEffectId id) {
  if (id < 0 || id >= EffectCount) return;
  for (int slot = 0; slot < SliderRowCount; ++slot) Rows[slot].Visible = EffectCatalogue[id].ShownRows[slot];
}

void EffectSelection::FillSliderValues(TEffectParameters& parameters) const {
  for (int slot = 0; slot < SliderRowCount; ++slot) parameters.SliderValues[slot] = Rows[slot].Position();
}
