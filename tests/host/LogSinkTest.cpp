/*
 * Writes log records through Loggers that share one sink, then checks what the sink kept or
 * printed. Where time matters, the sink reads a clock made by a virtual-time Scheduler, so
 * consume() decides the exact stamp of the next record. Loggers hand over format and arguments
 * separately, and the expected text shows them already merged.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host/MemoryLogSink.hpp"
#include "host/Scheduler.hpp"
#include "host/StderrLogSink.hpp"

namespace vespane::host {
namespace {

TEST(LogSinkTest, MemoryKeepsRecordsInOrderWithTheirTime) {
  Scheduler scheduler(Scheduler::Mode::virtualTime);
  auto clock = scheduler.makeClock();
  MemoryLogSink sink(clock.get());
  std::vector<std::string> heard;
  sink.setListener([&](const TimedLogRecord& r) { heard.push_back(r.record.message); });
  Logger monitor("app.vespane.Vespane", "CloseMonitor", sink);
  Logger other("app.vespane.Vespane", "Other", sink);
  monitor.info("first pid=%{public}d", {std::int32_t{501}});
  // Moves the clock between records: the first is stamped 0, the two after it 1,500,000.
  scheduler.consume(1'500'000);
  other.info("elsewhere");
  monitor.info("second");

  EXPECT_EQ(sink.count(), 3u);
  EXPECT_EQ(sink.messages("CloseMonitor"), (std::vector<std::string>{"first pid=501", "second"}));
  EXPECT_EQ(heard, (std::vector<std::string>{"first pid=501", "elsewhere", "second"}));
  const auto timed = sink.timedRecords();
  EXPECT_EQ(timed[0].time, 0);
  EXPECT_EQ(timed[2].time, 1'500'000);
  EXPECT_EQ(timed[1].record.category, "Other");
  sink.clear();
  EXPECT_EQ(sink.count(), 0u);
}

TEST(LogSinkTest, MemoryRecordsKeepTheirNumbersWhenOlderOnesAreForgotten) {
  MemoryLogSink sink;
  Logger log("app.vespane.Vespane", "CloseMonitor", sink);
  log.info("r0");
  log.info("r1");
  log.info("r2");
  // Record numbers are absolute. Forgetting those before 2 drops r0 and r1, r2 stays number 2 and
  // r3 becomes number 3, so written() is 4 while count() is 2.
  sink.forgetBefore(2);
  log.info("r3");
  auto from = [&](std::size_t first) {
    std::vector<std::string> out;
    for (const auto& r : sink.recordsFrom(first)) out.push_back(r.record.message);
    return out;
  };
  EXPECT_EQ(sink.written(), 4u);
  EXPECT_EQ(sink.count(), 2u);
  EXPECT_EQ(from(0), (std::vector<std::string>{"r2", "r3"}));
  EXPECT_EQ(from(3), (std::vector<std::string>{"r3"}));
  EXPECT_EQ(from(4), std::vector<std::string>{});
  sink.forgetBefore(1);  // already gone: nothing more goes
  EXPECT_EQ(sink.messages("CloseMonitor"), (std::vector<std::string>{"r2", "r3"}));
  // Clearing drops the records but does not restart the numbering: r4 becomes number 4, which is
  // why from(4) finds it.
  sink.clear();
  log.info("r4");
  EXPECT_EQ(sink.written(), 5u);
  EXPECT_EQ(from(4), (std::vector<std::string>{"r4"}));
}

TEST(LogSinkTest, StderrLineHasTimeProcessSubsystemAndCategory) {
  Scheduler scheduler(Scheduler::Mode::virtualTime);
  auto clock = scheduler.makeClock();
  // The sink prints seconds with three decimals, so 2,250,000 microseconds reads 2.250.
  scheduler.consume(2'250'000);
  std::ostringstream out;
  StderrLogSink sink("Vespane[100]", clock.get(), out);
  Logger("app.vespane.Vespane", "CloseMonitor", sink)
      .info("close check: attempt=%{public}ld", {std::int64_t{2}});
  EXPECT_EQ(out.str(),
            "2.250 Vespane[100] [app.vespane.Vespane:CloseMonitor] close check: attempt=2\n");
}

}  // namespace
}  // namespace vespane::host
