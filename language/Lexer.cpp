#include "language/Lexer.hpp"

#include <cstdio>

#include "platform/Utf8.hpp"

namespace vespane::language {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

bool isOptionKey(std::string_view key) {
  if (key.empty() || key.front() < 'a' || key.front() > 'z') return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Reads a quoted text starting at line[i] (the opening quote); on success i is just past the
// closing quote.
bool readQuoted(std::string_view line, std::size_t& i, std::string& out,
                std::optional<Failure>& error) {
  const char quote = line[i++];
  while (i < line.size()) {
    char c = line[i++];
    if (c == quote) return true;
    if (c == '\\' && quote == '"') {
      if (i >= line.size()) break;
      char e = line[i++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        default:
          error = Failure{std::string("unknown escape \\") + e + " in a quoted text"};
          return false;
      }
      continue;
    }
    out += c;
  }
  error = Failure{"unterminated quote"};
  return false;
}

// The column (from 1, in characters) of byte `at` of a line that is UTF-8 up to there.
std::size_t columnOf(std::string_view line, std::size_t at) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// Why a line is not text, naming where: a byte that is no part of UTF-8, or a NUL, which would
// cut a name or a value where it stands.
std::optional<Failure> notText(std::string_view line) {
  const auto nul = line.find('\0');
  const auto invalid = firstInvalidUtf8(line.substr(0, nul));
  if (invalid) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[*invalid]));
    return Failure{"column " + std::to_string(columnOf(line, *invalid)) +
                   ": not UTF-8 text (the byte " + byte + ")"};
  }
  if (nul != std::string_view::npos)
    return Failure{"column " + std::to_string(columnOf(line, nul)) + ": a NUL byte"};
  return std::nullopt;
}

}  // namespace

LexResult lex(std::string_view line) {
  LexResult result;
  if ((result.error = notText(line))) return result;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') break;
    Token token;
    if (line[i] == '"' || line[i] == '\'') {
      token.quoted = true;
      if (!readQuoted(line, i, token.text, result.error)) return result;
    } else {
      std::size_t start = i;
      bool quotedValue = false;
      while (i < line.size() && !isBlank(line[i])) {
        if (line[i] == '=' && !token.key && isOptionKey(line.substr(start, i - start))) {
          token.key = std::string(line.substr(start, i - start));
          ++i;
          if (i < line.size() && (line[i] == '"' || line[i] == '\'')) {
            if (!readQuoted(line, i, token.text, result.error)) return result;
            quotedValue = true;
            break;
          }
          start = i;
          continue;
        }
        ++i;
      }
      if (!quotedValue) token.text = std::string(line.substr(start, i - start));
    }
    if (i < line.size() && !isBlank(line[i])) {
      result.error = Failure{"a quoted text must be followed by a blank"};
      return result;
    }
    result.tokens.push_back(std::move(token));
  }
  return result;
}

}  // namespace vespane::language
