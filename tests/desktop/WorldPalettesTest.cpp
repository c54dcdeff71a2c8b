/*
 * Plays short runs of opening, activating and hiding on a palette and a document window, then asks
 * several views of the desktop whether the palette shows. The window server's list, the hit test
 * and the Accessibility lookup must all agree with one expected flag per row, while AXWindows
 * lists the palette either way. The order of calls inside a row matters, because opening a window
 * brings its application to the front.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/World.hpp"
#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;

// Paint's palette over Mail's window.
struct Palette : AxWorld {
  AppHandle mail = app("Mail");
  AppHandle paint = app("Paint");
  const Point over{350, 350};  // on the palette and on the window below it

  // The frame spans 200 to 500 both ways, so it holds the point (350, 350) and lies wholly within
  // m1's frame.
  WindowHandle tools(bool hides) {
    WindowParams params;
    params.kind = WindowKind::floating;
    params.frame = Rect{{200, 200}, {300, 300}};
    params.title = "tools";
    params.hides = hides;
    return window(paint, params);
  }
  WindowHandle m1() {
    WindowParams params;
    params.frame = Rect{{100, 100}, {800, 600}};
    params.title = "m1";
    return window(mail, params);
  }
  // The palette's entry in the window server's list, with or without the on-screen option.
  const Value* entry(std::uint32_t options) {
    // The list is kept in a member because the returned pointer points into it. The next call
    // replaces the list, so an earlier result must not be used after it.
    list = sys->windowServer->copyWindowInfo(options, 0);
    for (const Value& e : *list->asArray()) {
      const Value* name = e.find("kCGWindowName");
      if (name && name->asString() && *name->asString() == "tools") return &e;
    }
    return nullptr;
  }
  std::optional<Value> list;
};

TEST(WorldPalettesTest, APaletteIsOnScreenOnlyWhileItsApplicationIsInFront) {
  struct Case {
    const char* name;
    std::function<void(Palette&)> play;
    bool onScreen;
  };
  const std::vector<Case> cases = {
      {"its application in front",
       [](Palette& w) {
         w.m1();
         w.tools(true);
       },
       true},
      {"another application in front",
       [](Palette& w) {
         w.tools(true);
         w.m1();
       },
       false},
      {"its application back in front",
       [](Palette& w) {
         w.tools(true);
         w.m1();
         w.desktop.processes().activate(w.paint);
       },
       true},
      {"hides=no keeps it shown",
       [](Palette& w) {
         w.tools(false);
         w.m1();
       },
       true},
      {"a hidden application's palette is hidden, whatever hides says",
       [](Palette& w) {
         w.tools(false);
         w.m1();
         w.desktop.processes().setHidden(w.paint, true);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Palette w;
    c.play(w);
    EXPECT_EQ(w.entry(kCGWindowListOptionOnScreenOnly) != nullptr, c.onScreen);
    const Value* all = w.entry(kCGWindowListExcludeDesktopElements);
    ASSERT_NE(all, nullptr);
    // Off screen the key is missing altogether, so its presence is compared, not its value.
    EXPECT_EQ(all->find("kCGWindowIsOnscreen") != nullptr, c.onScreen);
    const SimWindow* hit = w.desktop.windows().windowAt(w.over);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->params.title, c.onScreen ? "tools" : "m1");
    EXPECT_EQ(w.ax().getPid(w.elementAt(w.over)).value, w.pid(c.onScreen ? w.paint : w.mail));
    EXPECT_EQ(w.windowTitles(w.paint), (std::vector<std::string>{"tools"}))
        << "AXWindows lists it all the same";
  }
}

}  // namespace
}  // namespace vespane::desktop
