/*
 * Keeps the undo order as one array of kinds indexed by position, with a separate list of steps
 * and a current index for each of the source and result kinds. Save writes at HistoryPos + 1 and
 * cuts both lists back to their current indexes. Undo and Redo move HistoryPos and the matching
 * kind's index together, so each position stays tied to a step of its list. Steps start at
 * position 1, so position 0 keeps hkNone.
 */
#include "mainwindow/history.h"

#include <algorithm>

void THistory::Reset() {
  HistoryKinds.fill(hkNone);
  HistoryPos = 0;
  sources_.clear();
  results_.clear();
  sourceIndex_ = resultIndex_ = -1;
}

// Shifts the kinds left over position 1, keeping position 0 empty. It then removes the first step
// of the dropped kind's list and lowers that kind's index, so the index still names the same step.
void THistory::DropOldest() {
  const int kind = HistoryKinds[1];
  std::move(HistoryKinds.begin() + 2, HistoryKinds.end(), HistoryKinds.begin() + 1);
  HistoryKinds[HistoryCapacity - 1] = hkNone;
  --HistoryPos;
  if (kind == hkSource || kind == hkResult) {
    std::vector<THistoryStep>& steps = Steps(kind);
    if (!steps.empty()) steps.erase(steps.begin());
    --Index(kind);
  }
}

bool THistory::Save(int kind, THistoryPicture jpeg, std::string name) {
  if (kind != hkSource && kind != hkResult) return false;
  // At HistoryRoomAt (510) the oldest step goes first, so after the increment the position stays
  // inside the 512-entry array.
  if (HistoryPos >= HistoryRoomAt) DropOldest();
  // A new step after undos replaces the undone ones, so a redo never shows a
  // picture from a branch that was given up.
  std::fill(HistoryKinds.begin() + HistoryPos + 1, HistoryKinds.end(), hkNone);
  // Cuts each list back to its current step, which drops the redo steps of both kinds; an index of
  // -1 empties the list.
  sources_.resize(static_cast<size_t>(sourceIndex_ + 1));
  results_.resize(static_cast<size_t>(resultIndex_ + 1));

  ++HistoryPos;
  ++Index(kind);
  HistoryKinds[HistoryPos] = kind;
  Steps(kind).push_back({kind, std::move(jpeg), std::move(name)});
  return true;
}

const THistoryStep* THistory::Undo() {
  const int kind = HistoryKinds[HistoryPos];
  if (kind != hkSource && kind != hkResult) return nullptr;
  int& index = Index(kind);
  if (index < 0) return nullptr;
  if (index > 0) {
    --HistoryPos;
    --index;
  }
  // Returns the step at the index after the move, the picture before the one just left: a source
  // index of 2 becomes 1 and sources_[1] is returned.
  return &Steps(kind)[static_cast<size_t>(index)];
}

const THistoryStep* THistory::Redo() {
  if (!CanRedo()) return nullptr;
  ++HistoryPos;
  const int kind = HistoryKinds[HistoryPos];
  int& index = Index(kind);
  ++index;
  return &Steps(kind)[static_cast<size_t>(index)];
}

bool THistory::CanUndo() const {
  const int kind = HistoryKinds[HistoryPos];
  return (kind == hkSource || kind == hkResult) && IndexOf(kind) > 0;
}

bool THistory::CanRedo() const {
  // A redo needs a real kind at the next position and an entry past that kind's index in its list.
  // Save's truncation makes this false after any new step.
  if (HistoryPos + 1 >= HistoryCapacity) return false;
  const int kind = HistoryKinds[HistoryPos + 1];
  if (kind != hkSource && kind != hkResult) return false;
  const size_t next = static_cast<size_t>(IndexOf(kind) + 1);
  return next < (kind == hkSource ? sources_.size() : results_.size());
}

const THistoryStep* THistory::CurrentStep(int kind) const {
  if (kind != hkSource && kind != hkResult) return nullptr;
  const std::vector<THistoryStep>& steps = kind == hkSource ? sources_ : results_;
  const int index = IndexOf(kind);
  // An index of -1 or past the list's end gives null.
  return index >= 0 && static_cast<size_t>(index) < steps.size() ? &steps[static_cast<size_t>(index)] : nullptr;
}
