#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace vespane {

// Why a call did not do what it was asked: a file that cannot be read, a line the reader refused,
// "expected …, got …", why the world would not. A type of its own, so that a failure is never
// taken for text a call gives back, nor an empty text for success.
struct Failure {
  std::string text;
};

inline std::ostream& operator<<(std::ostream& out, const Failure& failure) {
  return out << failure.text;
}

// What a call that gives back nothing else gives back: nothing when it did what it was asked.
using Outcome = std::optional<Failure>;

}  // namespace vespane
