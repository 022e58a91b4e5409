// TLanguageHost: what choosing and applying a language (language_choice.h)
// needs of the main window, which inherits it, so that languages/ knows no
// window of its own and calls none.
#pragma once

#include <QString>
#include <map>

class QAction;

class TLanguageHost {
 public:
  virtual ~TLanguageHost() = default;
  // "English", "Arab", "Hangul" ... as the settings file keeps it; "void"
  // while no language is chosen.
  QString LanguageName = "void";
  // The language menu's actions by their names (TUiLanguageEntry::Action),
  // filled by the window that holds the menu; choosing a language checks its
  // action.
  std::map<QString, QAction*> LanguageActions;
};
