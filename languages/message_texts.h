// The program's own messages that the 238-line tables do not hold (file,
// script, batch, parameter-file, download, save and print failures): a second
// table per language, languages/messages/<Table>.txt, embedded like the first.
// Each line is "Key=Text"; every file has the keys of English.txt in the same
// order; %1 .. %9 stand for the parts a message is built with (a file name, a
// number, a reason) and every translation keeps the placeholders of English.
//
// Adding a message: append "Key=English text" to English.txt and the same key
// with its translation to the same line of the 22 other files (the table
// test holds them to English). Then either
//   Dialogs::ShowError(MessageText("Key", {name, reason}));
// or keep building the English text as before: every message box translates
// a text that matches an English entry, its placeholders standing for any
// text (and those parts translated in turn), paragraph by paragraph.
#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct TMessageTable {
  std::vector<std::pair<QString, QString>> Entries;  // key, text, in file order
  // The text of `key`; empty when the table has no such key.
  QString Text(const QString& key) const;
};

// A message file's text (UTF-8, LF, "Key=Text" lines).
TMessageTable ParseMessageTable(std::span<const unsigned char> bytes);
// The embedded message table of a language's table file name ("English",
// "German" ...); empty when there is none.
TMessageTable EmbeddedMessageTable(const char* fileName);
const TMessageTable& EnglishMessages();

// The language the messages are given in, by its table file name; the
// language step sets it with the interface table. English until then.
void SetMessageLanguage(const char* tableFileName);
const TMessageTable& CurrentMessages();

// The message of `key` in the current language (English where the language
// lacks it), %1 .. %9 replaced by `args`.
QString MessageText(const QString& key, const QStringList& args = {});
std::string MessageText(const char* key, std::initializer_list<std::string> args = {});

// An English message as `language` gives it; text that matches no entry
// stays as it is.
QString TranslateMessage(const QString& english, const TMessageTable& language);
// The same in the current language.
std::string InCurrentLanguage(const std::string& english);
