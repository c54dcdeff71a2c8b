#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Logger.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::desktop {

// A log record with the time it was written (the sink's clock; 0 without one).
struct TimedLogRecord {
  Micros time = 0;
  LogRecord record;
};

// Keeps every record, in order: the log that tests and scenarios read. Safe to write from any
// thread.
class MemoryLogSink : public LogSink {
 public:
  explicit MemoryLogSink(const Clock* clock = nullptr) : clock_(clock) {}

  void write(const LogRecord& record) override;

  std::size_t count() const;
  std::vector<LogRecord> records() const;
  std::vector<TimedLogRecord> timedRecords() const;
  // The messages of the records of one category, in order.
  std::vector<std::string> messages(const std::string& category) const;
  void clear();

  // Called with each record as it is written (after it is kept), on the writer's thread.
  void setListener(std::function<void(const TimedLogRecord&)> listener);

 private:
  const Clock* clock_;
  mutable std::mutex mutex_;
  std::vector<TimedLogRecord> records_;
  std::function<void(const TimedLogRecord&)> listener_;
};

// Prints each record on one line: time, process, subsystem and category, message. The time is
// the clock's in seconds when one is given, else the wall-clock time of day.
class StderrLogSink : public LogSink {
 public:
  explicit StderrLogSink(std::string process, const Clock* clock = nullptr);
  StderrLogSink(std::string process, const Clock* clock, std::ostream& out);

  void write(const LogRecord& record) override;

 private:
  std::string process_;
  const Clock* clock_;
  std::ostream& out_;
  std::mutex mutex_;
};

}  // namespace vespane::desktop
