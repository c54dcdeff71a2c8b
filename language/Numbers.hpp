#pragma once

// Numbers and times as a line writes them. Each reader gives nothing when the text is not
// exactly one value of its kind.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RunLoop.hpp"

namespace vespane::language {

inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// An integer: optional minus sign, digits.
std::optional<std::int64_t> readInteger(std::string_view text);
// An integer or a decimal with a dot: `3`, `-2`, `0.15`.
std::optional<double> readNumber(std::string_view text);
// Seconds, not negative, at most a million, exact to the microsecond.
std::optional<Micros> readTime(std::string_view text);
// A time as the transcript shows it: seconds with three decimals.
std::string formatTime(Micros t);

}  // namespace vespane::language
