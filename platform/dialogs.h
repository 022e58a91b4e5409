// Message boxes and questions go through here, so that tests can script the
// answers. Every box holds the idle gate while it shows.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class TDialogKind { Message, Warning, Error, Question };
enum class TDialogAnswer { Ok, Cancel };

struct TDialogRequest {
  TDialogKind Kind = TDialogKind::Message;
  std::string Caption;
  std::string Text;
  // A question about losing something (overwriting a file) shows the
  // warning icon instead of the question icon.
  bool WarningIcon = false;
};

namespace Dialogs {

// A plain message with an OK button.
void ShowMessage(const std::string& text);
// A warning (bad input the user can mend) with the warning icon.
void ShowWarning(const std::string& text);
// An error message with the error icon.
void ShowError(const std::string& text);
// A question with OK and Cancel and the question icon, brought to the front.
TDialogAnswer AskOkCancel(const std::string& text, const std::string& caption = "?");
// The same question with the warning icon: the answer may lose something.
TDialogAnswer AskOkCancelWarning(const std::string& text, const std::string& caption = "?");

// Replaces the real boxes: the function sees each request and gives the
// answer. An empty function brings the real boxes back.
using Responder = std::function<TDialogAnswer(const TDialogRequest&)>;
void SetResponder(Responder responder);

// Gives every box's text in the interface language (the language layer
// installs it); an empty function shows texts as they come.
using TextTranslator = std::function<std::string(const std::string&)>;
void SetTextTranslator(TextTranslator translator);
// A text through that translator, for the texts other dialogs show.
std::string InInterfaceLanguage(const std::string& text);

// A one-line input box with a caption, a prompt and the text it starts with;
// nothing when cancelled.
struct TInputRequest {
  std::string Caption;
  std::string Prompt;
  std::string Preset;
};
std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt, const std::string& preset);
using InputResponder = std::function<std::optional<std::string>(const TInputRequest&)>;
void SetInputResponder(InputResponder responder);

}  // namespace Dialogs
