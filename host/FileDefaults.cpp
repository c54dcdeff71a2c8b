#include "host/FileDefaults.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "formats/PlistValue.hpp"
#include "formats/QuotedText.hpp"
#include "host/FileContent.hpp"

namespace vespane::host {

namespace fs = std::filesystem;

namespace {

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

// The file a path names once symbolic links are followed (the path itself when it is no link;
// the link's target when that does not exist yet).
std::string resolveLinks(const std::string& path) {
  fs::path current(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
    fs::path target = fs::read_symlink(current, ec);
    if (ec) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current.string();
}

struct Loaded {
  std::optional<formats::PlistDocument> document;  // none: missing, or see problem
  std::optional<FileDefaults::Problem> problem;
};

Loaded load(const std::string& path) {
  using Kind = FileDefaults::Problem::Kind;
  Loaded loaded;
  // Non-blocking, so that a FIFO in the file's place cannot hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) loaded.problem = {Kind::cannotOpen, std::strerror(errno)};
    return loaded;
  }
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) != 0) {
    loaded.problem = {Kind::cannotOpen, std::strerror(errno)};
  } else if (S_ISDIR(info.st_mode)) {
    loaded.problem = {Kind::cannotOpen, std::strerror(EISDIR)};
  } else if (!S_ISREG(info.st_mode)) {
    loaded.problem = {Kind::cannotOpen, "not a regular file"};
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        loaded.problem = {Kind::cannotOpen, std::strerror(errno)};
        break;
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (loaded.problem) return loaded;
  std::string why;
  loaded.document = formats::PlistDocument::read(bytes, &why);
  if (!loaded.document) loaded.problem = {Kind::notPropertyList, why};
  return loaded;
}

// The one byte of the lock file a holder locks: an open-file-description lock, which neither the
// writers' flock() nor the holder's own closing of other descriptors disturbs.
struct flock holderRange(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  return range;
}

// Whether a shell holds the lock file open on `fd` (this process's own hold counts).
bool isHeld(int fd) {
  struct flock range = holderRange(F_WRLCK);
  return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Opens the lock file at `path`, or says why not. It is never followed when it is a symbolic
// link, never waited on when it is a FIFO or a device, and a file with a second name is not taken
// for one: the pid a shell writes into it would land in whatever file the name leads to. `access`
// is O_RDONLY (to look), O_RDWR, or O_RDWR | O_CREAT (to make it when missing); without O_CREAT
// a missing file gives -1 and no error.
int openLockFile(const std::string& path, int access, std::string& error) {
  auto refuse = [&](const std::string& what) {
    error = "cannot lock " + path + ": " + what;
    return -1;
  };
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return refuse("it is a symbolic link, which a lock never follows");
    if (!S_ISREG(info.st_mode)) return refuse("it is not a regular file");
  }
  const int flags = access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return refuse("it is a symbolic link, which a lock never follows");
    if (errno == ENOENT && (access & O_CREAT) == 0) return -1;
    error = "cannot open the lock file " + path + ": " + std::strerror(errno);
    return -1;
  }
  // No name at all is no fault: a writer letting go removed it meanwhile, and FileLock opens the
  // new one.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
    ::close(fd);
    return refuse(S_ISREG(info.st_mode) ? "it has another name (a hard link) besides this one"
                                        : "it is not a regular file");
  }
  return fd;
}

// Holds an advisory lock on `path` (made if missing) while it lives, and removes the file when it
// lets go unless a shell holds it (its pid is written there). A writer that opened the file just
// before another removed it holds a lock on nothing: it finds the name gone or another file's,
// and opens it again.
class FileLock {
 public:
  explicit FileLock(std::string path) : path_(std::move(path)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string error;
      fd_ = openLockFile(path_, O_RDWR | O_CREAT, error);
      if (fd_ < 0) {
        error_ = std::move(error);
        return;
      }
      while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error_ = "cannot lock " + path_ + ": " + std::strerror(errno);
        return;
      }
      struct stat locked {
      }, named{};
      if (::fstat(fd_, &locked) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
          locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
        return;
      }
      ::close(fd_);
      fd_ = -1;
    }
    error_ = "cannot lock " + path_ + ": it keeps being replaced";
  }
  ~FileLock() {
    if (fd_ < 0) return;
    // Removed while still locked, so that nobody locks it after its removal believing it current.
    if (!error_ && !isHeld(fd_)) ::unlink(path_.c_str());
    ::close(fd_);  // releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  const std::optional<std::string>& error() const { return error_; }
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::optional<std::string> error_;
};

// Writes `bytes` to `path` for good (flushed, the rename too), with the permissions `mode`, or a
// new file's private to the user. With `taken` given, an existing `path` is never replaced:
// *taken is set and nothing is written. Returns an error description, or none on success.
std::optional<std::string> writeAtomically(const std::string& path, const std::string& bytes,
                                           std::optional<mode_t> mode, bool* taken = nullptr) {
  FileContent::WriteOptions options;
  options.mode = mode.value_or(0600);
  options.keepExisting = taken != nullptr;
  options.durable = true;
  const auto result = FileContent::write(path, bytes, options);
  if (const auto* failure = std::get_if<FileContent::WriteFailure>(&result)) return failure->text();
  if (taken) *taken = std::get<FileContent::Written>(result) == FileContent::Written::taken;
  return std::nullopt;
}

std::string holderText(int fd) {
  char buffer[32] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  std::string pid = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
    return "another vespane shell";
  }
  return "the vespane shell of process " + pid;
}

// Who holds the file whose lock file is `lockPath`; none when nobody does (or the lock file is not
// one, which the writer's lock then refuses). Never makes the file.
std::optional<std::string> holderOf(const std::string& lockPath) {
  std::string refusal;  // said by the writer's lock that follows
  const int fd = openLockFile(lockPath, O_RDONLY, refusal);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> holder;
  if (isHeld(fd)) holder = holderText(fd);
  ::close(fd);
  return holder;
}

bool isReadOnly(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0;
}

}  // namespace

FileDefaults::FileDefaults(std::string path) : FileDefaults(std::move(path), std::cerr) {}

FileDefaults::~FileDefaults() {
  if (holdFd_ < 0) return;
  ::close(holdFd_);  // lets go of the hold
  // The lock file goes with the hold, under the writers' lock, unless another shell holds it
  // already.
  FileLock remove(holdPath_);
}

FileDefaults::FileDefaults(std::string path, std::ostream& diagnostics)
    : path_(std::move(path)), diagnostics_(diagnostics) {
  Loaded loaded = load(path_);
  problem_ = std::move(loaded.problem);
  if (loaded.document) document_ = std::move(*loaded.document);
}

std::string FileDefaults::defaultPath(const std::string& bundleIdentifier) {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    base = fs::path(homeDirectory()) / ".config";
  }
  return (base / "vespane" / (bundleIdentifier + ".plist")).string();
}

std::optional<Value> FileDefaults::object(const std::string& key) const {
  return (editing_ ? *editing_ : document_).object(key);
}

void FileDefaults::set(const std::string& key, const Value& value) {
  if (value.isNone()) {
    remove(key);
    return;
  }
  const bool keyFits = formats::writePlistXml(Value(key)).has_value();
  if (!keyFits || !formats::writePlistXml(value)) {
    diagnostics_ << "vespane: the default " << formats::shownQuoted(key)
                 << " was not set: a property list cannot hold its " << (keyFits ? "value" : "name")
                 << " whole\n";
    return;
  }
  if (editing_) {
    editing_->set(key, value);
    edited_ = true;
    return;
  }
  write([&](formats::PlistDocument& document) { return document.set(key, value); });
}

void FileDefaults::remove(const std::string& key) {
  if (editing_) {
    editing_->remove(key);
    edited_ = true;
    return;
  }
  if (!document_.object(key)) return;
  write([&](formats::PlistDocument& document) {
    document.remove(key);
    return true;
  });
}

std::optional<std::string> FileDefaults::edit(
    const std::function<void(UserDefaults& current)>& change) {
  edited_ = false;
  return commit(
      [&](formats::PlistDocument& document) {
        editing_ = &document;
        change(*this);
        editing_ = nullptr;
        return edited_;
      },
      /*setAsideUnreadable=*/false);
}

void FileDefaults::write(const Change& change) {
  const std::optional<std::string> error = commit(change, /*setAsideUnreadable=*/true);
  lastWriteOk_ = !error;
  if (error) {
    // Kept in memory: the program goes on with what it was told.
    change(document_);
    diagnostics_ << "vespane: the defaults were not saved: " << *error << "\n";
  }
}

std::optional<std::string> FileDefaults::commit(const Change& change, bool setAsideUnreadable) {
  const std::string target = resolveLinks(path_);
  auto refuseUnreadable = [&](const Problem& problem) -> std::string {
    if (problem.kind == Problem::Kind::notPropertyList) {
      return path_ + ": " + problem.reason +
             "; nothing was changed. To start afresh, move it away (for example to " + path_ +
             ".unreadable) and try again";
    }
    return path_ + ": " + problem.reason;
  };
  if (!setAsideUnreadable) {
    // Checked before the lock file is made, so that a refusal leaves nothing beside the file.
    if (auto problem = load(target).problem) return refuseUnreadable(*problem);
    if (auto holder = holderOf(target + ".lock")) {
      return path_ + " is in use by " + *holder + "; nothing was changed (end that shell first)";
    }
  }
  if (isReadOnly(target)) return path_ + " is read-only; nothing was changed";
  if (auto error = makeFolder(target)) return error;
  FileLock lock(target + ".lock");
  if (lock.error()) return lock.error();
  // Under the lock, so that no writer's file in the making is taken for one left behind.
  FileContent::removeLeftovers(target);

  Loaded current = load(target);
  if (!setAsideUnreadable) {
    // Again under the lock: a shell may have started, or the file changed, meanwhile.
    if (current.problem) return refuseUnreadable(*current.problem);
    if (auto holder = holderOf(target + ".lock")) {
      return path_ + " is in use by " + *holder + "; nothing was changed (end that shell first)";
    }
  }
  if (current.problem) {
    // Never overwrite an earlier copy set aside: it may be the only one of the user's settings.
    std::string candidate = target + ".unreadable";
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
      candidate = target + "." + std::to_string(n) + ".unreadable";
    }
    if (::rename(target.c_str(), candidate.c_str()) != 0) {
      return "the file " + path_ + " cannot be read (" + current.problem->reason +
             ") nor moved aside (" + std::strerror(errno) + ")";
    }
    setAside_ = candidate;
    diagnostics_ << "vespane: the defaults file " << path_ << " could not be read ("
                 << current.problem->reason << "); kept it as " << candidate
                 << " and started from empty defaults\n";
  }
  formats::PlistDocument document =
      current.document ? std::move(*current.document) : formats::PlistDocument();
  if (!change(document)) return std::nullopt;
  if (!document.inexactKeys().empty()) {
    // Rewriting would alter a value the person keeps there.
    return path_ + ": the value of " + document.inexactKeys().front() +
           " cannot be written back exactly; nothing was changed";
  }

  std::optional<mode_t> mode;
  if (struct stat info{}; ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  if (auto error = writeAtomically(target, document.write(), mode)) return error;
  document_ = std::move(document);
  problem_.reset();
  return std::nullopt;
}

std::string FileDefaults::keptAsidePath(const std::string& path, const std::string& key, int n) {
  std::string stem = path;
  if (stem.size() > 6 && stem.ends_with(".plist")) stem.resize(stem.size() - 6);
  std::string name = key;
  std::replace(name.begin(), name.end(), '/', '_');
  return stem + "." + name + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".plist";
}

std::optional<std::string> FileDefaults::keepAside(const std::string& key) {
  const std::string target = resolveLinks(path_);
  auto keepFrom = [&](const formats::PlistDocument& document) -> std::optional<std::string> {
    if (!document.contains(key)) return std::string();
    const std::string bytes = document.only(key).write();
    for (int n = 1; n < 1000; ++n) {
      const std::string candidate = keptAsidePath(target, key, n);
      bool taken = false;
      if (auto error = writeAtomically(candidate, bytes, std::nullopt, &taken)) {
        diagnostics_ << "vespane: the value of " << key << " was not kept aside: " << *error
                     << "\n";
        return std::nullopt;
      }
      if (!taken) return candidate;
    }
    diagnostics_ << "vespane: the value of " << key << " was not kept aside: too many kept\n";
    return std::nullopt;
  };
  // Within edit() the lock is held and the document is what is on disk.
  if (editing_) return keepFrom(*editing_);
  if (!fs::exists(target)) return std::string();
  FileLock lock(target + ".lock");
  if (lock.error()) {
    diagnostics_ << "vespane: the value of " << key << " was not kept aside: " << *lock.error()
                 << "\n";
    return std::nullopt;
  }
  Loaded current = load(target);
  // A file that cannot be read is kept aside whole by the write that follows.
  if (!current.document) return std::string();
  return keepFrom(*current.document);
}

std::optional<std::string> FileDefaults::hold() {
  const std::string target = resolveLinks(path_);
  if (auto error = makeFolder(target)) return error;
  const std::string lockPath = target + ".lock";
  // Under the writers' lock, so that an edit sees either no holder or this one named.
  FileLock lock(lockPath);
  if (lock.error()) return lock.error();
  // A description of its own, which outlives the writers' lock; the lock file cannot change
  // while that lock is held, so it is the same file.
  std::string error;
  const int fd = openLockFile(lockPath, O_RDWR, error);
  if (fd < 0) return error.empty() ? "cannot open the lock file " + lockPath : error;
  struct flock range = holderRange(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    const std::string holder = holderText(fd);
    ::close(fd);
    return path_ + " is in use by " + holder;
  }
  const std::string pid = std::to_string(::getpid());
  // Held even when the name cannot be written; it is then "another vespane shell".
  [[maybe_unused]] const bool named =
      ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
  holdFd_ = fd;
  holdPath_ = lockPath;
  return std::nullopt;
}

void FileDefaults::makeFolderWhenMissing() {
  makesFolder_ = true;
}

std::optional<std::string> FileDefaults::makeFolder(const std::string& target) const {
  if (!makesFolder_) return std::nullopt;
  const fs::path file(target);
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create " + folder.string() + ": " + ec.message();
  return std::nullopt;
}

}  // namespace vespane::host
