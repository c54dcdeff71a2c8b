#pragma once

#include <iosfwd>
#include <mutex>
#include <string>

#include "platform/Logger.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::host {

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

}  // namespace vespane::host
