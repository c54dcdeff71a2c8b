/*
 * Quotes text byte by byte through one shared escaping step; the two public functions differ in
 * whether a byte it refuses ends the work or is spelled out.
 */
#include "formats/QuotedText.hpp"

#include <charconv>

namespace vespane::formats {

namespace {

bool writable(char c) {
  // Unsigned, so that UTF-8 bytes from 0x80 up, negative where char is signed, pass the 0x20 test.
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte != 0x7f) || c == '\n' || c == '\t';
}

// Appends `c` as a quoted scenario argument holds it; false when the language cannot write it.
bool appendEscaped(std::string& out, char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    case '\n':
      out += "\\n";
      return true;
    case '\t':
      out += "\\t";
      return true;
    default:
      // Nothing is appended on refusal, so shownQuoted can still add its own form.
      if (!writable(c)) return false;
      out += c;
      return true;
  }
}

}  // namespace

std::optional<std::string> quotedText(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (char c : text)
    if (!appendEscaped(out, c)) return std::nullopt;
  return out + "\"";
}

std::string shownQuoted(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (appendEscaped(out, c)) continue;
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    char hex[2];
    const auto byte = static_cast<unsigned char>(c);
    // to_chars writes no leading zero, so each half is converted alone: 0x07 gives `0`, then `7`.
    std::to_chars(hex, hex + 2, byte >> 4, 16);
    std::to_chars(hex + 1, hex + 2, byte & 0xf, 16);
    out.append("\\x").append(hex, 2);
  }
  return out + "\"";
}

}  // namespace vespane::formats
