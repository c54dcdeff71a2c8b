#pragma once

#include <utility>
#include <vector>

#include "platform/Logger.hpp"

namespace vespane::host {

// Hands every record to the first sink, then to each echo, in order. It owns none of them: each
// must outlive it. Thread-safe as far as the sinks it writes to are.
class FanOutLogSink : public LogSink {
 public:
  FanOutLogSink(LogSink& first, std::vector<LogSink*> echoes)
      : first_(first), echoes_(std::move(echoes)) {}
  void write(const LogRecord& record) override;

 private:
  LogSink& first_;
  std::vector<LogSink*> echoes_;
};

}  // namespace vespane::host
