#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/UserDefaults.hpp"
#include "platform/Value.hpp"

namespace vespane::host {

// One defaults domain kept in a property-list file. Reads XML or binary, writes XML. Every change
// rewrites the whole file atomically (a temporary file in the same folder, flushed to disk, then
// renamed over the old one), so a crash leaves either the old file or the new one.
//
// A missing file is empty defaults. A file that exists but cannot be read as a dictionary is
// never overwritten: it is renamed with a ".unreadable" suffix, a line on `diagnostics` says so,
// and the domain starts empty. If even the rename fails, changes stay in memory only.
class FileDefaults : public UserDefaults {
 public:
  explicit FileDefaults(std::string path);
  FileDefaults(std::string path, std::ostream& diagnostics);

  // $XDG_CONFIG_HOME/vespane/<bundle identifier>.plist, with ~/.config when the variable is unset
  // (or not an absolute path, which the XDG rules say to ignore).
  static std::string defaultPath(const std::string& bundleIdentifier);

  std::optional<Value> object(const std::string& key) const override;
  // A value that a property list cannot hold (an Accessibility element) is refused with a line
  // on the diagnostics stream.
  void set(const std::string& key, const Value& value) override;
  void remove(const std::string& key) override;

  const std::string& path() const { return path_; }
  const Dictionary& values() const { return values_; }
  // Where an unreadable file was moved at load, if one was.
  const std::optional<std::string>& setAsidePath() const { return setAside_; }
  // Whether the most recent write reached the disk.
  bool lastWriteSucceeded() const { return lastWriteOk_; }

 private:
  void load();
  void setAside(const std::string& reason);
  void save();

  std::string path_;
  std::ostream& diagnostics_;
  Dictionary values_;
  std::optional<std::string> setAside_;
  bool writable_ = true;
  bool lastWriteOk_ = true;
};

}  // namespace vespane::host
