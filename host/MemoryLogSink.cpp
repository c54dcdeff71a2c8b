/*
 * Appends log records to a deque under one mutex and hands back copies, so a reader never holds a
 * reference into it. The count of dropped records doubles as the number of the front one, and
 * numbering, reading from a cursor and trimming all rest on it. Readers either poll by number or
 * get a callback on each write.
 */
#include "host/MemoryLogSink.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace vespane::host {

void MemoryLogSink::write(const LogRecord& record) {
  TimedLogRecord timed{clock_ ? clock_->now() : 0, record};
  std::function<void(const TimedLogRecord&)> listener;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(timed);
    // Copied so that the call runs outside the lock: a listener may then read the sink without
    // deadlocking on its mutex.
    listener = listener_;
  }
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
  std::lock_guard lock(mutex_);
  return {records_.begin(), records_.end()};
}

std::vector<std::string> MemoryLogSink::messages(const std::string& category) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& r : records_) {
    if (r.record.category == category) out.push_back(r.record.message);
  }
  return out;
}

std::size_t MemoryLogSink::written() const {
  std::lock_guard lock(mutex_);
  return forgotten_ + records_.size();
}

std::vector<TimedLogRecord> MemoryLogSink::recordsFrom(std::size_t first) const {
  std::lock_guard lock(mutex_);
  // With 5 forgotten, first = 7 skips 2 records; first = 3 would wrap the unsigned subtraction, so
  // it starts at the oldest kept.
  const std::size_t skip = first > forgotten_ ? first - forgotten_ : 0;
  if (skip >= records_.size()) return {};
  return {records_.begin() + static_cast<std::ptrdiff_t>(skip), records_.end()};
}

void MemoryLogSink::forgetBefore(std::size_t first) {
  std::lock_guard lock(mutex_);
  // Stopping at an empty deque keeps forgotten_ from passing written() when `first` is too large.
  for (; forgotten_ < first && !records_.empty(); ++forgotten_) records_.pop_front();
}

void MemoryLogSink::clear() {
  std::lock_guard lock(mutex_);
  // Counted before the deque is emptied, so written() does not change.
  forgotten_ += records_.size();
  records_.clear();
}

void MemoryLogSink::setListener(std::function<void(const TimedLogRecord&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

}  // namespace vespane::host
