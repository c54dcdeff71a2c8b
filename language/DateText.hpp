#pragma once

// A date as a line writes it: ISO 8601, `2024-05-01T12:30:15Z` (UTC, whole seconds).

#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.hpp"

namespace vespane::language {

// The date, as a CFDate; none when the text is not exactly one date.
std::optional<Date> readDate(std::string_view text);
// The same form; a date with a fraction of a second says so.
std::string formatDate(const Date& date);

}  // namespace vespane::language
