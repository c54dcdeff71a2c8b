/*
 * Turns a log format and its arguments into the finished message text. formatLog walks the format
 * once, copying plain text and parsing each placeholder. Annotation words go through
 * parseAnnotation, and render converts the next argument after widen has brought it to 64 bits.
 * The position in the argument list moves only when a placeholder uses one up, so arguments pair
 * with placeholders strictly in order.
 */
#include "platform/Logger.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace vespane {

namespace {

// The argument as the 64-bit pattern a C variadic call would have passed.
std::int64_t widen(const LogArg& arg) {
  if (auto p = std::get_if<std::int32_t>(&arg)) return *p;
  if (auto p = std::get_if<std::uint32_t>(&arg)) return static_cast<std::int64_t>(*p);
  if (auto p = std::get_if<std::int64_t>(&arg)) return *p;
  // Bool is the one alternative left here; a type added to LogArg needs its own branch above, or
  // std::get throws.
  return std::get<bool>(arg) ? 1 : 0;
}

struct Annotation {
  bool isBool = false;
  bool isPrivate = false;
};

Annotation parseAnnotation(std::string_view text) {
  Annotation a;
  while (!text.empty()) {
    auto comma = text.find(',');
    // With no comma left, the count is npos and substr takes the rest. Words not matched below,
    // such as "public", change nothing.
    auto word = text.substr(0, comma);
    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    if (word == "bool" || word == "BOOL") a.isBool = true;
    if (word == "private" || word == "sensitive") a.isPrivate = true;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return a;
}

std::string render(char conversion, int longs, const Annotation& a, const LogArg& arg) {
  const std::int64_t raw = widen(arg);
  // Comes before the conversion, so a bool annotation wins even over x or u.
  if (a.isBool) return raw != 0 ? "true" : "false";
  const bool wide = longs > 0;
  switch (conversion) {
    case 'd':
    case 'i':
      // Without a length modifier only the low 32 bits count: an unsigned 4294967295 prints as -1
      // under %d, but unchanged under %ld.
      return std::to_string(wide ? raw : static_cast<std::int64_t>(static_cast<std::int32_t>(raw)));
    case 'u':
      return std::to_string(wide ? static_cast<std::uint64_t>(raw)
                                 : static_cast<std::uint64_t>(static_cast<std::uint32_t>(raw)));
    default: {  // x, X
      const std::uint64_t v = wide ? static_cast<std::uint64_t>(raw)
                                   : static_cast<std::uint64_t>(static_cast<std::uint32_t>(raw));
      // A 64-bit value has at most 16 hex digits, so to_chars always has room.
      char digits[16];
      std::string out(digits, std::to_chars(digits, digits + sizeof digits, v, 16).ptr);
      if (conversion == 'X')
        for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return out;
    }
  }
}

}  // namespace

std::string formatLog(std::string_view format, const std::vector<LogArg>& args) {
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[{annotations}][l|ll|h|hh|z|j]conversion
    std::size_t j = i + 1;
    Annotation annotation;
    if (j < format.size() && format[j] == '{') {
      auto close = format.find('}', j);
      if (close == std::string_view::npos) break;  // an unterminated annotation: drop the rest
      annotation = parseAnnotation(format.substr(j + 1, close - j - 1));
      j = close + 1;
    }
    int longs = 0;
    while (j < format.size() &&
           std::string_view("lhzjq").find(format[j]) != std::string_view::npos) {
      if (format[j] == 'l' || format[j] == 'q' || format[j] == 'j' || format[j] == 'z') ++longs;
      ++j;
    }
    if (j >= format.size() || std::string_view("diuxX").find(format[j]) == std::string_view::npos) {
      // Not a placeholder this logger knows: shown as written, no argument taken.
      const std::size_t end = j < format.size() ? j + 1 : j;
      // For "%5d" this copies "%5", and the "d" then follows as plain text.
      out.append(format.substr(i, end - i));
      i = end;
      continue;
    }
    if (next >= args.size()) {
      out += "<missing>";
    } else if (annotation.isPrivate) {
      out += "<private>";
      // A hidden argument is still used up, so later placeholders keep their own.
      ++next;
    } else {
      out += render(format[j], longs, annotation, args[next++]);
    }
    i = j + 1;
  }
  return out;
}

}  // namespace vespane
