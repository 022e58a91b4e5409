// The script runner: Run arms it, its tick plays the grid's rows, effects
// through the parameters window and the dispatch tick, picture commands on
// the main window's pictures, then one finishing pass and the closing steps.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMovie>
#include <QSlider>
#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

#include "automation/U_batch.h"
#include "automation/U_delay.h"
#include "automation/U_script.h"
#include "imaging/core/primitives.h"
#include "imaging/filters/tone_filters.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/text_lines.h"
#include "platform/timer.h"
#include "platform/wait.h"
#include "platform/window_style.h"
#include "tools/resize_model.h"

namespace {

// A row that cannot be played: where and why.
struct TScriptRowError {
  // The grid row being played; 0 stands for the finishing pass, which the final message names
  // apart from any numbered row.
  int Row;
  std::string Cause;
};

// A code of 100 or more outside the picture commands only selects this list position: no click and
// no draw follow.
constexpr EffectListIndex MergeListIndex = 33;
constexpr EffectListIndex FrameTextureTextIndex = 35;

// Turns the main window's save action off for the run and back on in ClosingSteps; does nothing
// when the window or the action is missing.
void SetSaveInProgressEnabled(bool enabled) {
  if (Form1)
    if (QAction* a = Form1->Action("Savecurrentimage1")) a->setEnabled(enabled);
}

void ShowBusyAnimation(bool shown) {
  if (!Form1) return;
  if (shown) {
    const TPanePicture result = Form1->ScrollBox2->Picture();
    // Centres Image6 on the result picture. For example, with the pane at x 10, picture Left 20
    // and Width 400, and an Image6 100 wide, it lands at 10 + 20 + 200 - 50 = 180.
    Form1->Image6->move(Form1->ScrollBox2->x() + result.Left + result.Width / 2 - Form1->Image6->width() / 2,
                        Form1->ScrollBox2->y() + result.Top + result.Height / 2 - Form1->Image6->height() / 2);
    Form1->Image7->setGeometry(Form1->ResultCoverRect());
  }
  // Image7 covers the result and Image6 sits above it; both are raised so no other child widget
  // hides them.
  Form1->Image7->setVisible(shown);
  Form1->Image6->setVisible(shown);
  if (shown) {
    Form1->Image7->raise();
    Form1->Image6->raise();
  }
  if (QMovie* bar = Form1->Image6->movie()) {
    if (shown)
      bar->start();
    else
      bar->stop();
  }
}

Bitmap24 Resampled(const Bitmap24& picture, int w, int h) {
  // Events are handled once before the stretch, which may take long on a large picture.
  Pump::PumpEventsNow();
  Bitmap24 resized(w, h);
  StretchBilinear(picture, resized);
  return resized;
}

void PrepareOverlay() {
  if (!Form7 || !Form1) return;
  // The overlay covers the main window at 190/255 opacity with its picture hidden; ClosingSteps
  // shows the picture again and restores full opacity.
  Form7->setGeometry(Form1->geometry());
  if (QWidget* picture = Form7->Image1) picture->hide();
  Form7->setWindowOpacity(190 / 255.0);
}

}  // namespace

// --- Arming and the run ----------------------------------------------------------

void TForm14::SpeedButton1Click() {
  // The guard refuses a second press while a run is armed or going, so only one run can be armed
  // at a time.
  if (armed_ || running_ || !Form1 || !Form4 || Form1->Busy) return;
  // The batch window owns the dispatcher while it is open.
  if (Visible(Form2)) return;
  Form4->hide();
  PrepareOverlay();
  // Any render still going is asked to stop before the run starts.
  Form1->SetAbortRendering(true);
  Pump::PumpEventsNow();
  armed_ = true;
  gridLocked_ = true;
  // The run itself starts on Timer2's tick, one second after arming; gridLocked_ keeps the grid
  // from being edited until then.
  Timer2->SetInterval(1000);
}

void TForm14::Delay(int ms) { Wait::ProcessingEvents(ms); }

void TForm14::Timer2Timer() {
  // The tick plays once: its interval and armed_ are cleared first, and a tick that comes during a
  // run returns at once.
  Timer2->SetInterval(0);
  armed_ = false;
  if (running_) return;
  // If a window has gone or the batch window opened during the wait, the grid is only unlocked.
  if (!Form1 || !Form4 || !Form15 || Visible(Form2)) {
    gridLocked_ = false;
    return;
  }
  running_ = true;
  // Its destructor clears running_ and gridLocked_ on every way out of this method, including
  // after the error message.
  struct Unlock {
    TForm14* form;
    ~Unlock() {
      form->running_ = false;
      form->gridLocked_ = false;
    }
  } unlock{this};

  if (Form7) Form7->repaint();
  Form1->SetAbortRendering(true);
  Pump::PumpEventsNow();
  SetSaveInProgressEnabled(false);
  setWindowOpacity(1 / 255.0);
  Form4->setWindowOpacity(1 / 255.0);
  // A copy of the left picture as the run found it; ClosingSteps and the restore command put it
  // back.
  runSource_ = Form1->Image1;
  rememberedFrame_ = Form4->CheckBox1->isChecked();
  rememberedText_ = Form4->CheckBox4->isChecked();
  rememberedTexture_ = Form4->CheckBox3->isChecked();
  // The frame, text and texture boxes are remembered and unchecked, so no effect row renders with
  // them; they are set again below and applied once at the end.
  Form4->CheckBox1->setChecked(false);
  Form4->CheckBox4->setChecked(false);
  Form4->CheckBox3->setChecked(false);
  ShowBusyAnimation(true);

  std::optional<TScriptRowError> error;
  bool stopped = false;
  // Declared outside the try so a foreign exception can still report the row it came from.
  int row = 0;
  try {
    for (; row < Grid.RowCount(); ++row) {
      if (!Grid.IsStep(row)) continue;
      SetRow(row);
      // False means a render was stopped or did not end as done: the run ends quietly, without a
      // message.
      if (!PlayRow(row)) {
        stopped = true;
        break;
      }
    }
  } catch (const TScriptRowError& e) {
    error = e;
  } catch (const std::exception& e) {
    error = TScriptRowError{row, GuardMessageFor(e)};
  } catch (...) {
    error = TScriptRowError{row, "Unexpected error"};
  }

  Form4->CheckBox1->setChecked(rememberedFrame_);
  Form4->CheckBox4->setChecked(rememberedText_);
  Form4->CheckBox3->setChecked(rememberedTexture_);
  // The finishing pass runs only when every row played and one of the three boxes was on;
  // swapimages moves the last result to the left as its input.
  if (!stopped && !error && (rememberedFrame_ || rememberedText_ || rememberedTexture_)) {
    // The frame, texture and text go once onto the last result.
    try {
      swapimages();
      Form4->Selection.SelectItem(FrameTextureTextIndex);
      Form4->Selection.ListBox1Click();
      Pump::PumpEventsNow();
      DrawAndWait(0);
    } catch (const TScriptRowError&) {
      // The pass could not start; the closing steps still run.
    } catch (const std::exception& e) {
      error = TScriptRowError{0, GuardMessageFor(e)};
    }
  }

  // The closing steps run before the message, so the windows are back in place even after an
  // error.
  ClosingSteps();
  if (error) {
    if (Form1->isMinimized()) Form1->showNormal();
    Pump::PumpEventsNow();
    if (Form7) Form7->close();
    close();
    // A row above 0 is reported by number; row 0 means the finishing pass.
    const std::string where =
        error->Row > 0 ? MessageText("ScriptAtRow", {std::to_string(error->Row)}) : MessageText("ScriptAtFinishing");
    Dialogs::ShowError(MessageText("ScriptStopped", {where, InCurrentLanguage(error->Cause)}));
  }
}

// A code is dispatched by its value: below 100 (negatives too) it is an effect, within
// scResizeLeftImage..scInvertColors a picture command, and anything else selects the merge entry.
// A code cell such as "abc" stops the run with an error.
bool TForm14::PlayRow(int row) {
  const std::string& cell = Grid.Cell(ScriptCodeColumn, row);
  const std::optional<int> code = ParseInteger(cell);
  if (!code) throw TScriptRowError{row, "its code " + QuotedForMessage(cell) + " is not a whole number"};
  if (*code < 100) return PlayEffect(row, *code);
  if (*code >= scResizeLeftImage && *code <= scInvertColors)
    PlayCommand(row, *code);
  else
    Form4->Selection.SelectItem(MergeListIndex);
  return true;
}

int TForm14::CellInteger(int col, int row) const {
  const std::string& cell = Grid.Cell(col, row);
  const std::optional<int> value = ParseInteger(cell);
  if (!value)
    throw TScriptRowError{row, "column " + std::to_string(col) + " holds " + QuotedForMessage(cell) +
                                   ", not a whole number"};
  return *value;
}

bool TForm14::PlayEffect(int row, int code) {
  const EffectListIndex item = getitemnumber(code);
  if (item == NoListIndex) throw TScriptRowError{row, "code " + std::to_string(code) + " names no effect"};
  std::array<std::optional<int>, 5> values{};
  // All five value cells are parsed before the effect is selected, so a bad cell stops the run
  // before the parameters change. An empty cell leaves its slider as the selection left it; column
  // k drives slider k - 1.
  for (int col = 1; col <= 5; ++col)
    if (!Grid.Cell(col, row).empty()) values[static_cast<size_t>(col - 1)] = CellInteger(col, row);
  Form4->Selection.SelectItem(item);
  Form4->Selection.ListBox1Click();
  for (int slot = 0; slot < 5; ++slot)
    if (values[static_cast<size_t>(slot)]) Form4->TrackBars[static_cast<size_t>(slot)]->setValue(*values[static_cast<size_t>(slot)]);
  Pump::PumpEventsNow();
  return DrawAndWait(row);
}

bool TForm14::DrawAndWait(int row) {
  // RenderCount is noted before Draw is pressed: if neither the main window's timer runs nor the
  // count moved, nothing could start.
  const int asked = Form1->RenderCount();
  Form4->SpeedButton1Click();
  if (!Form1->Timer1->Running() && Form1->RenderCount() == asked)
    throw TScriptRowError{row, "the effect could not be started"};
  // The render runs inside the pause; pause again until it has run, so a
  // stop answered in it is never missed.
  for (;;) {
    Form15->Timer1->SetInterval(1000);
    Form15->ShowModal();
    while (Form1->Busy) {
      Delay(250);
      if (Form1->AbortRendering()) return false;
    }
    if (Form1->RenderCount() != asked) break;
    if (!Form1->Timer1->Running()) throw TScriptRowError{row, "the effect could not be started"};
  }
  // Only an outcome of roDone lets the run go on to the next row.
  return Form1->LastRenderOutcome() == roDone;
}

void TForm14::PlayCommand(int row, int code) {
  TForm1& f = *Form1;
  switch (code) {
    case scResizeLeftImage:
    case scResizeRightImage: {
      const int w = CellInteger(1, row), h = CellInteger(2, row);
      // Sizes above the maxima stop the run; sizes below 2 are ignored later without a message.
      if (w > MaxResizeWidth || h > MaxResizeHeight)
        throw TScriptRowError{row, std::to_string(w) + " x " + std::to_string(h) + " is larger than a picture can be"};
      if (code == scResizeLeftImage)
        resizeleftimage(w, h);
      else
        resizerightimage(w, h);
      break;
    }
    case scAutoContrast: {
      // Busy is set for the in-place equalize (0.23) and sharpen (25) passes; NotBusy clears it
      // even when one of them throws.
      f.Busy = true;
      struct NotBusy {
        TForm1& f;
        ~NotBusy() { f.Busy = false; }
      } notBusy{f};
      WaitCursor hourglass;
      EqualizeHistogram(f.Image1, 0.23f);
      AdaptiveSharpen(f.Image1, f.Image1, 25);
      f.ScrollBox1->PictureChanged();
      f.ScrollBox1->update();
      break;
    }
    // Every command below returns at once and saves its own history; only the resizes and auto
    // contrast reach the line after the switch.
    case scRotateLeft: f.Rotateleft1Click(); return;
    case scRotateRight: f.Rotateright1Click(); return;
    case scStoreLeftImage: Storeimage(f.Image1); return;
    case scStoreRightImage: Storeimage(f.Image2); return;
    case scRetrieveToLeft: Retrieveimage("left"); return;
    case scRetrieveToRight: Retrieveimage("right"); return;
    case scSwapImages: swapimages(); return;
    case scRestoreSource: RestoreSourceBitmap(runSource_); return;
    case scInvertColors:
      f.NegativeImages();
      f.SaveToHistory(hkSource);
      f.SaveToHistory(hkResult);
      return;
    default: return;
  }
  // Resizes already saved their history, so only auto contrast records the changed left picture
  // here.
  if (code == scAutoContrast) f.SaveToHistory(hkSource);
}

// --- The closing steps -------------------------------------------------------------

void TForm14::ClosingSteps() {
  TForm1& f = *Form1;
  // The left pane goes back to the picture the run started with, while the last result stays in
  // the right pane; the emptied copy then makes later restores do nothing.
  RestoreSourceBitmap(runSource_);
  runSource_ = Bitmap24();
  if (Form7) {
    if (QWidget* picture = Form7->Image1) picture->show();
    Form7->setWindowOpacity(1.0);
    Form7->hide();
  }
  setWindowOpacity(1.0);
  Form4->setWindowOpacity(1.0);
  if (f.isMinimized()) f.showNormal();
  NormalizeTopmostWindows();
  Pump::PumpEventsNow();
  if (Form7) Form7->close();
  RestoreTopmostWindows();
  Form4->show();
  // The script window reappears without taking focus, so the main window raised below gets it.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  SetStaysOnTop(this, true);
  ShowBusyAnimation(false);
  f.raise();
  f.activateWindow();
  SetSaveInProgressEnabled(true);
  if (Form4->Panel1 && Form4->Panel1->isVisible()) Form4->Image8MouseEnter();
  Pump::PumpEventsNow();
  DockParameters();
}

// --- The picture commands -------------------------------------------------------------

void TForm14::ResetPanes() {
  TForm1& f = *Form1;
  // The zoom is set to 100 before the pane sizes are taken from the pictures and the panes are
  // centred.
  f.SetZoom(100);
  f.ScrollBox1->PictureChanged();
  f.ScrollBox2->PictureChanged();
  f.ScrollBox1->SetPictureSize(f.Image1.Width(), f.Image1.Height());
  f.ScrollBox2->SetPictureSize(f.Image2.Width(), f.Image2.Height());
  f.CenterImages();
}

void TForm14::RestoreSourceBitmap(const Bitmap24& picture) {
  // An empty picture (such as runSource_ after the closing steps) or a missing main window changes
  // nothing.
  if (!Form1 || picture.Empty()) return;
  TForm1& f = *Form1;
  f.Image1 = picture;
  f.SourceWidth = picture.Width();
  f.SourceHeight = picture.Height();
  ResetPanes();
  f.WriteStatusText(f.SourceName);
  f.SaveToHistory(hkSource);
}

void TForm14::swapimages() {
  TForm1* form = Form1;
  if (!form || form->Busy) return;
  // The zoom is set to 100 for the swap and then restored, and the result is marked as the source,
  // with its name cleared.
  const int zoom = form->Zoom();
  form->SetZoom(100);
  std::swap(form->Image1, form->Image2);
  form->SourceWidth = form->Image1.Width();
  form->SourceHeight = form->Image1.Height();
  form->ResultWidth = form->Image2.Width();
  form->ResultHeight = form->Image2.Height();
  for (TPane* pane : {form->ScrollBox1, form->ScrollBox2}) pane->PictureChanged();
  form->ScrollBox1->SetPictureSize(form->SourceWidth, form->SourceHeight);
  form->ScrollBox2->SetPictureSize(form->ResultWidth, form->ResultHeight);
  form->CenterImages();
  form->WriteStatusText(form->SourceName);
  form->ResultIsSource = true;
  form->Label4->clear();
  form->ResultName.clear();
  form->SaveToHistory(hkSource);
  form->SaveToHistory(hkResult);
  form->SetZoom(zoom);
  form->CenterImages();
  // The parameters window's preview starts again from the corner.
  if (form->Seams.ResetPreviewZoom) form->Seams.ResetPreviewZoom();
  if (form->Seams.ResetPreviewPosition) form->Seams.ResetPreviewPosition(0, 0);
}

// One slot only: each store replaces the last one, and a retrieve leaves the slot filled, so it
// can be retrieved again.
void TForm14::Storeimage(const Bitmap24& picture) { StoredBitmap = picture; }

void TForm14::Retrieveimage(const std::string& side) {
  if (!StoredBitmap || !Form1) return;
  std::string lower = side;
  // The side is matched in any case; any text other than "left" or "right" does nothing.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  TForm1& f = *Form1;
  if (lower == "left") {
    RestoreSourceBitmap(*StoredBitmap);
  } else if (lower == "right") {
    f.Image2 = *StoredBitmap;
    f.ResultWidth = f.Image2.Width();
    f.ResultHeight = f.Image2.Height();
    ResetPanes();
    f.SaveToHistory(hkResult);
  }
}

void TForm14::resizeleftimage(int w, int h) {
  if (!Form1) return;
  TForm1& f = *Form1;
  f.SetZoom(100);
  // The zoom is reset even when the size is refused.
  if (w < 2 || h < 2) return;
  f.Image1 = Resampled(f.Image1, w, h);
  f.SourceWidth = w;
  f.SourceHeight = h;
  // The preview is moved to the middle of wide pictures: a width of 1000 gives 400, and widths up
  // to 200 give 0.
  if (f.Seams.ResetPreviewPosition) f.Seams.ResetPreviewPosition(w <= 200 ? 0 : w / 2 - 100, 0);
  ResetPanes();
  if (!f.OpenDialogFileName.isEmpty()) f.WriteStatusText(f.OpenDialogFileName);
  f.SaveToHistory(hkSource);
}

void TForm14::resizerightimage(int w, int h) {
  if (!Form1) return;
  TForm1& f = *Form1;
  f.SetZoom(100);
  if (w < 2 || h < 2) return;
  f.Image2 = Resampled(f.Image2, w, h);
  f.ResultWidth = w;
  f.ResultHeight = h;
  ResetPanes();
  f.SaveToHistory(hkResult);
}
