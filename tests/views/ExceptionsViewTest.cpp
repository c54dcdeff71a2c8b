/*
 * Exercises the window that lists the program's exception rules: their order and details, removing
 * one, adding one through the open panel, and the alert shown when a chosen bundle can't be added.
 * Rules go in through the delegate's store and actions through clicks in the key window. Results
 * are then compared in the drawn content and, where it matters, in the store, the monitor or the
 * saved defaults.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/appkit/ViewInteraction.hpp"
#include "tests/support/ProgramTest.hpp"
#include "views/ExceptionsView.hpp"

namespace vespane::test {
namespace {

using Kind = desktop::Happening::Kind;
using M = AppRule::Match;

class ExceptionsViewTest : public ProgramTest {
 protected:
  // The order matters: the process must exist before its defaults can be set, the locale is in
  // place before the launch, and the rules reach the store before the window first lists them. A
  // test that needs an installed application installs it before calling this.
  void openWithRules(RuleSet rules) {
    startProcess();
    defaults().set("AppleLocale", Value("en_US"));
    launchTrusted();
    delegate->store().setRules(std::move(rules));
    delegate->perform("openExceptionsWindow");
  }
  ViewNode content() { return *kit.content(*delegate->exceptionsWindow()); }
  // The first line of a row is the name it shows; the second is the detail, left out here.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& row : desktop::listRows(content())) out.push_back(row.lines.at(0));
    return out;
  }
};

// The given order is shuffled so that sorting has to do the work. "Tool 2" comes before "Tool 10"
// because digits compare as numbers, and "v2rayN" before "WeType" because case is ignored; by
// bytes both pairs would be reversed. An identifier with no installed application is shown, and
// sorted, as itself.
TEST_F(ExceptionsViewTest, ListsRulesInFinderOrderWithTheirDetails) {
  // The installed bundle supplies the row's name, so its rule sorts last under "Zed Editor" rather
  // than among the "com." names.
  desktop.install("com.example.Installed", "/Applications/Zed Editor.app");
  openWithRules({AppRule(M::applicationName, "WeType"), AppRule(M::applicationName, "v2rayN"),
                 AppRule(M::applicationName, "Swish"), AppRule(M::applicationName, "Tool 10"),
                 AppRule(M::applicationName, "Tool 2"), AppRule(M::bundleID, "com.example.Gone"),
                 AppRule(M::bundleID, "com.example.Installed")});
  auto rows = desktop::listRows(content());
  struct Expected {
    const char* id;
    const char* name;
    const char* detail;
  };
  const Expected expected[] = {
      {"bundleID:com.example.Gone", "com.example.Gone", "com.example.Gone"},
      {"applicationName:Swish", "Swish", "rule.detail.applicationName"},
      {"applicationName:Tool 2", "Tool 2", "rule.detail.applicationName"},
      {"applicationName:Tool 10", "Tool 10", "rule.detail.applicationName"},
      {"applicationName:v2rayN", "v2rayN", "rule.detail.applicationName"},
      {"applicationName:WeType", "WeType", "rule.detail.applicationName"},
      {"bundleID:com.example.Installed", "Zed Editor", "com.example.Installed"},
  };
  // Stops the test on a wrong count, since the loop indexes both lists by the same position.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].lines, (std::vector<std::string>{expected[i].name, expected[i].detail}));
  }
}

TEST_F(ExceptionsViewTest, LayoutFollowsTheWindowDesign) {
  openWithRules({AppRule(M::applicationName, "Swish")});
  EXPECT_EQ(desktop::renderView(content()),
            "VStack leading spacing=14 padding=20 frame=560x440\n"
            "  Text \"settings.title\" title2 bold\n"
            "  Text \"settings.description\" secondary\n"
            "  List minHeight=300\n"
            "    Row applicationName:Swish\n"
            "      HStack\n"
            "        VStack leading spacing=3\n"
            "          Text \"Swish\"\n"
            "          Text \"rule.detail.applicationName\" caption secondary\n"
            "        Spacer\n"
            "        BorderlessButton \"settings.remove\"\n"
            "  HStack\n"
            "    Button \"settings.addApp\"\n"
            "    Spacer\n"
            "    Text \"settings.footer\" caption secondary\n");
}

TEST_F(ExceptionsViewTest, RemoveWritesTheRulesWithoutThatRow) {
  openWithRules({AppRule(M::applicationName, "Swish"), AppRule(M::applicationName, "WeType")});
  // Rows count from 1 here, so 2 is "WeType", the second in sorted order.
  ASSERT_EQ(kit.clickInKeyWindow("settings.remove", 2), desktop::ClickResult::clicked);
  EXPECT_EQ(names(), (std::vector<std::string>{"Swish"}));
  // The removal must reach the running monitor as well as the list on screen.
  EXPECT_EQ(delegate->monitor()->rules(), (RuleSet{AppRule(M::applicationName, "Swish")}));

  // The last rule goes too: an empty list, and an empty array stored rather than the defaults.
  ASSERT_EQ(kit.clickInKeyWindow("settings.remove", 1), desktop::ClickResult::clicked);
  EXPECT_TRUE(desktop::listRows(content()).empty());
  EXPECT_EQ(defaults().dataForKey("applicationRules"), (Data{'[', ']'}));
  // With the list empty, even row 1 has no button to click.
  EXPECT_EQ(kit.clickInKeyWindow("settings.remove", 1), desktop::ClickResult::noSuchRow);
  // The rest of the window stays.
  auto texts = desktop::visibleTexts(content());
  for (const char* key :
       {"settings.title", "settings.description", "settings.addApp", "settings.footer"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), key), texts.end()) << key;
  }
}

// The cases share one window and one store, so the editor's rule added by the first is still there
// for the later ones. The alert case has to clear its alert at the end, or the click of the case
// after it would be blocked.
TEST_F(ExceptionsViewTest, AddChoosesAnApplicationBundle) {
  struct Case {
    const char* name;
    std::optional<std::string> chosen;  // none: the user cancels
    std::optional<AppRule> added;
    bool alert;
  };
  const Case cases[] = {
      {"a new application", makeBundle("Editor", "com.example.Editor"),
       AppRule(M::bundleID, "com.example.Editor"), false},
      {"an application already listed", makeBundle("Music", "com.apple.Music"), std::nullopt,
       false},
      {"a bundle without identifier", makeBundle("Nameless", std::nullopt), std::nullopt, true},
      {"cancelled", std::nullopt, std::nullopt, false},
  };
  openWithRules({AppRule(M::bundleID, "com.apple.Music")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken afresh for each case, because earlier cases may have changed the rules.
    RuleSet before = delegate->store().rules();
    // The answer is set up before the click, since by the time the click returns the panel has
    // been shown and answered.
    kit.answerNextPanel(c.chosen);
    ASSERT_EQ(kit.clickInKeyWindow("settings.addApp"), desktop::ClickResult::clicked);

    // One panel for each click, whatever the answer: cancelling and failing cases ask the same
    // question with the same limits.
    auto panels = newHappenings(Kind::openPanelShown);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].text, "settings.chooseAppMessage");
    EXPECT_EQ(panels[0].detail, "/Applications");
    EXPECT_EQ(panels[0].items,
              (std::vector<std::string>{"types=application-bundle", "directories=no", "files=yes",
                                        "multiple=no"}));
    RuleSet expected = before;
    // For the other cases the set must stay equal to what it was: a duplicate, a nameless bundle
    // and a cancelled panel add nothing.
    if (c.added) expected.insert(*c.added);
    EXPECT_EQ(delegate->store().rules(), expected);

    ViewNode shown = content();
    ASSERT_EQ(shown.alert != nullptr, c.alert);
    // The host learns of the alert without building the list; it must be the body's alert.
    const auto presented = delegate->exceptionsView()->presentedAlert();
    ASSERT_EQ(presented != nullptr, c.alert);
    // What follows reads through both alert pointers, which are null in the cases without one.
    if (!c.alert) continue;
    EXPECT_EQ(presented->title, shown.alert->title);
    EXPECT_EQ(presented->message, shown.alert->message);
    ASSERT_EQ(presented->buttons.size(), shown.alert->buttons.size());
    EXPECT_EQ(presented->buttons[0].title, shown.alert->buttons[0].title);
    EXPECT_EQ(presented->buttons[0].isCancel, shown.alert->buttons[0].isCancel);
    EXPECT_EQ(shown.alert->title, "settings.cannotAddApp");
    EXPECT_EQ(shown.alert->message, "rule.error.missingBundleID");
    ASSERT_EQ(shown.alert->buttons.size(), 1u);
    EXPECT_EQ(shown.alert->buttons[0].title, "common.okay");
    EXPECT_TRUE(shown.alert->buttons[0].isCancel);
    // While the alert is up nothing else can be clicked; its button clears it.
    EXPECT_EQ(kit.clickInKeyWindow("settings.addApp"), desktop::ClickResult::blocked);
    ASSERT_EQ(kit.clickInKeyWindow("common.okay"), desktop::ClickResult::clicked);
    EXPECT_FALSE(content().alert);
    // The message is what brings the alert up, so both must be gone for the next case to start
    // clean.
    EXPECT_FALSE(delegate->exceptionsView()->errorMessage());
  }
}

// Calls the alert's dismiss handler directly, without pressing its button, and expects the same
// clearing as the button gives.
TEST_F(ExceptionsViewTest, AlertDismissedAnyOtherWayClearsTheMessage) {
  openWithRules({});
  kit.answerNextPanel(makeBundle("Nameless", std::nullopt));
  ASSERT_EQ(kit.clickInKeyWindow("settings.addApp"), desktop::ClickResult::clicked);
  ViewNode shown = content();
  // The handler is checked as well as the alert, since calling an empty function would throw.
  ASSERT_TRUE(shown.alert && shown.alert->onDismiss);
  shown.alert->onDismiss();
  EXPECT_FALSE(delegate->exceptionsView()->errorMessage());
  EXPECT_FALSE(content().alert);
}

}  // namespace
}  // namespace vespane::test
