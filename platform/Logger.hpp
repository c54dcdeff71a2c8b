#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vespane {

// One argument of an os_log record: signed 32-bit (%d), unsigned 32-bit (%u), long (%ld) or
// Boolean (%{bool}d).
using LogArg = std::variant<std::int32_t, std::uint32_t, std::int64_t, bool>;

// The type of an os_log record (OS_LOG_TYPE_DEBUG, _INFO, _DEFAULT, _ERROR, _FAULT).
enum class LogLevel { debug, info, defaultLevel, error, fault };

struct LogRecord {
  std::string subsystem;
  std::string category;
  std::string message;  // rendered, without time, process or category
  LogLevel level = LogLevel::info;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

// Renders an os_log format: `%{public}d`, `%{public}u`, `%{public}ld` print the number,
// `%{bool,public}d` prints true or false, `%%` a percent sign. Privacy annotations other than
// public render as "<private>". A placeholder without its argument renders as "<missing>".
std::string formatLog(std::string_view format, const std::vector<LogArg>& args);

// An os_log logger: subsystem and category; every record at info level.
class Logger {
 public:
  Logger(std::string subsystem, std::string category, LogSink& sink)
      : subsystem_(std::move(subsystem)), category_(std::move(category)), sink_(&sink) {}

  void info(std::string_view format, std::vector<LogArg> args = {}) const {
    sink_->write(LogRecord{subsystem_, category_, formatLog(format, args), LogLevel::info});
  }

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
  LogSink* sink_;
};

}  // namespace vespane
