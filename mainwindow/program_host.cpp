/*
 * Implements RenderHost by forwarding each call. Flags are read from or written to Form1 and Form2
 * when those windows exist; window actions go through std::function slots that the windows fill;
 * event pumping, message dialogs and wait cursors go to the platform layer. Each member checks its
 * target first, so before the windows are built a read gives false, zero, null or an empty value
 * and an action does nothing. The single instance is the function-local static in TheRenderHost.
 */
#include "mainwindow/program_host.h"

#include "automation/U_batch.h"
#include "languages/U_Repository.h"
#include "mainwindow/U_Main.h"
#include "platform/cursor.h"
#include "mainwindow/view_geometry.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/text_service.h"

// The 200x200 fallback preview is used whenever no preview is plugged in or the plugged function
// returns null.
ProgramRenderHost::ProgramRenderHost() : fallbackPreview_(200, 200) {}

ProgramRenderHost::~ProgramRenderHost() = default;

// Built on the first call; initialization of a function-local static runs only once, as the
// language guarantees.
ProgramRenderHost& TheRenderHost() {
  static ProgramRenderHost host;
  return host;
}

// Without Form2, rendering is never reported as aborted.
bool ProgramRenderHost::AbortRendering() const { return Form2 && Form2->AbortRendering; }

void ProgramRenderHost::SetAbortRendering() {
  if (Form2) Form2->AbortRendering = true;
}

void ProgramRenderHost::SetStopBatch() {
  if (Form2) Form2->StopBatch = true;
}

bool ProgramRenderHost::Busy() const { return Form1 && Form1->Busy; }

void ProgramRenderHost::SetBusy(bool busy) {
  if (Form1) Form1->Busy = busy;
}

bool ProgramRenderHost::FinishingBusy() const { return Form1 && Form1->FinishingBusy; }

int ProgramRenderHost::CurrentEffect() const { return CurrentEffectOf ? CurrentEffectOf() : 0; }

// Gives a preview render only when the slot is set and reports the window visible; otherwise a
// final render.
TRenderMode ProgramRenderHost::RenderMode() const {
  return ParametersWindowVisible && ParametersWindowVisible() ? TRenderMode::PreviewRender : TRenderMode::FinalRender;
}

void ProgramRenderHost::ProcessMessages() { Pump::PumpEvents(); }

int64_t ProgramRenderHost::EventPasses() const { return Pump::EventPasses(); }

bool ProgramRenderHost::PumpDue() const { return Pump::Due(); }

void ProgramRenderHost::ShowProgress(int cur, int total, int pass, int passes) {
  if (Progress) Progress(cur, total, pass, passes);
}

// A plugged function that returns null falls through to the fallback as well.
Bitmap24& ProgramRenderHost::PreviewImage() {
  if (PreviewBitmap)
    if (Bitmap24* b = PreviewBitmap()) return *b;
  return fallbackPreview_;
}

void ProgramRenderHost::RepaintPreview() {
  if (PreviewRepaint) PreviewRepaint();
}

void ProgramRenderHost::ShowMessage(const std::string& text) { Dialogs::ShowMessage(text); }

void ProgramRenderHost::ShowResultPane() {
  if (ResultPaneShow) ResultPaneShow();
}

TMeanColour ProgramRenderHost::SourceMeanColour() const {
  if (!Form1) return {};
  // The stored means are cast to int for TMeanColour.
  return {static_cast<int>(Form1->SourceMeanRed), static_cast<int>(Form1->SourceMeanGreen),
          static_cast<int>(Form1->SourceMeanBlue)};
}

// Null both without Form1 and when Image4 holds no picture, so callers can tell that there is no
// tile.
const Bitmap24* ProgramRenderHost::PaperTile() const {
  if (!Form1 || Form1->Image4.Empty()) return nullptr;
  return &Form1->Image4;
}

const Bitmap24* ProgramRenderHost::BuiltInPicture(std::string_view name) const {
  return Pictures ? Pictures(name) : nullptr;
}

// Each Begin pushes a WaitCursor whose lifetime is its scope; End destroys the latest one, and an
// End with none open is ignored.
void ProgramRenderHost::BeginWaitCursor() { waitCursors_.push_back(std::make_unique<WaitCursor>()); }

void ProgramRenderHost::EndWaitCursor() {
  if (!waitCursors_.empty()) waitCursors_.pop_back();
}

void ProgramRenderHost::CenterImages() {
  if (PanesCenter) PanesCenter();
}

void ProgramRenderHost::RepaintResultPane() {
  if (ResultPaneRepaint) ResultPaneRepaint();
}

void ProgramRenderHost::HideResultPane() {
  if (ResultPaneHide) ResultPaneHide();
}

bool ProgramRenderHost::BrushMode() const { return Form1 && Form1->BrushMode; }

Bitmap24* ProgramRenderHost::ResultPicture() { return Form1 ? &Form1->Image2 : nullptr; }

// Text drawn here lands in the preview's own pixels and uses the preview canvas pen colour.
void ProgramRenderHost::PreviewTextOut(int x, int y, std::string_view text) {
  Bitmap24& preview = PreviewImage();
  // The preview keeps no other copy: the text goes into its rows.
  TTextFont font;
  font.Color = preview.Canvas.Pen.Color;
  // The string_view may lack a terminator, so its size is passed explicitly.
  DrawTextLine(preview, x, y, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), font);
}

const Bitmap32* ProgramRenderHost::PaintBrush3D() const { return Repository ? &Repository->PaintBrush3D : nullptr; }

void ProgramRenderHost::SetSliderValue(int slot, int value) {
  if (SliderWrite) SliderWrite(slot, value);
}

TPictureSize ProgramRenderHost::ResultSize() const {
  if (!Form1) return {};
  return {Form1->ResultWidth, Form1->ResultHeight};
}

int ProgramRenderHost::SourcePaneWidth() const {
  if (!Form1) return 0;
  // The source picture's width at the current zoom, computed by ZoomedSize.
  return ZoomedSize(Form1->Image1.Width(), Form1->Zoom());
}
