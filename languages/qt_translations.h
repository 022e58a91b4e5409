// Qt's own texts (the open, save, colour and font dialogs, the standard
// buttons) in the interface language, from Qt's translation files.
#pragma once

#include <QString>

// Installs Qt's translation of its own texts for the language of that name
// ("German", "Arab" ...), replacing the one before; English, and a language
// Qt has no translation for, leave Qt's texts in English. True when a
// translation is installed.
bool ApplyQtTranslations(const QString& languageName);

// The Qt locale name of a language ("de", "zh_CN" ...); empty for English
// or an unknown name.
QString QtLocaleOfLanguage(const QString& languageName);
