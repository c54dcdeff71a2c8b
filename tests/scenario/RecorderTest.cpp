/*
 * Checks how played lines become a scenario that can be replayed. Recorder::render makes the text
 * from a list of entries alone: it adds waits from their times, turns failed lines into comments
 * and rewrites file names against a folder. A Recorder does this into a file, where start first
 * writes what was played before it and each later call of played adds to it. Times are in
 * microseconds.
 */
#include "scenario/Recorder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/FileContent.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::scenario {
namespace {

using P = Recorder::Played;

TEST(RecorderTest, WaitsComeFromTheTimesToTheMicrosecond) {
  struct Case {
    const char* name;
    std::vector<P> lines;
    std::string want;
  };
  // An entry's first number is when it was played, its second how far the line itself moved the
  // clock. The wait is what lies between the clock after the last line and the next entry: `wait
  // 2` played at 0.1 s leaves the clock at 2.1 s, so a menu at 2.6 s needs 0.500.
  const Case cases[] = {
      {"lines at the start need no wait",
       {{"screen 800x600", 0}, {"app A", 0}},
       "screen 800x600\napp A\n"},
      {"the time between, to the microsecond",
       {{"app A", 0}, {"click 10,10", 1'234'567}, {"key cmd+w", 2'000'400}},
       "app A\nwait 1.234567\nclick 10,10\nwait 0.765833\nkey cmd+w\n"},
      {"whole milliseconds in three decimals",
       {{"app A", 0}, {"menu", 1'250'000}},
       "app A\nwait 1.250\nmenu\n"},
      // A typed wait moves the replay's clock itself: only what is left over is waited for.
      {"a typed wait counts towards the time",
       {{"wait 2", 100'000, 2'000'000}, {"menu", 2'600'000}},
       "wait 0.100\nwait 2\nwait 0.500\nmenu\n"},
      // Less than a millisecond apart, as a close 0.3 ms after its click: not one moment.
      {"a fraction of a millisecond is kept",
       {{"a", 400}, {"b", 700}},
       "wait 0.000400\na\nwait 0.000300\nb\n"},
      {"a line that moved the clock off the millisecond",
       {{"click a.close", 0, 1'250}, {"menu", 3'000}},
       "click a.close\nwait 0.001750\nmenu\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Recorder::render(c.lines), c.want);
  }
}

TEST(RecorderTest, ALineThatFailedIsACommentAReplayPassesOver) {
  // The failed line had moved the clock by 5 ms, but as a comment it moves nothing in a replay.
  // The next wait is therefore the full 0.500 from 1.0 s to 1.5 s and not 0.495.
  P refused{"launch", 1'000'000, 5'000};
  refused.failed = true;
  EXPECT_EQ(Recorder::render({{"launch", 0}, refused, {"click n1.close", 1'500'000}}),
            "launch\nwait 1.000\n# not replayed, it failed here: launch\nwait 0.500\n"
            "click n1.close\n");
}

TEST(RecorderTest, FilesAreNamedFromTheRecordingsFolder) {
  // `file` is the full path the rewritten line is made from; `typed` is kept only for the comment
  // of a line that is not replayed.
  auto named = [](const char* verb, const char* file, const char* typed) {
    P line{typed, 0};
    line.verb = verb;
    line.file = file;
    return line;
  };
  struct Case {
    const char* name;
    P line;
    std::string want;
  };
  // /record begins with the letters of /rec but is another folder, so comparing the bare text of
  // the paths would be wrong. Outside the folder a picture becomes a comment, while a window list
  // keeps its full path.
  const Case cases[] = {
      {"a picture inside", named("picture", "/rec/shots/a.png", "picture /rec/shots/a.png"),
       "picture \"shots/a.png\"\n"},
      {"a picture elsewhere", named("picture", "/tmp/a.png", "picture /tmp/a.png"),
       "# not replayed, a picture outside this folder: picture /tmp/a.png\n"},
      {"a picture beside, by a name like the folder's",
       named("picture", "/record/a.png", "picture ../record/a.png"),
       "# not replayed, a picture outside this folder: picture ../record/a.png\n"},
      {"a window list inside", named("windowlist load", "/rec/lists/w.plist", "windowlist load w"),
       "windowlist load \"lists/w.plist\"\n"},
      {"a window list elsewhere", named("windowlist load", "/data/w.plist", "windowlist load w"),
       "windowlist load \"/data/w.plist\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Recorder::render({c.line}, "/rec"), c.want);
  }
}

TEST(RecorderTest, ARecordingThatCannotBeWrittenSaysWhyAndStops) {
  Recorder recorder;
  // On Linux /dev/full can be opened, but each write to it fails for lack of space. Nothing has
  // been played yet, so start succeeds and the first line brings the failure.
  ASSERT_EQ(recorder.start("/dev/full"), std::nullopt);
  const auto failure = recorder.played({"screen 800x600", 0});
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->text.find("/dev/full: No space left on device"), std::string::npos)
      << failure->text;
  // The failure is told once: recording has ended, and later lines are taken without a word.
  EXPECT_FALSE(recorder.recording());
  EXPECT_EQ(recorder.played({"app A", 1000}), std::nullopt);
  const auto missing = recorder.start("/no/such/folder/x.vsc");
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->text.find("No such file or directory"), std::string::npos) << missing->text;
}

TEST(RecorderTest, AFileStartedLateBeginsWithWhatWasPlayed) {
  const test::TempDir dir;
  const auto path = (dir / "recorded.vsc").string();
  Recorder recorder;
  recorder.played({"screen 800x600", 0});
  recorder.played({"app A", 500'000});
  ASSERT_EQ(recorder.start(path), std::nullopt);
  recorder.played({"window a A", 1'000'000});
  // The recorder is still recording here, so the lines must reach the file as they are played and
  // not when it is closed.
  EXPECT_EQ(host::FileContent::read(path).bytes.value_or(""),
            "screen 800x600\nwait 0.500\napp A\nwait 0.500\nwindow a A\n");
}

}  // namespace
}  // namespace vespane::scenario
