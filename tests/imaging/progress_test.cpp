/*
 * Checks ShowProgress against a recording view: the percentage it shows, its swaps between running
 * and idle, when it ignores calls, the stop-percent prompt and the taskbar mirror. The view's
 * first block of fields sets what ShowProgress reads through the overrides, and the second records
 * what it did, with an ordered log of the calls that change the display. PollAbort and the preview
 * progress line are checked against a RecordingHost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/core/progress.h"
#include "tests/support/recording_host.h"

namespace {

// Stands in for the main window: keeps the state of the display elements and
// a log of what was done to them.
class RecordingView : public ProgressView {
 public:
  bool Busy() const override { return busy; }
  bool FinishingBusy() const override { return finishingBusy; }
  bool AbortRendering() const override { return abort; }
  int StopPercent() const override { return stopPercent; }
  bool HasTaskbarProgress() const override { return taskbar; }

  void EnterRunning() override {
    running = true;
    position = 0;
    log.push_back("running");
  }
  void ShowPosition(int p, const std::string& text) override {
    position = p;
    label = text;
    log.push_back("position " + text);
  }
  void SetTaskbarProgress(int p) override { taskbarPosition = p; }
  void ClearTaskbarProgress() override { taskbarPosition = -1; }
  void EnterIdle() override {
    running = false;
    log.push_back("idle");
  }
  // Counts each stop prompt; with stopAnswersOk it also sets abort, which is how StopTestFiresOnce
  // gets a single prompt.
  void StopPercentReached() override {
    ++stops;
    if (stopAnswersOk) abort = true;
  }

  // Inputs read through the overrides; the defaults describe a busy run with no abort and the stop
  // at 100 %.
  bool busy = true;
  bool finishingBusy = false;
  bool abort = false;
  int stopPercent = 100;
  bool taskbar = false;
  bool stopAnswersOk = true;

  // What ShowProgress left behind; -1 in position or taskbarPosition means never set, or cleared.
  bool running = false;
  int position = -1;
  std::string label;
  int taskbarPosition = -1;
  int stops = 0;
  std::vector<std::string> log;
};

}  // namespace

TEST(ShowProgress, PercentageFollowsTheFormula) {
  struct Case {
    int cur, total, pass, passes, shown;
  };
  // Each case fits a within-pass figure of cur * 101 div total spread over the passes: 95 of 100
  // in pass 3 of 3 is 95 within the pass, and (2 * 100 + 95) div 3 = 98.
  const Case cases[] = {
      {50, 100, 1, 1, 50}, {0, 100, 1, 3, 0},   {100, 100, 1, 2, 50}, {95, 100, 3, 3, 98},
      {100, 100, 1, 3, 33}, {0, 100, 2, 3, 33}, {99, 100, 1, 1, 99},   {1, 3, 1, 1, 33},
  };
  for (const Case& c : cases) {
    RecordingView view;
    ShowProgress(view, c.cur, c.total, c.pass, c.passes);
    EXPECT_EQ(view.position, c.shown) << c.cur << "," << c.total << "," << c.pass << "," << c.passes;
    EXPECT_EQ(view.label, std::to_string(c.shown) + "%");
  }
}

TEST(ShowProgress, PercentStaysInTheBarsRange) {
  EXPECT_EQ(ProgressPercent(-50, 100, 1, 1), 0);
  EXPECT_EQ(ProgressPercent(100, 100, 5, 3), 100);
  // cur times 101 here exceeds the 32-bit range, yet the result is still 96.
  EXPECT_EQ(ProgressPercent(2000000000, 2100000000, 1, 1), 96);  // no overflow
}

// Only a pass-1 call with cur 0 is a start, which logs running and then position 0 %; a call made
// while idle only moves the bar.
TEST(ShowProgress, StartSwapsToRunningOnlyOnTheFirstCallOfPassOne) {
  RecordingView view;
  ShowProgress(view, 0, 100, 2, 3);
  EXPECT_FALSE(view.running);  // an update while idle only moves the hidden bar
  EXPECT_EQ(view.position, 33);

  ShowProgress(view, 0, 50, 1, 2);
  EXPECT_TRUE(view.running);
  EXPECT_EQ((std::vector<std::string>{"position 33%", "running", "position 0%"}), view.log);

  ShowProgress(view, 101, 100, 2, 2);
  EXPECT_FALSE(view.running);
  EXPECT_EQ(view.log.back(), "idle");
}

TEST(ShowProgress, EndCallsReturnToIdle) {
  // cur at or past total on the last pass is an end, as is 101 of 100 on a single pass; the log
  // shows no position update for the end call.
  for (auto [cur, pass, passes] : {std::tuple{101, 3, 3}, std::tuple{100, 3, 3}, std::tuple{101, 1, 1}}) {
    RecordingView view;
    ShowProgress(view, 0, 100, 1, passes);
    ShowProgress(view, cur, 100, pass, passes);
    EXPECT_FALSE(view.running);
    EXPECT_EQ(view.log, (std::vector<std::string>{"running", "position 0%", "idle"}));
  }
}

// Not busy, finishing busy or zero passes each make every call, start and end included, do
// nothing.
TEST(ShowProgress, IgnoredWithoutBusyWithFinishingBusyOrZeroPasses) {
  RecordingView notBusy;
  notBusy.busy = false;
  RecordingView finishing;
  finishing.finishingBusy = true;
  for (RecordingView* view : {&notBusy, &finishing}) {
    ShowProgress(*view, 0, 100, 1, 1);
    ShowProgress(*view, 50, 100, 1, 1);
    ShowProgress(*view, 101, 100, 1, 1);
    EXPECT_TRUE(view->log.empty());
  }
  RecordingView zeroPasses;
  ShowProgress(zeroPasses, 0, 100, 1, 0);
  ShowProgress(zeroPasses, 50, 100, 1, 0);
  EXPECT_TRUE(zeroPasses.log.empty());
}

TEST(ShowProgress, ZeroOrNegativeTotalStartsAndEndsButNeverUpdates) {
  RecordingView view;
  view.stopPercent = 0;
  // stopPercent 0 would fire on any real update, so zero stops proves that the updates with total
  // 0 and -4 were skipped.
  ShowProgress(view, 0, 0, 1, 2);  // start, then an update that would divide by 0
  ShowProgress(view, 3, -4, 1, 2);
  EXPECT_TRUE(view.running);
  EXPECT_EQ(view.stops, 0);
  ShowProgress(view, 0, 0, 2, 2);  // cur >= total and last pass: the end
  EXPECT_EQ(view.log, (std::vector<std::string>{"running", "idle"}));
}

TEST(ShowProgress, StopTestFiresOnceAtTheStopPercentage) {
  RecordingView view;
  view.stopPercent = 40;
  ShowProgress(view, 0, 100, 1, 1);
  for (int cur = 1; cur <= 100; ++cur) ShowProgress(view, cur, 100, 1, 1);
  // Once the prompt sets abort, later updates stop prompting, so 100 updates give one stop.
  EXPECT_EQ(view.stops, 1);
  // It fired at the first update reaching 40 %: 39 * 101 div 100 = 39, 40 -> 40.
  view.abort = false;
  view.stops = 0;
  view.stopAnswersOk = false;  // Cancel: the work goes on and the test runs again
  ShowProgress(view, 39, 100, 1, 1);
  EXPECT_EQ(view.stops, 0);
  ShowProgress(view, 40, 100, 1, 1);
  ShowProgress(view, 41, 100, 1, 1);
  // Without abort, both 40 and 41 prompt.
  EXPECT_EQ(view.stops, 2);
}

TEST(ShowProgress, StopTestSkippedWhenCurReachesTotal) {
  RecordingView view;
  view.stopPercent = 10;
  // The stop test needs cur below total, even though the 33 % shown is past the stop.
  ShowProgress(view, 100, 100, 1, 3);  // an update at 33 %, but cur = total
  EXPECT_EQ(view.position, 33);
  EXPECT_EQ(view.stops, 0);
}

TEST(ShowProgress, TaskbarFollowsTheBar) {
  RecordingView view;
  view.taskbar = true;
  ShowProgress(view, 0, 100, 1, 1);
  ShowProgress(view, 70, 100, 1, 1);
  EXPECT_EQ(view.taskbarPosition, 70);
  ShowProgress(view, 101, 100, 1, 1);
  // The end call clears the taskbar to -1.
  EXPECT_EQ(view.taskbarPosition, -1);
}

TEST(PollAbort, PumpsBeforeTestingTheFlag) {
  RecordingHost host;
  host.onPump = [](RecordingHost& h) {
    if (h.pumps == 3) h.abort = true;
  };
  // PollAbort pumps before reading abort, so the abort set during the third pump is already seen
  // by the third call.
  EXPECT_FALSE(PollAbort(host));
  EXPECT_FALSE(PollAbort(host));
  EXPECT_TRUE(PollAbort(host));
  EXPECT_EQ(host.pumps, 3);
}

TEST(PreviewProgressLine, DrawsRows198And199UpToX) {
  RecordingHost host;
  host.preview.Fill(clBlack);
  StartPreviewProgress(host);
  PreviewProgressLine(host, 50);
  // Bytes 0 and 2 of pixel 49 take the line's first and third values; only rows 198 and 199 are
  // drawn, with one repaint.
  const uint8_t* row = host.preview.Row(198);
  EXPECT_EQ(row[3 * 49 + 0], 0xFF);
  EXPECT_EQ(row[3 * 49 + 2], 0x80);
  EXPECT_EQ(row[3 * 50 + 0], 0);  // end point excluded
  EXPECT_EQ(host.preview.Row(199)[3 * 10 + 1], 0xBE);
  EXPECT_EQ(host.preview.Row(197)[3 * 10 + 1], 0);
  EXPECT_EQ(host.previewRepaints, 1);
}
