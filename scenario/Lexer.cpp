/*
 * Splits one scenario line into tokens, from left to right, with a single index that lex and
 * readQuoted both move. A token is a quoted text, a bare word, or key=value whose value may itself
 * be quoted. A # where a token would begin ends the line; inside a word it is an ordinary
 * character. The first error stops the reading and is returned beside the tokens already found.
 */
#include "scenario/Lexer.hpp"

namespace vespane::scenario {

namespace {

bool isBlank(char c) {
  // A carriage return is a blank, so a CRLF line split at its newline gains no extra character.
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
    // Only double quotes know escapes; in single quotes a backslash is kept as it stands.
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

}  // namespace

LexResult lex(std::string_view line) {
  LexResult result;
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
        // Only the first = with a valid key before it splits: a=b=c gives key a and text b=c,
        // while bundleID:x=y stays one word.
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
    // Without this, a letter right after a closing quote would start a second token.
    if (i < line.size() && !isBlank(line[i])) {
      result.error = Failure{"a quoted text must be followed by a blank"};
      return result;
    }
    result.tokens.push_back(std::move(token));
  }
  return result;
}

}  // namespace vespane::scenario
