#pragma once

// Handles: the names a scenario gives the world's applications and windows, and the ones it
// never gives because they are the program's own.

#include <string_view>

#include "language/Words.hpp"

namespace vespane::language {

// A handle: letters, digits, `_` and `-`.
bool isHandle(std::string_view text);

// The program itself, wherever an application's handle may stand.
inline constexpr std::string_view kProgramHandle = "vespane";

// The program's windows, wherever a window's handle may stand.
enum class ProgramWindow { exceptions, about };
inline constexpr Words<ProgramWindow, 2> kProgramWindows = {{
    {"exceptions", ProgramWindow::exceptions},
    {"about", ProgramWindow::about},
}};

inline bool isProgramWindow(std::string_view handle) {
  return wordValue(kProgramWindows, handle).has_value();
}
// A handle no line may give: the program's or one of its windows'.
inline bool isReservedHandle(std::string_view handle) {
  return handle == kProgramHandle || isProgramWindow(handle);
}

}  // namespace vespane::language
