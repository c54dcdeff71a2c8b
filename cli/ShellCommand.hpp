#pragma once

#include <optional>
#include <string>

namespace vespane {

// `vespane shell [FILE] [--defaults FILE | --memory]`: a simulated desktop in real time, set up
// by FILE if given, then driven by commands typed one per line until the end of input.
// Exit 0 at the end of input, 2 when FILE cannot be read or parsed.
int runShellCommand(const std::optional<std::string>& file,
                    const std::optional<std::string>& defaultsPath, bool memory);

}  // namespace vespane
