/*
 * Checks how the simulated desktop reports windows that have parts: floating palettes, save
 * sheets, tabs and full-screen toolbar strips. Each test builds its own world, adds an app and its
 * windows, and then compares up to three views of them: the window list, the accessibility tree
 * and the desktop's own window records. A sheet or a toolbar strip is an extra entry in the window
 * list, yet neither the window records nor the window titles count it as a window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "desktop/World.hpp"
#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;
using test::titled;

// One window-list entry, as far as these tests look at it.
struct Entry {
  std::int64_t number = 0;
  std::int64_t layer = 0;
  Rect bounds;
  std::optional<bool> onScreen;  // none: the key is absent
};

struct PartsWorld : AxWorld {
  // With options 0 the list also holds windows that are off screen. Tests that care only about
  // what is visible pass kCGWindowListOptionOnScreenOnly instead.
  std::vector<Entry> list(std::uint32_t options = 0) {
    std::vector<Entry> entries;
    // The result needs a name: the loop reads the array inside it, so it has to live until the
    // loop ends.
    auto info = sys->windowServer->copyWindowInfo(options, 0);
    for (const Value& v : *info->asArray()) {
      Entry e;
      e.number = *v.find("kCGWindowNumber")->asInteger();
      e.layer = *v.find("kCGWindowLayer")->asInteger();
      const Value* b = v.find("kCGWindowBounds");
      e.bounds = Rect{{*b->find("X")->asNumber(), *b->find("Y")->asNumber()},
                      {*b->find("Width")->asNumber(), *b->find("Height")->asNumber()}};
      // A missing key stays none and is not turned into false, so a test can tell the two apart.
      if (const Value* on = v.find("kCGWindowIsOnscreen")) e.onScreen = *on->asBool();
      entries.push_back(e);
    }
    return entries;
  }
  // True needs a value that is present, is a boolean and is true. False therefore covers a missing
  // AXEnabled as well as a disabled element.
  bool enabled(const AXElement& e) {
    auto r = ax().copyAttributeValue(e, "AXEnabled");
    return r.value && r.value->asBool() && *r.value->asBool();
  }
  // Gives one entry per child, in order. A child without a role becomes "?" so that the count
  // still matches.
  std::vector<std::string> childRoles(const AXElement& e) {
    std::vector<std::string> roles;
    auto r = ax().copyAttributeValue(e, "AXChildren");
    for (const Value& v : *r.value->asArray())
      roles.push_back(text(*v.asElement(), "AXRole").value_or("?"));
    return roles;
  }
  // Goes through the app's focused window, so the window wanted must be the one with focus. The
  // caller here has a single window.
  AXElement windowElement(AppHandle a) { return element(appElement(a), "AXFocusedWindow"); }
};

// Edges may touch: an inner rect from 50 to 100 lies within an outer one from 0 to 100, since 100
// <= 100.
bool contains(const Rect& outer, const Rect& inner) {
  return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

// The list runs from the front to the back by layer, not by creation. "tools" is made before
// "raised", but layer 8 comes ahead of 3, and the plain document at 0 is last. A floating window
// gets 3 unless `layer` is set.
TEST(WorldWindowPartsTest, FloatingWindowsAreAtTheFloatingLevel) {
  PartsWorld w;
  const AppHandle a = w.app("Paint");
  WindowParams palette = titled("tools");
  palette.kind = WindowKind::floating;
  w.window(a, palette);
  WindowParams raised = titled("raised");
  raised.kind = WindowKind::floating;
  raised.layer = 8;
  w.window(a, raised);
  w.window(a, titled("doc"));
  const auto entries = w.list();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].layer, 8) << "layer= still says where it is";
  EXPECT_EQ(entries[1].layer, 3);
  EXPECT_EQ(entries[2].layer, 0);
  EXPECT_EQ(*w.windowTitles(a), (std::vector<std::string>{"raised", "tools", "doc"}));
}

// A minimized window stays in the full list. Its entry lacks the key altogether, so a value of
// false would fail this test too.
TEST(WorldWindowPartsTest, AnEntryOffScreenHasNoOnScreenKey) {
  PartsWorld w;
  const AppHandle a = w.app("Mail");
  const WindowHandle shown = w.window(a, titled("shown"));
  WindowParams hidden = titled("hidden");
  hidden.minimized = true;
  w.window(a, hidden);
  const auto entries = w.list();
  ASSERT_EQ(entries.size(), 2u);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.number);
    if (e.number == w.number(shown)) {
      EXPECT_EQ(e.onScreen, true);
    } else {
      EXPECT_EQ(e.onScreen, std::nullopt);
    }
  }
}

TEST(WorldWindowPartsTest, ASaveSheetIsAPartOfItsWindow) {
  PartsWorld w;
  AppParams params;
  params.onClose = OnClose::sheet;
  params.closeDelay = fromSeconds(2);  // a sheet does not wait for it
  const AppHandle a = w.app("Pages", params);
  const WindowHandle doc = w.window(a, titled("doc"));
  // Both elements are fetched before the sheet goes up, so the later checks ask the same button
  // again as it goes from enabled to disabled and back.
  const AXElement element = w.windowElement(a);
  const AXElement closeButton = w.element(element, "AXCloseButton");
  EXPECT_TRUE(w.enabled(closeButton));

  // Without an area, `at` gives the point where a click asks the window to close. The app answers
  // with a sheet, and the checks follow without advancing the clock past closeDelay.
  w.click(w.at(doc));
  EXPECT_TRUE(w.desktop.windows().isOpen(doc));
  EXPECT_EQ(w.desktop.windows().windowsOf(a).size(), 1u) << "a sheet is no window of its own";
  EXPECT_EQ(*w.windowTitles(a), std::vector<std::string>{"doc"});
  const auto roles = w.childRoles(element);
  EXPECT_EQ(std::count(roles.begin(), roles.end(), "AXSheet"), 1);
  EXPECT_FALSE(w.enabled(closeButton));
  auto entries = w.list(kCGWindowListOptionOnScreenOnly);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].number, w.number(doc) + 1) << "the sheet takes the next number";
  EXPECT_EQ(entries[0].layer, 0);
  EXPECT_TRUE(contains(*w.desktop.windows().windowFrame(doc), entries[0].bounds));
  EXPECT_EQ(w.elementAt(w.at(doc, WindowArea::content)).isNull(), false);

  // While it is up, nothing closes the window.
  w.click(w.at(doc));
  // Three seconds is longer than the two of closeDelay, so a close that was merely delayed would
  // have happened by now.
  w.desktop.advance(fromSeconds(3));
  EXPECT_TRUE(w.desktop.windows().isOpen(doc));

  ASSERT_TRUE(w.desktop.windows().dismissSheet(doc));
  EXPECT_TRUE(w.enabled(closeButton));
  EXPECT_EQ(w.list().size(), 1u);
  EXPECT_FALSE(w.desktop.windows().dismissSheet(doc)) << "no sheet is up";

  // `close` takes the window with its sheet.
  w.click(w.at(doc));
  // Closing directly does not ask the app again, so the sheet cannot hold it up. The full list is
  // empty afterwards, which rules out a window that is only hidden.
  ASSERT_TRUE(w.desktop.windows().close(doc));
  EXPECT_TRUE(w.list().empty());
}

// With two tabs, the first Cmd-W leaves one and the second closes the window. The other two
// sources close the window at once, however many tabs it has.
TEST(WorldWindowPartsTest, OnlyCommandWClosesATab) {
  struct Case {
    const char* name;
    Happening::CloseSource by;
    bool windowStays;
  };
  const std::vector<Case> cases = {
      {"cmd-w closes the front tab", Happening::CloseSource::commandW, true},
      {"the close button closes the window with its tabs", Happening::CloseSource::click, false},
      {"so does AXPress", Happening::CloseSource::axPress, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PartsWorld w;
    const AppHandle a = w.app("Safari");
    WindowParams tabbed = titled("tabs");
    tabbed.tabs = 2;
    const WindowHandle win = w.window(a, tabbed);
    w.desktop.windows().requestClose(win, c.by);
    EXPECT_EQ(w.desktop.windows().isOpen(win), c.windowStays);
    if (!c.windowStays) continue;
    EXPECT_EQ(w.desktop.windows().window(win)->tabs, 1);
    w.desktop.windows().requestClose(win, c.by);
    EXPECT_FALSE(w.desktop.windows().isOpen(win)) << "the last tab closes its window";
  }
}

TEST(WorldWindowPartsTest, AFullScreenToolbarStripHasNoElement) {
  PartsWorld w;
  const AppHandle a = w.app("Xcode");
  WindowParams params = titled("project");
  params.fullscreen = true;
  params.toolbar = 52;
  const WindowHandle win = w.window(a, params);
  // The strip takes the top 52 points of a 900-point screen, so the window starts at y = 52 and
  // keeps 900 - 52 = 848.
  EXPECT_EQ(*w.desktop.windows().windowFrame(win), (Rect{{0, 52}, {1440, 848}}));
  const auto entries = w.list(kCGWindowListOptionOnScreenOnly);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].number, w.number(win) + 1);
  EXPECT_EQ(entries[0].bounds, (Rect{{0, 0}, {1440, 52}}));
  EXPECT_EQ(entries[0].layer, 0);
  // Strip and window share the screen between them, so no single entry covers all of it.
  for (const Entry& e : entries) EXPECT_NE(e.bounds, (Rect{{0, 0}, {1440, 900}})) << e.number;
  EXPECT_EQ(*w.windowTitles(a), std::vector<std::string>{"project"});
  EXPECT_EQ(w.desktop.windows().windowsOf(a).size(), 1u);
  // The parts sit on the window's own frame.
  EXPECT_EQ(w.at(win), (Point{15, 66}));
  w.desktop.windows().close(win);
  EXPECT_TRUE(w.list().empty()) << "the strip goes with its window";
}

}  // namespace
}  // namespace vespane::desktop
