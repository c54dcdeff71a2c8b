/*
 * Copies the comma-separated pieces into strings that outlive the argument.
 */
#include "language/ValueType.hpp"

namespace vespane::language {

static_assert(kStoredValueTypes.back().value == ValueType::strings,
              "every type but rules is stored");

std::vector<std::string> readTexts(std::string_view text) {
  std::vector<std::string> items;
  // Splitting an empty text would give one empty item, not none.
  if (text.empty()) return items;
  for (auto part : splitText(text, ',')) items.emplace_back(part);
  return items;
}

}  // namespace vespane::language
