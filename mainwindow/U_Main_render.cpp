// The dispatch tick and the render methods of the main window: one method
// per effect, each running its chain on the whole source as a final render
// and ending in the final stage. The tick closes every run with the zoom put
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
  // id  render method                     finishes
  { 0, &TForm1::ProcessPencilSketch,         false},
  { 1, &TForm1::ProcessSobelFilter,          false},
  { 2, &TForm1::ProcessColourSobel,          false},
  { 3, &TForm1::ProcessPenandInkSketch,      false},
  { 4, &TForm1::ProcessPainting,             true },
  { 5, &TForm1::ProcessPainting2,            false},
  { 6, &TForm1::ProcessPainting3,            false},
  { 7, &TForm1::ProcessPainting4,            true },
  { 8, &TForm1::ProcessRegionGrowing,        true },
  { 9, &TForm1::ProcessRegionGrowing,        true },
  {10, &TForm1::ProcessColouredSquares,      true },
  {11, &TForm1::ProcessColouredCircles,      true },
  {12, &TForm1::ProcessVivify,               true },
  {13, &TForm1::ProcessAlphaBlend,           true },
  {14, &TForm1::ProcessNoFilter,             true },
  {15, &TForm1::ProcessRandomStrokes,        true },
  {16, &TForm1::ProcessPencilStrokes,        true },
  {17, &TForm1::ProcessCartoonify,           true },
  {18, &TForm1::ProcessColourInk,            false},
  {19, &TForm1::ProcessSepia,                true },
  {20, &TForm1::ProcessExpressivePainting,   true },
  {21, &TForm1::ProcessPenandInkSketch2,     true },
  {22, &TForm1::ProcessRandomPolygons,       true },
  {23, &TForm1::ProcessNewPencilSketch,      true },
  {24, &TForm1::ProcessPencilSketch5,        false},
  {25, &TForm1::ProcessShadedTriangles,      true },
  {26, &TForm1::ProcessHalfToneLines,        true },
  {27, &TForm1::ProcessPainting9,            true },
  {28, &TForm1::ProcessPainting10,           true },
  {29, &TForm1::ProcessAbstract,             true },
}};
// clang-format on

namespace {

// Thrown by a render method whose routine has already told the user why it
// failed (RotateBitmap's memory failure): the failure path runs, silently.
struct TRenderFailureShown {};

}  // namespace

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
  if (EffectParametersOf) return EffectParametersOf();
  TEffectParameters p;
  const int id = CurrentEffectId();
  if (id >= 0 && id < EffectCount) p.SliderValues = CatalogueDefaults()[static_cast<size_t>(id)];
  return p;
}

std::string TForm1::EffectName() const {
  if (EffectNameOf) return EffectNameOf();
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
      (this->*FinalRenderTable[static_cast<size_t>(id)].Render)();
      failed = false;
    } catch (const TRenderFailureShown&) {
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

void TForm1::BeginRender(bool resultFromSourceFirst, bool centre) {
  Busy = true;
  ShowPanesAtNaturalSize();
  if (resultFromSourceFirst) {
    Image2 = Image1;
    ResultPictureChanged();
  }
  SetZoom(100);
  ShowPanesAtNaturalSize();
  if (centre) CenterImages();
}

void TForm1::EndRender() {
  ResultPictureChanged();
  Finalize();
  Busy = false;
}

void TForm1::RunWholeChain(bool resultFromSourceFirst, bool centre, TWholeChain chain) {
  BeginRender(resultFromSourceFirst, centre);
  chain(Image1, Image2, EffectParameters(), TheRenderHost());
  EndRender();
}

void TForm1::RunFinishing(const Bitmap24& src, Bitmap24& dst, const TEffectParameters& params) {
  if (OnFinishing) OnFinishing(CurrentEffectId());
  ApplyFinishingOptions(src, dst, params, TheRenderHost());
}

void TForm1::NoteFinishing() {
  if (OnFinishing) OnFinishing(CurrentEffectId());
}

// --- The render methods -------------------------------------------------------------

void TForm1::ProcessAlphaBlend() {
  BeginRender(false, false);
  const TEffectParameters params = EffectParameters();
  const Bitmap24 in(Image1);
  Bitmap24 out(Image1.Width(), Image1.Height());
  // The centred block of the result, unscaled; where the result is smaller
  // than the source the rest of out stays as it was made.
  const int dx = (Image2.Width() - Image1.Width()) / 2;
  const int dy = (Image2.Height() - Image1.Height()) / 2;
  CopyRect(out, TRect{0, 0, out.Width(), out.Height()}, Image2,
           TRect{dx, dy, dx + out.Width(), dy + out.Height()});
  AlphaBlendImages(in, out, params, TheRenderHost());
  RunFinishing(out, Image2, params);
  EndRender();
}

void TForm1::ProcessNoFilter() {
  BeginRender(false, false);
  RunFinishing(Image1, Image2, EffectParameters());
  EndRender();
}

void TForm1::ProcessPencilSketch() {
  BeginRender(true, true);
  // The turned sketch has reported its own memory failure.
  if (!RenderPencilSketch1Final(Image1, Image2, EffectParameters(), TheRenderHost())) throw TRenderFailureShown{};
  EndRender();
}

// Effects 1, 2 and 3: the routine alone, it softens and textures on its own.
void TForm1::ProcessSobelFilter() { RunWholeChain(false, false, RenderPencilSketch2); }
void TForm1::ProcessColourSobel() { RunWholeChain(false, false, RenderPencilSketch3); }
void TForm1::ProcessPenandInkSketch() { RunWholeChain(false, true, RenderPenAndInkSketch1); }

void TForm1::ProcessPenandInkSketch2() {
  NoteFinishing();  // the chain ends in the finishing step itself
  RunWholeChain(false, true, RenderPenAndInkSketch2);
}

// Effects 12 and 19 finish inside their chains.
void TForm1::ProcessVivify() {
  NoteFinishing();
  RunWholeChain(true, true, RenderVivify);
}

void TForm1::ProcessSepia() {
  NoteFinishing();
  RunWholeChain(true, true, RenderSepia);
}

// Effects 8, 9 and 17 finish inside their chains; 8 and 9 share one method.
void TForm1::ProcessRegionGrowing() {
  NoteFinishing();
  if (RegionGrowingModeFor(CurrentEffectId()) == TRegionGrowingMode::Watercolor)
    RunWholeChain(true, true, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
      RenderRegionGrowing(s, r, TRegionGrowingMode::Watercolor, p, h);
    });
  else
    RunWholeChain(true, true, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
      RenderRegionGrowing(s, r, TRegionGrowingMode::Impasto, p, h);
    });
}

void TForm1::ProcessCartoonify() {
  NoteFinishing();
  RunWholeChain(true, true, RenderCartoonEffect);
}

// Effects 18 and 24 soften and texture on their own.
// Effect 18 asks for the parameters window again even when the final stage
// took its abort path.
void TForm1::ProcessColourInk() {
  RunWholeChain(false, true, RenderColourInk);
  if (!(Form2 && Form2->isVisible())) ReshowParameters = true;
}
void TForm1::ProcessPencilSketch5() { RunWholeChain(true, true, RenderPencilSketch5); }

// Effect 23 draws on a white result the size of the source.
void TForm1::ProcessNewPencilSketch() {
  BeginRender(true, true);
  Image2.Fill(clWhite);
  ResultPictureChanged();
  NoteFinishing();  // the chain ends in the finishing step itself
  RenderNewPencilSketch(Image1, Image2, EffectParameters(), TheRenderHost());
  EndRender();
}

// The brush-stroke paintings finish inside their chains.
void TForm1::ProcessPainting() {
  NoteFinishing();
  RunWholeChain(true, true, RenderPainting1);
}

void TForm1::ProcessRandomStrokes() {
  NoteFinishing();
  RunWholeChain(false, false, RenderPainting7);
}

void TForm1::ProcessPencilStrokes() {
  NoteFinishing();
  RunWholeChain(false, false, RenderOilPastel);
}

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
  NoteFinishing();
  RenderPainting8(Image1, Image2, EffectParameters(), TheRenderHost());
  EndRender();
  if (Form4) Form4->PreviewBusy = 0;
}

// Effects 22 and 25: the mosaic of a copy of the source, finished into the
// result; the result shows the drawing as it grows.
void TForm1::ProcessRandomPolygons() {
  NoteFinishing();
  RunWholeChain(true, true, RenderRandomPolygons);
}

void TForm1::ProcessShadedTriangles() {
  NoteFinishing();
  RunWholeChain(true, true, RenderShadedTriangles);
}

// Effect 27 paints a copy of the source and finishes it inside a progress
// frame of its own; the result shows the daubs as they are laid.
void TForm1::ProcessPainting9() {
  NoteFinishing();
  RunWholeChain(true, true, RenderPainting9);
}

// Effect 28 paints straight into the result, finished in place inside a
// progress frame of its own.
void TForm1::ProcessPainting10() {
  NoteFinishing();
  RunWholeChain(true, true, RenderPainting10);
}

// Effects 5 and 6 soften, sharpen and texture on their own.
void TForm1::ProcessPainting2() { RunWholeChain(false, false, RenderPainting2); }
void TForm1::ProcessPainting3() { RunWholeChain(false, true, RenderPainting3); }

// Effects 7, 10, 11, 26 and 29 finish inside their chains.
void TForm1::ProcessPainting4() {
  NoteFinishing();
  RunWholeChain(false, true, RenderPainting4);
}

void TForm1::ProcessColouredSquares() {
  NoteFinishing();
  RunWholeChain(false, false, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
    RenderColouredShapes(s, r, TShapeKind::FilledSquare, p, h);
  });
}

void TForm1::ProcessColouredCircles() {
  NoteFinishing();
  RunWholeChain(false, false, [](const Bitmap24& s, Bitmap24& r, const TEffectParameters& p, RenderHost& h) {
    RenderColouredShapes(s, r, TShapeKind::OutlinedDisc, p, h);
  });
}

void TForm1::ProcessHalfToneLines() {
  NoteFinishing();
  RunWholeChain(true, true, RenderHalfToneLines);
}

void TForm1::ProcessAbstract() {
  NoteFinishing();
  RunWholeChain(true, true, RenderAbstract);
}
