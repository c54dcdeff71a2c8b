/*
 * Checks menuLayout, which turns a MenuState into the list of status menu rows, with no desktop or
 * running program involved. Each test starts from the state healthy() returns, changes the fields
 * it is about and inspects the rows. The first compares the order of the rows for a table of
 * states; the other two pick out single rows by key and check their look, selector and title
 * argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MenuLayout.hpp"

namespace vespane {
namespace {

// The rows' keys top to bottom, "-" for a separator.
std::vector<std::string> keys(const std::vector<StatusMenuRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.separator ? "-" : row.key);
  return out;
}

// The pointer refers into `rows`, so the caller must keep that vector alive; the tests hold it in
// a local variable for this reason. Gives nullptr when no row has the key, and passes over
// separators.
const StatusMenuRow* find(const std::vector<StatusMenuRow>& rows, const std::string& key) {
  for (const auto& row : rows)
    if (!row.separator && row.key == key) return &row;
  return nullptr;
}

// A trusted, enabled program with its monitor running and an application in front that has both an
// identifier and a name. Fields not set here, among them the keyboard switch and the rules, keep
// MenuState's defaults.
MenuState healthy() {
  MenuState s;
  s.trusted = true;
  s.enabled = true;
  s.monitorRunning = true;
  s.front = MenuState::FrontApplication{"com.example.Notes", "Notes"};
  return s;
}

TEST(MenuLayoutTest, RowsFollowTheStateTable) {
  struct Case {
    const char* name;
    MenuState state;
    std::vector<std::string> rows;
  };
  MenuState notTrusted = healthy();
  notTrusted.trusted = false;
  notTrusted.keyboardEnabled = true;  // the keyboard lines need trust
  MenuState paused = healthy();
  paused.enabled = false;
  paused.keyboardEnabled = true;  // no keyboard line while paused, even without a tap
  // The switch is on and the permission is there, yet hasKeyboardTap was not set, so the menu
  // reports a failure instead of asking for permission.
  MenuState keyboardFailed = healthy();
  keyboardFailed.keyboardEnabled = true;
  keyboardFailed.inputMonitoringGranted = true;
  MenuState keyboardNeedsPermission = keyboardFailed;
  keyboardNeedsPermission.inputMonitoringGranted = false;
  // Built from the state without permission on purpose: once the tap exists, both the warning and
  // the grant row go away, even though inputMonitoringGranted is still false.
  MenuState keyboardWorks = keyboardNeedsPermission;
  keyboardWorks.hasKeyboardTap = true;
  // Only the status line changes in this state; the switches and the rows after them stay as in
  // the healthy menu.
  MenuState listenerFailed = healthy();
  listenerFailed.monitorRunning = false;
  // A rule that matches the front application, by identifier or by name, takes away the
  // "menu.addCurrent" row.
  MenuState listedByBundle = healthy();
  listedByBundle.rules.insert(AppRule(AppRule::Match::bundleID, "com.example.Notes"));
  MenuState listedByName = healthy();
  listedByName.rules.insert(AppRule(AppRule::Match::applicationName, "Notes"));
  MenuState listedOtherCase = healthy();
  listedOtherCase.rules.insert(AppRule(AppRule::Match::applicationName, "notes"));

  // The last six rows of a menu that is trusted and whose front application is not listed. The
  // other cases differ inside this stretch, so they spell out their rows in full.
  const std::vector<std::string> tail = {"menu.login", "menu.addCurrent", "menu.exceptions",
                                         "-",          "menu.about",      "menu.quit"};
  // `head` is taken by value and extended, so `tail` can be reused for each case. Healthy gives 4
  // + 6 = 10 rows, and the missing permission gives 6 + 6 = 12.
  auto with = [&](std::vector<std::string> head, std::vector<std::string> rest) {
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
  };
  const Case cases[] = {
      {"healthy", healthy(), with({"status.enabled", "-", "menu.enable", "menu.keyboard"}, tail)},
      {"not trusted",
       notTrusted,
       {"status.accessibilityRequired", "-", "menu.enable", "menu.keyboard", "menu.login",
        "menu.addCurrent", "menu.exceptions", "menu.grantAccessibility", "-", "menu.about",
        "menu.quit"}},
      {"paused", paused, with({"status.paused", "-", "menu.enable", "menu.keyboard"}, tail)},
      {"keyboard failed with Input Monitoring", keyboardFailed,
       with({"status.enabled", "-", "menu.enable", "menu.keyboard", "menu.keyboardFailed"}, tail)},
      {"keyboard failed without Input Monitoring", keyboardNeedsPermission,
       with({"status.enabled", "-", "menu.enable", "menu.keyboard",
             "menu.keyboardPermissionRequired", "menu.grantInputMonitoring"},
            tail)},
      {"keyboard tap present", keyboardWorks,
       with({"status.enabled", "-", "menu.enable", "menu.keyboard"}, tail)},
      {"mouse tap missing", listenerFailed,
       with({"status.listenerFailed", "-", "menu.enable", "menu.keyboard"}, tail)},
      {"front listed by bundle identifier",
       listedByBundle,
       {"status.enabled", "-", "menu.enable", "menu.keyboard", "menu.login", "menu.exceptions", "-",
        "menu.about", "menu.quit"}},
      {"front listed only by name",
       listedByName,
       {"status.enabled", "-", "menu.enable", "menu.keyboard", "menu.login", "menu.exceptions", "-",
        "menu.about", "menu.quit"}},
      // Rules compare exactly: a name rule in another letter case does not list the front app.
      {"name rule in another case", listedOtherCase,
       with({"status.enabled", "-", "menu.enable", "menu.keyboard"}, tail)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing whole lists catches a missing, extra or misplaced row in one step.
    EXPECT_EQ(keys(menuLayout(c.state)), c.rows);
  }
}

TEST(MenuLayoutTest, SwitchesAreGreyOnlyWithoutTrustAndKeepTheirActions) {
  for (bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted" : "not trusted");
    MenuState s = healthy();
    s.trusted = trusted;
    // The two switches are set to opposite values so that a mix-up between their `on` marks would
    // show.
    s.enabled = false;
    s.keyboardEnabled = true;
    auto rows = menuLayout(s);
    const auto* enable = find(rows, "menu.enable");
    const auto* keyboard = find(rows, "menu.keyboard");
    ASSERT_TRUE(enable && keyboard);
    // `grey` and `enabled` are separate: without trust the switches look grey but stay clickable
    // and keep their selectors, so a choice can still be made before access is granted.
    EXPECT_EQ(enable->grey, !trusted);
    EXPECT_EQ(keyboard->grey, !trusted);
    EXPECT_TRUE(enable->enabled && keyboard->enabled);
    EXPECT_EQ(enable->selector, "toggleEnabled");
    EXPECT_EQ(keyboard->selector, "toggleKeyboard");
    EXPECT_FALSE(enable->on);
    EXPECT_TRUE(keyboard->on);
    // Lines of information are never clickable.
    EXPECT_FALSE(rows.front().enabled);
    EXPECT_TRUE(rows.front().selector.empty());
  }
}

// The row's title and its clickability depend on different fields. The name supplies the title
// argument, while clicking needs a bundle identifier.
TEST(MenuLayoutTest, AddCurrentRowNamesTheFrontApplication) {
  struct Case {
    const char* name;
    std::optional<MenuState::FrontApplication> front;
    std::optional<std::string> argument;  // absent: the "app.current" text
    bool enabled;
  };
  // "Tool" has a name but no identifier, so it is shown and cannot be clicked. The application
  // without a name is the reverse: no argument, but clickable. With nothing in front the row is
  // still there, disabled and without an argument.
  const Case cases[] = {
      {"bundle and name", MenuState::FrontApplication{"com.example.Notes", "Notes"}, "Notes", true},
      {"no bundle identifier", MenuState::FrontApplication{std::nullopt, "Tool"}, "Tool", false},
      {"no name", MenuState::FrontApplication{"com.example.Anon", std::nullopt}, std::nullopt,
       true},
      {"own window in front (no application)", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuState s = healthy();
    s.front = c.front;
    auto rows = menuLayout(s);
    const auto* row = find(rows, "menu.addCurrent");
    // Ends the test on a missing row, because the lines after it dereference the pointer.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->titleArgument, c.argument);
    EXPECT_EQ(row->enabled, c.enabled);
    EXPECT_EQ(row->selector, "addCurrentApplication");
  }
}

}  // namespace
}  // namespace vespane
