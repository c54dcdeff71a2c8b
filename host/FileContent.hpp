#pragma once

#include <optional>
#include <string>

namespace vespane::host {

// The whole content of a regular file, or why it could not be read, in the system's words
// ("No such file or directory", "Is a directory", "Permission denied").
struct FileContent {
  std::optional<std::string> bytes;
  std::string error;  // empty when read

  static FileContent read(const std::string& path);
};

}  // namespace vespane::host
