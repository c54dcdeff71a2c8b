/*
 * Forwards records in turn; a sink that throws stops the later ones.
 */
#include "host/FanOutLogSink.hpp"

namespace vespane::host {

void FanOutLogSink::write(const LogRecord& record) {
  first_.write(record);
  for (LogSink* echo : echoes_) echo->write(record);
}

}  // namespace vespane::host
