// The parameters window's finishing options: soft edges, the paper
// texture with its strength and its choice of tile.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "imaging/core/primitives.h"
#include "languages/language_text.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/program_host.h"
#include "parameters/U_controls.h"
#include "platform/up_down.h"
#include "platform/timer.h"

// --- Finishing options --------------------------------------------------------------------

void TForm4::CheckBox2Click() { LengthenPreview(PreviewDelay::OptionStep, PreviewDelay::OptionCap); }

// Ticking the texture box enables the strength choice, and clearing it disables the choice.
// TextureStrength is left as it was, so ticking the box again brings back the earlier strength.
void TForm4::CheckBox3Click() {
  ComboBox2->setEnabled(CheckBox3->isChecked());
  LengthenPreview(PreviewDelay::OptionStep, PreviewDelay::OptionCap);
}

// Picking a strength also ticks the texture box and enables the combo. The combo's index becomes
// TextureStrength, which EffectParameters reads, with negatives raised to 0.
void TForm4::ComboBox2Change() {
  CheckBox3->setChecked(true);
  ComboBox2->setEnabled(true);
  TextureStrength = ComboBox2->currentIndex();
  LengthenPreview(PreviewDelay::OptionStep, PreviewDelay::OptionCap);
}

// The label counts from 1, so spinner position 0 shows the caption followed by "1".
void TForm4::WriteTextureLabel() {
  Label12->setText(InterfaceMessages.TextureCaption + " " + QString::number(UpDown1->Position + 1) +
                   "  ");
}

// The tile sheet is read five tiles to a row: position 7 takes column 2, row 1 (7 % 5 and 7 / 5)
// into the main window's 256 x 256 Image4. Nothing happens when the sheet or the main window is
// missing.
void TForm4::CopyTextureTile(int position) {
  const Bitmap24* sheet = TheRenderHost().BuiltInPicture("Form4ImageList1");
  if (!sheet || !Form1) return;
  Form1->Image4.SetSize(256, 256);
  ExtractBrushTile(*sheet, Form1->Image4, 256, 256, position % 5, position / 5);
}

// A click only shows the tile and its number and turns the texture on. TextureIndex, which the
// render reads, is written on release in UpDown1MouseUp.
void TForm4::UpDown1Click() {
  CheckBox3->setChecked(true);
  ComboBox2->setEnabled(true);
  CopyTextureTile(UpDown1->Position);
  WriteTextureLabel();
  LengthenPreview(PreviewDelay::SpinnerClickStep, PreviewDelay::SpinnerClickCap);
}

// The release commits the spinner position as the texture the render uses.
void TForm4::UpDown1MouseUp() {
  TextureIndex = UpDown1->Position;
  CopyTextureTile(UpDown1->Position);
  WriteTextureLabel();
  LengthenPreview(PreviewDelay::SpinnerReleaseStep, PreviewDelay::SpinnerReleaseCap);
}
