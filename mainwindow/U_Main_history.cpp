// The main window's side of the undo/redo history: the pictures go in and
// out as JPEG, the commands and the panes follow the steps.
#include <QAction>
#include <QLabel>

#include "imageio/picture_codec.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/toolbar.h"
#include "parameters/U_controls.h"

// Each step keeps the picture as JPEG at quality 95, which is lossy, so an undo brings back a
// close copy of the pixels rather than the exact ones.
std::vector<uint8_t> EncodeHistoryPicture(const Bitmap24& picture) {
  JpegWriteOptions options;
  options.Quality = 95;
  return EncodeJpeg(picture, options);
}

Bitmap24 DecodeHistoryPicture(const THistoryStep& step) { return DecodeJpeg(step.Jpeg.Bytes()); }

namespace {

// Passes the current means in and stores what ComputeMeanColour returns for Image1; it runs after
// every source save and restore, so the means follow the source picture.
void TakeMeanColour(TForm1& form) {
  TMeanColour means{static_cast<int>(form.SourceMeanRed), static_cast<int>(form.SourceMeanGreen),
                    static_cast<int>(form.SourceMeanBlue)};
  ComputeMeanColour(form.Image1, means);
  form.SourceMeanRed = means.Red;
  form.SourceMeanGreen = means.Green;
  form.SourceMeanBlue = means.Blue;
}

}  // namespace

// Any kind other than source or result saves nothing and only refreshes the undo and redo
// commands.
void TForm1::SaveToHistory(int kind) {
  if (kind == hkSource)
    SaveToHistory(kind, EncodeHistoryPicture(Image1));
  else if (kind == hkResult)
    SaveToHistory(kind, EncodeHistoryPicture(Image2));
  else
    UpdateHistoryCommands();
}

void TForm1::SaveToHistory(int kind, THistoryPicture encoded) {
  if (kind == hkSource) {
    History.Save(kind, std::move(encoded), SourceName.toStdString());
    TakeMeanColour(*this);
  } else if (kind == hkResult) {
    // A result step gets an empty name when the result is the source itself or Form4 is absent;
    // otherwise it gets the effect's name.
    const std::string name = ResultIsSource || !Form4 ? std::string() : EffectName();
    History.Save(kind, std::move(encoded), name);
  }
  UpdateHistoryCommands();
}

void TForm1::UpdateHistoryCommands() {
  Action("Cancel1")->setEnabled(History.CanUndo());
  Action("Retablir1")->setEnabled(History.CanRedo());
  Panel1->update();  // the tool-bar pictures follow the commands
}


// A null step leaves both pictures as they are. A source step also replaces the source name and
// the means; a result step replaces the result name and its label.
void TForm1::RestoreHistoryStep(const THistoryStep* step) {
  if (!step) return;
  Bitmap24 picture = DecodeHistoryPicture(*step);
  if (step->Kind == hkSource) {
    Image1 = std::move(picture);
    SourceName = QString::fromStdString(step->Name);
    TakeMeanColour(*this);
  } else {
    Image2 = std::move(picture);
    ResultName = QString::fromStdString(step->Name);
    Label4->setText(ResultName + "   ");
  }
}

void TForm1::undo() {
  // The zoom is read before the restore so that HistoryRefresh can set it again once the pane
  // sizes change.
  const int zoom = Zoom();
  SetAbortRendering(true);  // a running preview stops
  RestoreHistoryStep(History.Undo());
  HistoryRefresh(zoom);
  UpdateHistoryCommands();
}

void TForm1::redo() {
  const int zoom = Zoom();
  SetAbortRendering(true);
  RestoreHistoryStep(History.Redo());
  HistoryRefresh(zoom);
  UpdateHistoryCommands();
}

void TForm1::HistoryRefresh(int zoom) {
  ScrollBox1->PictureChanged();
  ScrollBox2->PictureChanged();
  SourceWidth = Image1.Width();
  SourceHeight = Image1.Height();
  ResultWidth = Image2.Width();
  ResultHeight = Image2.Height();
  WriteStatusText(SourceName);
  // Sizing the panes at zoom 100 first gives them the restored pictures' natural size before the
  // user's zoom returns.
  SetZoom(100);
  ShowPanesAtNaturalSize();
  SetZoom(zoom);
  TrackBar3Change();  // the panes take the restored sizes at the user's zoom
}

void TForm1::Annuler1Click() {
  // While work runs, the undo command does nothing.
  if (Busy) return;
  undo();
  CenterImages();
  if (Seams.ResetPreview) Seams.ResetPreview();
}

void TForm1::Rtablir1Click() {
  if (Busy) return;
  redo();
  CenterImages();
  if (Seams.ResetPreview) Seams.ResetPreview();
}
