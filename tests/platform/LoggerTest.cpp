/*
 * Checks how log messages are rendered and delivered. The first test runs formatLog over a table
 * of formats and arguments, covering signedness, width, privacy marks and malformed input. The
 * second sends one message through a Logger into a recording sink and checks the record that
 * arrives.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/Logger.hpp"

namespace vespane {
namespace {

TEST(LoggerTest, RendersOsLogPlaceholders) {
  struct Case {
    const char* format;
    std::vector<LogArg> args;
    const char* expected;
  };
  // Rows cover the edges as well: 2 read as bool gives true, a private value is replaced by
  // <private>, and a placeholder with no argument gives <missing>. An unsupported placeholder or a
  // lone trailing percent sign is copied through unchanged.
  const Case cases[] = {
      {"pid=%{public}d", {std::int32_t{-42}}, "pid=-42"},
      {"windowID=%{public}u", {std::uint32_t{4294967295u}}, "windowID=4294967295"},
      {"ax=%{public}ld", {std::int64_t{-1}}, "ax=-1"},
      {"ax=%{public}ld", {std::numeric_limits<std::int64_t>::max()}, "ax=9223372036854775807"},
      {"accepted=%{bool,public}d", {true}, "accepted=true"},
      {"accepted=%{bool,public}d", {false}, "accepted=false"},
      {"empty=%{bool, public}d", {std::int32_t{2}}, "empty=true"},
      {"100%% sure", {}, "100% sure"},
      {"a=%{public}d b=%{public}u c=%{public}ld d=%{bool,public}d",
       {std::int32_t{1}, std::uint32_t{2}, std::int64_t{3}, false},
       "a=1 b=2 c=3 d=false"},
      {"secret=%{private}d", {std::int32_t{7}}, "secret=<private>"},
      {"plain=%d", {std::int32_t{7}}, "plain=7"},
      {"missing=%{public}d", {}, "missing=<missing>"},
      // The argument is read as the placeholder says, as a C variadic call would.
      {"u-of-negative=%{public}u", {std::int32_t{-1}}, "u-of-negative=4294967295"},
      {"hex=%{public}x", {std::uint32_t{0}}, "hex=0"},
      {"hex=%{public}x HEX=%{public}X",
       {std::uint32_t{0xbeef}, std::uint32_t{0xbeef}},
       "hex=beef HEX=BEEF"},
      {"x-of-negative=%{public}x", {std::int32_t{-1}}, "x-of-negative=ffffffff"},
      {"lx=%{public}lx", {std::int64_t{-1}}, "lx=ffffffffffffffff"},
      {"unknown=%{public}s", {std::int32_t{1}}, "unknown=%{public}s"},
      {"trailing %", {}, "trailing %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(formatLog(c.format, c.args), c.expected);
  }
}

TEST(LoggerTest, LoggerSendsSubsystemCategoryAndMessage) {
  struct Sink : LogSink {
    std::vector<LogRecord> records;
    // Stores a copy, so the record can be inspected after the call to write has ended.
    void write(const LogRecord& r) override { records.push_back(r); }
  } sink;
  // The sink is declared before the logger and therefore outlives it.
  Logger logger("app.vespane.Vespane", "CloseMonitor", sink);
  logger.info("quit requested: pid=%{public}d accepted=%{bool,public}d", {std::int32_t{501}, true});
  // ASSERT ends the test here if nothing arrived, so records[0] is never read from an empty
  // vector.
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0].subsystem, "app.vespane.Vespane");
  EXPECT_EQ(sink.records[0].category, "CloseMonitor");
  EXPECT_EQ(sink.records[0].message, "quit requested: pid=501 accepted=true");
}

}  // namespace
}  // namespace vespane
