#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vespane::host {

// The whole content of a regular file or a FIFO, or why it could not be read: in the system's
// words ("No such file or directory", "Is a directory", "Permission denied"), or that it is not
// a file of data (a device, a socket) or holds more than `maxBytes`.
struct FileContent {
  std::optional<std::string> bytes;
  std::string error;  // empty when read

  // More than any file this program reads needs; a caller with a reason passes its own.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  // A FIFO is waited on (for its writer, then its data) in a way a signal can end: see
  // Interruption.
  static FileContent read(const std::string& path, std::size_t maxBytes = kMaxBytes);

  // For the whole process, while it lives: when a read waits on a FIFO, `fd` becoming readable (a
  // command's signal pipe) calls `interrupted`, which empties it and says whether to give the read
  // up. Without one, a read waits for ever.
  class Interruption {
   public:
    Interruption(int fd, std::function<bool()> interrupted);
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;
  };

  // How `write` puts the bytes in place.
  struct WriteOptions {
    // The file's permissions, exactly; none gives a new file the usual ones (0666 less the
    // umask).
    std::optional<unsigned> mode;
    // An existing file at `path` is left alone: `write` then reports it taken and writes nothing.
    bool keepExisting = false;
    // The bytes and the new name reach the disk before `write` returns (settings a crash must not
    // lose), rather than when the system gets to them.
    bool durable = false;
  };
  // Why a write failed: the step, the file it was done on, and the reason in the system's words.
  struct WriteFailure {
    std::string step;  // "cannot write", "cannot replace", …
    std::string file;
    std::string reason;
    std::string text() const { return step + " " + file + ": " + reason; }
  };
  enum class Written { done, taken };

  // Makes `bytes` the whole content of `path`, through a new file beside it renamed over it, so
  // that a write that fails (a full disk, a file-size limit, a folder in the way) leaves neither
  // a part of it nor the new file behind.
  static std::variant<Written, WriteFailure> write(const std::string& path, std::string_view bytes,
                                                   const WriteOptions& options);
  // With the usual permissions, replacing what is there, without waiting for the disk.
  static std::variant<Written, WriteFailure> write(const std::string& path, std::string_view bytes);
  // Removes the temporary files that writes of `path` by processes that have ended left beside it
  // (a writer killed in the middle), and no other file: not those of a process still running.
  static void removeLeftovers(const std::string& path);
};

}  // namespace vespane::host
