/*
 * Reads the written forms of values into typed ones, and writes times, dates and texts back out
 * for display. The number readers check the whole text with isNumberText before a C conversion
 * function runs, so partial or overflowing input is refused up front. Points, frames and sizes are
 * cut by split and read piece by piece with readNumber; one bad piece refuses the whole value.
 * readDate and formatDate are opposite directions of one conversion and must use the same
 * reference date.
 */
#include "scenario/Values.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/EventTaps.hpp"

namespace vespane::scenario {

namespace {

// A plain range test does not depend on the locale and accepts negative char values, which
// std::isdigit does not.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Empty pieces are kept, so "1,,2" gives three and an empty text gives one; callers rely on the
// count to refuse malformed input. The pieces are views into `text` and last no longer than its
// characters.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Digits with an optional sign, an optional fraction; the length limit keeps values finite.
bool isNumberText(std::string_view text, bool allowFraction) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  // 18 digits stay below the largest 64-bit integer, about 9.2e18, so readInteger cannot overflow.
  // Leading zeros count towards the limit, and ".5" fails here for want of a digit before the dot.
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
  // The copy supplies the terminating NUL that strtoll needs and a view need not have.
  return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

std::optional<double> readNumber(std::string_view text) {
  if (!isNumberText(text, true)) return std::nullopt;
  return std::strtod(std::string(text).c_str(), nullptr);
}

std::optional<Micros> readTime(std::string_view text) {
  // Looking at the sign rather than the value refuses "-0" too.
  if (text.empty() || text.front() == '-') return std::nullopt;
  auto seconds = readNumber(text);
  if (!seconds || *seconds > 1'000'000) return std::nullopt;
  return fromSeconds(*seconds);
}

std::optional<Point> readPoint(std::string_view text) {
  auto parts = split(text, ',');
  if (parts.size() != 2) return std::nullopt;
  auto x = readNumber(parts[0]), y = readNumber(parts[1]);
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

std::optional<Rect> readFrame(std::string_view text) {
  auto parts = split(text, ',');
  if (parts.size() != 4) return std::nullopt;
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    auto n = readNumber(parts[i]);
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  // The origin may be negative, as on a screen left of the main one; only the width and height
  // must be above zero.
  if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return Rect{{v[0], v[1]}, {v[2], v[3]}};
}

std::optional<Size> readSize(std::string_view text) {
  auto parts = split(text, 'x');
  if (parts.size() != 2) return std::nullopt;
  auto w = readNumber(parts[0]), h = readNumber(parts[1]);
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  return Size{*w, *h};
}

// A dot is not allowed, so in `W.close` it can only separate the handle from the part.
bool isHandle(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

const std::vector<std::string_view>& windowParts() {
  static const std::vector<std::string_view> parts = {"close", "minimize", "zoom",
                                                      "title", "toolbar",  "content"};
  return parts;
}

bool isWindowPart(std::string_view part) {
  for (auto p : windowParts())
    if (p == part) return true;
  return false;
}

// The text is cut at its last plus: "cmd+shift+w" gives the key "w" and the modifiers "cmd+shift",
// which are then looked up one by one. `error` may be null and is written only on failure.
std::optional<KeyCombo> readCombo(std::string_view text, std::string* error) {
  struct Modifier {
    std::string_view name;
    std::uint64_t bit;
  };
  static constexpr Modifier modifiers[] = {
      {"cmd", kModifierCommand},       {"shift", kModifierShift},       {"ctrl", kModifierControl},
      {"opt", kModifierOption},        {"capslock", kModifierCapsLock}, {"fn", kModifierFunction},
      {"numpad", kModifierNumericPad}, {"help", kModifierHelp},
  };
  struct Named {
    std::string_view name;
    std::string_view characters;
  };
  static constexpr Named named[] = {
      {"space", " "}, {"return", "\r"}, {"tab", "\t"}, {"escape", "\x1b"}, {"delete", "\x7f"},
  };
  auto fail = [&](std::string message) -> std::optional<KeyCombo> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (text.empty()) return fail("empty key combination");
  // A trailing "+" names the plus key itself ("cmd++").
  std::string_view keyPart;
  std::string_view modifierPart;
  if (text.size() >= 2 && text.substr(text.size() - 2) == "++") {
    keyPart = "+";
    // Dropping both signs leaves "cmd" from "cmd++"; the search for the last plus would find an
    // empty key instead.
    modifierPart = text.substr(0, text.size() - 2);
  } else if (auto at = text.rfind('+'); at != std::string_view::npos) {
    keyPart = text.substr(at + 1);
    modifierPart = text.substr(0, at);
  } else {
    keyPart = text;
  }
  KeyCombo combo;
  if (!modifierPart.empty()) {
    for (auto name : split(modifierPart, '+')) {
      const Modifier* found = nullptr;
      for (const auto& m : modifiers)
        if (m.name == name) found = &m;
      if (!found)
        return fail("unknown modifier '" + std::string(name) +
                    "' (cmd, shift, ctrl, opt, capslock, fn, numpad, help)");
      // Each name has its own flag, so a bit already set means the name was repeated.
      if (combo.modifiers & found->bit) return fail("modifier '" + std::string(name) + "' twice");
      combo.modifiers |= found->bit;
    }
  }
  // Names come before the one-character rule, which would refuse "tab" for its three bytes.
  for (const auto& n : named)
    if (n.name == keyPart) combo.characters = std::string(n.characters);
  if (combo.characters.empty()) {
    // One character: a single byte or one UTF-8 sequence.
    std::size_t length = 0;
    if (!keyPart.empty()) {
      auto lead = static_cast<unsigned char>(keyPart[0]);
      // The lead byte tells how long the sequence must be: 0xC3, which starts "é", asks for 2
      // bytes. A continuation byte in front gives 0 and is refused, as is a letter followed by a
      // separate combining accent.
      length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    }
    if (length == 0 || keyPart.size() != length)
      return fail("a key combination ends in one character key, not '" + std::string(keyPart) +
                  "'");
    combo.characters = std::string(keyPart);
  }
  return combo;
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would be escaped as control
    // bytes without this cast.
    auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte != 0x7f) {
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\r') {
      out += "\\r";
    } else {
      // Room for the backslash, the x, two hex digits and the NUL.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    }
  }
  return out;
}

namespace {

constexpr std::int64_t kReferenceDate = 978307200;  // 2001-01-01T00:00:00Z in Unix time

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted to round down: -1 falls in era
  // -1 as its year 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // The month is renumbered from March as 0, and (153 * month + 2) / 5 gives the days before it:
  // 0, 31, 61 and so on. The -3 wraps as unsigned and still adds up correctly.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 lie between 0000-03-01 and 1970-01-01. For
  // 2001-01-01, era 5 and day 306 give 730485 + 306 - 719468 = 11323, which times 86400 is
  // kReferenceDate.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Days in month `m` of year `y`.
unsigned monthLength(std::int64_t y, unsigned m) {
  // `m` must be 1 to 12, as it indexes the table; readDate checks the month before it calls this.
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<Date> readDate(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SSZ, exactly.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  auto field = [&](std::size_t at, std::size_t length) -> std::optional<unsigned> {
    unsigned value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (!isDigit(text[i])) return std::nullopt;
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
  };
  auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // The month's range is tested before monthLength uses it. A leap second, written as 60, is
  // refused.
  if (*month < 1 || *month > 12 || *day < 1 || *day > monthLength(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59)
    return std::nullopt;
  // 2001-01-02T00:00:00Z is day 11324, or 978393600, and becomes 86400 after the reference date;
  // earlier dates come out negative.
  const std::int64_t unix =
      daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
  return Date{static_cast<double>(unix - kReferenceDate)};
}

std::string formatDate(const Date& date) {
  // Rounding down keeps dates before the reference in the right second: -0.5 becomes -1, shown as
  // 2000-12-31T23:59:59Z and a fraction. The range test is written as a negation so that NaN fails
  // it too, before the cast to an integer.
  const double whole = std::floor(date.sinceReferenceDate);
  // Within a few hundred thousand years of the reference date: what a calendar can show.
  if (!(whole > -1e13 && whole < 1e13)) return "an unreadable date";
  const std::time_t unix = static_cast<std::time_t>(whole) + kReferenceDate;
  std::tm tm{};
  if (!gmtime_r(&unix, &tm)) return "an unreadable date";
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  std::string text = buffer;
  if (date.sinceReferenceDate != whole) text += " and a fraction";
  return text;
}

std::vector<std::string> readTexts(std::string_view text) {
  std::vector<std::string> items;
  // split would return one empty piece here, not an empty list. Empty pieces between commas are
  // kept as empty texts.
  if (text.empty()) return items;
  for (auto part : split(text, ',')) items.emplace_back(part);
  return items;
}

// Rounds to the nearest millisecond instead of cutting off: 1.234567 seconds reads 1.235.
std::string formatTime(Micros t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", toSeconds(t));
  return buffer;
}

}  // namespace vespane::scenario
