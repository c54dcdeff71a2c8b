#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Failure.hpp"

namespace vespane::language {

// One blank-separated piece of a line. An option `key=value` has its key set and its value in
// `text`; a quoted token is never an option nor a bare word.
struct Token {
  std::string text;
  bool quoted = false;
  std::optional<std::string> key;
};

struct LexResult {
  std::vector<Token> tokens;
  std::optional<Failure> error;  // none when the line was read whole
};

// Splits one line. `"..."` holds blanks and the escapes \" \\ \n \t; `'...'` is taken as it
// stands; a `#` that starts a token starts a comment. A line that is not UTF-8 text, or holds a
// NUL, is refused whole, naming the column of the first such byte.
LexResult lex(std::string_view line);

}  // namespace vespane::language
