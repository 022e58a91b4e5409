/*
 * Binds the captions of ten windows to numbered lines of the language table. Each function builds
 * a TLanguageBinder for its form and language step. It then registers widgets with line numbers:
 * Text and Title for captions, Hint for tool tips, and Items for combo-box entries in list order.
 * Custom passes the applied language to code for texts the window sets itself. Three dialogs take
 * their OK caption from OkText rather than from a line.
 */
#include "languages/window_texts.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>

#include "languages/language_bindings.h"
#include "automation/U_batch.h"
#include "automation/U_script.h"
#include "mainwindow/U_About.h"
#include "mainwindow/U_Paypal.h"
#include "mainwindow/U_credits.h"
#include "mainwindow/link_label.h"
#include "parameters/U_controls.h"
#include "tools/U_printpreview.h"
#include "tools/U_resize.h"
#include "tools/U_retouch.h"
#include "tools/U_text.h"

void BindBatchTexts(TForm2& f) {
  TLanguageBinder bind(&f, TLanguageStep::Batch);
  bind.Text(f.Label1, 33);
  bind.Text(f.Label2, 34);
  bind.Text(f.CheckBox1, 35);
  bind.Title(&f, 36);
  bind.Text(f.Button1, 37);
  bind.Text(f.Button4, 38);
  bind.Text(f.Button5, 39);
}

void BindScriptTexts(TForm14& f) {
  TLanguageBinder bind(&f, TLanguageStep::Script);
  // The window sets its caption, menus, pop-up, header, button and question
  // together, so that the grid shows the header of the language at once.
  bind.Custom([&f](const TLanguageApplication& a) { f.ApplyTexts([&a](int line) { return a.Line(line); }); });
}

void BindAboutTexts(TForm3& f) {
  TLanguageBinder bind(&f, TLanguageStep::About);
  bind.Title(&f, 23);
  bind.Text(f.Label1, 40);
  bind.Hint(f.Label1, 41);
  // The About window chooses its own legal-notice label from the language name.
  bind.Custom([&f](const TLanguageApplication& a) { f.ApplyLanguage(a.LanguageName); });
}

void BindParametersWindowTexts(TForm4& f) {
  TLanguageBinder bind(&f, TLanguageStep::Parameters);
  bind.Title(&f, 42);
  // Row labels 1, 2, 4 and 8 (the selection below gives them the chosen
  // effect's captions again).
  bind.Text(f.CaptionLabels[0], 49);
  bind.Text(f.CaptionLabels[1], 51);
  bind.Text(f.CaptionLabels[2], 50);
  bind.Text(f.CaptionLabels[3], 46);
  bind.Text(f.Label10, 75);
  bind.Text(f.Label11, 76);
  bind.Text(f.Label12, 77);
  bind.Text(f.Label13, 78);
  bind.Text(f.Label14, 79);
  bind.Text(f.SpeedButton1, 80, QString(7, ' '));
  bind.Items(f.ComboBox2, {108, 109, 110});
  bind.Custom([&f](const TLanguageApplication& a) { f.ComboBox2->setPlaceholderText(a.Line(107)); });
  bind.Hint(f.Image10, 208);
  bind.Hint(f.Label3, 41);
  bind.Text(f.Loadparameters1, 111);
  bind.Text(f.Saveparameters1, 112);
  bind.Text(f.Resetparameters1, 113);
  bind.Text(f.spSkinButton1, 176);
  bind.Text(f.Button6, 176);
  bind.Text(f.spSkinButton2, 177);
  bind.Text(f.Button7, 177);
  bind.Text(f.Button4, 203);
  // Last: the row captions and list texts of every effect, then the
  // selection procedure with them; the chosen item stays chosen and the
  // effect box takes its new text.
  bind.Custom([&f](const TLanguageApplication& a) {
    // Copied so that the callback handed to the selection owns its table instead of referring to
    // `a`, a parameter of this call only.
    const TLanguageText table = a.Table;
    f.Selection.ApplyLanguage([table](int line) { return table.Line(line).toStdString(); });
    // Refreshes the form from its model once the new captions are in place.
    f.SyncFromModel();
  });
}

void BindPrintPreviewTexts(TForm6& f) {
  TLanguageBinder bind(&f, TLanguageStep::PrintPreview);
  bind.Custom([&f](const TLanguageApplication& a) { f.Button2->setText(a.OkText()); });
  bind.Title(&f, 126);
  bind.Text(f.Button3, 137);
  bind.Text(f.Label6, 127);
  bind.Text(f.Label1, 128);
  // RadioGroup1 takes the group caption 190; its buttons take 129 and 130.
  bind.Text(f.RadioGroup1, 190);
  bind.Text(f.RadioButton4, 129);
  bind.Text(f.RadioButton5, 130);
  bind.Text(f.GroupBox1, 131);
  bind.Text(f.RadioButton1, 132);
  bind.Text(f.RadioButton2, 133);
  bind.Text(f.RadioButton3, 134);
}

void BindResizeTexts(TForm10& f) {
  TLanguageBinder bind(&f, TLanguageStep::Resize);
  bind.Custom([&f](const TLanguageApplication& a) { f.Button1->setText(a.OkText()); });
  bind.Title(&f, 153);
  bind.Text(f.Label1, 154);
  bind.Text(f.Label2, 155);
  bind.Text(f.CheckBox1, 156);
  bind.Text(f.CheckBox2, 157);
  bind.Text(f.Button2, 137);
}

void BindModifySourceTexts(TForm11& f) {
  TLanguageBinder bind(&f, TLanguageStep::ModifySource);
  bind.Title(&f, 158);
  for (int i = 0; i < 5; ++i) bind.Text(f.CaptionLabels[i], 159 + i);  // Label7 .. Label11
  bind.Text(f.Button3, 164);
  bind.Text(f.Button1, 137);
  bind.Text(f.Button2, 165);
}

void BindDonationTexts(TForm8& f) {
  TLanguageBinder bind(&f, TLanguageStep::Donation);
  bind.Title(&f, 135);
  bind.Text(f.Label1, 136);
  bind.Text(f.Button1, 137);
  bind.Items(f.ComboBox1, {183, 184, 185, 186, 187, 188, 189});
}

void BindCreditsTexts(TForm12& f) {
  TLanguageBinder bind(&f, TLanguageStep::Credits);
  bind.Title(&f, 169);
  bind.Custom([&f](const TLanguageApplication& a) {
    // The credits window also receives the language name along with the line lookup.
    f.ApplyTexts([&a](int line) { return a.Line(line); }, a.LanguageName);
  });
}

void BindAddTextTexts(TForm9& f) {
  TLanguageBinder bind(&f, TLanguageStep::AddText);
  bind.Custom([&f](const TLanguageApplication& a) { f.Button1->setText(a.OkText()); });
  bind.Title(&f, 138);
  bind.Text(f.Label1, 139);
  bind.Text(f.BitBtn1, 140);
  bind.Text(f.BitBtn2, 141);
  bind.Items(f.ComboBox1, {142, 143, 144, 145, 146, 147, 148, 149, 150, 151});
  bind.Text(f.CheckBox1, 152);
  bind.Text(f.Button3, 137);
}
