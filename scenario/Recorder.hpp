#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/RunLoop.hpp"
#include "scenario/Failure.hpp"

namespace vespane::scenario {

// A live session kept as a scenario as it goes: each line played, with `wait S` lines for the
// real time between them, so that `vespane run` plays it at the same moments.
class Recorder {
 public:
  struct Played {
    std::string text;  // the line as it ran
    Micros at = 0;     // the world's clock when it began
    Micros lasts = 0;  // what the line itself moves a scenario's clock by (`wait S`: S)
  };

  // Notes a line; once recording, it is written at once.
  void played(Played line);
  // Writes every line noted so far to `path`, then each one after (beside the files already
  // started); the failure, if any.
  Outcome start(const std::string& path);
  bool recording() const { return !files_.empty(); }
  // Where the clock was when the last line noted ended (0 before any); how many were noted.
  Micros end() const { return history_.empty() ? 0 : history_.back().at + history_.back().lasts; }
  std::size_t count() const { return history_.size(); }
  // The session ends at `at`: a last wait keeps what happened after the last line.
  void finish(Micros at);

  // The scenario text for lines played from the clock's start: the waits come from the times
  // to the millisecond, measured against where a replay's clock will be so that rounding never
  // adds up.
  static std::string render(const std::vector<Played>& lines);
  // The line that waits that long: to the millisecond, or the microsecond when it must.
  static std::string waitWords(Micros gap);

 private:
  struct File {
    std::ofstream out;
    Micros replayClock = 0;  // where a replay's clock is after the lines written
  };

  std::vector<Played> history_;
  std::vector<std::unique_ptr<File>> files_;
};

}  // namespace vespane::scenario
