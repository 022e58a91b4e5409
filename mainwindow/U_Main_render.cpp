// The dispatch tick and the final-render table of the main window: each
// effect's routine runs on the whole source as a final render between the
// common steps and ends in the final stage. The tick closes every run with the zoom put
// back, a history step and the status label.
#include <QLabel>
#include <QMetaObject>
#include <exception>
#include <string>

#include "automation/U_batch.h"
#include "imaging/core/drawing.h"
#include "imaging/effects/brush_strokes.h"
#include "imaging/effects/edge_sketches.h"
#include "imaging/filters/finishing.h"
#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/colour_ink.h"
#include "imaging/effects/brush3d.h"
#include "imaging/effects/mosaics.h"
#include "imaging/effects/painting9.h"
#include "imaging/effects/coloured_shapes.h"
#include "imaging/effects/filter_paintings.h"
#include "imaging/effects/halftone_abstract.h"
#include "imaging/effects/pencil_sketch.h"
#include "imaging/effects/pencil_sketch4.h"
#include "imaging/effects/pencil_sketch5.h"
#include "imaging/effects/photo_effects.h"
#include "imaging/effects/plain_effects.h"
#include "imaging/effects/random_strokes.h"
#include "imaging/effects/region_growing.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/timer.h"

// clang-format off
const std::array<TFinalRenderRow, 30> TForm1::FinalRenderTable = {{
  FinalRenderRow(PencilSketch1Effect),
  FinalRenderRow(PencilSketch2Effect),
  FinalRenderRow(PencilSketch3Effect),
  FinalRenderRow(PenAndInk1Effect),
  FinalRenderRow(Painting1Effect),
  FinalRenderRow(Painting2Effect),
  FinalRenderRow(Painting3Effect),
  FinalRenderRow(Painting4Effect),
  FinalRenderRow(WatercolorRegionsEffect),
  FinalRenderRow(ImpastoRegionsEffect),
  FinalRenderRow(ColouredSquaresEffect),
  FinalRenderRow(ColouredCirclesEffect),
  FinalRenderRow(VivifyEffect),
  FinalRenderRow(MergeImagesEffect),
  FinalRenderRow(FinishingOnlyEffect),
  FinalRenderRow(Painting7Effect),
  FinalRenderRow(OilPastelEffect),
  FinalRenderRow(Cartoon1Effect),
  FinalRenderRow(ColourInkEffect),
  FinalRenderRow(SepiaEffect),
  FinalRenderRow(Painting8Effect, &TForm1::ProcessExpressivePainting),
  FinalRenderRow(PenAndInk2Effect),
  FinalRenderRow(RandomPolygonsEffect),
  FinalRenderRow(NewPencilSketchEffect),
  FinalRenderRow(PencilSketch5Effect),
  FinalRenderRow(ShadedTrianglesEffect),
  FinalRenderRow(HalfToneLinesEffect),
  FinalRenderRow(Painting9Effect),
  FinalRenderRow(Painting10Effect),
  FinalRenderRow(AbstractEffect),
}};
// clang-format on

// --- Choosing and arming ------------------------------------------------------

bool TForm1::RequestDraw() {
  if (Form2 && Form2->isVisible()) return false;
  SetAbortRendering(true);  // a running preview stops
  Timer1->SetInterval(400);
  activateWindow();
  setFocus();
  return true;
}

int TForm1::CurrentEffectId() const { return TheRenderHost().CurrentEffect(); }

TEffectParameters TForm1::EffectParameters() const {
  if (Seams.EffectParametersOf) return Seams.EffectParametersOf();
  TEffectParameters p;
  const int id = CurrentEffectId();
  if (id >= 0 && id < EffectCount) p.SliderValues = CatalogueDefaults()[static_cast<size_t>(id)];
  return p;
}

std::string TForm1::EffectName() const {
  if (Seams.EffectNameOf) return Seams.EffectNameOf();
  const EffectListIndex item = ListIndexForEffect(CurrentEffectId());
  if (item == NoListIndex) return {};
  // The list pads its texts; the name goes without the padding.
  std::string name = EffectListText(item, EnglishCatalogueLines());
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

bool TForm1::PreviewInProgress() const { return PreviewRunning || (Form4 && Form4->PreviewBusy != 0); }

// --- The tick -------------------------------------------------------------------

void TForm1::Timer1Timer() {
  if (AbortRendering() || PreviewInProgress()) return;  // stays armed, tries again
  Timer1->SetInterval(0);
  DispatchZoom = Zoom();

  const int id = CurrentEffectId();
  TRenderOutcome outcome = roFailed;
  if (id >= 0 && id < EffectCount) {
    std::string failure;
    bool failed = true;
    try {
      const TFinalRenderRow& row = FinalRenderTable[static_cast<size_t>(id)];
      if (row.Special)
        (this->*row.Special)();
      else
        RenderDescribed(*row.Effect);
      failed = false;
    } catch (const TFailureShown&) {
    } catch (const std::exception& e) {
      failure = GuardMessageFor(e);
    } catch (...) {
      failure = "Unexpected error";
    }
    if (failed) {
      RenderFailed(failure);
      NoteRenderEnded(roFailed);
      return;
    }
    outcome = AbortRendering() ? roStopped : roDone;
  } else {
    Pump::PumpEventsNow();
    Busy = false;
  }

  if (Zoom() == DispatchZoom)
    TrackBar3Change();  // the result may have a new size at the same zoom
  else
    SetZoom(DispatchZoom);
  ScrollBox1->update();
  ScrollBox2->update();
  Busy = false;
  ResultIsSource = false;
  SaveToHistory(hkResult);
  Label4->setText(QString::fromStdString(EffectName()) + "   ");
  NoteRenderEnded(outcome);
}

void TForm1::NoteRenderEnded(TRenderOutcome outcome) {
  LastOutcome = outcome;
  ++RenderCounter;
}

// One way out of every failed render: nothing half-made stays, and nothing
// is recorded.
void TForm1::RenderFailed(const std::string& message) {
  SetAbortRendering(true);
  if (Form2) Form2->StopBatch = true;
  Busy = false;
  FinishingBusy = false;
  Image6->hide();
  Image7->hide();
  EndProgressDisplay();
  try {
    if (const THistoryStep* step = History.CurrentStep(hkResult)) Image2 = DecodeHistoryPicture(*step);
  } catch (...) {
    // The result stays as the failure left it; the message below still shows.
  }
  ResultWidth = Image2.Width();
  ResultHeight = Image2.Height();
  ResultPictureChanged();
  ScrollBox2->SetPictureVisible(true);
  if (Zoom() == DispatchZoom)
    TrackBar3Change();
  else
    SetZoom(DispatchZoom);
  CenterImages();
  if (!message.empty()) Dialogs::ShowError(message);
}

// --- Shared steps of the render methods -------------------------------------------

void TForm1::ShowPanesAtNaturalSize() {
  ScrollBox1->SetPictureSize(Image1.Width(), Image1.Height());
  ScrollBox2->SetPictureSize(Image2.Width(), Image2.Height());
}

void TForm1::ResultPictureChanged() {
  ScrollBox2->PictureChanged();
  if (Zoom() == 100) ScrollBox2->SetPictureSize(Image2.Width(), Image2.Height());
}

void TForm1::BeginRender(const TEffectDescription& effect) {
  Busy = true;
  ShowPanesAtNaturalSize();
  if (effect.Has(efResultFromSourceFirst) || effect.Has(efResultBlankFirst)) {
    Image2 = Image1;
    if (effect.Has(efResultBlankFirst)) Image2.Fill(clWhite);
    ResultPictureChanged();
  }
  SetZoom(100);
  ShowPanesAtNaturalSize();
  if (effect.Has(efCentresPanes)) CenterImages();
}

void TForm1::EndRender() {
  ResultPictureChanged();
  Finalize();
  Busy = false;
}

void TForm1::RenderDescribed(const TEffectDescription& effect) {
  BeginRender(effect);
  if (effect.Has(efFinishing) && Seams.OnFinishing) Seams.OnFinishing(effect.Id);
  effect.Render(Image1, Image2, EffectParameters(), TheRenderHost());
  EndRender();
  // Asked for even when the final stage took its abort path.
  if (effect.Has(efShowsParametersAgain) && !(Form2 && Form2->isVisible())) ReshowParameters = true;
}

// --- The render method of its own ---------------------------------------------------

// Effect 20 sets Busy itself; the result starts as the source, shown at
// its size before the strokes go on, and no preview stays marked running.
void TForm1::ProcessExpressivePainting() {
  ShowPanesAtNaturalSize();
  Image2 = Image1;
  ResultWidth = SourceWidth;
  ResultHeight = SourceHeight;
  ResultPictureChanged();
  SetZoom(100);
  ShowPanesAtNaturalSize();
  CenterImages();
  ScrollBox1->update();
  ScrollBox2->update();
  Pump::PumpEventsNow();
  if (Seams.OnFinishing) Seams.OnFinishing(Painting8Effect.Id);
  Painting8Effect.Render(Image1, Image2, EffectParameters(), TheRenderHost());
  EndRender();
  if (Form4) Form4->PreviewBusy = 0;
}
