#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Logger.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::host {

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

}  // namespace vespane::host
