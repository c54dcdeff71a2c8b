#include "scenario/Recorder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/FileContent.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::scenario {
namespace {

using P = Recorder::Played;

TEST(RecorderTest, WaitsComeFromTheTimesToTheMillisecond) {
  struct Case {
    const char* name;
    std::vector<P> lines;
    std::string want;
  };
  const Case cases[] = {
      {"lines at the start need no wait",
       {{"screen 800x600", 0}, {"app A", 300}},
       "screen 800x600\napp A\n"},
      {"the time between, rounded",
       {{"app A", 0}, {"click 10,10", 1'234'567}, {"key cmd+w", 2'000'400}},
       "app A\nwait 1.235\nclick 10,10\nwait 0.765\nkey cmd+w\n"},
      // A typed wait moves the replay's clock itself: only what is left over is waited for.
      {"a typed wait counts towards the time",
       {{"wait 2", 100'000, 2'000'000}, {"menu", 2'600'000}},
       "wait 0.100\nwait 2\nwait 0.500\nmenu\n"},
      // Half milliseconds never add up: each line is placed against the replay's own clock.
      {"rounding does not drift",
       {{"a", 400}, {"b", 1'400}, {"c", 2'400}, {"d", 3'400}},
       "a\nwait 0.001\nb\nwait 0.001\nc\nwait 0.001\nd\n"},
      // A slow query moved the clock by microseconds: the wait after it keeps them.
      {"a line that moved the clock off the millisecond",
       {{"click a.close", 0, 1'250}, {"menu", 3'000}},
       "click a.close\nwait 0.001750\nmenu\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Recorder::render(c.lines), c.want);
  }
}

TEST(RecorderTest, AFileStartedLateBeginsWithWhatWasPlayed) {
  const test::TempDir dir;
  const auto path = (dir / "recorded.vsc").string();
  Recorder recorder;
  recorder.played({"screen 800x600", 0});
  recorder.played({"app A", 500'000});
  ASSERT_EQ(recorder.start(path), std::nullopt);
  recorder.played({"window a A", 1'000'000});
  EXPECT_EQ(host::FileContent::read(path).bytes.value_or(""),
            "screen 800x600\nwait 0.500\napp A\nwait 0.500\nwindow a A\n");
  EXPECT_NE(recorder.start("/no/such/folder/x.vsc"), std::nullopt);
}

}  // namespace
}  // namespace vespane::scenario
