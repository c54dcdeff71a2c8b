#include "host/FileContent.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace vespane::host {

namespace {

FileContent failure(std::string error) {
  FileContent content;
  content.error = std::move(error);
  return content;
}

// The folder, with its slash, and the name of `path`.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The name of a write's temporary file for `name`: hidden, with the writer's pid and a count.
std::string temporaryName(const std::string& name, long pid, unsigned count) {
  return "." + name + "." + std::to_string(pid) + "-" + std::to_string(count) + ".tmp";
}

// The writer's pid when `entry` is the name of a temporary file for `name`; none otherwise.
std::optional<long> temporaryWriter(std::string_view entry, std::string_view name) {
  const std::string_view head = ".", tail = ".tmp";
  if (entry.size() <= head.size() + name.size() + 1 + tail.size() || !entry.starts_with(head) ||
      entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.' ||
      !entry.ends_with(tail))
    return std::nullopt;
  const std::string_view middle =
      entry.substr(2 + name.size(), entry.size() - 2 - name.size() - tail.size());
  const auto dash = middle.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size() ||
      middle.find_first_not_of("0123456789-") != std::string_view::npos ||
      middle.find('-', dash + 1) != std::string_view::npos)
    return std::nullopt;
  long pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
  if (error != std::errc() || end != middle.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

struct Interrupter {
  int fd = -1;
  std::function<bool()> interrupted;
};

Interrupter& interrupter() {
  static Interrupter shared;
  return shared;
}

// Waits until `fd` (a FIFO opened without blocking) has data or its writer has gone; false when
// the wait was interrupted first.
bool awaitData(int fd) {
  for (;;) {
    const Interrupter& stop = interrupter();
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop.fd, POLLIN, 0}};
    const int ready = ::poll(fds, stop.fd >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno != EINTR) return true;  // the read that follows says why
    if (ready > 0 && fds[1].revents && stop.interrupted && stop.interrupted()) return false;
    if (ready > 0 && fds[0].revents) return true;
  }
}

std::string tooLarge(std::size_t maxBytes) {
  return "larger than " + std::to_string(maxBytes >> 20) + " MB, more than such a file holds";
}

}  // namespace

FileContent FileContent::read(const std::string& path, std::size_t maxBytes) {
  if (path.empty()) return failure("empty file name");
  // A device is refused before it is opened: opening one can wait (a terminal, a tape) or have
  // effects, and /dev/zero would be read for ever.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) &&
      !S_ISDIR(info.st_mode))
    return failure("not a regular file");
  // Opening a FIFO would wait for a writer, deaf to signals: it is opened at once, and waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failure(std::strerror(errno));
  // A folder opens for reading on Linux; only its read fails, and a stream would hide that.
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return failure(std::strerror(error));
  }
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    ::close(fd);
    if (S_ISDIR(info.st_mode)) return failure(std::strerror(EISDIR));
    return failure("not a regular file");
  }
  if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return failure(tooLarge(maxBytes));
  }
  const bool fifo = S_ISFIFO(info.st_mode);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    if (fifo && !awaitData(fd)) {
      ::close(fd);
      return failure("the wait for its writer was interrupted");
    }
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return failure(std::strerror(error));
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      return failure(tooLarge(maxBytes));
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  FileContent content;
  content.bytes = std::move(bytes);
  return content;
}

std::variant<FileContent::Written, FileContent::WriteFailure> FileContent::write(
    const std::string& path, std::string_view bytes) {
  return write(path, bytes, WriteOptions{});
}

std::variant<FileContent::Written, FileContent::WriteFailure> FileContent::write(
    const std::string& path, std::string_view bytes, const WriteOptions& options) {
  auto failed = [](std::string step, std::string file, int error) {
    return WriteFailure{std::move(step), std::move(file), std::strerror(error)};
  };
  if (path.empty()) return WriteFailure{"cannot write", path, "empty file name"};
  // The new file goes beside the old: the same folder, so the rename never crosses a disk.
  const auto [prefix, name] = splitPath(path);
  const std::string folder = prefix.empty()       ? "."
                             : prefix.size() == 1 ? "/"
                                                  : prefix.substr(0, prefix.size() - 1);
  if (name.empty()) return failed("cannot write", path, EISDIR);
  static std::atomic<unsigned> made{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = prefix + temporaryName(name, ::getpid(), made++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST)
      return failed("cannot create a temporary file in", folder, errno);
  }
  if (fd < 0) return failed("cannot create a temporary file in", folder, EEXIST);
  auto fail = [&](const char* step) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return failed(step, temp, error);
  };
  if (options.mode && ::fchmod(fd, static_cast<mode_t>(*options.mode)) != 0)
    return fail("cannot set the permissions of");
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot write");
    written += static_cast<std::size_t>(n);
  }
  if (options.durable && ::fsync(fd) != 0) return fail("cannot flush");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return failed("cannot close", temp, error);
  }
  if (options.keepExisting) {
    // A hard link fails on an existing name, where a rename would replace it.
    const int linked = ::link(temp.c_str(), path.c_str());
    const int error = errno;
    ::unlink(temp.c_str());
    if (linked != 0 && error == EEXIST) return Written::taken;
    if (linked != 0) return failed("cannot write", path, error);
  } else if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return failed("cannot replace", path, error);
  }
  if (options.durable) {
    // Makes the new name itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return Written::done;
}

FileContent::Interruption::Interruption(int fd, std::function<bool()> interrupted) {
  interrupter() = {fd, std::move(interrupted)};
}

FileContent::Interruption::~Interruption() {
  interrupter() = {};
}

void FileContent::removeLeftovers(const std::string& path) {
  const auto [prefix, name] = splitPath(path);
  if (name.empty()) return;
  DIR* folder = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder)) {
    const auto pid = temporaryWriter(entry->d_name, name);
    // A pid in use, by whoever, may be a writer at work; only an ended one's files go.
    if (!pid || *pid == ::getpid() || ::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH)
      continue;
    ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

}  // namespace vespane::host
