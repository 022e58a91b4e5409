// The main window's progress display as a small model: ShowProgress decides
// what the display does, a ProgressView (the main window, or a recording
// view in tests) carries it out. No toolkit here.
#pragma once

#include <string>

#include "imaging/core/render_host.h"

class ProgressView {
 public:
  virtual ~ProgressView() = default;

  // Flags and settings the display reads.
  virtual bool Busy() const = 0;
  virtual bool FinishingBusy() const = 0;
  virtual bool AbortRendering() const = 0;
  // The stop marker's percentage (StopPercentEdit), 100 by default.
  virtual int StopPercent() const = 0;
  virtual bool HasTaskbarProgress() const { return false; }

  // Running state: description, result name and stop marker hidden, bar at
  // 0 of 100 and percentage shown, processing menu bar in place of the main one.
  virtual void EnterRunning() = 0;
  // The bar's position and the percentage text ("50%").
  virtual void ShowPosition(int position, const std::string& text) = 0;
  virtual void SetTaskbarProgress(int position) { (void)position; }
  virtual void ClearTaskbarProgress() {}
  // Idle state: the reverse of EnterRunning.
  virtual void EnterIdle() = 0;
  // The stop handler (the percent timer's tick), run when the shown
  // percentage reaches the stop percentage.
  virtual void StopPercentReached() = 0;
};

// ((pass - 1) * 100 + cur * 101 div total) div passes, kept within the bar's
// range 0..100. total and passes must not be 0.
int ProgressPercent(int cur, int total, int pass, int passes);

// The progress reporter (cur, total, pass, passes): (0, total, 1, passes)
// starts a run, cur >= total with pass >= passes ends it, anything else
// updates the bar. It acts only while Busy is set, FinishingBusy is clear
// and passes is not 0. A total of 0 or less updates nothing.
void ShowProgress(ProgressView& view, int cur, int total, int pass, int passes);

// The polling rule of every long loop at its progress points: let pending
// events run, then report whether the routine must stop.
inline bool PollAbort(RenderHost& host) {
  host.ProcessMessages();
  return host.AbortRendering();
}
