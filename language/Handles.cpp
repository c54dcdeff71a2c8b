/*
 * Accepts a non-empty text whose characters are all ASCII letters, digits, underscores or hyphens;
 * reserved names pass this check too.
 */
#include "language/Handles.hpp"

#include "language/Numbers.hpp"

namespace vespane::language {

bool isHandle(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace vespane::language
