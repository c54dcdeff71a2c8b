/*
 * Checks the life of the program's two windows: each is created on its first request, then closed
 * and shown again as the same object. Because the window and its view survive closing, so does the
 * state held in the view, such as a pending alert or the update checkbox.
 */
#include <gtest/gtest.h>

#include "desktop/appkit/ViewInteraction.hpp"
#include "tests/support/ProgramTest.hpp"
#include "views/AboutView.hpp"
#include "views/ExceptionsView.hpp"

namespace vespane::test {
namespace {

using Kind = desktop::Happening::Kind;

class ProgramWindowsTest : public ProgramTest {};

TEST_F(ProgramWindowsTest, WindowsAreCreatedOnceWithTheirParameters) {
  const struct {
    const char* selector;
    Rect contentRect;
    std::uint64_t styleMask;
    const char* title;
    bool about;
  } cases[] = {
      {"openExceptionsWindow", {{0, 0}, {560, 440}}, 7, "window.exceptions", false},
      {"showAbout", {{0, 0}, {440, 520}}, 3, "about.title", true},
  };
  launchTrusted();
  // Another application is in front at the start, so the frontmost check shows that opening the
  // window brings the program forward.
  desktop.processes().activate(
      *desktop.launchApp({.bundleID = "com.example.Notes", .name = "Notes"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    // Counted within each case, as the first case's window still exists when the second begins.
    // The count may rise by one on the first request and must then stay there.
    const std::size_t windowsBefore = kit.programWindows().size();
    delegate->perform(c.selector);
    auto window = c.about ? delegate->aboutWindow() : delegate->exceptionsWindow();
    ASSERT_TRUE(window);
    // Just the size is compared; the origin is left open.
    EXPECT_EQ(window->contentRect().size, c.contentRect.size);
    EXPECT_EQ(window->styleMask(), c.styleMask);
    EXPECT_EQ(window->title(), c.title);
    // The window is used again after close(), so closing must not release it.
    EXPECT_FALSE(window->isReleasedWhenClosed());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(desktop.processes().frontmost(), desktop.programApp());
    EXPECT_EQ(kit.programWindows().size(), windowsBefore + 1);

    // Opened again while shown, and again after closing: the same window, key and in front.
    delegate->perform(c.selector);
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Takes the front away once more, so that reopening has to win it back.
    desktop.processes().activate(*desktop.launchApp({.name = "Other"}));
    delegate->perform(c.selector);
    EXPECT_EQ(c.about ? delegate->aboutWindow() : delegate->exceptionsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(desktop.processes().frontmost(), desktop.programApp());
    EXPECT_EQ(kit.programWindows().size(), windowsBefore + 1);
  }
}

// The error message lives in the view, so closing the window without answering the alert leaves it
// to be drawn again on reopening.
TEST_F(ProgramWindowsTest, ExceptionsWindowKeepsItsAlertAcrossClosing) {
  launchTrusted();
  delegate->perform("openExceptionsWindow");
  kit.answerNextPanel(makeBundle("Nameless", std::nullopt));
  ASSERT_EQ(kit.clickInKeyWindow("settings.addApp"), desktop::ClickResult::clicked);
  ASSERT_TRUE(delegate->exceptionsView()->errorMessage());
  delegate->exceptionsWindow()->close();
  delegate->perform("openExceptionsWindow");
  auto content = kit.content(*delegate->exceptionsWindow());
  ASSERT_TRUE(content);
  ASSERT_TRUE(content->alert);
  EXPECT_EQ(content->alert->title, "settings.cannotAddApp");
}

// The view copies the updater's switch when it is created and afterwards changes that copy just
// through its own checkbox. The two can therefore differ: here the view keeps true while the
// updater is set to false.
TEST_F(ProgramWindowsTest, AboutWindowKeepsItsOwnSwitchAcrossClosing) {
  launchTrusted();
  delegate->perform("showAbout");
  ASSERT_FALSE(delegate->aboutView()->autoCheckUpdates());
  ASSERT_EQ(kit.toggleInKeyWindow("about.automaticUpdates"), desktop::ClickResult::clicked);
  EXPECT_TRUE(kit.automaticUpdates());
  delegate->aboutWindow()->close();
  // Changed elsewhere while the window exists: reopening neither reads nor writes the switch.
  kit.setAutomaticUpdates(false);
  delegate->perform("showAbout");
  EXPECT_TRUE(delegate->aboutView()->autoCheckUpdates());
  EXPECT_FALSE(kit.automaticUpdates());
  auto content = kit.content(*delegate->aboutWindow());
  ASSERT_TRUE(content);
  // Each click writes the checkbox's new value.
  EXPECT_EQ(desktop::toggleCheckbox(*content, "about.automaticUpdates"),
            desktop::ClickResult::clicked);
  // The click turns the view's true into false, which matches what the updater already held; the
  // next click sets both to true.
  EXPECT_FALSE(delegate->aboutView()->autoCheckUpdates());
  EXPECT_EQ(kit.toggleInKeyWindow("about.automaticUpdates"), desktop::ClickResult::clicked);
  EXPECT_TRUE(delegate->aboutView()->autoCheckUpdates());
  EXPECT_TRUE(kit.automaticUpdates());
}

}  // namespace
}  // namespace vespane::test
