/*
 * Drives the About window through a launched program and checks both what the view draws and what
 * its controls cause. The view is redrawn for each look, so a test can change the bundle's data
 * under an open window and see the new text. Effects outside the view are read from the updater in
 * the kit or from the desktop's journal. Journal entries are taken as "new since the last look",
 * so each check consumes what it reads.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/appkit/ViewInteraction.hpp"
#include "tests/support/ProgramTest.hpp"
#include "views/AboutView.hpp"

namespace vespane::test {
namespace {

using Kind = desktop::Happening::Kind;

class AboutViewTest : public ProgramTest {
 protected:
  // The program must be launched before the action is performed, and anything the view reads only
  // at creation must be arranged before this call.
  void open() {
    launchTrusted();
    delegate->perform("showAbout");
  }
  ViewNode content() { return *kit.content(*delegate->aboutWindow()); }
};

// One window serves every case: the version line is composed again on each draw, so replacing the
// information dictionary is enough.
TEST_F(AboutViewTest, VersionLineShowsADashForWhatIsMissing) {
  // Without this format the line would show just its key, as the layout test expects, and neither
  // value could be seen.
  bundle->strings["about.version"] = "Version %@ (%@)";
  open();
  struct Case {
    const char* name;
    std::optional<Dictionary> info;
    const char* expected;
  };
  const Case cases[] = {
      {"both", Dictionary{{"CFBundleShortVersionString", "1.2.0"}, {"CFBundleVersion", "42"}},
       "Version 1.2.0 (42)"},
      {"no short version", Dictionary{{"CFBundleVersion", "42"}}, "Version \u2014 (42)"},
      {"build not text",
       Dictionary{{"CFBundleShortVersionString", "1.2.0"}, {"CFBundleVersion", 42}},
       "Version 1.2.0 (\u2014)"},
      {"version not text",
       Dictionary{{"CFBundleShortVersionString", true}, {"CFBundleVersion", "7"}},
       "Version \u2014 (7)"},
      {"no information dictionary", std::nullopt, "Version \u2014 (\u2014)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bundle->info = c.info;
    auto texts = desktop::visibleTexts(content());
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.expected), texts.end());
  }
}

TEST_F(AboutViewTest, LayoutFollowsTheWindowDesign) {
  // No strings are set here, so the expected tree names the text keys themselves.
  open();
  EXPECT_EQ(content().children.at(0).children.at(0).imageScaling,
            kImageScaleProportionallyUpOrDown);
  const std::string icon = "icon:" + bundle->path;
  EXPECT_EQ(desktop::renderView(content()),
            "VStack spacing=20 padding=28 frame=440x520\n"
            "  VStack spacing=8\n"
            "    Image " +
                icon +
                " frame=80x80\n"
                "    Text \"app.name\" title2 bold\n"
                "    Text \"about.version\" callout secondary\n"
                "  VStack spacing=10\n"
                "    Button \"about.checkForUpdates\" small\n"
                "    Checkbox \"about.automaticUpdates\" [off] callout secondary\n"
                "  VStack leading spacing=16 fillWidth\n"
                "    VStack leading spacing=6\n"
                "      Text \"about.description1\"\n"
                "      Text \"about.description2\" secondary\n"
                "      Text \"about.description3\" secondary\n"
                "    Divider\n"
                "    VStack leading spacing=8\n"
                "      Text \"about.credits\" headline\n"
                "      HStack top spacing=12 callout\n"
                "        Link \"Vespane contributors\" -> https://github.com/vespane\n"
                "    Divider\n"
                "  Link \"about.repository\" -> https://github.com/vespane/vespane callout\n");
}

TEST_F(AboutViewTest, UpdateControlsDriveTheUpdater) {
  // Set before opening, because the view copies the switch once when it is created.
  kit.setAutomaticUpdates(true);
  open();
  EXPECT_TRUE(delegate->aboutView()->autoCheckUpdates());
  ASSERT_EQ(kit.clickInKeyWindow("about.checkForUpdates"), desktop::ClickResult::clicked);
  EXPECT_EQ(newHappenings(Kind::updateCheck).size(), 1u);
  ASSERT_EQ(kit.toggleInKeyWindow("about.automaticUpdates"), desktop::ClickResult::clicked);
  EXPECT_FALSE(kit.automaticUpdates());
  ASSERT_EQ(kit.toggleInKeyWindow("about.automaticUpdates"), desktop::ClickResult::clicked);
  EXPECT_TRUE(kit.automaticUpdates());
  // The check above already took the button's entry, so an empty result proves that neither toggle
  // started an update check.
  EXPECT_TRUE(newHappenings(Kind::updateCheck).empty());
}

TEST_F(AboutViewTest, BecomingActiveReloadsTheIcon) {
  open();
  // The first draw loads the icon, which gives the counts below a settled starting point.
  content();
  const auto id = delegate->aboutView()->iconRefreshID();
  const int reloads = delegate->aboutView()->icon().reloadCount();
  // Redrawing alone does not read the icon again.
  content();
  EXPECT_EQ(delegate->aboutView()->icon().reloadCount(), reloads);
  // Another application comes to the front first, so that the program really becomes active again
  // afterwards.
  desktop.processes().activate(*desktop.launchApp({.name = "Other"}));
  kit.becomeActive();
  EXPECT_EQ(delegate->aboutView()->iconRefreshID(), id + 1);
  EXPECT_EQ(delegate->aboutView()->icon().refreshID(), id + 1);
  // Exactly one more read, with no draw in between: the notification itself reloads the icon.
  EXPECT_EQ(delegate->aboutView()->icon().reloadCount(), reloads + 1);
}

TEST_F(AboutViewTest, LinksOpenInTheBrowser) {
  open();
  const struct {
    const char* label;
    const char* url;
  } cases[] = {{"about.repository", kRepositoryURL}, {kCreditsLabel, kCreditsURL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(desktop::openLink(content(), c.label, *desktop.programSystem().workspace),
              desktop::ClickResult::clicked);
    // Only openings since the previous case are returned, so one entry is right for the second
    // link too.
    auto urls = newHappenings(Kind::openedURL);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].text, c.url);
  }
}

}  // namespace
}  // namespace vespane::test
