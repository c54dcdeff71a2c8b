#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace vespane::scenario {

// Why a line did not do what it says: "expected …, got …", why the world would not, or why the
// reader refused the line. A type of its own, so that a failure is never taken for text a line
// prints, nor an empty text for success.
struct Failure {
  std::string text;
};

inline std::ostream& operator<<(std::ostream& out, const Failure& failure) {
  return out << failure.text;
}

// What playing or checking a line gives back: nothing when it did what it says.
using Outcome = std::optional<Failure>;

}  // namespace vespane::scenario
