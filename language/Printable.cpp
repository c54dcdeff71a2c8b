/*
 * Escapes text byte by byte, leaving UTF-8 sequences whole because bytes from 0x80 up pass
 * through.
 */
#include "language/Printable.hpp"

#include <cstdio>

namespace vespane::language {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, 0xc3 would be negative and fail the 0x20 test.
    auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte != 0x7f) {
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\r') {
      out += "\\r";
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    }
  }
  return out;
}

}  // namespace vespane::language
