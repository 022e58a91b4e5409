// The rows of the main window's two effect tables, one row per effect id:
// the final render (TForm1::FinalRenderTable) and the manual brush's patch
// chains (TForm1::ManualBrushTable).
#pragma once

#include "imaging/effects/effect_description.h"

// One row of the manual-brush table, per effect id: the effect and its
// patch chain from the source patch into q.
struct TManualBrushRow {
  int Id;
  TEffectRoutine Patch;
  const TEffectDescription* Effect;
};
constexpr TManualBrushRow ManualBrushRow(const TEffectDescription& effect) {
  return {effect.Id, effect.Patch, &effect};
}

class TForm1;
// One row of the final-render table, per effect id: the effect, and the
// main window's own method for an effect whose render is more than its
// routine between the common steps (none: RenderDescribed).
struct TFinalRenderRow {
  int Id;
  const TEffectDescription* Effect;
  void (TForm1::*Special)();
  // The finishing stage is part of the run.
  bool Finishes;
};
constexpr TFinalRenderRow FinalRenderRow(const TEffectDescription& effect, void (TForm1::*special)() = nullptr) {
  return {effect.Id, &effect, special, effect.Has(efFinishing)};
}
