// TLanguageHost: what choosing and applying a language (language_choice.h)
// needs of the main window, which inherits it, so that languages/ knows no
// window of its own.
#pragma once

#include <QString>

class QAction;

class TLanguageHost {
 public:
  // "English", "Arab", "Hangul" ... as the settings file keeps it; "void"
  // while no language is chosen.
  QString LanguageName = "void";
  // The action of a command by its design name (a language's is
  // TUiLanguageEntry::Action); nullptr when there is none.
  virtual QAction* Action(const QString& name) const = 0;

 protected:
  ~TLanguageHost() = default;
};
