#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "formats/PlistDocument.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/Value.hpp"

namespace vespane::host {

// One defaults domain kept in a property-list file, shared with other writers (another `vespane`
// process, a person's tool). Keys this object never sets are written back exactly as they were
// read, in the file's own format (XML or binary; a new file is binary).
//
// Reading changes nothing on disk. Every write takes an advisory lock on a file beside the domain
// (its name with ".lock", removed again when nobody holds it), reads the file's current content,
// applies only its own change and replaces the file atomically (a temporary sibling, flushed,
// renamed over it), keeping the file's mode; a symbolic link is written through to its target. So
// two writers lose nothing of each other's, and a crash leaves either the old file or the new one;
// the next write removes the temporary files of writers that have ended. The lock file is never
// followed when it is a link nor waited on when it is not a regular file: the write is refused,
// saying why. Nothing but the file, its lock file and its temporary files is ever written.
//
// A missing file is empty defaults. A file that cannot be read is reported by problem() and the
// domain starts empty; the file is kept aside (renamed with a ".unreadable" suffix, said once on
// `diagnostics`) only when the first write finds it still unreadable, never by reading.
class FileDefaults : public UserDefaults {
 public:
  struct Problem {
    enum class Kind {
      cannotOpen,       // a folder, no permission, an I/O error
      notPropertyList,  // content that is not a property-list dictionary (also an empty file)
    };
    Kind kind;
    std::string reason;  // "Is a directory", "not a property list", …
  };

  explicit FileDefaults(std::string path);
  FileDefaults(std::string path, std::ostream& diagnostics);
  ~FileDefaults() override;
  FileDefaults(const FileDefaults&) = delete;
  FileDefaults& operator=(const FileDefaults&) = delete;

  // $XDG_CONFIG_HOME/vespane/<bundle identifier>.plist, with ~/.config when the variable is unset
  // (or not an absolute path, which the XDG rules say to ignore).
  static std::string defaultPath(const std::string& bundleIdentifier);

  std::optional<Value> object(const std::string& key) const override;
  // Each one writes the file. A value that a property list cannot hold (an Accessibility
  // element) is refused with a line on the diagnostics stream.
  void set(const std::string& key, const Value& value) override;
  void remove(const std::string& key) override;
  // Writes the entry, exactly as the file holds it, into a property list of its own beside the
  // file (see keptAsidePath), never over an earlier one; a diagnostics line says why when it
  // cannot.
  std::optional<std::string> keepAside(const std::string& key) override;
  // The n-th (from 1) place for `key` of the domain in `path`: "DIR/NAME.KEY.plist", then
  // "DIR/NAME.KEY-2.plist", … (NAME without its ".plist").
  static std::string keptAsidePath(const std::string& path, const std::string& key, int n);

  // Marks the file as in use by this process for as long as this object lives (a lock on its
  // ".lock" file, which then names this process): edit() in another process refuses, naming it,
  // and a second hold() fails. None when held, else one line saying why not.
  std::optional<std::string> hold();

  // For a tool that edits what is on disk now: under the lock, reads the file, calls `change`
  // with defaults holding its current content, and writes the keys `change` set or removed. An
  // unreadable file, a read-only one and one held by another process are left as they are, and
  // no lock file is made beside a file that cannot be read. Returns none when written (or nothing
  // was changed), else one line saying why not (the path and the reason; for content that is not a
  // property list, how to start afresh).
  std::optional<std::string> edit(const std::function<void(UserDefaults& current)>& change);

  // The file's folder is made on the first write when missing (the program's own location); else
  // a missing folder fails the write with the system's reason.
  void makeFolderWhenMissing();

  const std::string& path() const { return path_; }
  // Why the file could not be read when this object was made; none when it was read or absent.
  const std::optional<Problem>& problem() const { return problem_; }
  Dictionary values() const { return document_.values(); }
  // Where an unreadable file was moved by a write, if one was.
  const std::optional<std::string>& setAsidePath() const { return setAside_; }
  // Whether the most recent write reached the disk.
  bool lastWriteSucceeded() const { return lastWriteOk_; }

 private:
  // Applies a change to a document; false when there is nothing to write.
  using Change = std::function<bool(formats::PlistDocument&)>;

  void write(const Change& change);
  // Locks, reads the current file and writes it with `change` applied. An unreadable file is
  // kept aside first when `setAsideUnreadable`, else refused. None on success.
  std::optional<std::string> commit(const Change& change, bool setAsideUnreadable);
  // Makes the folder of `target` when allowed; the failure, if any.
  std::optional<std::string> makeFolder(const std::string& target) const;

  std::string path_;
  std::ostream& diagnostics_;
  formats::PlistDocument document_;
  std::optional<Problem> problem_;
  std::optional<std::string> setAside_;
  bool lastWriteOk_ = true;
  // While edit() runs its change: the document being edited and what was changed.
  formats::PlistDocument* editing_ = nullptr;
  bool edited_ = false;
  bool makesFolder_ = false;
  int holdFd_ = -1;
  std::string holdPath_;  // the lock file held
};

}  // namespace vespane::host
