/*
 * Each reader splits its text on one separator, requires an exact number of parts and passes each
 * through readNumber, so one bad part rejects the whole text.
 */
#include "language/GeometryText.hpp"

#include <array>

#include "language/Numbers.hpp"
#include "language/Words.hpp"

namespace vespane::language {

std::optional<Point> readPoint(std::string_view text) {
  auto parts = splitText(text, ',');
  if (parts.size() != 2) return std::nullopt;
  auto x = readNumber(parts[0]), y = readNumber(parts[1]);
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

std::optional<Rect> readFrame(std::string_view text) {
  auto parts = splitText(text, ',');
  if (parts.size() != 4) return std::nullopt;
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    auto n = readNumber(parts[i]);
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  // Only the width and height are restricted, so "10,20,0,5" gives nothing while the sign of the
  // origin is not checked here.
  if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return Rect{{v[0], v[1]}, {v[2], v[3]}};
}

std::optional<Size> readSize(std::string_view text) {
  auto parts = splitText(text, 'x');
  if (parts.size() != 2) return std::nullopt;
  auto w = readNumber(parts[0]), h = readNumber(parts[1]);
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  return Size{*w, *h};
}

}  // namespace vespane::language
