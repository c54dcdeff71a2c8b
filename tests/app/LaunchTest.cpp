/*
 * Starts the program in a simulated desktop and checks what launching leaves in place: the
 * switches read from the defaults, the event taps, the status item with its icon and tooltip, the
 * timer and the Edit menu. The first test builds a new desktop for each row of its table, while
 * the others launch through the shared fixture. Defaults, bundle texts and permissions have to be
 * arranged before the launch, because the expectations are about what it read. The remaining tests
 * act on the running delegate and look for the effect in the monitor or the menu.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/ProgramTest.hpp"

namespace vespane::test {
namespace {

using desktop::MenuRow;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LaunchTest : public ProgramTest {};

// Both permissions are granted in each case, so the stored switches alone decide which taps exist.
TEST_F(LaunchTest, SwitchesFallBackAndDecideWhichTapsStart) {
  struct Case {
    const char* name;
    std::function<void(UserDefaults&)> arrange;
    bool enabled;
    bool keyboardEnabled;
    bool mouseTap;
    bool keyboardTap;
  };
  // In each row the mouse tap follows `enabled`, and the keyboard tap needs both switches. A value
  // for `enabled` that is not a boolean falls back to true: the string "NO" and the number 0 both
  // leave the program on, where a lenient reading would have turned it off.
  const Case cases[] = {
      {"first launch, empty defaults", [](UserDefaults&) {}, true, false, true, false},
      {"enabled stored false", [](UserDefaults& d) { d.set("enabled", Value(false)); }, false,
       false, false, false},
      // The Cmd-W switch is handed over even while paused, but a stopped monitor makes no tap.
      {"paused with Cmd-W on",
       [](UserDefaults& d) {
         d.set("enabled", Value(false));
         d.set("keyboardEnabled", Value(true));
       },
       false, true, false, false},
      {"enabled stored as a string", [](UserDefaults& d) { d.set("enabled", Value("NO")); }, true,
       false, true, false},
      {"enabled stored as a number", [](UserDefaults& d) { d.set("enabled", Value(0)); }, true,
       false, true, false},
      {"Cmd-W on", [](UserDefaults& d) { d.set("keyboardEnabled", Value(true)); }, true, true, true,
       true},
      // The boolean accessor reads "YES" as true, unlike the master switch's strict test.
      {"Cmd-W stored as YES", [](UserDefaults& d) { d.set("keyboardEnabled", Value("YES")); }, true,
       true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new desktop for each case keeps stored defaults and taps from leaking into the next one.
    desktop::Desktop world;
    world.setAccessibilityTrusted(true);
    world.setInputMonitoring(desktop::Desktop::Grant::on);
    world.setProgramBundle(bundle);
    world.launchProgramProcess();
    // The defaults belong to the launched process, so they are fetched after launchProgramProcess
    // and filled before run reads them.
    UserDefaults& d = *world.programSystem().defaults;
    c.arrange(d);
    // Taken after `arrange`, so the comparison at the end covers the value exactly as stored,
    // including its absence on a first launch.
    auto before = d.object("enabled");
    auto delegate = VespaneMain::run(world.programSystem());
    world.runDue();
    EXPECT_EQ(delegate->enabled(), c.enabled);
    EXPECT_EQ(delegate->keyboardEnabled(), c.keyboardEnabled);
    EXPECT_EQ(delegate->monitor()->keyboardEnabled(), c.keyboardEnabled);
    EXPECT_EQ(world.tapExists(desktop::TapKind::mouse), c.mouseTap);
    EXPECT_EQ(world.tapExists(desktop::TapKind::keyboard), c.keyboardTap);
    // Launch writes nothing back.
    EXPECT_EQ(d.object("enabled"), before);
  }
}

TEST_F(LaunchTest, StatusItemMenuAndTimerAreInPlace) {
  // Set before launching so that the tooltip picks it up. The other texts have no entry and come
  // back as their keys, which is why the status line below reads "status.enabled".
  bundle->strings["app.name"] = "Vespane";
  launchTrusted();
  EXPECT_EQ(kit.activationPolicy(), ActivationPolicy::accessory);
  EXPECT_TRUE(kit.updaterStarted());
  ASSERT_NE(kit.statusItem(), nullptr);
  EXPECT_EQ(kit.statusItem()->length(), kVariableStatusItemLength);
  EXPECT_EQ(kit.statusItem()->button().toolTip(), "Vespane");
  EXPECT_EQ(kit.statusItem()->button().image(), (Image{"MenuBarIcon", 24, 24, true}));
  EXPECT_EQ(statusLine(), "status.enabled");
  // Stops the test here if there is no timer, because the next line dereferences it.
  ASSERT_TRUE(delegate->authorizationTimer());
  EXPECT_TRUE(delegate->authorizationTimer()->isValid());
  // The store's rules are the monitor's from the start.
  EXPECT_EQ(delegate->monitor()->rules(), delegate->store().rules());
}

TEST_F(LaunchTest, MissingIconLeavesTheTooltip) {
  bundle->icon = false;
  launchTrusted();
  ASSERT_NE(kit.statusItem(), nullptr);
  EXPECT_FALSE(kit.statusItem()->button().image().has_value());
  EXPECT_EQ(kit.statusItem()->button().toolTip(), "app.name");
  EXPECT_EQ(statusLine(), "status.enabled");
}

TEST_F(LaunchTest, RuleChangesReachTheMonitorWithoutRebuildingTheMenu) {
  launchTrusted();
  // The titles are recorded before either rule change and compared after both.
  auto menuBefore = menuTitles();
  const AppRule added(AppRule::Match::bundleID, "com.example.Notes");
  delegate->store().addApplication("com.example.Notes");
  EXPECT_TRUE(delegate->monitor()->rules().contains(added));
  // The smaller set drops the rule just added and one more, then replaces the whole set through
  // setRules. Removal is thus tested as well as addition, by a different path through the store.
  RuleSet fewer = delegate->store().rules();
  fewer.erase(added);
  fewer.erase(AppRule(AppRule::Match::applicationName, "QQ"));
  delegate->store().setRules(fewer);
  EXPECT_EQ(delegate->monitor()->rules(), fewer);
  EXPECT_EQ(menuTitles(), menuBefore);
}

TEST_F(LaunchTest, EditMenuSendsTheStandardActionsToTheFocus) {
  launchTrusted();
  auto rows = kit.mainMenuRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, "menu.edit");
  EXPECT_TRUE(rows[0].action.empty());
  struct Expected {
    const char* title;
    const char* action;
    const char* key;
    std::uint64_t mask;
  };
  const Expected expected[] = {
      {"menu.undo", "undo:", "z", kModifierCommand},
      {"menu.redo", "redo:", "z", kModifierCommand | kModifierShift},
      {"-", "", "", 0},
      {"menu.cut", "cut:", "x", kModifierCommand},
      {"menu.copy", "copy:", "c", kModifierCommand},
      {"menu.paste", "paste:", "v", kModifierCommand},
      {"menu.selectAll", "selectAll:", "a", kModifierCommand},
  };
  const auto& items = rows[0].submenu;
  // An assertion rather than an expectation: the loop indexes `expected` by the menu's own size,
  // so a longer menu would read past its end.
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    if (std::string(expected[i].title) == "-") {
      EXPECT_TRUE(items[i].separator);
      continue;
    }
    EXPECT_EQ(items[i].title, expected[i].title);
    EXPECT_EQ(items[i].action, expected[i].action);
    // In AppKit an item without a target sends its action along the responder chain, which is how
    // the focused text field gets it.
    EXPECT_FALSE(items[i].hasTarget);
    EXPECT_EQ(items[i].keyEquivalent, expected[i].key);
    EXPECT_EQ(items[i].modifierMask, expected[i].mask);
  }
  // Undo and redo share the key and differ only in Shift.
  kit.becomeActive();
  // If the modifiers were not compared exactly, both presses would find the undo row, which comes
  // first.
  EXPECT_EQ(kit.performKeyEquivalent(kModifierCommand, "z"), "undo:");
  EXPECT_EQ(kit.performKeyEquivalent(kModifierCommand | kModifierShift, "z"), "redo:");
}

TEST_F(LaunchTest, UnknownSelectorsDoNothing) {
  launchTrusted();
  auto before = menuTitles();
  // The trailing colon makes this a different name from the menu's "toggleEnabled". Had it been
  // accepted, the program would now be paused and enabled() false.
  delegate->perform("toggleEnabled:");
  delegate->perform("");
  EXPECT_TRUE(delegate->enabled());
  EXPECT_EQ(menuTitles(), before);
}

}  // namespace
}  // namespace vespane::test
