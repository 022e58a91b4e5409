/*
 * Splits and parses line-based text, checks it for UTF-8 and converts Windows-1252 to UTF-8. It
 * also quotes file names for messages, escaping unprintable bytes and cutting long names.
 * Utf8CharLength serves both the UTF-8 check and the quoting, so a quoted name shows its
 * well-formed characters as they are.
 */
#include "platform/text_lines.h"

#include <charconv>

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Empty text gives no lines, and a final newline adds no empty line: "a\r\nb\n" gives "a" and
  // "b", while "a\n\nb" keeps its empty middle line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<int> ParseInteger(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // from_chars takes a '-' but not a '+', so one '+' is removed by hand. A value outside int, or
  // trailing text such as "12a", gives nullopt.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

namespace {

// Length of the well-formed UTF-8 character at s[i], 0 when there is none.
size_t Utf8CharLength(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  size_t n;
  // Narrower second-byte ranges after E0 and F0 reject overlong forms, and the one after F4 keeps
  // the character at or below U+10FFFF. C0, C1 and bytes from F5 upward never start a character. i
  // must be below s.size().
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else
    return 0;
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = Utf8CharLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  // 0x80..0x9F; 0 where the page defines nothing.
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    char32_t u = c;
    // Bytes that the page leaves undefined keep their own value and come out as U+0080..U+009F.
    // Every table entry is below U+10000, so three bytes always suffice; for example, 0xE9 gives
    // C3 A9.
    if (c >= 0x80 && c < 0xA0 && high[c - 0x80] != 0) u = high[c - 0x80];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string QuotedForMessage(std::string_view text, size_t maxChars) {
  static const char hex[] = "0123456789ABCDEF";
  std::string q = "\"";
  size_t i = 0, shown = 0;
  // maxChars counts shown characters, not bytes, so an escape or a whole multibyte character
  // counts as one. With maxChars 2, "a\nb" gives a\n... between quotes.
  for (; i < text.size() && shown < maxChars; ++shown) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      q += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      q += "\\n", ++i;
    } else if (c == '\r') {
      q += "\\r", ++i;
    } else if (c == '\t') {
      q += "\\t", ++i;
    } else if (const size_t n = c >= 0x80 ? Utf8CharLength(text, i) : 0; n > 0) {
      q.append(text.substr(i, n));
      i += n;
    } else {
      q += "\\x";
      q += hex[c >> 4];
      q += hex[c & 15];
      ++i;
    }
  }
  if (i < text.size()) q += "...";
  return q + "\"";
}

std::string NamedPictureMessage(std::string_view message, std::string_view fileName) {
  const std::string name = QuotedForMessage(fileName, 80);
  const std::string m(message);
  // "Unknown picture format" names the file after it.
  if (m.find("picture format") != std::string::npos && m.find(':') == std::string::npos) return m + ": " + name;
  // Otherwise the quoted name goes right after the word "picture" (7 letters), so "Cannot open
  // picture" becomes Cannot open picture "x.png". A message without that word gets the name in
  // parentheses.
  const size_t at = m.find("picture");
  if (at != std::string::npos) return m.substr(0, at + 7) + " " + name + m.substr(at + 7);
  return m + " (" + name + ")";
}
