// Stopping a render: the cancel command and the stop percentage with its
// marker on the status bar. Also the progress display the routines report to.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>

#include "automation/U_batch.h"
#include "imaging/core/progress.h"
#include "languages/U_Repository.h"
#include "languages/language_text.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/program_host.h"
#include "mainwindow/view_geometry.h"
#include "parameters/U_controls.h"
#include "platform/dialogs.h"
#include "platform/taskbar.h"
#include "platform/timer.h"

namespace {

// The status bar, the menu bars, the stop marker and the taskbar as the
// progress model drives them.
class TMainProgressView : public ProgressView {
 public:
  // Each query and command goes straight to the form held here, so the view keeps no progress
  // state of its own.
  explicit TMainProgressView(TForm1& form) : f_(form) {}
  bool Busy() const override { return f_.Busy; }
  bool FinishingBusy() const override { return f_.FinishingBusy; }
  bool AbortRendering() const override { return f_.AbortRendering(); }
  int StopPercent() const override { return f_.StopPercentage; }
  bool HasTaskbarProgress() const override { return f_.HasTaskbarProgress; }
  // Swaps the idle status items for the progress bar, Label3 and the second menu bar; the raise
  // keeps that bar above the first one.
  void EnterRunning() override {
    f_.Label1->hide();
    f_.ProgressBar1->setRange(0, 100);
    f_.ProgressBar1->setValue(0);
    f_.ProgressBar1->show();
    f_.StopCursor->hide();
    f_.StopPercentEdit->hide();
    f_.Label4->hide();
    f_.Label3->show();
    f_.ActionMainMenuBar1->hide();
    f_.ActionMainMenuBar2->show();
    f_.ActionMainMenuBar2->raise();
  }
  // PercentTimerTimer reads this Label3 text back, without its last character, to compare it with
  // the stop percentage.
  void ShowPosition(int position, const std::string& text) override {
    f_.ProgressBar1->setValue(position);
    f_.Label3->setText(QString::fromStdString(text));
  }
  void SetTaskbarProgress(int position) override { Taskbar::SetProgress(position); }
  void ClearTaskbarProgress() override { Taskbar::ClearProgress(); }
  void EnterIdle() override { f_.EndProgressDisplay(); }
  // The percentage check itself is made again in PercentTimerTimer from Label3's text.
  void StopPercentReached() override { f_.PercentTimerTimer(); }

 private:
  TForm1& f_;
};

}  // namespace

// The host callbacks capture this, so RemoveRenderHostParts must empty them before the form goes;
// ShowParametersWindow captures nothing and is not cleared there.
void TForm1::InstallRenderHostParts() {
  progressView_ = std::make_unique<TMainProgressView>(*this);
  ProgramRenderHost& host = TheRenderHost();
  host.Progress = [this](int cur, int total, int pass, int passes) { ShowProgress(cur, total, pass, passes); };
  host.ResultPaneShow = [this] {
    ScrollBox2->SetPictureVisible(true);
    ScrollBox2->update();
  };
  host.ResultPaneHide = [this] {
    ScrollBox2->SetPictureVisible(false);
    ScrollBox2->update();
  };
  // At zoom 100 the pane takes the result's current size first, since a routine may have resized
  // Image2.
  host.ResultPaneRepaint = [this] {
    if (Zoom() == 100) ScrollBox2->SetPictureSize(Image2.Width(), Image2.Height());
    ScrollBox2->ShowLiveChanges();
  };
  host.PanesCenter = [this] {
    // Only a render shown at 100 % draws the panes at the pictures' own
    // size; a preview must leave the zoomed panes as they are.
    if (Zoom() == 100) ShowPanesAtNaturalSize();
    CenterImages();
  };
  host.Pictures = [this](std::string_view name) { return BuiltInPictureNamed(name); };
  Seams.ShowParametersWindow = [] {
    if (Form4) Form4->show();
  };
}

void TForm1::RemoveRenderHostParts() {
  ProgramRenderHost& host = TheRenderHost();
  host.Progress = {};
  host.ResultPaneShow = {};
  host.ResultPaneHide = {};
  host.ResultPaneRepaint = {};
  host.PanesCenter = {};
  host.Pictures = {};
}

// Serves pictures by name to the render routines; a name found in either list with an empty
// picture gives nullptr without searching further.
const Bitmap24* TForm1::BuiltInPictureNamed(std::string_view name) const {
  // The main window's hidden pictures first, then the repository's.
  const std::pair<std::string_view, const Bitmap24*> own[] = {
      {"Image3", &Image3},
      {"PencilImage", &PencilImage},
      {"Image4", &Image4},
      {"BrushImage", &BrushImage},
      {"Watercolor_Texture", &Watercolor_Texture},
      {"Impasto_Texture2", &Impasto_Texture2}};
  for (const auto& [n, picture] : own)
    if (n == name) return picture->Empty() ? nullptr : picture;
  // Without the repository only the main window's own names are served.
  if (!Repository) return nullptr;
  const std::pair<std::string_view, const Bitmap24*> stored[] = {
      {"Image1", &Repository->Image1},  // the old paper; the panes' pictures are not served
      {"Form1ImageList1", &Repository->Form1ImageList1},
      {"Form1ImageList2", &Repository->Form1ImageList2},
      {"Form4ImageList1", &Repository->Form4ImageList1},
      {"RepositoryPencilImageList", &Repository->RepositoryPencilImageList},
      {"PencilStroke", &Repository->PencilStroke},
      {"PencilStroke2", &Repository->PencilStroke2},
      {"CustomBrush", &Repository->CustomBrush}};
  for (const auto& [n, picture] : stored)
    if (n == name) return picture->Empty() ? nullptr : picture;
  return nullptr;
}

// Calls made before InstallRenderHostParts, while progressView_ is empty, are dropped.
void TForm1::ShowProgress(int cur, int total, int pass, int passes) {
  if (progressView_) ::ShowProgress(*progressView_, cur, total, pass, passes);
}

void TForm1::ShowParameters() {
  if (Seams.ShowParametersWindow) Seams.ShowParametersWindow();
}

// --- The stop question ------------------------------------------------------------

void TForm1::Canceloperation1Click() {
  // While the batch window shows no question is asked; PercentTimerTimer ends the batch picture's
  // render by itself.
  if (Form2 && Form2->isVisible()) return;
  const TDialogAnswer answer =
      Dialogs::AskOkCancel(InterfaceMessages.StopProcessMsg.toStdString(), Action("CancelProcess1")->text().toStdString());
  if (answer == TDialogAnswer::Ok) {
    SetAbortRendering(true);
    if (Form2) Form2->StopBatch = true;
    // Reports 101 of 100 to the progress model right after the abort is set.
    ShowProgress(101, 100, 1, 1);
    ShowParameters();
  } else {
    // Declining clears the abort and resets the stop to 100, so the marker does not fire again at
    // the percentage just reached.
    SetAbortRendering(false);  // the render goes on
    StopPercentage = 100;
    StopPercentEdit->setText("100");
    PlaceStopMarker();
  }
}

// Example: with StopPercentage 50, "47%" becomes 47 and returns, "50%" goes on to abort; "100%"
// never stops. Text that is no number reads as 0.
void TForm1::PercentTimerTimer() {
  const QString shown = Label3->text();
  if (shown == "100%") return;
  if (shown.chopped(1).toInt() < StopPercentage) return;
  // The abort is set before the batch check, so a batch picture stops without a question; outside
  // a batch, answering Cancel in Canceloperation1Click clears it again.
  SetAbortRendering(true);
  // In a batch run the picture's render just ends here.
  if (Form2 && Form2->isVisible()) return;
  Canceloperation1Click();
}

// --- The stop marker -----------------------------------------------------------------

void TForm1::StopCursorMouseDown() { StopCursorDragging = true; }
void TForm1::StopCursorMouseUp() { StopCursorDragging = false; }

void TForm1::StopCursorMouseMove(int xInStatusBar) {
  // Only a drag begun by StopCursorMouseDown moves the marker.
  if (!StopCursorDragging) return;
  const int barWidth = Panel2->width();
  // Example: Panel2 at x 0 and 400 wide, pointer at 210: left is 200, within -5 and 385, and the
  // stop is (200 + 15) * 100 / 400 = 53.
  int left = xInStatusBar - 10;
  left = std::min(left, barWidth - 15);
  left = std::max(left, Panel2->x() - 5);
  StopCursor->move(left, StopCursor->y());
  StopPercentEdit->move(left + 20, StopPercentEdit->y());
  // A bar of width 0 gives 100 instead of dividing by zero.
  StopPercentage = barWidth > 0 ? (left + 15) * 100 / barWidth : 100;
  StopPercentEdit->setText(QString::number(StopPercentage));
}
