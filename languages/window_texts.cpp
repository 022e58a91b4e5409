#include "languages/window_texts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "languages/language_bindings.h"
#include "parameters/U_controls.h"
#include "platform/modal_window.h"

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
  bind.Custom([&f](const TLanguageApplication& a) {
    // While the script window is not in this build its icon says so instead.
    if (f.Image10->toolTip() != NotInThisVersionHint) f.Image10->setToolTip(a.Line(208));
  });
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
    const TLanguageText table = a.Table;
    f.Selection.ApplyLanguage([table](int line) { return table.Line(line).toStdString(); });
    f.SyncFromModel();
  });
}
