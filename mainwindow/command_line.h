// What the program answers on the command line before any window exists:
// --help and --version print and end the program; an option it does not
// take is refused with its name. File arguments are the start-up argument's
// (the main window's first idle moment).
#pragma once

#include <QString>
#include <QStringList>

enum class TCommandLineAction { Run, Help, Version, UnknownOption };

struct TCommandLine {
  TCommandLineAction Action = TCommandLineAction::Run;
  QString Option;          // the option refused
  QStringList Arguments;   // what the program goes on with ("--" taken out)
};

// Reads the arguments (without the program name). "-silent" counts only as
// the first; after "--" every argument is a file name.
TCommandLine ParseCommandLine(const QStringList& arguments);

// The texts printed, in the language of the message tables.
QString UsageText(const QString& program);
QString VersionText();
QString UnknownOptionText(const QString& program, const QString& option);

// Text printed to the terminal speaks the language of the user's locale.
void UseLocaleLanguageForMessages();

// --help or --version among the raw arguments, before the toolkit starts (so
// that both answer without a display): prints the answer and returns 0;
// returns -1 when neither is there.
int AnswerHelpOrVersion(int argc, char** argv);
