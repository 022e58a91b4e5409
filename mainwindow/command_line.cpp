/*
 * Parses the command-line arguments into an action, a refused option and the names left over, and
 * builds the help, version and refusal texts from the message tables. AnswerHelpOrVersion turns
 * the raw argv into a QStringList without the program name and parses it. Only for Help or Version
 * does it switch messages to the locale's language, print and return 0. Every other action,
 * UnknownOption included, gives -1 and is left to the caller.
 */
#include "mainwindow/command_line.h"

#include <QFileInfo>
#include <cstdio>

#include "languages/language_choice.h"
#include "languages/locale_language.h"
#include "languages/message_texts.h"
#include "mainwindow/version.h"

namespace {

bool IsHelp(const QString& a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); }
bool IsVersion(const QString& a) { return a == QLatin1String("--version"); }

QString Text(const char* key, const QStringList& args = {}) { return MessageText(QString::fromLatin1(key), args); }

// Converts to the locale's 8-bit encoding and flushes at once, so the text is out before the
// program goes on or ends.
void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

}  // namespace

// Help or version ends the parse at once, even after an unknown option, and drops the arguments
// gathered so far. Only the first unknown option is kept, because once Action is UnknownOption
// later ones are skipped. Example: {"-x", "a.jpg", "-y"} gives UnknownOption, Option "-x" and
// Arguments {"a.jpg"}.
TCommandLine ParseCommandLine(const QStringList& arguments) {
  TCommandLine out;
  bool options = true;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (options && a == QLatin1String("--")) {
      options = false;
      continue;
    }
    // A lone "-" and anything after "--" are names.
    if (options && a.size() > 1 && a.startsWith('-')) {
      if (IsHelp(a) || IsVersion(a)) {
        return {IsHelp(a) ? TCommandLineAction::Help : TCommandLineAction::Version, {}, {}};
      }
      // "-silent" is kept only while nothing has been collected, so it can only be first. A later
      // one is refused like any unknown option: {"a.jpg", "-silent"} gives UnknownOption with
      // Option "-silent".
      if (a == QLatin1String("-silent") && out.Arguments.isEmpty()) {
        out.Arguments << a;
        continue;
      }
      if (out.Action == TCommandLineAction::Run) {
        out.Action = TCommandLineAction::UnknownOption;
        out.Option = a;
      }
      continue;
    }
    out.Arguments << a;
  }
  return out;
}

QString UsageText(const QString& program) {
  const auto row = [](const char* label, const char* key) {
    // The negative field width left-aligns each label and pads it to 12 characters, so the
    // descriptions line up in one column.
    return QStringLiteral("  %1 %2\n").arg(QString::fromLatin1(label), -12).arg(Text(key));
  };
  return Text("HelpUsage", {program}) + "\n" + Text("AppSummary") + "\n\n" +
         row("FILE", "HelpFile") + row("http://...", "HelpAddress") + row("-silent", "HelpSilent") +
         row("--help", "HelpHelp") + row("--version", "HelpVersion");
}

QString VersionText() {
  return QString::fromLatin1(ProductName) + " " + QString::fromLatin1(VellumineVersion) + "\n";
}

QString UnknownOptionText(const QString& program, const QString& option) {
  return program + ": " + Text("HelpUnknownOption", {option}) + "\n" + Text("HelpTryHelp", {program}) + "\n";
}

void UseLocaleLanguageForMessages() {
  const QString language = LocaleLanguageTable(LcidFromLocale(LocaleFromEnvironment()));
  // When the locale's language has no entry among the UI languages, the message language stays as
  // it was.
  if (const TUiLanguageEntry* entry = FindUiLanguage(language)) SetMessageLanguage(entry->TableFile);
}

int AnswerHelpOrVersion(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const TCommandLine line = ParseCommandLine(arguments);
  // Any other action returns before the language is set or anything is printed.
  if (line.Action != TCommandLineAction::Help && line.Action != TCommandLineAction::Version) return -1;
  UseLocaleLanguageForMessages();
  // The name shown is argv[0] without its folder; with no argv[0] the fixed name is used.
  const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString("vellumine");
  Print(stdout, line.Action == TCommandLineAction::Help ? UsageText(program) : VersionText());
  return 0;
}
