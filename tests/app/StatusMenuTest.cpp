/*
 * Drives the program's status menu through a simulated desktop and checks what each choice leads
 * to. A test launches the program with or without trust, picks a row by its title, and then looks
 * at the rows, the stored defaults, the event taps and the recorded happenings. Titles are the
 * bare string keys unless a test puts text into the bundle's strings before launch. Reading
 * happenings of a kind uses them up, so a later read counts only what came since. Table cases
 * share one launched program, so each starts from the state the one before it left.
 */
#include <gtest/gtest.h>

#include "platform/LoginItem.hpp"
#include "tests/support/ProgramTest.hpp"

namespace vespane::test {
namespace {

using desktop::AppKitWorld;
using desktop::Happening;
using Kind = desktop::Happening::Kind;

class StatusMenuTest : public ProgramTest {
 protected:
  // Finds the row by its exact title and passes over separators. The result tells a chosen row
  // from a disabled one, so callers check it before they look for effects. A row can be chosen
  // right after the desktop changed, without opening the menu first.
  AppKitWorld::Choice choose(const std::string& title) {
    return kit.chooseStatusMenuRow(
        [&](const desktop::MenuRow& row) { return !row.separator && row.title == title; });
  }
};

TEST_F(StatusMenuTest, WithoutTrustTheSwitchesAreGreyButClickable) {
  launch();
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{
                              "status.accessibilityRequired", "-", "menu.enable", "menu.keyboard",
                              "menu.login", "menu.addCurrent", "menu.exceptions",
                              "menu.grantAccessibility", "-", "menu.about", "menu.quit"}));
  // Grey is only how the row looks; enabled and a target are what let a click through. These rows
  // need all three, since a click on them has to bring up the alert that explains the missing
  // trust.
  for (const char* title : {"menu.enable", "menu.keyboard"}) {
    SCOPED_TRACE(title);
    auto row = menuRow(title);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->grey);
    EXPECT_TRUE(row->enabled);
    EXPECT_TRUE(row->hasTarget);
  }
  // The status line is text, not a command. The login row does not depend on trust, so it keeps
  // its normal look.
  EXPECT_FALSE(menuRow("status.accessibilityRequired")->enabled);
  EXPECT_FALSE(menuRow("menu.login")->grey);
}

TEST_F(StatusMenuTest, SwitchesWithoutTrustShowTheAlertAndWriteNothing) {
  struct Case {
    const char* row;
    // The button's place in the alert, counted from 1: 1 is accessibility.openSystemSettings and 2
    // is common.cancel, in the order of the items checked below.
    int answer;
    bool sentToSettings;
  };
  const Case cases[] = {
      {"menu.enable", 2, false},
      {"menu.keyboard", 2, false},
      {"menu.enable", 1, true},
      {"menu.keyboard", 1, true},
  };
  launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + (c.sentToSettings ? " / open settings" : " / cancel"));
    // Set before the choice, because the alert is shown and answered before choose() returns.
    kit.answerNextAlert(c.answer);
    ASSERT_EQ(choose(c.row), AppKitWorld::Choice::chosen);
    auto alerts = newHappenings(Kind::alertShown);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text, "accessibility.title");
    EXPECT_EQ(alerts[0].detail, "accessibility.message");
    EXPECT_EQ(alerts[0].items,
              (std::vector<std::string>{"accessibility.openSystemSettings", "common.cancel"}));
    EXPECT_FALSE(newHappenings(Kind::programActivated).empty());
    // The system's own prompt and the settings pane go together: both come with answer 1, neither
    // with answer 2.
    EXPECT_EQ(newHappenings(Kind::accessibilityPrompt).size(), c.sentToSettings ? 1u : 0u);
    auto urls = newHappenings(Kind::openedURL);
    if (c.sentToSettings) {
      ASSERT_EQ(urls.size(), 1u);
      EXPECT_EQ(urls[0].text, kAccessibilitySettingsURL);
    } else {
      EXPECT_TRUE(urls.empty());
    }
    // The keys must be absent, not merely hold the old value. The enabled() and keyboardEnabled()
    // results below are therefore the built-in defaults, true and false.
    EXPECT_FALSE(defaults().object("enabled"));
    EXPECT_FALSE(defaults().object("keyboardEnabled"));
    EXPECT_TRUE(delegate->enabled());
    EXPECT_FALSE(delegate->keyboardEnabled());
  }
}

TEST_F(StatusMenuTest, SwitchesWithTrustWriteThroughAndDriveTheTaps) {
  launchTrusted();
  struct Step {
    const char* row;
    const char* key;
    // The value in the defaults after the choice, which the row's check mark has to match.
    bool stored;
    const char* status;
    bool mouse;
    bool keyboard;
  };
  // The order matters, as each step builds on the last. Pausing in the second step drops both taps
  // but leaves keyboardEnabled stored as true, so the third step brings the keyboard tap back
  // without touching its row. The fourth step then takes away the keyboard tap alone.
  const Step steps[] = {
      {"menu.keyboard", "keyboardEnabled", true, "status.enabled", true, true},
      {"menu.enable", "enabled", false, "status.paused", false, false},
      {"menu.enable", "enabled", true, "status.enabled", true, true},
      {"menu.keyboard", "keyboardEnabled", false, "status.enabled", true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.row) + (s.stored ? " on" : " off"));
    ASSERT_EQ(choose(s.row), AppKitWorld::Choice::chosen);
    EXPECT_EQ(defaults().object(s.key), Value(s.stored));
    EXPECT_EQ(statusLine(), s.status);
    EXPECT_EQ(menuRow(s.row)->state, s.stored ? ControlState::on : ControlState::off);
    EXPECT_EQ(mouseTap(), s.mouse);
    EXPECT_EQ(keyboardTap(), s.keyboard);
  }
  EXPECT_TRUE(newHappenings(Kind::alertShown).empty());
}

TEST_F(StatusMenuTest, KeyboardProblemLinesSayWhyTheTapIsMissing) {
  desktop.setAccessibilityTrusted(true);
  startProcess();
  // Stored between startProcess() and launch(), so the program finds the switch already on and
  // needs no click to want the keyboard tap.
  defaults().set("keyboardEnabled", Value(true));
  launch();
  EXPECT_TRUE(menuRow("menu.keyboardPermissionRequired"));
  ASSERT_TRUE(menuRow("menu.grantInputMonitoring"));
  // The two explanations exclude each other: a missing permission is not reported as a failed tap.
  EXPECT_FALSE(menuRow("menu.keyboardFailed"));

  // The request is refused: the Input Monitoring pane opens and the lines stay.
  ASSERT_EQ(choose("menu.grantInputMonitoring"), AppKitWorld::Choice::chosen);
  EXPECT_EQ(newHappenings(Kind::inputMonitoringPrompt).size(), 1u);
  auto urls = newHappenings(Kind::openedURL);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].text, kInputMonitoringSettingsURL);
  EXPECT_TRUE(menuRow("menu.grantInputMonitoring"));

  // The system asks and the user grants: the tap is retried at once, no pane.
  desktop.setInputMonitoring(desktop::Desktop::Grant::ask);
  ASSERT_EQ(choose("menu.grantInputMonitoring"), AppKitWorld::Choice::chosen);
  EXPECT_EQ(newHappenings(Kind::inputMonitoringPrompt).size(), 1u);
  EXPECT_TRUE(newHappenings(Kind::openedURL).empty());
  EXPECT_TRUE(keyboardTap());
  EXPECT_FALSE(menuRow("menu.keyboardPermissionRequired"));
  EXPECT_FALSE(menuRow("menu.grantInputMonitoring"));

  // With the grant the tap can still fail for another reason.
  desktop.setTapCreateFails(desktop::TapKind::keyboard, true);
  // Making creation fail does not touch the tap that already exists. The first choice switches the
  // keyboard off and drops the tap; the second switches it on again and runs into the failure.
  ASSERT_EQ(choose("menu.keyboard"), AppKitWorld::Choice::chosen);
  ASSERT_EQ(choose("menu.keyboard"), AppKitWorld::Choice::chosen);
  EXPECT_FALSE(keyboardTap());
  EXPECT_TRUE(menuRow("menu.keyboardFailed"));
  EXPECT_FALSE(menuRow("menu.grantInputMonitoring"));
}

TEST_F(StatusMenuTest, OpeningTheMenuRetriesFailedTapsOnlyWhileMonitoring) {
  desktop.setTapCreateFails(desktop::TapKind::mouse, true);
  launchTrusted();
  EXPECT_EQ(statusLine(), "status.listenerFailed");
  // Lifting the failure changes nothing by itself; it is the opening of the menu that tries the
  // tap again.
  desktop.setTapCreateFails(desktop::TapKind::mouse, false);
  ASSERT_TRUE(kit.openStatusMenu());
  EXPECT_TRUE(mouseTap());
  EXPECT_EQ(statusLine(), "status.enabled");

  // Creating a mouse tap would succeed now, so a tap that stays away after the menu opens shows
  // that the pause is respected.
  ASSERT_EQ(choose("menu.enable"), AppKitWorld::Choice::chosen);
  ASSERT_TRUE(kit.openStatusMenu());
  EXPECT_FALSE(mouseTap());
  EXPECT_EQ(statusLine(), "status.paused");
}

TEST_F(StatusMenuTest, AddCurrentRowFollowsTheFrontApplication) {
  // The application's name takes the place of %@, and app.current stands in when there is no name
  // to show.
  bundle->strings["menu.addCurrent"] = "Add %@";
  bundle->strings["app.current"] = "this app";
  launchTrusted();
  struct Case {
    const char* name;
    std::optional<desktop::AppParams> front;  // none: the program itself comes to the front
    std::optional<std::string> title;         // none: no add row
    bool enabled;
  };
  auto appParams = [](std::optional<std::string> bundleID, std::optional<std::string> name) {
    desktop::AppParams s;
    s.bundleID = std::move(bundleID);
    s.name = std::move(name);
    return s;
  };
  // An application that a rule already covers gets no row, whether the rule matches its bundle
  // identifier or, as for QQ, only its name. Otherwise the bundle identifier decides whether the
  // row is enabled and the name only affects the title: Tool has a name but stays disabled, while
  // the nameless com.example.Anon can be added.
  const Case cases[] = {
      {"with bundle identifier", appParams("com.example.Notes", "Notes"), "Add Notes", true},
      {"listed by bundle identifier", appParams("com.apple.Music", "Music"), std::nullopt, false},
      {"listed only by name", appParams("com.example.other-qq", "QQ"), std::nullopt, false},
      {"no bundle identifier", appParams(std::nullopt, "Tool"), "Add Tool", false},
      {"no name", appParams("com.example.Anon", std::nullopt), "Add this app", true},
      {"own window in front", std::nullopt, "Add this app", false},
  };
  // Before any application came to the front there is none to add.
  ASSERT_TRUE(kit.openStatusMenu());
  EXPECT_FALSE(menuRow("Add this app")->enabled);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.front) {
      desktop.processes().activate(*desktop.launchApp(*c.front));
    } else {
      // Opening the program's own window brings the program to the front.
      delegate->perform("openExceptionsWindow");
    }
    ASSERT_TRUE(kit.openStatusMenu());
    // Looked up by its action, because the title differs from case to case and the row may be
    // missing.
    std::optional<desktop::MenuRow> row;
    for (const auto& r : kit.statusMenuRows())
      if (r.action == "addCurrentApplication") row = r;
    ASSERT_EQ(row.has_value(), c.title.has_value());
    if (!row) continue;
    EXPECT_EQ(row->title, *c.title);
    EXPECT_EQ(row->enabled, c.enabled);
  }
}

TEST_F(StatusMenuTest, AddingTheFrontApplicationStoresItsBundleIdentifier) {
  bundle->strings["menu.addCurrent"] = "Add %@";
  launchTrusted();
  desktop.processes().activate(
      *desktop.launchApp({.bundleID = "com.example.Notes", .name = "Notes"}));
  ASSERT_EQ(choose("Add Notes"), AppKitWorld::Choice::chosen);
  const AppRule rule(AppRule::Match::bundleID, "com.example.Notes");
  EXPECT_TRUE(delegate->store().rules().contains(rule));
  // The running monitor must have the rule at once, not just the store, or the exception would not
  // yet apply to events.
  EXPECT_TRUE(delegate->monitor()->rules().contains(rule));
  // Not rebuilt until the menu opens again; then the row is gone.
  EXPECT_TRUE(menuRow("Add Notes"));
  ASSERT_TRUE(kit.openStatusMenu());
  EXPECT_FALSE(menuRow("Add Notes"));

  // An application without a bundle identifier cannot be added, even by calling the action.
  desktop.processes().activate(*desktop.launchApp({.name = "Tool"}));
  EXPECT_EQ(choose("Add Tool"), AppKitWorld::Choice::disabled);
  // perform() goes around the disabled row, so the action itself has to refuse an application
  // without a bundle identifier.
  auto before = delegate->store().rules();
  delegate->perform("addCurrentApplication");
  EXPECT_EQ(delegate->store().rules(), before);
}

TEST_F(StatusMenuTest, LoginItemToggleRegistersUnlessEnabled) {
  struct Case {
    const char* name;
    LoginItem::Status status;
    std::optional<std::string> failure;
    bool onBefore;
    Kind call;
    bool onAfter;
  };
  // Only the enabled status counts as on and leads to unregistering; the other three show off and
  // register. When the call fails, the check mark stays as it was and the alert carries the
  // system's message.
  const Case cases[] = {
      {"not registered", LoginItem::Status::notRegistered, std::nullopt, false,
       Kind::loginItemRegister, true},
      {"awaiting approval", LoginItem::Status::requiresApproval, std::nullopt, false,
       Kind::loginItemRegister, true},
      {"not found", LoginItem::Status::notFound, std::nullopt, false, Kind::loginItemRegister,
       true},
      {"enabled", LoginItem::Status::enabled, std::nullopt, true, Kind::loginItemUnregister, false},
      {"unregister fails", LoginItem::Status::enabled, "Operation not permitted", true,
       Kind::loginItemUnregister, true},
      {"register fails", LoginItem::Status::requiresApproval, "Denied", false,
       Kind::loginItemRegister, false},
  };
  launchTrusted();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit.setLoginItem(c.status, c.failure);
    // The status was changed behind the program's back, so the menu is opened to make the row read
    // it again.
    ASSERT_TRUE(kit.openStatusMenu());
    EXPECT_EQ(menuRow("menu.login")->state, c.onBefore ? ControlState::on : ControlState::off);
    ASSERT_EQ(choose("menu.login"), AppKitWorld::Choice::chosen);
    EXPECT_EQ(newHappenings(c.call).size(), 1u);
    EXPECT_EQ(menuRow("menu.login")->state, c.onAfter ? ControlState::on : ControlState::off);
    auto alerts = newHappenings(Kind::alertShown);
    ASSERT_EQ(alerts.size(), c.failure ? 1u : 0u);
    if (c.failure) {
      EXPECT_EQ(alerts[0].text, "error.loginSettings");
      EXPECT_EQ(alerts[0].detail, *c.failure);
    }
    // Uses up what is left of both kinds, so the next case counts only its own calls.
    newHappenings(Kind::loginItemRegister);
    newHappenings(Kind::loginItemUnregister);
  }
}

TEST_F(StatusMenuTest, QuitStopsTheMonitorAndEndsTheProcess) {
  desktop.setAccessibilityTrusted(true);
  startProcess();
  defaults().set("keyboardEnabled", Value(true));
  desktop.setInputMonitoring(desktop::Desktop::Grant::on);
  launch();
  // Both taps must exist here, or the checks after quitting would hold without anything having
  // been stopped.
  ASSERT_TRUE(mouseTap() && keyboardTap());
  ASSERT_EQ(choose("menu.quit"), AppKitWorld::Choice::chosen);
  EXPECT_FALSE(delegate->monitor()->isRunning());
  EXPECT_FALSE(delegate->monitor()->hasKeyboardTap());
  EXPECT_FALSE(desktop.programRunning());
}

}  // namespace
}  // namespace vespane::test
