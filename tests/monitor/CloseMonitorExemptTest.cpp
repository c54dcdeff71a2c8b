/*
 * Checks which running applications the monitor treats as exempt. Each case launches an
 * application with a given bundle identifier and name, looks up its running counterpart and asks
 * isExempt. An application with neither is exempt whatever the rules say; otherwise one exact
 * match on either field is enough.
 */
#include <gtest/gtest.h>

#include "tests/monitor/MonitorWorld.hpp"

namespace vespane {
namespace {

using Match = AppRule::Match;

TEST(CloseMonitorExemptTest, ByBundleIdentifierOrNameExactly) {
  // The third rule holds "Finder" as a bundle identifier, so an application merely named "Finder"
  // shows that a rule is compared with its own field only.
  const RuleSet rules = {AppRule(Match::bundleID, "com.example.Keep"),
                         AppRule(Match::applicationName, "Terminal"),
                         AppRule(Match::bundleID, "Finder")};
  struct Case {
    const char* name;
    std::optional<std::string> bundleID;
    std::optional<std::string> localizedName;
    bool exempt;
  };
  const Case cases[] = {
      {"nothing to name it by", std::nullopt, std::nullopt, true},
      {"bundle identifier rule", "com.example.Keep", "Keep", true},
      {"no bundle identifier, name rule", std::nullopt, "Terminal", true},
      {"bundle identifier misses, name rule", "com.example.Term", "Terminal", true},
      {"no name, bundle identifier rule", "com.example.Keep", std::nullopt, true},
      {"neither matches", "com.example.Notes", "Notes", false},
      {"no name, bundle identifier misses", "com.example.Notes", std::nullopt, false},
      {"bundle identifier in another letter case", "com.example.keep", "Other", false},
      {"name with a trailing blank", std::nullopt, "Terminal ", false},
      {"name matching only a bundle identifier rule", std::nullopt, "Finder", false},
      {"bundle identifier matching only a name rule", "Terminal", "Other", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row keeps applications launched for earlier rows out of the lookup.
    test::MonitorWorld w;
    w.monitor->setRules(rules);
    desktop::AppParams params;
    params.bundleID = c.bundleID;
    params.name = c.localizedName;
    auto app = *w.desktop.launchApp(params);
    RunningApplicationRef running = w.running(app);
    // Stops the test here on an empty reference, since the next line dereferences it.
    ASSERT_TRUE(running);
    EXPECT_EQ(w.monitor->isExempt(*running), c.exempt);
  }
}

TEST(CloseMonitorExemptTest, AnUnnamedApplicationIsExemptWithoutAnyRules) {
  test::MonitorWorld w;
  desktop::AppParams params;
  params.name = std::nullopt;
  auto app = *w.desktop.launchApp(params);
  EXPECT_TRUE(w.monitor->isExempt(*w.running(app)));
  // The same monitor, still without rules, does not exempt a named application, so the missing
  // identity alone decided the case above.
  auto named = w.app("Notes");
  EXPECT_FALSE(w.monitor->isExempt(*w.running(named)));
}

}  // namespace
}  // namespace vespane
