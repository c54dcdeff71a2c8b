#include "scenario/Recorder.hpp"

#include <cstdio>
#include <sstream>

namespace vespane::scenario {

namespace {

Micros toMillisecond(Micros t) {
  return (t + 500) / 1000 * 1000;
}

// The lines that bring a replay's clock from `clock` to the line's start, and the line; the
// clock after it.
Micros append(std::ostream& out, Micros clock, const Recorder::Played& line) {
  const Micros start = toMillisecond(line.at);
  if (start > clock) {
    out << Recorder::waitWords(start - clock) << "\n";
    clock = start;
  }
  out << line.text << "\n";
  return clock + line.lasts;
}

}  // namespace

void Recorder::played(Played line) {
  for (auto& file : files_) {
    file->replayClock = append(file->out, file->replayClock, line);
    file->out.flush();
  }
  history_.push_back(std::move(line));
}

Outcome Recorder::start(const std::string& path) {
  auto file = std::make_unique<File>();
  file->out.open(path, std::ios::out | std::ios::trunc);
  if (!file->out) return Failure{"cannot write " + path};
  for (const auto& line : history_) file->replayClock = append(file->out, file->replayClock, line);
  file->out.flush();
  files_.push_back(std::move(file));
  return {};
}

void Recorder::finish(Micros at) {
  const Micros end = toMillisecond(at);
  for (auto& file : files_) {
    if (end > file->replayClock) file->out << waitWords(end - file->replayClock) << "\n";
    file->out.close();
  }
  files_.clear();
}

// Milliseconds as a rule; a line that moved the clock by a slow query leaves microseconds over.
std::string Recorder::waitWords(Micros gap) {
  char text[48];
  if (gap % 1000 == 0)
    std::snprintf(text, sizeof text, "wait %lld.%03lld", static_cast<long long>(gap / 1000000),
                  static_cast<long long>(gap / 1000 % 1000));
  else
    std::snprintf(text, sizeof text, "wait %lld.%06lld", static_cast<long long>(gap / 1000000),
                  static_cast<long long>(gap % 1000000));
  return text;
}

std::string Recorder::render(const std::vector<Played>& lines) {
  std::ostringstream out;
  Micros clock = 0;
  for (const auto& line : lines) clock = append(out, clock, line);
  return out.str();
}

}  // namespace vespane::scenario
