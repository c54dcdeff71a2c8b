/*
 * Splits text in one place, on which the `|` list helpers are built.
 */
#include "language/Words.hpp"

#include <algorithm>

namespace vespane::language {

std::vector<std::string_view> splitText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) return parts;
    // After a trailing separator this equals text.size(), where substr is still valid: `a,` gives
    // `a` and an empty piece.
    start = at + 1;
  }
}

std::vector<std::string_view> listedWords(std::string_view list) {
  return splitText(list, '|');
}

// Whole words only; an empty list holds the empty word.
bool listHas(std::string_view list, std::string_view word) {
  const auto words = listedWords(list);
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace vespane::language
