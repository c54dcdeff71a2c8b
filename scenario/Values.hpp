#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Value.hpp"

namespace vespane::scenario {

// Readers of the written forms of values. Each returns nothing when the text is not exactly one
// value of its kind.

// An integer: optional minus sign, digits.
std::optional<std::int64_t> readInteger(std::string_view text);
// An integer or a decimal with a dot: `3`, `-2`, `0.15`.
std::optional<double> readNumber(std::string_view text);
// Seconds, not negative, at most a million, exact to the microsecond.
std::optional<Micros> readTime(std::string_view text);
std::optional<Point> readPoint(std::string_view text);  // X,Y
std::optional<Rect> readFrame(std::string_view text);   // X,Y,W,H with W and H above 0
std::optional<Size> readSize(std::string_view text);    // WxH, both above 0

// A handle: letters, digits, `_` and `-`.
bool isHandle(std::string_view text);
bool isWindowPart(std::string_view part);
// The parts a point may name, `W.close`: close, minimize, zoom, title, toolbar, content.
const std::vector<std::string_view>& windowParts();

// A key combination, `cmd+shift+w`: modifier flags (NSEvent bits) and the characters of the key.
struct KeyCombo {
  std::uint64_t modifiers = 0;
  std::string characters;
};
// On failure, `error` says what is wrong.
std::optional<KeyCombo> readCombo(std::string_view text, std::string* error = nullptr);

// A text as a line shows it: control bytes, which would cut the line (a NUL) or split it, are
// written as escapes (\n, \t, \r, else \xNN); everything else as it is.
std::string printable(std::string_view text);
// A time in ISO 8601, `2024-05-01T12:30:15Z` (UTC, whole seconds), as a CFDate.
std::optional<Date> readDate(std::string_view text);
// The same form; a date with a fraction of a second says so.
std::string formatDate(const Date& date);
// Texts written as one argument with commas, `en,zh-Hans`; an empty argument is no text at all.
std::vector<std::string> readTexts(std::string_view text);

// Renders a time as the transcript does: seconds with three decimals.
std::string formatTime(Micros t);

}  // namespace vespane::scenario
