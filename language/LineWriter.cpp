/*
 * Builds one line by appending arguments to the verb given at construction. The other methods
 * format their value and hand it to word(), which adds the separating blank, and all of them
 * return the writer for chaining. Check writable() before using line(), since a refused text is
 * simply left out.
 */
#include "language/LineWriter.hpp"

#include <cmath>
#include <cstdio>

#include "formats/QuotedText.hpp"

namespace vespane::language {

namespace {

// Rounds before choosing the format, so 2.96 is written "3" and not "3.0", while 2.34 is written
// "2.3".
std::string tenths(double v) {
  char text[32];
  const double rounded = std::round(v * 10) / 10;
  if (rounded == std::floor(rounded))
    std::snprintf(text, sizeof text, "%.0f", rounded);
  else
    std::snprintf(text, sizeof text, "%.1f", rounded);
  return text;
}

}  // namespace

LineWriter& LineWriter::word(std::string_view word) {
  line_.append(" ").append(word);
  return *this;
}

LineWriter& LineWriter::integer(std::int64_t n) {
  return word(std::to_string(n));
}

LineWriter& LineWriter::point(Point p) {
  return word(tenths(p.x) + "," + tenths(p.y));
}

LineWriter& LineWriter::part(std::string_view window, std::string_view part) {
  return word(std::string(window) + "." + std::string(part));
}

// Counts in microseconds: 1500000 is written 1.500 and 1500250 is written 1.500250.
LineWriter& LineWriter::time(Micros t) {
  char text[48];
  if (t % 1000 == 0)
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(t / 1000000),
                  static_cast<long long>(t / 1000 % 1000));
  else
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(t / 1000000),
                  static_cast<long long>(t % 1000000));
  return word(text);
}

LineWriter& LineWriter::text(std::string_view text) {
  const auto quoted = formats::quotedText(text);
  if (!quoted) {
    // Nothing sets this back to true, so later successful calls cannot hide the gap.
    writable_ = false;
    return *this;
  }
  return word(*quoted);
}

LineWriter& LineWriter::option(std::string_view name, std::int64_t n) {
  return word(std::string(name) + "=" + std::to_string(n));
}

}  // namespace vespane::language
