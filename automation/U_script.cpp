#include "automation/U_script.h"

#include <QLabel>
#include <utility>

#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"

TForm14* Form14 = nullptr;

TForm14::TForm14(QWidget* parent) : QWidget(parent, Qt::Window) { setObjectName("Form14"); }

void TForm14::swapimages() {
  TForm1* form = Form1;
  if (!form || form->Busy) return;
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
  if (form->FileHooks.ResetPreviewZoom) form->FileHooks.ResetPreviewZoom();
  if (form->FileHooks.ResetPreviewPosition) form->FileHooks.ResetPreviewPosition(0, 0);
}
