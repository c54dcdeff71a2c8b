/*
 * Checks two CloseDecision functions against tables of cases. The first takes a list of window
 * numbers and the closing window's number and counts the others. The second takes three such
 * counts and says whether to quit. An absent value stays distinct from zero throughout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "monitor/CloseMonitor.hpp"

namespace vespane {
namespace {

using Ids = std::optional<std::vector<std::uint32_t>>;
using Count = std::optional<std::int64_t>;

// A missing list or excluding number gives no count, while an empty list gives 0. Numbers are
// compared by value and never merged: {5, 7, 5} without 5 leaves 1, {7, 7, 5} leaves 2.
TEST(CloseDecisionTest, OtherWindowCount) {
  struct Case {
    const char* name;
    Ids ids;
    std::optional<std::uint32_t> excluding;
    Count expected;
  };
  const Case cases[] = {
      {"no list", std::nullopt, 5, std::nullopt},
      {"no window number", std::vector<std::uint32_t>{5}, std::nullopt, std::nullopt},
      {"empty list", std::vector<std::uint32_t>{}, 5, 0},
      {"neither is the closing one", std::vector<std::uint32_t>{5, 7}, 9, 2},
      {"duplicates of the closing one all go", std::vector<std::uint32_t>{5, 7, 5}, 5, 1},
      {"duplicates of another all count", std::vector<std::uint32_t>{7, 7, 5}, 5, 2},
      {"largest window number", std::vector<std::uint32_t>{0xFFFFFFFF, 0}, 0xFFFFFFFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CloseDecision::otherWindowCount(c.ids, c.excluding), c.expected);
  }
}

// Each count must be present and exactly zero; the -1 row rules out a test for "at most zero".
TEST(CloseDecisionTest, QuitAfterFullScreenCloseOnlyWhenAllThreeCountsAreZero) {
  struct Case {
    Count standard, visible, screenSized;
    bool quit;
  };
  const Case cases[] = {
      {0, 0, 0, true},
      {std::nullopt, 0, 0, false},
      {0, std::nullopt, 0, false},
      {0, 0, std::nullopt, false},
      {std::nullopt, std::nullopt, std::nullopt, false},
      {1, 0, 0, false},
      {0, 2, 0, false},
      {0, 0, 1, false},
      {-1, 0, 0, false},
  };
  for (const Case& c : cases) {
    auto show = [](Count n) { return n ? std::to_string(*n) : std::string("absent"); };
    SCOPED_TRACE(show(c.standard) + "/" + show(c.visible) + "/" + show(c.screenSized));
    EXPECT_EQ(CloseDecision::shouldQuitAfterFullScreenClose(c.standard, c.visible, c.screenSized),
              c.quit);
  }
}

}  // namespace
}  // namespace vespane
