#include "host/FileDefaults.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "formats/PlistValue.hpp"

namespace vespane::host {

namespace fs = std::filesystem;

namespace {

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

// Writes `bytes` to `path` through a temporary sibling, fsync and rename. Returns an error
// description, or none on success.
std::optional<std::string> writeAtomically(const std::string& path, const std::string& bytes) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create " + folder.string() + ": " + ec.message();

  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return "cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno);
  temp = name.data();

  auto fail = [&](const char* what) {
    const std::string message = std::string(what) + " " + temp + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return message;
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("cannot flush");
  if (::close(fd) != 0) {
    const std::string message = "cannot close " + temp + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return message;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string message = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return message;
  }
  // Make the rename itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace

FileDefaults::FileDefaults(std::string path) : FileDefaults(std::move(path), std::cerr) {}

FileDefaults::FileDefaults(std::string path, std::ostream& diagnostics)
    : path_(std::move(path)), diagnostics_(diagnostics) {
  load();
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

void FileDefaults::load() {
  std::error_code ec;
  const auto status = fs::status(path_, ec);
  if (status.type() == fs::file_type::not_found) return;
  if (ec) {
    setAside("cannot be examined (" + ec.message() + ")");
    return;
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in || status.type() != fs::file_type::regular) {
    setAside("cannot be opened");
    return;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    setAside("cannot be read");
    return;
  }
  auto value = formats::readPlist(bytes.str());
  if (!value || !value->asDictionary()) {
    setAside("is not a property list dictionary");
    return;
  }
  values_ = *value->asDictionary();
}

void FileDefaults::setAside(const std::string& reason) {
  // Never overwrite an earlier copy set aside: it may be the only one of the user's settings.
  std::string candidate = path_ + ".unreadable";
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
    candidate = path_ + "." + std::to_string(n) + ".unreadable";
  }
  if (::rename(path_.c_str(), candidate.c_str()) == 0) {
    setAside_ = candidate;
    diagnostics_ << "vespane: the defaults file " << path_ << " " << reason << "; kept it as "
                 << candidate << " and started from empty defaults\n";
  } else {
    writable_ = false;
    diagnostics_ << "vespane: the defaults file " << path_ << " " << reason
                 << " and could not be moved aside (" << std::strerror(errno)
                 << "); changes will not be saved\n";
  }
}

std::optional<Value> FileDefaults::object(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void FileDefaults::set(const std::string& key, const Value& value) {
  if (value.isNone()) {
    remove(key);
    return;
  }
  if (!formats::writePlistXml(value)) {
    diagnostics_ << "vespane: the default " << key
                 << " was not set: a property list cannot hold its value\n";
    return;
  }
  values_.insert_or_assign(key, value);
  save();
}

void FileDefaults::remove(const std::string& key) {
  if (values_.erase(key) == 0) return;
  save();
}

void FileDefaults::save() {
  if (!writable_) {
    lastWriteOk_ = false;
    return;
  }
  auto xml = formats::writePlistXml(Value(values_));
  std::optional<std::string> error =
      xml ? writeAtomically(path_, *xml) : std::optional<std::string>("cannot encode the values");
  lastWriteOk_ = !error;
  if (error) diagnostics_ << "vespane: the defaults were not saved: " << *error << "\n";
}

}  // namespace vespane::host
