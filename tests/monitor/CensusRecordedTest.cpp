#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "desktop/WindowListFile.hpp"
#include "tests/monitor/MonitorWorld.hpp"

// The census over window lists recorded on real Macs: each list, on the screens it was taken
// on, must give the answers its notes work out by hand (tests/fixtures/windowlists/README.md).

namespace vespane {
namespace {

const std::string kLists = std::string(VESPANE_FIXTURES_DIR) + "/windowlists/";

nlohmann::json expectedAnswers() {
  std::ifstream in(kLists + "expected-answers.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

TEST(CensusRecordedTest, EveryRecordedListGivesTheAnswersOfItsNotes) {
  const nlohmann::json lists = expectedAnswers();
  ASSERT_TRUE(lists.is_object()) << "expected-answers.json could not be read";
  ASSERT_GE(lists.size(), 5u);
  for (const auto& [name, list] : lists.items()) {
    SCOPED_TRACE(name);
    auto file = desktop::readWindowListFile(kLists + name + ".plist");
    ASSERT_TRUE(file.entries) << file.error;
    EXPECT_EQ(file.entries->size(), list["entries"].get<std::size_t>());

    test::MonitorWorld w(/*withScreen=*/false);
    for (const auto& screen : list["screensUsed"])
      w.desktop.spaces().attachScreen({screen[0].get<double>(), screen[1].get<double>()});
    w.desktop.loadWindowList(*file.entries);

    for (const auto& [pidText, answer] : list["answers"].items()) {
      const std::int32_t pid = std::stoi(pidText);
      SCOPED_TRACE("pid " + pidText + " " + answer["owner"][0].get<std::string>());
      EXPECT_EQ(w.monitor->visibleWindowCount(pid),
                answer["visibleWindowCount"].get<std::int64_t>());
      // No window has number 0 (kCGNullWindowID): nothing is left out of the count.
      EXPECT_EQ(w.monitor->screenSizedWindowCount(pid, 0),
                answer["screenSizedCount"].get<std::int64_t>());
      const auto& id = answer["screenSizedWindowID"];
      EXPECT_EQ(
          w.monitor->screenSizedWindowID(pid),
          id.is_null() ? std::nullopt : std::optional<std::uint32_t>(id.get<std::uint32_t>()));
    }
  }
}

// Near misses of the recorded shapes: a full-screen document window under its own toolbar strip
// is a few points short of 95 % of the screen, and passes only on a screen a little lower.
TEST(CensusRecordedTest, FullScreenDocumentWindowsMissTheRuleByPoints) {
  struct Case {
    const char* list;
    std::int32_t pid;
    Size screen;
    std::optional<std::uint32_t> id;
  };
  const Case cases[] = {
      {"switch-2016-xcode-fullscreen-1366x768", 60683, {1366, 768}, std::nullopt},
      {"switch-2016-xcode-fullscreen-1366x768", 60683, {1366, 765}, 9487},
      {"switch-2014-pages-fullscreen-1920x1200", 33695, {1920, 1200}, std::nullopt},
      {"switch-2014-pages-fullscreen-1920x1200", 33695, {1920, 1198}, 9043},
      {"switch-2016-sanity-1366x768", 17923, {1366, 780}, 11797},
      {"switch-2016-sanity-1366x768", 17923, {1366, 781}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " on " + std::to_string(c.screen.width) + "x" +
                 std::to_string(c.screen.height));
    auto file = desktop::readWindowListFile(kLists + c.list + ".plist");
    ASSERT_TRUE(file.entries) << file.error;
    test::MonitorWorld w(/*withScreen=*/false);
    w.desktop.spaces().attachScreen(c.screen);
    w.desktop.loadWindowList(*file.entries);
    EXPECT_EQ(w.monitor->screenSizedWindowID(c.pid), c.id);
  }
}

}  // namespace
}  // namespace vespane
