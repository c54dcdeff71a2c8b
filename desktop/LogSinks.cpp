/*
 * Provides two log sinks, one that keeps timed records in memory for later queries and one that
 * prints each record as a line. Each guards its state with its own mutex, so several threads may
 * write to the same sink.
 */
#include "desktop/LogSinks.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace vespane::desktop {

void MemoryLogSink::write(const LogRecord& record) {
  TimedLogRecord timed{clock_ ? clock_->now() : 0, record};
  std::function<void(const TimedLogRecord&)> listener;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(timed);
    listener = listener_;
  }
  // The listener is copied under the lock and called after it is released, so it may call back
  // into this sink; with the mutex held, that would deadlock.
  if (listener) listener(timed);
}

std::size_t MemoryLogSink::count() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

std::vector<LogRecord> MemoryLogSink::records() const {
  std::lock_guard lock(mutex_);
  std::vector<LogRecord> out;
  out.reserve(records_.size());
  for (const auto& r : records_) out.push_back(r.record);
  return out;
}

std::vector<TimedLogRecord> MemoryLogSink::timedRecords() const {
  // Returns a copy, so the caller can read it while other threads go on writing.
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> MemoryLogSink::messages(const std::string& category) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& r : records_) {
    if (r.record.category == category) out.push_back(r.record.message);
  }
  return out;
}

void MemoryLogSink::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

void MemoryLogSink::setListener(std::function<void(const TimedLogRecord&)> listener) {
  // A write that has already copied the old listener may still call it after this returns.
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

StderrLogSink::StderrLogSink(std::string process, const Clock* clock)
    : StderrLogSink(std::move(process), clock, std::cerr) {}

StderrLogSink::StderrLogSink(std::string process, const Clock* clock, std::ostream& out)
    : process_(std::move(process)), clock_(clock), out_(out) {}

void StderrLogSink::write(const LogRecord& record) {
  char time[32];
  if (clock_) {
    std::snprintf(time, sizeof time, "%.3f", toSeconds(clock_->now()));
  } else {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    // localtime_r fills the caller's tm, where localtime would share one buffer between threads.
    localtime_r(&seconds, &tm);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    // Milliseconds are padded to three digits, so 7 ms prints as .007.
    std::snprintf(time, sizeof time, "%s.%03d", clock, static_cast<int>(millis));
  }
  // One lock covers the whole line and its flush, so lines written through this sink do not mix.
  std::lock_guard lock(mutex_);
  out_ << time << ' ' << process_ << " [" << record.subsystem << ':' << record.category << "] "
       << record.message << '\n';
  out_.flush();
}

}  // namespace vespane::desktop
