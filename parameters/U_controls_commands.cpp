// The parameters window's commands: the frame and text windows it opens,
// "Draw!", and saving, loading and resetting the parameter files.
#include <QCheckBox>
#include <QLineEdit>

#include "automation/U_batch.h"
#include "languages/language_bindings.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "parameters/parameter_file.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/modal_window.h"
#include "tools/U_controls2.h"
#include "tools/U_text.h"

// --- Frame, text, "Draw!" --------------------------------------------------------------------

void TForm4::ShowModally(QWidget* window) { ShowWindowModally(window); }

// Opening the frame options ticks the frame box first; this window stays hidden while Form5 is
// shown modally and comes back after.
void TForm4::Button2Click() {
  CheckBox1->setChecked(true);
  hide();
  ShowModally(Form5);
  show();
}

void TForm4::Button3Click() {
  CheckBox4->setChecked(true);
  // With Form2 visible the text window is shown modally, as the frame window is; otherwise it is
  // shown without blocking.
  if (Form2 && Form2->isVisible()) {
    hide();
    ShowModally(Form9);
    show();
  } else if (Form9) {
    // It takes the keyboard, so that typing and Esc go to it.
    Form9->show();
    Form9->raise();
    Form9->activateWindow();
    if (Form9->Edit1) Form9->Edit1->setFocus(Qt::OtherFocusReason);
  }
}

void TForm4::SpeedButton1Click() {
  // With Form2 visible, "Draw!" only closes this window.
  if (Form2 && Form2->isVisible()) {
    close();
    return;
  }
  // Running work is told to stop before a draw is requested.
  SetAbort();
  if (RequestDraw && !RequestDraw()) {
    close();  // the batch window opened meanwhile
    return;
  }
  // Reached when the request is accepted or no RequestDraw is set: this window hides and the main
  // window comes forward.
  hide();
  if (Form1) {
    Form1->raise();
    Form1->activateWindow();
  }
}

// --- Parameter files --------------------------------------------------------------------------

QString TForm4::ChooseFile(bool save, const char* filter, const QString& presetName, const QString& folder) {
  TFileDialogRequest request;
  request.Save = save;
  request.Filter = filter;
  request.FileName = presetName;
  request.Folder = folder;
  const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request);
  // A dialog with no choice gives an empty path, which each caller takes as a cancel.
  return choice ? choice->Path : QString();
}

void TForm4::Saveparameters1Click() {
  const QString path = ChooseFile(true, CurrentLanguageTable().Line(114).toStdString().c_str(),
                                  QString::fromUtf8(DefaultParameterFileName.data(), DefaultParameterFileName.size()),
                                  QString());
  if (path.isEmpty()) return;
  const TParameterFileOutcome outcome = SaveParameterFile(Selection, path.toStdString());
  if (!outcome.Ok) Dialogs::ShowError(outcome.Message);
}

void TForm4::Loadparameters1Click() {
  const QString path = ChooseFile(false, CurrentLanguageTable().Line(114).toStdString().c_str(), QString(), QString());
  if (path.isEmpty()) return;
  // SyncFromModel runs before the outcome is checked, so the widgets show whatever Selection holds
  // after the load, failed or not; a failure is only a warning.
  const TParameterFileOutcome outcome = LoadParameterFile(Selection, path.toStdString());
  SyncFromModel();
  if (!outcome.Ok) Dialogs::ShowWarning(outcome.Message);
}

void TForm4::Resetparameters1Click() {
  // The reset goes through the model, and the widgets follow it through SyncFromModel.
  ResetParameters(Selection);
  SyncFromModel();
}
