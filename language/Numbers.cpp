/*
 * Checks the whole text against a strict shape before the C library converts it, so strtoll and
 * strtod never meet spaces, exponents, hex or trailing characters; readTime adds its own range on
 * top of readNumber.
 */
#include "language/Numbers.hpp"

#include <cstdio>
#include <cstdlib>

namespace vespane::language {

namespace {

// Digits with an optional sign, an optional fraction; the length limit keeps values finite.
bool isNumberText(std::string_view text, bool allowFraction) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  // Eighteen digits make at most 999999999999999999, which fits in 64 bits, so strtoll cannot
  // overflow; leading zeros count too.
  if (digits == 0 || digits > 18) return false;
  if (i == text.size()) return true;
  if (!allowFraction || text[i] != '.') return false;
  ++i;
  std::size_t fraction = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++fraction;
  return fraction > 0 && i == text.size();
}

}  // namespace

std::optional<std::int64_t> readInteger(std::string_view text) {
  if (!isNumberText(text, false)) return std::nullopt;
  return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

std::optional<double> readNumber(std::string_view text) {
  if (!isNumberText(text, true)) return std::nullopt;
  return std::strtod(std::string(text).c_str(), nullptr);
}

std::optional<Micros> readTime(std::string_view text) {
  // The sign is tested on the text because `-0` would pass a check on the value.
  if (text.empty() || text.front() == '-') return std::nullopt;
  auto seconds = readNumber(text);
  if (!seconds || *seconds > 1'000'000) return std::nullopt;
  return fromSeconds(*seconds);
}

std::string formatTime(Micros t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", toSeconds(t));
  return buffer;
}

}  // namespace vespane::language
