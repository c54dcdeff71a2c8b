#pragma once

#include <cstddef>
#include <deque>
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

// Keeps the records, in order: the log that tests and scenarios read. Every record keeps its
// number (0, 1, … in order of writing) after the ones before it are forgotten, so a reader's
// cursor stays valid. Safe to write from any thread.
class MemoryLogSink : public LogSink {
 public:
  explicit MemoryLogSink(const Clock* clock = nullptr) : clock_(clock) {}

  void write(const LogRecord& record) override;

  // The records kept: all those written but the forgotten ones.
  std::size_t count() const;
  std::vector<LogRecord> records() const;
  std::vector<TimedLogRecord> timedRecords() const;
  // The messages of the records of one category, in order.
  std::vector<std::string> messages(const std::string& category) const;

  // The number the next record will have: how many were ever written.
  std::size_t written() const;
  // The kept records from number `first` on.
  std::vector<TimedLogRecord> recordsFrom(std::size_t first) const;
  // Lets go of the records before number `first`; for a reader that alone decides what is kept.
  void forgetBefore(std::size_t first);
  void clear();

  // Called with each record as it is written (after it is kept), on the writer's thread.
  void setListener(std::function<void(const TimedLogRecord&)> listener);

 private:
  const Clock* clock_;
  mutable std::mutex mutex_;
  std::deque<TimedLogRecord> records_;
  std::size_t forgotten_ = 0;  // the number of records_.front()
  std::function<void(const TimedLogRecord&)> listener_;
};

}  // namespace vespane::host
