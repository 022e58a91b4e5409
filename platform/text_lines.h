// Reading the program's small line files (settings, parameter files).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The lines of a text; each may end in LF or CR LF. A last line without an
// end still counts; nothing follows a final line end.
std::vector<std::string_view> SplitLines(std::string_view text);

// A decimal integer, optionally signed, blanks around it allowed; nothing
// when the text is anything else or does not fit an int.
std::optional<int> ParseInteger(std::string_view text);
