/*
 * Formats each log record into a single line on a stream, standard error by default. The timestamp
 * is built in a local buffer before the mutex is taken, so the lock covers only the shared stream.
 */
#include "host/StderrLogSink.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace vespane::host {

StderrLogSink::StderrLogSink(std::string process, const Clock* clock)
    : StderrLogSink(std::move(process), clock, std::cerr) {}

// Keeps a reference to the stream and the bare clock pointer, so both must outlive the sink.
StderrLogSink::StderrLogSink(std::string process, const Clock* clock, std::ostream& out)
    : process_(std::move(process)), clock_(clock), out_(out) {}

void StderrLogSink::write(const LogRecord& record) {
  char time[32];
  if (clock_) {
    std::snprintf(time, sizeof time, "%.3f", toSeconds(clock_->now()));
  } else {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is the milliseconds within the current second: 1714566615042 leaves 42,
    // printed as .042.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    std::snprintf(time, sizeof time, "%s.%03d", clock, static_cast<int>(millis));
  }
  std::lock_guard lock(mutex_);
  out_ << time << ' ' << process_ << " [" << record.subsystem << ':' << record.category << "] "
       << record.message << '\n';
  out_.flush();
}

}  // namespace vespane::host
