/*
 * Loads "Key=Text" message tables from embedded data, switches the current language, and formats
 * or translates messages. MessageText looks a key up in the current table, falls back to English,
 * and fills the placeholders through Fill. SetMessageLanguage moves the file-static `current`
 * pointer and registers InCurrentLanguage with the dialogs. That path turns finished English text
 * back into a key through patterns built once from the English table, then fills the translation.
 * A null `current` stands for English throughout.
 */
#include "languages/message_texts.h"

#include <QRegularExpression>
#include <map>

#include "languages/language_table_data.h"
#include "platform/dialogs.h"

namespace {

// Replaces %1 .. %9 in one pass, so that a part holding "%2" stays as it is.
QString Fill(const QString& text, const QStringList& args) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      // n is zero-based, so "%1" reads args[0]. A number beyond the list gives empty text, and
      // "%0" or a trailing "%" is copied unchanged.
      const int n = text[i + 1].unicode() - u'1';
      out += n < args.size() ? args[n] : QString();
      // Steps past the digit so that it is not copied as well.
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// An English entry as a pattern: its placeholders match any text.
struct TPattern {
  QString Key;
  QRegularExpression Expression;
  QList<int> Slots;  // the placeholder number of each capture, in order
  // Each placeholder takes two characters, so "Cannot write %1: %2" (19 characters) scores 15.
  qsizetype Literal = 0;  // characters of fixed text: the more, the closer the match
};

const std::vector<TPattern>& Patterns() {
  // Built on the first call from the English table and then kept for the run.
  static const std::vector<TPattern> patterns = [] {
    std::vector<TPattern> all;
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    for (const auto& [key, text] : EnglishMessages().Entries) {
      QString pattern = QStringLiteral("^");
      QList<int> places;
      qsizetype at = 0;
      for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) {
        // Fixed text is escaped so that characters such as . or ( match literally; each
        // placeholder becomes a lazy capture.
        pattern += QRegularExpression::escape(text.mid(at, m.capturedStart() - at)) + QStringLiteral("(.*?)");
        // Records which placeholder each capture stands for, since an entry may use them out of
        // order, as in "%2 in %1".
        places << m.captured(1).toInt();
        at = m.capturedEnd();
      }
      // The ^ and $ anchors make the whole message match, not just a part of it.
      pattern += QRegularExpression::escape(text.mid(at)) + QStringLiteral("$");
      all.push_back({key, QRegularExpression(pattern), places, text.size() - 2 * places.size()});
    }
    return all;
  }();
  return patterns;
}

QString Translate(const QString& english, const TMessageTable& language, int depth) {
  // The depth limit stops recursion into captured parts after three nested levels.
  if (english.isEmpty() || depth > 3) return english;
  // A message of several paragraphs or lines: each on its own.
  for (const QString& separator : {QStringLiteral("\n\n"), QStringLiteral("\n")}) {
    if (!english.contains(separator)) continue;
    QStringList parts = english.split(separator);
    for (QString& part : parts) part = Translate(part, language, depth);
    return parts.join(separator);
  }
  // The entry with the most fixed text that matches ("Cannot write the JPEG
  // picture: %1" before "Cannot write %1: %2").
  const TPattern* best = nullptr;
  QRegularExpressionMatch bestMatch;
  for (const TPattern& p : Patterns()) {
    // Only a strictly larger Literal can replace the best match, so on equal scores the earlier
    // entry in file order wins; patterns that could not win are never run.
    if (best && p.Literal <= best->Literal) continue;
    QRegularExpressionMatch m = p.Expression.match(english);
    if (!m.hasMatch()) continue;
    best = &p;
    bestMatch = m;
  }
  if (!best) return english;
  // A key the language lacks, or has left empty, keeps the whole message in English.
  const QString translated = language.Text(best->Key);
  if (translated.isEmpty()) return english;
  QStringList args;
  for (int i = 0; i < best->Slots.size(); ++i) {
    const int slot = best->Slots[i];
    while (args.size() < slot) args << QString();
    // Each captured part is translated in turn, so an English reason inside the message also
    // appears in the language.
    args[slot - 1] = Translate(bestMatch.captured(i + 1), language, depth + 1);
  }
  return Fill(translated, args);
}

// Points into the map in SetMessageLanguage. std::map nodes do not move, so the pointer stays
// valid as more languages are loaded.
const TMessageTable* current = nullptr;

}  // namespace

QString TMessageTable::Text(const QString& key) const {
  // A linear search; if a key is duplicated, its first line wins.
  for (const auto& [k, text] : Entries)
    if (k == key) return text;
  return {};
}

TMessageTable ParseMessageTable(std::span<const unsigned char> bytes) {
  TMessageTable table;
  // Decodes the bytes as UTF-8. Carriage returns are not stripped, so a CRLF file leaves "\r" at
  // the end of each text.
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    const qsizetype equals = line.indexOf(u'=');
    // Skips lines with no "=" or with an empty key; the text after the first "=" may itself
    // contain "=".
    if (equals <= 0) continue;
    table.Entries.emplace_back(line.left(equals), line.mid(equals + 1));
  }
  return table;
}

TMessageTable EmbeddedMessageTable(const char* fileName) {
  for (const EmbeddedLanguageTable& t : EmbeddedMessageTables())
    if (qstrcmp(t.Name, fileName) == 0) return ParseMessageTable({t.Bytes, t.Size});
  return {};
}

const TMessageTable& EnglishMessages() {
  static const TMessageTable english = EmbeddedMessageTable("English");
  return english;
}

void SetMessageLanguage(const char* tableFileName) {
  // Each language's table is read once and kept for the run.
  static std::map<std::string, TMessageTable> loaded;
  // A null name means English.
  const std::string name = tableFileName ? tableFileName : "English";
  if (name == "English") {
    // English uses no loaded table: CurrentMessages falls back to EnglishMessages, and
    // InCurrentLanguage returns text unchanged.
    current = nullptr;
  } else {
    auto it = loaded.find(name);
    if (it == loaded.end()) it = loaded.emplace(name, EmbeddedMessageTable(name.c_str())).first;
    current = &it->second;
  }
  // Every message box shows its text in the language.
  Dialogs::SetTextTranslator([](const std::string& text) { return InCurrentLanguage(text); });
}

const TMessageTable& CurrentMessages() { return current ? *current : EnglishMessages(); }

QString MessageText(const QString& key, const QStringList& args) {
  QString text = CurrentMessages().Text(key);
  // Empty text in the current table also falls back to English; a key found in neither table gives
  // an empty message.
  if (text.isEmpty()) text = EnglishMessages().Text(key);
  return Fill(text, args);
}

std::string MessageText(const char* key, std::initializer_list<std::string> args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  return MessageText(QString::fromUtf8(key), list).toStdString();
}

QString TranslateMessage(const QString& english, const TMessageTable& language) {
  return Translate(english, language, 0);
}

std::string InCurrentLanguage(const std::string& english) {
  if (!current) return english;
  return TranslateMessage(QString::fromStdString(english), CurrentMessages()).toStdString();
}
