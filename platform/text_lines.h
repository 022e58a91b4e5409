// Reading the program's small line files (settings, parameter files).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text; each may end in LF or CR LF. A last line without an
// end still counts; nothing follows a final line end.
std::vector<std::string_view> SplitLines(std::string_view text);

// A decimal integer, optionally signed, blanks around it allowed; nothing
// when the text is anything else or does not fit an int.
std::optional<int> ParseInteger(std::string_view text);

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view text);
// Bytes in the Windows-1252 code page as UTF-8 (the five bytes that page
// leaves undefined become the control characters of the same value).
std::string Windows1252ToUtf8(std::string_view text);

// A text from outside (a file's value or name) for a message: in double
// quotes, at most `maxChars` characters followed by "..." when longer, never
// cut inside a UTF-8 character; control bytes and bytes that are not UTF-8
// are shown as \n, \r, \t or \xHH, so a message stays one readable line.
std::string QuotedForMessage(std::string_view text, size_t maxChars = 40);

// A picture decoder's message with the file's name in it: "Bad JPEG picture
// "x.jpg": ...", "Unknown picture format: "x.jpg"".
std::string NamedPictureMessage(std::string_view message, std::string_view fileName);
