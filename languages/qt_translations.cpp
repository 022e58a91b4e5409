/*
 * Maps an interface language name to a Qt locale and installs Qt's qtbase translation for it. The
 * single installed translator lives in a function-static unique_ptr. Each ApplyQtTranslations call
 * therefore removes and destroys the previous translator before loading the next.
 */
#include "languages/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

struct TQtLocale {
  const char* Language;
  const char* Locale;
};

const TQtLocale kLocales[] = {
    {"French", "fr"},   {"German", "de"},     {"Italian", "it"},   {"Russian", "ru"},  {"Polish", "pl"},
    {"Czech", "cs"},    {"Finnish", "fi"},    {"Dutch", "nl"},     {"Romanian", "ro"}, {"Arab", "ar"},
    {"Spanish", "es"},  {"Afrikaans", "af"},  {"Swedish", "sv"},   {"Greek", "el"},    {"Latvian", "lv"},
    {"Turkish", "tr"},  {"Hungarian", "hu"},  {"Chinese", "zh_CN"}, {"Serbian", "sr"}, {"Portuguese", "pt_BR"},
    {"Japanese", "ja"}, {"Hangul", "ko"},
};

std::unique_ptr<QTranslator>& Installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

QString QtLocaleOfLanguage(const QString& languageName) {
  for (const TQtLocale& l : kLocales)
    if (languageName == QLatin1String(l.Language)) return QString::fromLatin1(l.Locale);
  return {};
}

bool ApplyQtTranslations(const QString& languageName) {
  std::unique_ptr<QTranslator>& installed = Installed();
  if (installed) {
    // Removed before any early return, so a failed or English switch leaves Qt untranslated rather
    // than in the old language.
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const QString locale = QtLocaleOfLanguage(languageName);
  // Without a QCoreApplication there is nothing to install the translator into.
  if (locale.isEmpty() || !QCoreApplication::instance()) return false;
  auto translator = std::make_unique<QTranslator>();
  // Loads qtbase_<locale> from Qt's translations folder, for example qtbase_pt_BR for
  // "Portuguese". If loading fails the function returns false and the translator is freed.
  if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  // The unique_ptr keeps the translator alive for as long as Qt holds its pointer.
  installed = std::move(translator);
  return true;
}
