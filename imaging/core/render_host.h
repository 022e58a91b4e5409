// RenderHost: the only door from a picture routine to the program. The
// windows implement it; tests use a recording host (tests/support).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/core/bitmap24.h"
#include "imaging/core/bitmap32.h"

enum class TRenderMode { PreviewRender, FinalRender };

struct TPictureSize {
  int Width = 0;
  int Height = 0;
};

struct TMeanColour {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
};

class RenderHost {
 public:
  virtual ~RenderHost() = default;

  // --- Flags owned by the windows ------------------------------------------
  // Set by a parameter change, "Draw!", a cancel or a memory failure; a
  // routine only ever reads it or sets it, never clears it.
  virtual bool AbortRendering() const = 0;
  virtual void SetAbortRendering() = 0;
  virtual void SetStopBatch() = 0;
  virtual bool Busy() const = 0;
  virtual void SetBusy(bool busy) = 0;
  virtual bool FinishingBusy() const = 0;
  virtual int CurrentEffect() const = 0;

  // A PreviewRender while the parameters window is visible, else FinalRender.
  virtual TRenderMode RenderMode() const = 0;

  // Processes pending events so windows repaint and handlers run; the
  // program throttles it, so loops may call it freely at their progress points.
  virtual void ProcessMessages() = 0;
  // How many pumps so far really ran events. Other code (and so anything
  // else that draws on the preview image) runs only then, so a routine that
  // redraws only the block it changed needs a whole redraw only when the
  // count moved across its pump. -1: the host cannot tell.
  virtual int64_t EventPasses() const { return -1; }
  // Whether ProcessMessages would process events if called now. A live
  // display nobody can see before the next pump that runs events may be
  // left out together with that pump. A host that cannot tell says true.
  virtual bool PumpDue() const { return true; }

  // The main window's progress reporter: (cur, total, pass, passes).
  virtual void ShowProgress(int cur, int total, int pass, int passes) = 0;

  // The 200 x 200 live preview image; routines draw on it and ask for a repaint.
  virtual Bitmap24& PreviewImage() = 0;
  virtual void RepaintPreview() = 0;

  // A plain message box (the memory error).
  virtual void ShowMessage(const std::string& text) = 0;
  // Makes the result pane visible again after a routine hid it.
  virtual void ShowResultPane() = 0;

  // The source picture's mean colour, kept by the main window.
  virtual TMeanColour SourceMeanColour() const { return {}; }
  // The current 256 x 256 paper tile (Form1.Image4), or null when none is loaded.
  virtual const Bitmap24* PaperTile() const { return nullptr; }
  // A built-in picture by its name ("Form1ImageList1", "Image3", "BrushImage",
  // "PencilStroke" ...), decoded to 24 bits; null when the program has none.
  virtual const Bitmap24* BuiltInPicture(std::string_view name) const {
    (void)name;
    return nullptr;
  }
  // The hourglass while a slow filter runs: take a WaitCursorScope, which
  // pairs these two calls however the routine ends.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  // The result pane while a final render draws straight into the result
  // picture: re-centre both panes after the result changed size, repaint it
  // so the drawing shows as it grows, hide it while a turned work copy is
  // in it.
  virtual void CenterImages() {}
  virtual void RepaintResultPane() {}
  virtual void HideResultPane() {}
  // The manual brush is on: routines then leave the result pane alone.
  virtual bool BrushMode() const { return false; }
  // The result pane's picture (Form1.Image2), which a few routines blank or
  // fill while a final render runs; null when there is no pane.
  virtual Bitmap24* ResultPicture() { return nullptr; }
  // The 3-D brush: the repository's picture, which the parameters window may
  // replace with a user picture; null when there is none.
  virtual const Bitmap32* PaintBrush3D() const { return nullptr; }
  // The silent slider write: row slot (0..4 for rows 1..5) of the current
  // effect moves to value and the value is stored, without the change
  // handler's abort and preview re-arm. Routines use it to keep a range
  // ordered without stopping themselves.
  virtual void SetSliderValue(int slot, int value) {
    (void)slot;
    (void)value;
  }
  // The natural size of the result picture as the last final render left it.
  virtual TPictureSize ResultSize() const { return {}; }
  // The width the source pane shows the source at: source width x zoom / 100.
  virtual int SourcePaneWidth() const { return 0; }
  // Writes a short text on the preview image at (x, y) in its canvas font.
  virtual void PreviewTextOut(int x, int y, std::string_view text) {
    (void)x;
    (void)y;
    (void)text;
  }
};

inline bool IsPreviewRender(const RenderHost& host) {
  return host.RenderMode() == TRenderMode::PreviewRender;
}

// Colour of the preview progress line.
inline constexpr TColor PreviewProgressColour = 0xFFBE80;

// Puts the preview pen at (0, 200) in the progress colour, ready for
// PreviewProgressLine.
void StartPreviewProgress(RenderHost& host);

// Draws the progress line along rows 198 and 199 of the preview image from
// x = 0 up to (not including) x, then repaints the preview.
void PreviewProgressLine(RenderHost& host, int x);

// The text of the memory failure message.
inline constexpr const char* NotEnoughMemoryMessage =
    "Sorry, not enough memory to proceed. Try decreasing the size of the source image.";

// The hourglass for as long as the scope lives. Scopes nest; the host shows
// the normal cursor again only when the last one ends.
class WaitCursorScope {
 public:
  explicit WaitCursorScope(RenderHost& host) : host_(host) { host_.BeginWaitCursor(); }
  ~WaitCursorScope() { host_.EndWaitCursor(); }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  RenderHost& host_;
};

// Thrown by a routine that has already told the user why it could not go
// on (a memory failure it reported): the caller's failure path runs without
// a message of its own.
struct TFailureShown {};
