#include "formats/StringsTable.hpp"

#include <unicode/utf.h>

#include <algorithm>

#include <cstdint>

#include "formats/PlistValue.hpp"
#include "platform/Utf8.hpp"

namespace vespane::formats {

namespace {

bool isHighSurrogate(std::uint32_t u) {
  return U16_IS_LEAD(u);
}
bool isLowSurrogate(std::uint32_t u) {
  return U16_IS_TRAIL(u);
}

// UTF-16 (after its byte-order mark) to UTF-8. On a fault, the line it happened on.
std::optional<StringsError> decodeUtf16(std::string_view bytes, bool bigEndian, std::string& out) {
  const Utf16Fault fault = appendUtf8FromUtf16(out, bytes, bigEndian, true);
  if (fault == Utf16Fault::none) return std::nullopt;
  const int line = 1 + static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  return StringsError{line, fault == Utf16Fault::unpairedSurrogate
                                ? "unpaired UTF-16 surrogate"
                                : "odd number of bytes in UTF-16 text"};
}

// The line of the first byte that is not well-formed UTF-8, if any.
std::optional<int> invalidUtf8Line(std::string_view text) {
  const auto offset = firstInvalidUtf8(text);
  if (!offset) return std::nullopt;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + *offset, '\n'));
}

bool isUnquotedChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '/' || c == ':' || c == '.' || c == '-';
}

// The NeXTSTEP character set's upper half, which an octal escape (`\351`) names, as Unicode.
constexpr std::uint16_t kNextStepUpper[128] = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB,
    0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9,
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7, 0x00A9, 0x00A1, 0x00A2, 0x00A3,
    0x2044, 0x00A5, 0x0192, 0x00A7, 0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022, 0x201A, 0x201E, 0x201D, 0x00BB,
    0x2026, 0x2030, 0x00AC, 0x00BF, 0x00B9, 0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9,
    0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7, 0x2014, 0x00B1, 0x00BC, 0x00BD,
    0x00BE, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x0141, 0x00D8, 0x0152, 0x00BA,
    0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD,
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, 0xFFFD, 0xFFFD,
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The tokens of a table as CoreFoundation's reader of old-style property lists sees them.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  StringsResult run() {
    StringsResult result;
    skipSpace();
    // Anything that cannot start a key ends the table after its last entry, as macOS reads it;
    // only the first key must be there.
    while (!atEnd() && (result.entries == 0 || startsString())) {
      std::string key;
      if (!readString(key, "a key")) return fail(result);
      skipSpace();
      std::string value;
      if (peek() == '=') {
        ++pos_;
        skipSpace();
        if (!readString(value, "a value after '='")) return fail(result);
        skipSpace();
      } else if (peek() == ';') {
        value = key;
      } else {
        error_ = {line_, atEnd() ? "missing ';' at the end of the file" : "expected ';' or '='"};
        return fail(result);
      }
      if (peek() != ';') {
        error_ = {line_, atEnd() ? "missing ';' at the end of the file" : "expected ';'"};
        // A quoted string that ran over several lines most likely lost its closing quote where
        // it began; point there rather than at the line where the pairing went wrong.
        if (lastQuotedStart_ && *lastQuotedStart_ != line_) {
          error_ = {*lastQuotedStart_,
                    "expected ';' after the quoted text that starts here and "
                    "runs to line " +
                        std::to_string(line_) + " (a missing '\"'?)"};
        }
        return fail(result);
      }
      ++pos_;
      result.table.insert_or_assign(std::move(key), std::move(value));
      ++result.entries;
      skipSpace();
    }
    return result;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  bool startsString() const { return peek() == '"' || peek() == '\'' || isUnquotedChar(peek()); }

  // U+2028 LINE SEPARATOR or U+2029 PARAGRAPH SEPARATOR at the cursor.
  bool atUnicodeSeparator() const {
    return text_.substr(pos_, 2) == "\xE2\x80" && pos_ + 2 < text_.size() &&
           (text_[pos_ + 2] == '\xA8' || text_[pos_ + 2] == '\xA9');
  }

  StringsResult& fail(StringsResult& result) {
    result.error = error_;
    return result;
  }

  // Moves past one character, counting lines: LF, CR and CR LF each end one.
  void advance() {
    const char c = text_[pos_++];
    if (c == '\n' || (c == '\r' && peek() != '\n')) ++line_;
  }

  // Blanks (tab to carriage return, space, U+2028, U+2029) and comments. A `//` comment ends at
  // any line end; an unterminated `/*` comment runs to the end of the text.
  void skipSpace() {
    while (!atEnd()) {
      const char c = text_[pos_];
      if ((c >= '\t' && c <= '\r') || c == ' ') {
        advance();
      } else if (atUnicodeSeparator()) {
        pos_ += 3;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (!atEnd() && text_[pos_] != '\n' && text_[pos_] != '\r' && !atUnicodeSeparator()) {
          ++pos_;
        }
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
        pos_ += 2;
        while (!atEnd() &&
               !(text_[pos_] == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')) {
          advance();
        }
        if (!atEnd()) pos_ += 2;
      } else {
        return;
      }
    }
  }

  bool readString(std::string& out, const char* what) {
    lastQuotedStart_.reset();
    if (peek() == '"' || peek() == '\'') return readQuoted(out);
    if (!isUnquotedChar(peek())) {
      error_ = {line_, std::string("expected ") + what};
      return false;
    }
    while (!atEnd() && isUnquotedChar(text_[pos_])) out += text_[pos_++];
    return true;
  }

  bool readQuoted(std::string& out) {
    const int start = line_;
    const char quote = text_[pos_++];
    for (;;) {
      if (atEnd()) {
        error_ = {start, "unterminated quoted string"};
        return false;
      }
      const char c = text_[pos_];
      if (c == quote) {
        ++pos_;
        flushSurrogate(out);
        lastQuotedStart_ = line_ != start ? std::optional<int>(start) : std::nullopt;
        return true;
      }
      if (c != '\\') {
        flushSurrogate(out);
        out += c;
        advance();
        continue;
      }
      ++pos_;
      if (atEnd()) {
        error_ = {start, "unterminated quoted string"};
        return false;
      }
      readEscape(out);
    }
  }

  // After the backslash. \U takes up to four hexadecimal digits and gives one UTF-16 unit (two
  // in a row make a surrogate pair); \0 to \377 a NeXTSTEP character; the C escapes; any other
  // character stands for itself.
  void readEscape(std::string& out) {
    const char e = text_[pos_];
    if (e == 'U') {
      ++pos_;
      std::uint32_t unit = 0;
      for (int k = 0; k < 4 && !atEnd() && hexDigit(text_[pos_]) >= 0; ++k) {
        unit = unit << 4 | static_cast<std::uint32_t>(hexDigit(text_[pos_++]));
      }
      appendUnit(out, unit);
      return;
    }
    if (e >= '0' && e <= '7') {
      std::uint32_t byte = 0;
      for (int k = 0; k < 3 && !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++k) {
        byte = (byte << 3 | static_cast<std::uint32_t>(text_[pos_++] - '0')) & 0xFF;
      }
      appendUnit(out, byte < 0x80 ? byte : kNextStepUpper[byte - 0x80]);
      return;
    }
    flushSurrogate(out);
    switch (e) {
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      default:  // \" \' \\, a line end, and any other character stand for themselves
        if (e == '\n' || e == '\r') {
          out += e;
          advance();
          return;
        }
        out += e;
        break;
    }
    ++pos_;
  }

  // A UTF-16 unit from an escape. A high surrogate waits for its low half; a surrogate without
  // its pair, which UTF-8 cannot hold, becomes U+FFFD.
  void appendUnit(std::string& out, std::uint32_t unit) {
    if (isLowSurrogate(unit) && pendingHigh_) {
      appendUtf8(out, 0x10000 + ((*pendingHigh_ - 0xD800) << 10) + (unit - 0xDC00));
      pendingHigh_.reset();
      return;
    }
    flushSurrogate(out);
    if (isHighSurrogate(unit)) {
      pendingHigh_ = unit;
    } else {
      appendUtf8(out, isLowSurrogate(unit) ? 0xFFFD : unit);
    }
  }

  void flushSurrogate(std::string& out) {
    if (pendingHigh_) appendUtf8(out, 0xFFFD);
    pendingHigh_.reset();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  StringsError error_;
  std::optional<int> lastQuotedStart_;  // the last string read, when quoted over several lines
  std::optional<std::uint32_t> pendingHigh_;
};

// UTF-32 (after its byte-order mark) to UTF-8.
std::optional<StringsError> decodeUtf32(std::string_view bytes, bool bigEndian, std::string& out) {
  if (bytes.size() % 4 != 0) return StringsError{1, "the UTF-32 text is not whole characters"};
  int line = 1;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t c = 0;
    for (int k = 0; k < 4; ++k) {
      const auto b = static_cast<std::uint8_t>(bytes[i + (bigEndian ? k : 3 - k)]);
      c = c << 8 | b;
    }
    if (c > 0x10FFFF || U_IS_SURROGATE(c)) {
      return StringsError{line, "not a Unicode character in UTF-32 text"};
    }
    if (c == '\n') ++line;
    appendUtf8(out, c);
  }
  return std::nullopt;
}

// A table that Xcode wrote as a property list (XML or binary): its string entries.
std::optional<StringsResult> readAsPropertyList(std::string_view bytes) {
  const bool binary = bytes.substr(0, 6) == "bplist";
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (!binary && (first == std::string_view::npos || bytes[first] != '<')) return std::nullopt;
  StringsResult result;
  const auto value = readPlist(bytes);
  const Dictionary* dict = value ? value->asDictionary() : nullptr;
  if (!dict) {
    result.error = StringsError{1, "not a valid property list"};
    return result;
  }
  for (const auto& [key, entry] : *dict) {
    const std::string* text = entry.asString();
    if (text && !invalidUtf8Line(key) && !invalidUtf8Line(*text)) {
      result.table.emplace(key, *text);
      ++result.entries;
    }
  }
  return result;
}

}  // namespace

StringsResult parseStrings(std::string_view bytes) {
  auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  std::string decoded;
  std::string_view text = bytes;
  std::optional<StringsError> error;
  if (bytes.size() >= 4 && byteAt(0) == 0 && byteAt(1) == 0 && byteAt(2) == 0xFE &&
      byteAt(3) == 0xFF) {
    error = decodeUtf32(bytes.substr(4), true, decoded);
    text = decoded;
  } else if (bytes.size() >= 4 && byteAt(0) == 0xFF && byteAt(1) == 0xFE && byteAt(2) == 0 &&
             byteAt(3) == 0) {
    error = decodeUtf32(bytes.substr(4), false, decoded);
    text = decoded;
  } else if (bytes.size() >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) ||
                                   (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
    error = decodeUtf16(bytes.substr(2), byteAt(0) == 0xFE, decoded);
    text = decoded;
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = bytes.substr(3);
  }
  if (error) {
    StringsResult result;
    result.error = *error;
    return result;
  }
  if (auto plist = readAsPropertyList(text)) return std::move(*plist);
  if (auto line = invalidUtf8Line(text)) {
    StringsResult result;
    result.error = StringsError{*line, "text is not valid UTF-8"};
    return result;
  }
  return Parser(text).run();
}

}  // namespace vespane::formats
