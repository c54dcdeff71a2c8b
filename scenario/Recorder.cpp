/*
 * Turns played lines into scenario text and writes it to any number of files, putting in a wait
 * wherever the world's clock is ahead of where a replay's would be. A new recording first receives
 * the whole history; after that each line goes to the open files and then into the history.
 * `append` forms the text for files and for `render` alike. Each file has its own folder and
 * replay clock, because paths are written relative to the folder. A file whose write fails is
 * dropped while the others go on.
 */
#include "scenario/Recorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "language/LineWriter.hpp"

namespace vespane::scenario {

namespace fs = std::filesystem;

namespace {

// The line as a recording in `folder` keeps it.
std::string recordedText(const Recorder::Played& line, const fs::path& folder) {
  // Tested first, so a failed line that names a file keeps its text as it ran, with no path
  // rewritten.
  if (line.failed) return "# not replayed, it failed here: " + line.text;
  if (line.file.empty()) return line.text;
  const fs::path file(line.file);
  const fs::path relative = file.lexically_relative(folder);
  // For the folder /a/b, /a/b/shots/x.png becomes shots/x.png and is inside, while /a/c/x.png
  // becomes ../c/x.png and is not. An empty result means that no relative path exists.
  const bool inside = !relative.empty() && *relative.begin() != "..";
  const bool picture = line.verb == "picture";
  if (!inside && picture) return "# not replayed, a picture outside this folder: " + line.text;
  language::LineWriter written(line.verb);
  written.text((inside ? relative : file).string());
  return written.writable() ? written.line() : line.text;
}

// The lines that bring a replay's clock from `clock` to the line's start, and the line; the
// clock after it.
Micros append(std::string& out, Micros clock, const Recorder::Played& line,
              const fs::path& folder) {
  // With the clock at 5 s, a line at 7.5 s gets a wait of 2.5 s. If that line lasts 1 s the clock
  // ends at 8.5 s, and a next line at 8 s gets no wait.
  if (line.at > clock) {
    out += language::LineWriter("wait").time(line.at - clock).line() + "\n";
    clock = line.at;
  }
  out += recordedText(line, folder) + "\n";
  // A failed line is only a comment to a replay and moves no time, so the next wait has to cover
  // what it took.
  return line.failed ? clock : clock + line.lasts;
}

}  // namespace

struct Recorder::File {
  std::string path;
  fs::path folder;
  int fd = -1;
  Micros replayClock = 0;  // where a replay's clock is after the lines written

  ~File() {
    if (fd >= 0) ::close(fd);
  }
  // Writes all of `text`; the failure, in the system's words, if any.
  Outcome write(const std::string& text) {
    // A single write may take only part of the text, so the loop goes on from the bytes already
    // done. A call interrupted by a signal is repeated from the same place.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed(std::strerror(errno));
      done += static_cast<std::size_t>(n);
    }
    return {};
  }
  Failure failed(const std::string& reason) const {
    return Failure{"cannot write the recording " + path + ": " + reason +
                   "; it stops here, with what was written"};
  }
};

// Defined here because destroying the list of files needs the complete `File`, which the header
// only declares.
Recorder::Recorder() = default;
Recorder::~Recorder() = default;

namespace {

// Gives up the files whose write failed, gathering their failures.
template <typename Files, typename Write>
Outcome writeEach(Files& files, const Write& write) {
  Outcome result;
  for (auto it = files.begin(); it != files.end();) {
    if (auto failure = write(**it)) {
      result = Failure{result ? result->text + "; " + failure->text : failure->text};
      // Erasing destroys the `File`, which closes its descriptor, and gives the next position;
      // stepping on here as well would skip a file.
      it = files.erase(it);
    } else {
      ++it;
    }
  }
  return result;
}

}  // namespace

Outcome Recorder::played(Played line) {
  Outcome result = writeEach(files_, [&](File& file) {
    std::string text;
    file.replayClock = append(text, file.replayClock, line, file.folder);
    return file.write(text);
  });
  // Comes after the writes because it moves the line away. It happens even when a write failed, so
  // a recording started later still has the line.
  history_.push_back(std::move(line));
  return result;
}

Outcome Recorder::start(const std::string& path) {
  auto file = std::make_unique<File>();
  file->path = path;
  std::error_code ec;
  file->folder = fs::absolute(fs::path(path), ec).lexically_normal().parent_path();
  // An existing file is emptied at once, before the history is written.
  file->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (file->fd < 0) return Failure{"cannot write " + path + ": " + std::strerror(errno)};
  std::string text;
  for (const auto& line : history_)
    file->replayClock = append(text, file->replayClock, line, file->folder);
  // The file has not joined the list yet, so a failure here closes it and leaves the other
  // recordings untouched.
  if (auto failure = file->write(text)) return failure;
  files_.push_back(std::move(file));
  return {};
}

std::vector<std::string> Recorder::paths() const {
  std::vector<std::string> out;
  for (const auto& file : files_) out.push_back(file->path);
  return out;
}

Outcome Recorder::finish(Micros at) {
  Outcome result = writeEach(files_, [&](File& file) -> Outcome {
    if (at > file.replayClock)
      if (auto failure =
              file.write(language::LineWriter("wait").time(at - file.replayClock).line() + "\n"))
        return failure;
    const int fd = file.fd;
    // Cleared before closing, so that the destructor does not close the same descriptor again,
    // whether or not this close succeeds.
    file.fd = -1;
    if (::close(fd) != 0) return file.failed(std::strerror(errno));
    return {};
  });
  // Ends recording but keeps the history, so a later `start` would write all of it again.
  files_.clear();
  return result;
}

std::string Recorder::render(const std::vector<Played>& lines, const std::string& folder) {
  std::string out;
  Micros clock = 0;
  std::error_code ec;
  const fs::path absolute =
      fs::absolute(fs::path(folder) / "x", ec).lexically_normal().parent_path();
  for (const auto& line : lines) clock = append(out, clock, line, absolute);
  return out;
}

}  // namespace vespane::scenario
