// Each tap handler runs while the system holds the user's input back, and every Accessibility
// query is a round trip to an application that may be slow to answer. These rows pin how many
// queries one event costs, so a change that adds a round trip fails here.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "tests/monitor/ClosingWorld.hpp"

namespace vespane {
namespace {

using desktop::WindowArea;
using desktop::WindowHandle;
using test::ClosingWorld;

TEST(QueryCountsTest, EachEventCostsAFixedNumberOfAccessibilityQueries) {
  using Act = std::function<void(ClosingWorld&, WindowHandle)>;
  const auto press = [](WindowArea part) -> Act {
    return [part](ClosingWorld& w, WindowHandle front) { w.desktop.press(w.at(front, part)); };
  };
  const auto key = [](std::uint64_t modifiers, const char* character, bool repeat = false) -> Act {
    return [=](ClosingWorld& w, WindowHandle) { w.desktop.key(modifiers, character, repeat); };
  };
  const Act pressClose = press(WindowArea::close);
  const Act cmdW = key(kModifierCommand, "w");
  struct Case {
    const char* name;
    int windows;  // standard windows of the front application; the front one is acted on
    Act before;   // not counted
    Act act;
    std::int64_t queries;
  };
  // The hit test asks 9 + N for an application with N windows: element at position, role of the
  // button, its parent, role of the window, its close button, the window's pid, the window
  // list, one subrole per window, the full-screen flag and the window's subrole. It stops after
  // 5 when the close button is not on the way up. Cmd-W asks the focused window, its subrole,
  // the window list, its full-screen flag and one subrole per window: 4 + N.
  const Case cases[] = {
      {"press on the close button, 1 window", 1, nullptr, pressClose, 10},
      {"press on the close button, 10 windows", 10, nullptr, pressClose, 19},
      {"press on the close button, 100 windows", 100, nullptr, pressClose, 109},
      {"release of a held press on the close button", 1, pressClose,
       [](ClosingWorld& w, WindowHandle front) { w.desktop.release(w.at(front)); }, 10},
      {"drag while a press is held", 1, pressClose,
       [](ClosingWorld& w, WindowHandle front) { w.desktop.drag(w.at(front)); }, 0},
      {"press on the minimize button", 1, nullptr, press(WindowArea::minimize), 5},
      {"press on the zoom button", 1, nullptr, press(WindowArea::zoom), 5},
      {"press on the title", 1, nullptr, press(WindowArea::title), 5},
      {"press on the toolbar", 1, nullptr, press(WindowArea::toolbar), 5},
      {"press on content, 1 window", 1, nullptr, press(WindowArea::content), 5},
      {"press on content, 100 windows", 100, nullptr, press(WindowArea::content), 5},
      {"press on the desktop", 1, nullptr,
       [](ClosingWorld& w, WindowHandle) {
         w.desktop.press({1400, 880});
       },
       1},
      {"Cmd-W on a last window", 1, nullptr, cmdW, 5},
      {"Cmd-W, 10 windows", 10, nullptr, cmdW, 14},
      {"Cmd-W, 100 windows", 100, nullptr, cmdW, 104},
      {"W without Command", 1, nullptr, key(0, "w"), 0},
      {"Cmd-W repeated", 1, nullptr, key(kModifierCommand, "w", true), 0},
      {"Cmd-Shift-W", 1, nullptr, key(kModifierCommand | kModifierShift, "W"), 0},
      {"Cmd-Option-W", 1, nullptr, key(kModifierCommand | kModifierOption, "w"), 0},
      {"Cmd-Q", 1, nullptr, key(kModifierCommand, "q"), 0},
      {"Cmd-W with the program in front", 1,
       [](ClosingWorld& w, WindowHandle) { w.desktop.activateProgram(); }, cmdW, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClosingWorld w;
    const desktop::AppHandle notes = w.app("Notes", "com.example.Notes");
    WindowHandle front = 0;
    for (int i = 0; i < c.windows; ++i) front = w.window(notes);
    w.desktop.windows().focus(front);
    if (c.before) c.before(w, front);
    const std::uint64_t before = w.desktop.accessibilityCallCount();
    c.act(w, front);
    EXPECT_EQ(static_cast<std::int64_t>(w.desktop.accessibilityCallCount() - before), c.queries);
  }
}

}  // namespace
}  // namespace vespane
