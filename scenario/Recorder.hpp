#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Failure.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::scenario {

// A live session kept as a scenario as it goes: each line played, with `wait S` lines for the
// real time between them, so that `vespane run` plays it at the same moments, to the microsecond.
class Recorder {
 public:
  struct Played {
    std::string text;  // the line as it ran
    Micros at = 0;     // the world's clock when it began
    Micros lasts = 0;  // what the line itself moves a scenario's clock by (`wait S`: S)
    // A line that failed (a refusal, an expectation that did not hold) is kept as a comment: a
    // replay would stop at it, and miss all that happened after.
    bool failed = false;
    // A line naming a file (`picture`, `windowlist load`): the words before the file and the
    // file's absolute path, which each recording writes relative to its own folder when it lies
    // there (a replay reads it from there), else absolute. A picture elsewhere cannot be written
    // by a scenario: it is kept as a comment.
    std::string verb;
    std::string file;
  };

  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Notes a line; once recording, it is written at once. A recording that cannot be written is
  // given up: the failure says which and why.
  Outcome played(Played line);
  // Writes every line noted so far to `path`, then each one after (beside the files already
  // started); the failure, if any.
  Outcome start(const std::string& path);
  bool recording() const { return !files_.empty(); }
  // Where the clock was when the last line noted ended (0 before any); how many were noted.
  Micros end() const { return history_.empty() ? 0 : history_.back().at + history_.back().lasts; }
  std::size_t count() const { return history_.size(); }
  // The paths being written to.
  std::vector<std::string> paths() const;
  // The session ends at `at`: a last wait keeps what happened after the last line. The failure of
  // a recording that could not be finished, if any.
  Outcome finish(Micros at);

  // The scenario text, for a recording in `folder`, of lines played from the clock's start: the
  // waits are measured against where a replay's clock will be.
  static std::string render(const std::vector<Played>& lines, const std::string& folder = ".");

 private:
  struct File;

  std::vector<Played> history_;
  std::vector<std::unique_ptr<File>> files_;
};

}  // namespace vespane::scenario
