// The language-table reader on any bytes: a table of lines, never an
// exception; every line can be asked for, inside the table or past it, and
// the shared messages fill from it.
#include <QString>

#include "languages/language_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TLanguageText table = ParseLanguageTable({data, size}, QStringLiteral("https://example.org/%SITE_ADDRESS%"));
  for (const QString& line : table.Lines)
    if (line.contains(u'\n')) __builtin_trap();
  for (int n = -1; n <= kLanguageTableLines + 1; ++n)
    if (n < 0 || n >= table.Count()) {
      if (!table.Line(n).isEmpty()) __builtin_trap();
    }
  TInterfaceMessages messages;
  messages.Fill(table);
  if (messages.StopProcessMsg != table[168]) __builtin_trap();
  return 0;
}
