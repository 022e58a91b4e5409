/*
 * Shows message boxes, OK/Cancel questions and a text input box, each application-modal and
 * staying on top. The text of messages and questions passes through an optional translator.
 * Responders set by tests answer in place of a real box, after the idle gate and the topmost pause
 * are in place, so the surrounding steps happen either way. Topmost windows are restored by
 * destructors, so they come back on every return path, exceptions included.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "platform/idle.h"
#include "platform/text_fit.h"
#include "platform/window_style.h"

namespace {
Dialogs::Responder responder;
Dialogs::InputResponder inputResponder;
Dialogs::TextTranslator translator;

// Without a translator the text is returned unchanged.
std::string InLanguage(const std::string& text) { return translator ? translator(text) : text; }

// A box with no caption of its own is captioned with the program's name.
QString Caption(const std::string& caption) {
  return caption.empty() ? QApplication::applicationName() : QString::fromStdString(caption);
}

// The request is taken by value, so translating its text changes only this copy.
TDialogAnswer Show(TDialogRequest request) {
  IdleGate gate;
  request.Text = InLanguage(request.Text);
  // Stay-on-top windows let every box show over them (a question, and the
  // batch window's report and errors too: it sits over the screen's middle).
  struct TopmostPause {
    TopmostPause() { NormalizeTopmostWindows(); }
    ~TopmostPause() { RestoreTopmostWindows(); }
  } pause;
  // The responder receives the already translated text.
  if (responder) return responder(request);
  QMessageBox box;
  // Texts may come from a server or a file name: never markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(Caption(request.Caption));
  box.setText(QString::fromStdString(request.Text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.setWindowModality(Qt::ApplicationModal);
  switch (request.Kind) {
    case TDialogKind::Message:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case TDialogKind::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case TDialogKind::Error:
      box.setIcon(QMessageBox::Critical);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case TDialogKind::Question:
      // WarningIcon is true only for AskOkCancelWarning.
      box.setIcon(request.WarningIcon ? QMessageBox::Warning : QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      // OK is the default button, so Enter confirms.
      box.setDefaultButton(QMessageBox::Ok);
      break;
  }
  // As wide as its caption needs, so that the title bar shows it whole.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(TitleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  box.show();
  box.raise();
  box.activateWindow();
  // Any way of closing other than OK, such as Esc or the title bar's close, counts as Cancel.
  return box.exec() == QMessageBox::Ok ? TDialogAnswer::Ok : TDialogAnswer::Cancel;
}
}  // namespace

namespace Dialogs {

void ShowMessage(const std::string& text) {
  Show({TDialogKind::Message, QApplication::applicationName().toStdString(), text});
}

void ShowWarning(const std::string& text) {
  Show({TDialogKind::Warning, QApplication::applicationName().toStdString(), text});
}

void ShowError(const std::string& text) {
  Show({TDialogKind::Error, QApplication::applicationName().toStdString(), text});
}

TDialogAnswer AskOkCancel(const std::string& text, const std::string& caption) {
  // An empty caption falls back to the application's name through Caption.
  return Show({TDialogKind::Question, caption, text});
}

TDialogAnswer AskOkCancelWarning(const std::string& text, const std::string& caption) {
  return Show({TDialogKind::Question, caption, text, true});
}

void SetResponder(Responder r) { responder = std::move(r); }

void SetTextTranslator(TextTranslator t) { translator = std::move(t); }
// Gives other code the same translation step that the message boxes apply.
std::string InInterfaceLanguage(const std::string& text) { return InLanguage(text); }

std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt, const std::string& preset) {
  IdleGate gate;
  // Topmost windows are paused here by hand; the Restore destructor below brings them back on
  // every return.
  NormalizeTopmostWindows();
  struct Restore {
    ~Restore() { RestoreTopmostWindows(); }
  } restore;
  if (inputResponder) return inputResponder({caption, prompt, preset});
  QInputDialog box;
  box.setWindowTitle(Caption(caption));
  box.setLabelText(QString::fromStdString(prompt));
  box.setTextValue(QString::fromStdString(preset));
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.setWindowModality(Qt::ApplicationModal);
  box.setMinimumWidth(TitleBarWidth(box.windowTitle()));
  // A rejected box gives nothing, which keeps it distinct from an accepted empty text.
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

void SetInputResponder(InputResponder r) { inputResponder = std::move(r); }

}  // namespace Dialogs
