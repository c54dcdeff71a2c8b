#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vespane::host {

// The whole content of a regular file or a FIFO, or why it could not be read: in the system's
// words ("No such file or directory", "Is a directory", "Permission denied"), or that it is not
// a file of data (a device, a socket) or holds more than `maxBytes`.
struct FileContent {
  std::optional<std::string> bytes;
  std::string error;  // empty when read

  // More than any file this program reads needs; a caller with a reason passes its own.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  static FileContent read(const std::string& path, std::size_t maxBytes = kMaxBytes);

  // Makes `bytes` the whole content of `path`, through a new file beside it renamed over it, so
  // that a write that fails (a full disk, a file-size limit, a folder in the way) leaves neither
  // a part of it nor the new file behind. A new file gets the usual permissions (0666 less the
  // umask). Returns why it could not, in the system's words, or empty.
  static std::string write(const std::string& path, std::string_view bytes);
};

}  // namespace vespane::host
