// The language tables' files as the build embedded them (UTF-8, one table
// line a file line, LF endings).
#pragma once

#include <cstddef>
#include <span>

struct EmbeddedLanguageTable {
  const char* Name;  // the file's name without ".txt": "English", "Arabic" ...
  const unsigned char* Bytes;
  std::size_t Size;
};

std::span<const EmbeddedLanguageTable> EmbeddedLanguageTables();
// The second table of each language (languages/messages), same names.
std::span<const EmbeddedLanguageTable> EmbeddedMessageTables();
