#pragma once

#include <optional>
#include <string>

namespace vespane {

struct ShellOptions {
  std::optional<std::string> file;      // a scenario played first
  std::optional<std::string> defaults;  // the program's defaults file
  bool memory = false;                  // defaults in memory only
  std::optional<std::string> record;    // the session is written there as a scenario
  bool window = false;                  // the simulated Mac in a window as well
  std::string commandKey = "ctrl";      // besides Super, the window's key for Command
};

// `vespane shell [FILE] [--defaults FILE | --memory] [--record FILE] [--window]`: a simulated
// desktop in real time, set up by FILE if given, then driven by commands typed one per line
// (and, with the window, by the mouse and keys there) until the end of input.
// Exit 0 at the end of input, 2 when FILE cannot be read or parsed or the window cannot open.
int runShellCommand(const ShellOptions& options);

}  // namespace vespane
