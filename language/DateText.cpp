/*
 * Converts between a fixed 20-character UTC timestamp and a Date counted in seconds from the start
 * of 2001. Reading checks the shape, then the digits, then the ranges, and only then does the
 * calendar arithmetic. Writing leaves the calendar to gmtime_r.
 */
#include "language/DateText.hpp"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "language/Numbers.hpp"

namespace vespane::language {

namespace {

constexpr std::int64_t kReferenceDate = 978307200;  // 2001-01-01T00:00:00Z in Unix time

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March here, so January and February belong to the previous year and a
  // leap day comes last.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: for 1 May the month index is 2, and (153 * 2 + 2) / 5 gives 61, the length
  // of March and April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Days in month `m` of year `y`.
unsigned monthLength(std::int64_t y, unsigned m) {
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
  // The month is tested before monthLength runs, since that indexes its table by m - 1.
  if (*month < 1 || *month > 12 || *day < 1 || *day > monthLength(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59)
    return std::nullopt;
  const std::int64_t unix =
      daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
  return Date{static_cast<double>(unix - kReferenceDate)};
}

std::string formatDate(const Date& date) {
  // Rounding down makes -0.5 show as 2000-12-31T23:59:59Z and a fraction. The range test below is
  // negated so that NaN, which fails every comparison, is refused before the cast.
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

}  // namespace vespane::language
