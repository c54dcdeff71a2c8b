#include <gtest/gtest.h>

#include <sstream>

#include "host/MemoryLogSink.hpp"
#include "host/Scheduler.hpp"
#include "host/StderrLogSink.hpp"

namespace vespane::host {
namespace {

TEST(RuntimeLogSinks, MemoryKeepsRecordsInOrderWithTheirTime) {
  Scheduler scheduler(Scheduler::Mode::virtualTime);
  auto clock = scheduler.makeClock();
  MemoryLogSink sink(clock.get());
  std::vector<std::string> heard;
  sink.setListener([&](const TimedLogRecord& r) { heard.push_back(r.record.message); });
  Logger monitor("app.vespane.Vespane", "CloseMonitor", sink);
  Logger other("app.vespane.Vespane", "Other", sink);
  monitor.info("first pid=%{public}d", {std::int32_t{501}});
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

TEST(RuntimeLogSinks, StderrLineHasTimeProcessSubsystemAndCategory) {
  Scheduler scheduler(Scheduler::Mode::virtualTime);
  auto clock = scheduler.makeClock();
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
