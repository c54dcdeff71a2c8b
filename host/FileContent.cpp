#include "host/FileContent.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vespane::host {

namespace {

FileContent failure(std::string error) {
  FileContent content;
  content.error = std::move(error);
  return content;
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
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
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
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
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
  const auto slash = path.rfind('/');
  // The new file goes beside the old: the same folder, so the rename never crosses a disk.
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return failed("cannot write", path, EISDIR);
  static std::atomic<unsigned> made{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = prefix + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(made++) +
           ".tmp";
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

}  // namespace vespane::host
