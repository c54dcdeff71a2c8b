#include "formats/StringsTable.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vespane::formats {

namespace {

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isHighSurrogate(std::uint32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(std::uint32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// UTF-16 (after its byte-order mark) to UTF-8. On a fault, the line it happened on.
std::optional<StringsError> decodeUtf16(std::string_view bytes, bool bigEndian, std::string& out) {
  int line = 1;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<std::uint8_t>(bytes[i]);
    const auto b = static_cast<std::uint8_t>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    std::uint32_t u = unit(i);
    if (isHighSurrogate(u)) {
      if (i + 3 >= bytes.size() || !isLowSurrogate(unit(i + 2))) {
        return StringsError{line, "unpaired UTF-16 surrogate"};
      }
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (isLowSurrogate(u)) {
      return StringsError{line, "unpaired UTF-16 surrogate"};
    }
    if (u == '\n') ++line;
    appendUtf8(out, u);
  }
  if (i != bytes.size()) return StringsError{line, "odd number of bytes in UTF-16 text"};
  return std::nullopt;
}

// The line of the first byte that is not well-formed UTF-8, if any.
std::optional<int> invalidUtf8Line(std::string_view text) {
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c == '\n') ++line;
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return line;
    }
    if (i + extra >= text.size()) return line;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<std::uint8_t>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return line;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return line;
    i += extra + 1;
  }
  return std::nullopt;
}

bool isUnquotedChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '/' || c == ':' || c == '.' || c == '-';
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  StringsResult run() {
    StringsResult result;
    for (;;) {
      if (!skipSpaceAndComments()) return fail(result);
      if (atEnd()) return result;
      std::string key;
      if (!readString(key, "a key")) return fail(result);
      if (!skipSpaceAndComments()) return fail(result);
      std::string value;
      if (peek() == '=') {
        ++pos_;
        if (!skipSpaceAndComments()) return fail(result);
        if (!readString(value, "a value after '='")) return fail(result);
        if (!skipSpaceAndComments()) return fail(result);
      } else {
        value = key;
      }
      if (peek() != ';') {
        error_ = {line_, atEnd() ? "missing ';' at the end of the file" : "expected ';' or '='"};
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
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  StringsResult& fail(StringsResult& result) {
    result.error = error_;
    return result;
  }

  bool skipSpaceAndComments() {
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (!atEnd() && text_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
        const int start = line_;
        pos_ += 2;
        for (;;) {
          if (atEnd()) {
            error_ = {start, "unterminated comment"};
            return false;
          }
          if (text_[pos_] == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            pos_ += 2;
            break;
          }
          if (text_[pos_] == '\n') ++line_;
          ++pos_;
        }
      } else {
        return true;
      }
    }
    return true;
  }

  bool readString(std::string& out, const char* what) {
    lastQuotedStart_.reset();
    if (peek() == '"') return readQuoted(out);
    // A lone '/' that does not start a comment is part of an unquoted word.
    if (!atEnd() && isUnquotedChar(peek())) {
      while (!atEnd() && isUnquotedChar(text_[pos_])) {
        if (text_[pos_] == '/' && pos_ + 1 < text_.size() &&
            (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*'))
          break;
        out += text_[pos_++];
      }
      return true;
    }
    error_ = {line_, std::string("expected ") + what};
    return false;
  }

  bool readHex4(std::uint32_t& unit) {
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      if (atEnd()) return false;
      const char c = text_[pos_];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      unit = unit << 4 | static_cast<std::uint32_t>(digit);
      ++pos_;
    }
    return true;
  }

  bool readQuoted(std::string& out) {
    const int start = line_;
    ++pos_;  // the opening quote
    for (;;) {
      if (atEnd()) {
        error_ = {start, "unterminated quoted string"};
        return false;
      }
      const char c = text_[pos_++];
      if (c == '"') {
        lastQuotedStart_ = line_ != start ? std::optional<int>(start) : std::nullopt;
        return true;
      }
      if (c == '\n') ++line_;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) {
        error_ = {start, "unterminated quoted string"};
        return false;
      }
      const char e = text_[pos_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'U':
          if (!readUnicodeEscape(out)) return false;
          break;
        case '\n':
          ++line_;
          out += '\n';
          break;
        default:  // \" \\ \' and any other character stand for themselves
          out += e;
          break;
      }
    }
  }

  bool readUnicodeEscape(std::string& out) {
    std::uint32_t unit = 0;
    if (!readHex4(unit)) {
      error_ = {line_, "\\U needs four hexadecimal digits"};
      return false;
    }
    if (isHighSurrogate(unit)) {
      std::uint32_t low = 0;
      if (pos_ + 1 < text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'U') {
        pos_ += 2;
        if (!readHex4(low)) {
          error_ = {line_, "\\U needs four hexadecimal digits"};
          return false;
        }
      }
      if (!isLowSurrogate(low)) {
        error_ = {line_, "\\U surrogate without its pair"};
        return false;
      }
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    } else if (isLowSurrogate(unit)) {
      error_ = {line_, "\\U surrogate without its pair"};
      return false;
    }
    appendUtf8(out, unit);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  StringsError error_;
  std::optional<int> lastQuotedStart_;  // the last string read, when quoted over several lines
};

}  // namespace

StringsResult parseStrings(std::string_view bytes) {
  std::string decoded;
  std::string_view text = bytes;
  if (bytes.size() >= 2 && (static_cast<std::uint8_t>(bytes[0]) == 0xFF ||
                            static_cast<std::uint8_t>(bytes[0]) == 0xFE)) {
    const bool le =
        static_cast<std::uint8_t>(bytes[0]) == 0xFF && static_cast<std::uint8_t>(bytes[1]) == 0xFE;
    const bool be =
        static_cast<std::uint8_t>(bytes[0]) == 0xFE && static_cast<std::uint8_t>(bytes[1]) == 0xFF;
    if (le || be) {
      if (auto error = decodeUtf16(bytes.substr(2), be, decoded)) {
        StringsResult result;
        result.error = *error;
        return result;
      }
      text = decoded;
    }
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = bytes.substr(3);
  }
  if (auto line = invalidUtf8Line(text)) {
    StringsResult result;
    result.error = StringsError{*line, "text is not valid UTF-8"};
    return result;
  }
  return Parser(text).run();
}

StringsResult readStringsFile(const std::string& path) {
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    StringsResult result;
    result.error = StringsError{0, "cannot read " + path};
    return result;
  }
  return parseStrings(bytes.str());
}

}  // namespace vespane::formats
