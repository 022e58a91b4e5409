// The parameters window's link to its model: the slider rows, the effect's
// name and the extra boxes follow the selection, and the parameters read
// off the window. Also what a slider row's caption and value labels do.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "mainwindow/U_Main.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "parameters/U_preview.h"
#include "parameters/effect_list_widget.h"
#include "platform/timer.h"

// --- Model and widgets ------------------------------------------------------------------

void TForm4::SyncRow(int slot) {
  const SliderRow& row = Selection.Rows[slot];
  QSlider* s = TrackBars[slot];
  // syncing_ marks the slider writes below as coming from the model. Its previous value is
  // restored, so a nested call does not clear the flag early.
  const bool was = syncing_;
  syncing_ = true;
  s->setRange(row.Min(), row.Max());
  s->setTickInterval(row.Frequency());
  s->setValue(row.Position());
  syncing_ = was;
  CaptionLabels[slot]->setText(QString::fromStdString(row.Caption));
  ValueLabels[slot]->setText(QString::fromStdString(row.ValueText));
  s->setVisible(row.Visible);
  CaptionLabels[slot]->setVisible(row.Visible);
  ValueLabels[slot]->setVisible(row.Visible);
}

void TForm4::SyncEffectName() {
  // The field shows the name from its start, without the list's padding.
  const QString name = QString::fromStdString(Selection.Edit1Text()).trimmed();
  // The text is written only when it differs, so the caret is not moved back to the start while
  // the text already matches.
  if (Edit1->text() != name) {
    Edit1->setText(name);
    Edit1->setCursorPosition(0);
  }
}

void TForm4::SyncFromModel() {
  for (int slot = 0; slot < SliderRowCount; ++slot) SyncRow(slot);
  SyncEffectName();
  CheckBox6->setVisible(Selection.CheckBox6Visible);
  CheckBox8->setVisible(Selection.CheckBox8Visible);
  Button6->setVisible(Selection.Button6Visible);
  Button7->setVisible(Selection.Button7Visible);
  // The list's visibility is changed only when it differs. The list is raised when shown, so it is
  // drawn above its siblings.
  if (ListBox1->isVisible() != Selection.ListVisible) {
    ListBox1->setVisible(Selection.ListVisible);
    if (Selection.ListVisible) ListBox1->raise();
  }
  ListBox1->update();
  if (Form16) {
    // The thumbnail pop-up follows Selection.PopupVisible. It is shown or hidden only when its
    // state differs.
    if (Selection.PopupVisible && !Form16->isVisible()) Form16->show();
    if (!Selection.PopupVisible && Form16->isVisible()) Form16->hide();
  }
}

void TForm4::Edit1Click() {
  // The pop-up's enabled setting is copied into the model before the click, so the model decides
  // whether the pop-up appears.
  Selection.ShowPreview = Form16 && Form16->ShowPreview;
  Selection.Edit1Click();
  SyncFromModel();
}

bool TForm4::Busy() const { return Form1 && Form1->Busy; }

void TForm4::SetAbort() { TheRenderHost().SetAbortRendering(); }

// ArmPreview sets the delay outright, while LengthenPreview derives the new delay from the one
// pending, with a step and a cap.
void TForm4::ArmPreview(int ms) { Timer1->SetInterval(ms); }

void TForm4::LengthenPreview(int step, int cap) { Timer1->SetInterval(LengthenedDelay(Timer1->Interval(), step, cap)); }

const Bitmap24* TForm4::SourcePicture() const { return Form1 ? &Form1->Image1 : nullptr; }

TEffectParameters TForm4::EffectParameters() const {
  TEffectParameters p;
  Selection.FillSliderValues(p);
  p.SoftenEdges = CheckBox2->isChecked();
  p.UseFrame = CheckBox1->isChecked();
  p.UseTexture = CheckBox3->isChecked();
  // Negative indexes reach the render as 0; -1 gives 0, for example.
  p.TextureIndex = std::max(TextureIndex, 0);
  p.TextureStrength = std::max(TextureStrength, 0);
  p.UseText = CheckBox4->isChecked();
  p.UseCustomBrush = CheckBox5->isChecked();
  p.DoubleBrushSize = CheckBox6->isChecked();
  p.DoubleBrushSize3D = CheckBox8->isChecked();
  p.MaxBoost = MaxBoostActive();
  return p;
}

QString TForm4::EffectName() const { return Edit1->text(); }

bool TForm4::MaxBoostActive() const {
  const TEffectId e = Selection.CurrentEffect;
  // The boost is on when the row's value label reads "MAX", which SetMaxLabel writes. These are
  // the same rows that ShowExtraControls gives Image4.
  if (e == 22 || e == 25) return Selection.Rows[1].ValueText == "MAX";
  if (e == 15) return Selection.Rows[2].ValueText == "MAX";
  return false;
}

// --- Slider rows -------------------------------------------------------------------------

void TForm4::TrackBarChange(int slot) {
  // The slider that sent the change is not rewritten from the model. Image4 follows the value
  // label only while it sits at that row.
  if (slot != sendingSlot_) SyncRow(slot);
  if ((slot == 1 || slot == 2) && Image4->isVisible() && Image4->y() == ValueLabels[slot]->y() - 8)
    Image4->move(Selection.Rows[slot].Position() < 100 ? 469 : 466, Image4->y());
  if (Selection.Selecting()) return;  // the selection arms the preview itself
  // Nothing is armed while the button is held. TBMouseUp starts the preview on release.
  if (!LeftButtonDown()) {
    SetAbort();
    ArmPreview(PreviewDelay::SliderReleased);
  }
}

void TForm4::TBMouseUp(int) {
  Go_Button->setFocus();
  // The drag's changes came with the button held: the release starts the preview.
  SetAbort();
  ArmPreview(PreviewDelay::SliderReleased);
}

// Double-clicking a caption puts that row back to the effect's default, in both the stored values
// and the row. Ids outside the effect range do nothing.
void TForm4::CaptionDblClick(int slot) {
  const TEffectId e = Selection.CurrentEffect;
  if (e < 0 || e >= EffectCount) return;
  Selection.ParamValues[e][slot] = Selection.ParamDefaults[e][slot];
  Selection.Rows[slot].SetPosition(Selection.ParamDefaults[e][slot]);
  Selection.Edit1Change();
  SyncFromModel();
}

// The render is aborted first, then the row is set to the given position with the text "MAX" and
// the preview is armed. Label6 on effect 22, for example, puts row 1 at 255 reading MAX.
void TForm4::SetMaxLabel(int slot, int position) {
  SetAbort();
  Selection.Rows[slot].SetPosition(position);
  Selection.Rows[slot].ValueText = "MAX";
  SyncRow(slot);
  ArmPreview(PreviewDelay::MaxLabel);
}

void TForm4::Label6Click() {
  const TEffectId e = Selection.CurrentEffect;
  if (e == 22 || e == 25) SetMaxLabel(1, 255);
}

void TForm4::Label7Click() {
  if (Selection.CurrentEffect == 15) SetMaxLabel(2, 100);
}

void TForm4::Image4Click() {
  // The row is told by Image4's height: 8 pixels above row 1's label means row 1, and anything
  // else means row 2.
  if (Image4->y() == ValueLabels[1]->y() - 8)
    Label6Click();
  else
    Label7Click();
}
