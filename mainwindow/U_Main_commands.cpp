// The commands that change both pictures directly (invert, rotate, swap,
// automatic contrast, resample) and the commands that open the other
// windows. Each refuses silently while work runs.
#include <QAction>
#include <QLabel>
#include <QRegularExpression>

#include "automation/U_batch.h"
#include "automation/U_script.h"
#include "imaging/core/primitives.h"
#include "imaging/filters/tone_filters.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"
#include "parameters/U_controls.h"
#include "parameters/parameters_window_geometry.h"
#include "platform/cursor.h"
#include "platform/window_style.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "platform/pump.h"
#include "platform/version_check.h"
#include "tools/U_printpreview.h"
#include "tools/U_resize.h"
#include "tools/U_retouch.h"
#include "tools/U_text.h"

namespace {

void ShowInFront(QWidget* window) {
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
}

// The preview crop's left (or top) for a new picture side: the middle, or 0
// for a picture no wider than the preview.
int PreviewOriginFor(int side) { return side <= 200 ? 0 : side / 2 - 100; }

}  // namespace

void AutomaticContrast(Bitmap24& source) {
  EqualizeHistogram(source, 0.2f);
  AdaptiveSharpen(source, source, 20);
  BoostColours(source, source);
}

void TForm1::BuildPictureCommands() {
  const std::pair<const char*, void (TForm1::*)()> commands[] = {
      {"Invert1", &TForm1::Invert1Execute},
      {"RotLeft1", &TForm1::Rotateleft1Click},
      {"RotRight1", &TForm1::Rotateright1Click},
      {"Intervertir1", &TForm1::Swap1Click},
      {"AutoContrast1", &TForm1::Automaticcontrast1Click},
      {"Dessin1", &TForm1::Sketchit1Click},
      {"AjouterTexte1", &TForm1::Ajoutdetexte1Click},
      {"ModifySource1", &TForm1::ModifySourceImage1Click},
      {"ResizeSource1", &TForm1::Redimensionnerlimagesource1Click},
      {"Impression1", &TForm1::Imprimer1Click},
      {"Batch1", &TForm1::Batchprocessing1Click},
      {"Scripting1", &TForm1::Script1Click},
      {"Quitter1", &TForm1::Quit1Click},
      {"Onlinehelp1", &TForm1::Aideenligne1Click},
      {"Check4update1", &TForm1::CheckforupdateClick},
      {"Coffee1", &TForm1::Unpetitcaf1Click},
  };
  if (!Seams.IsOnline) Seams.IsOnline = [] { return SystemIsOnline(); };
  if (!Seams.Check4Update2) Seams.Check4Update2 = [this] { Check4Update2(); };
  for (const auto& [name, handler] : commands)
    connect(Action(name), &QAction::triggered, this, [this, handler = handler] {
      GuardedCall([this, handler] { (this->*handler)(); });
    });
}

void TForm1::FitPanesToPictures() {
  const int z = Zoom();
  ScrollBox1->SetPictureSize(ZoomedSize(SourceWidth, z), ZoomedSize(SourceHeight, z));
  ScrollBox2->SetPictureSize(ZoomedSize(ResultWidth, z), ZoomedSize(ResultHeight, z));
  ScrollBox1->PictureChanged();
  ScrollBox2->PictureChanged();
}

// --- Invert ---------------------------------------------------------------------

void TForm1::NegativeImages() {
  InvertColours(Image1);
  InvertColours(Image2);
  ScrollBox1->PictureChanged();
  ScrollBox2->PictureChanged();
  RefreshPanes();
}

void TForm1::Invert1Execute() {
  if (Busy) return;
  NegativeImages();
  SaveToHistory(hkSource);
  SaveToHistory(hkResult);
  if (Seams.ArmPreviewTimer) Seams.ArmPreviewTimer(500);
}

// --- Rotate -----------------------------------------------------------------------

void TForm1::Rotateleft1Click() { RotatePictures(-90); }
void TForm1::Rotateright1Click() { RotatePictures(90); }

void TForm1::RotatePictures(int angle) {
  if (Busy || Visible(Form9)) return;
  if (Visible(Form13)) Form13->close();
  SetBrushMode(false);  // also when the brush window was already hidden: the mask and ring go
  ScrollBox1->SetPictureVisible(false);
  ScrollBox2->SetPictureVisible(false);
  // Whatever fails, the panes show their pictures again.
  struct Reshow {
    TForm1* form;
    ~Reshow() {
      form->ScrollBox1->SetPictureVisible(true);
      form->ScrollBox2->SetPictureVisible(true);
    }
  } reshow{this};
  Rotate90InPlace(Image1, angle);
  Rotate90InPlace(Image2, angle);
  SourceWidth = Image1.Width();
  SourceHeight = Image1.Height();
  ResultWidth = Image2.Width();
  ResultHeight = Image2.Height();
  // The status line names the turned size; its name and the rest stay.
  static const QRegularExpression size(QStringLiteral(" - \\d+x\\d+( - |$)"));
  QString status = Label1->text();
  QRegularExpressionMatch at;  // the last: a name may hold the pattern too
  for (QRegularExpressionMatchIterator i = size.globalMatch(status); i.hasNext();) at = i.next();
  if (at.hasMatch())
    status.replace(at.capturedStart(), at.capturedLength(),
                   QString(" - %1x%2%3").arg(SourceWidth).arg(SourceHeight).arg(at.captured(1)));
  Label1->setText(status);
  FitPanesToPictures();
  TrackBar3Change();
  CenterImages();
}

// --- Swap -------------------------------------------------------------------------

void TForm1::Swap1Click() {
  if (Busy) return;
  TForm14::swapimages();
  if (Seams.ResetPreviewZoom) Seams.ResetPreviewZoom();
  if (Seams.ResetPreviewPosition)
    Seams.ResetPreviewPosition(PreviewOriginFor(SourceWidth), PreviewOriginFor(SourceHeight));
  if (Seams.ArmPreviewTimer) Seams.ArmPreviewTimer(500);
}

// --- Automatic contrast -----------------------------------------------------------

void TForm1::Automaticcontrast1Click() {
  if (Busy) return;
  {
    Busy = true;
    const WaitCursor hourglass;
    // Worked on a copy: a failure leaves the source as it was (the guard
    // clears Busy, the hourglass ends with its scope).
    Bitmap24 work = Image1;
    if (Seams.AutoContrastFilter)
      Seams.AutoContrastFilter(work);
    else
      AutomaticContrast(work);
    Image1 = std::move(work);
    ScrollBox1->SetPicture(&Image1);
    ScrollBox1->update();
    Busy = false;
  }
  SaveToHistory(hkSource);
  if (Visible(Form4) && Seams.ArmPreviewTimer) Seams.ArmPreviewTimer(100);
}

// --- Resample ---------------------------------------------------------------------

void TForm1::resizesource(int w, int h) {
  const bool textWasOpen = Visible(Form9);
  if (textWasOpen) Form9->close();
  if (w > 1 && h > 1) {
    Pump::PumpEventsNow();
    // Two independent resamples; the pictures change only when both worked.
    Bitmap24 source(w, h), result(w, h);
    StretchBilinear(Image1, source);
    StretchBilinear(Image2, result);
    Image1 = std::move(source);
    Image2 = std::move(result);
    ScrollBox1->SetPicture(&Image1);
    ScrollBox2->SetPicture(&Image2);
    SourceWidth = ResultWidth = w;
    SourceHeight = ResultHeight = h;
    FitPanesToPictures();
    if (Seams.ResetPreviewPosition) Seams.ResetPreviewPosition(PreviewOriginFor(w), 0);
    WriteStatusText(SourceName);
    CenterImages();
    if (Visible(Form4) && Seams.ArmPreviewTimer) Seams.ArmPreviewTimer(500);
  }
  if (textWasOpen) {
    Form9->show();
    Form9->ResetPositionBars();
  }
}

// --- The other windows ----------------------------------------------------------

void TForm1::Sketchit1Click() {
  if (!Form4) return;
  // Cleared whether or not the command goes on.
  const bool thumbnail = Form4->Panel1 && Form4->Panel1->isVisible();
  Form4->Collapsed = false;
  if (Busy) return;
  if (Visible(Form9)) Form9->close();
  if (Visible(Form2)) return;
  ReshowParameters = false;
  // Shown over this window without taking the keys: its show brings this
  // window forward with the focus on the tool bar.
  Form4->show();
  Form4->raise();
  Form4->repaint();
  if (thumbnail) Form4->RestoreFromThumbnail();
}

// The collapsed parameters window sits as a thumbnail on the main window
// and goes where the main window goes.
void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!Form4 || !Form4->Collapsed || !Form4->Panel1 || !Form4->Panel1->isVisible() || Form4->width() >= 100) return;
  if (Form4->Panel1->property("animating").toBool()) return;
  const TPoint corner = ThumbnailPosition(x(), y());
  Form4->setGeometry(corner.X, corner.Y, Form4->width(), Form4->height());
}

void TForm1::Ajoutdetexte1Click() {
  if (Busy) return;
  ShowInFront(Form9);
}

void TForm1::ModifySourceImage1Click() {
  if (Busy) return;
  ShowInFront(Form11);
}

void TForm1::Redimensionnerlimagesource1Click() {
  if (Busy || !Form10) return;
  SetAbortRendering(true);
  Pump::PumpEventsNow();
  ShowWindowModally(Form10);
}

void TForm1::Imprimer1Click() {
  if (Busy) return;
  ShowInFront(Form6);
}

void TForm1::Batchprocessing1Click() {
  if (Busy) return;
  if (Visible(Form4)) Form4->close();
  ShowInFront(Form2);
}

void TForm1::Script1Click() {
  if (Busy) return;
  Sketchit1Click();
  ShowInFront(Form14);
}

void TForm1::Quit1Click() { close(); }
