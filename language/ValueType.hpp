#pragma once

// The types a stored value is written with, `defaults set KEY bool true`, and the written form
// of a list of texts.

#include <string>
#include <string_view>
#include <vector>

#include "language/Words.hpp"

namespace vespane::language {

enum class ValueType { boolean, integer, real, string, data, date, strings, rules };

inline constexpr Words<ValueType, 8> kValueTypes = {{
    {"bool", ValueType::boolean},
    {"int", ValueType::integer},
    {"real", ValueType::real},
    {"string", ValueType::string},
    {"data", ValueType::data},
    {"date", ValueType::date},
    {"strings", ValueType::strings},
    // The exception rules as the program stores them: JSON in a data value, compared as rules.
    {"rules", ValueType::rules},
}};

// What a line may store: every type but `rules`, which only an expectation reads.
inline constexpr Words<ValueType, 7> kStoredValueTypes = [] {
  Words<ValueType, 7> stored{};
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = kValueTypes[i];
  return stored;
}();

// What an Info.plist key may hold here; none removes the key.
inline constexpr Words<std::optional<ValueType>, 3> kInfoValueTypes = {{
    {wordFor(kValueTypes, ValueType::string), ValueType::string},
    {wordFor(kValueTypes, ValueType::integer), ValueType::integer},
    {"none", std::nullopt},
}};

// Texts written as one argument with commas, `en,zh-Hans`; an empty argument is no text at all.
std::vector<std::string> readTexts(std::string_view text);

}  // namespace vespane::language
