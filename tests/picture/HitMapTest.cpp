// Clicks land on what the painters drew there.

#include "picture/HitMap.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <variant>

#include "desktop/appkit/AppKitWorld.hpp"
#include "picture/Picture.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace vespane::picture {
namespace {

// Plays a scenario script on a simulated desktop, turns the result into a hit map and asks that
// map what lies at chosen points. The script goes through the parser and then, command by command,
// into a runner; the runner's scene feeds the hit map and, in two tests, a drawn picture as well.
// Points come largely from the frames the map recorded or from the world's own part points, so
// they move with the layout. Alerts and open panels are put into a copy of the scene by hand
// before the map is made from it.
std::unique_ptr<scenario::Runner> world(const std::string& script, std::ostringstream& out) {
  scenario::RunOptions options;
  // Just the stream's address is handed over, so each caller declares its stream before the runner
  // and thereby destroys it after.
  options.out = &out;
  options.resources = VESPANE_BUNDLE_DIR;
  auto runner = std::make_unique<scenario::Runner>(options);
  auto parsed = scenario::parseScenario("world.vsc", script);
  // EXPECT records the failure and goes on; for a script that does not parse, the std::get below
  // then throws and ends the test.
  EXPECT_TRUE(std::holds_alternative<scenario::Scenario>(parsed));
  for (const auto& c : std::get<scenario::Scenario>(parsed).commands)
    EXPECT_EQ(runner->play(c), std::nullopt) << c.source;
  return runner;
}

// A frame at 700,300 sized 600 by 400 gives 1000,500.
Point centre(Rect r) {
  return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

// Two stored rules give the exceptions list two rows, and the last line opens the window that
// shows them. It ends in a newline so that a test can append lines of its own.
const char* const kDesk =
    "screen 1440x900\n"
    "app A bundle=com.example.A\n"
    "window a A frame=700,300,600,400\n"
    "defaults set applicationRules data "
    "'[{\"match\":\"bundleID\",\"value\":\"com.example.A\"},"
    "{\"match\":\"applicationName\",\"value\":\"Bob\"}]'\n"
    "permission accessibility on\n"
    "launch\n"
    "menu choose menu.exceptions\n";

TEST(HitMapTest, AClickLandsOnTheControlDrawnThere) {
  std::ostringstream out;
  // The added `menu` line leaves the status menu in the runner's scene, which the status menu
  // cases need.
  auto runner = world(std::string(kDesk) + "menu\n", out);
  const Scene scene = runner->scene();
  const HitMap map = HitMap::of(scene);
  // The lambda returns a reference, so the not-found case needs an object that outlives the call.
  static const Rect none;
  const auto mark = [&](const std::string& name) -> const Rect& {
    // Returns the frame stored in the map, not a copy: the address comparison further down relies
    // on getting the same object back for the first mark of a name.
    for (const auto& m : map.marks())
      if (m.name() == name) return m.frame;
    ADD_FAILURE() << "no mark " << name;
    return none;
  };
  // 0 means not found, and it is also what a hit outside any window reports, so the assertion
  // below must hold before the cases can use this handle.
  std::uint32_t exceptions = 0;
  for (const auto& pw : runner->desktop().appKit().programWindows())
    if (runner->programWindowName(static_cast<std::uint32_t>(pw.handle)) == "exceptions")
      exceptions = static_cast<std::uint32_t>(pw.handle);
  ASSERT_NE(exceptions, 0u);
  using K = HitTarget::Kind;
  const Rect add = mark("button:Add App…");
  struct Case {
    const char* name;
    Point at;
    K kind;
    std::string title;
    int index = 0;
    std::uint32_t window = 0;
  };
  // Kind alone does not tell the desktop from a window's blank area: both are `world`, and the
  // window field (0 or the handle) separates them. Row numbers differ too: with two rows, the
  // button numbered 2 counts from 1, while Bob's row, the second, has index 1 and counts from 0.
  const Case cases[] = {
      {"the status item", centre(mark("status-item")), K::statusItem, ""},
      {"the menu's third row", centre(mark("menu-row:2")), K::menuRow, "", 2},
      {"the menu, between rows",
       {mark("status-menu").origin.x + 2, mark("status-menu").origin.y + 2},
       K::menuOther,
       ""},
      {"a button", centre(add), K::button, "Add App…", 0, exceptions},
      {"just left of the button", {add.origin.x - 1, centre(add).y}, K::world, "", 0, exceptions},
      {"a row's button", centre(mark("row-button:2:Remove")), K::rowButton, "Remove", 2,
       exceptions},
      {"a row, off its button", centre(mark("row-text:applicationName:Bob")), K::listRow,
       "applicationName:Bob", 1, exceptions},
      {"the desktop", {5, 880}, K::world, ""},
  };
  // Each field is compared in each case, so a kind that has no row or window must leave 0 there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HitTarget hit = map.at(c.at);
    EXPECT_EQ(hit.kind, c.kind);
    EXPECT_EQ(hit.title, c.title);
    EXPECT_EQ(hit.index, c.index);
    EXPECT_EQ(hit.window, c.window);
  }
  // The picture a person sees holds exactly these rectangles.
  const Picture picture = Picture::draw(scene);
  for (const auto& m : map.marks()) {
    SCOPED_TRACE(m.name());
    if (&mark(m.name()) != &m.frame) continue;  // a name drawn again: its first counts
    const auto drawn = picture.mark(m.name());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->origin.x, m.frame.origin.x);
    EXPECT_EQ(drawn->origin.y, m.frame.origin.y);
    EXPECT_EQ(drawn->size.width, m.frame.size.width);
    EXPECT_EQ(drawn->size.height, m.frame.size.height);
  }
}

// The picture's window parts lie where the world has them: the point a `W.PART` line aims at
// lands on that part as drawn, and nothing is drawn as a part the world does not have.
TEST(HitMapTest, AWindowsPartsAreWhereTheWorldAimsAtThem) {
  using A = desktop::WindowArea;
  // One table serves both directions: with hitsPart false a case passes for anything but that part
  // of that window, whatever else the point meets.
  struct Case {
    const char* name;
    const char* window;  // its handle, the front-most window being b
    A area;
    Point nudge;    // from the aimed point
    bool hitsPart;  // the part of that window, else whatever lies there
  };
  // Window b at 90,40 spans to 390,240 and so covers c's close button, which sits at 115,64. The
  // nudges of 7 points step off a button from its centre. The window without a close button still
  // needs an aimed point, as the loop asserts one.
  const Case cases[] = {
      {"a close button", "b", A::close, {}, true},
      {"a minimize button", "b", A::minimize, {}, true},
      {"a zoom button", "b", A::zoom, {}, true},
      {"a title", "b", A::title, {}, true},
      {"just right of the close button", "b", A::close, {7, 0}, false},
      {"just below the zoom button", "b", A::zoom, {0, 7}, false},
      {"a dialog's close button", "d", A::close, {}, true},
      {"a window without a close button", "n", A::close, {}, false},
      {"a button under another window", "c", A::close, {}, false},
      {"the exceptions window's zoom button", "exceptions", A::zoom, {}, true},
  };
  std::ostringstream out;
  auto runner = world(std::string(kDesk) +
                          "window d A kind=dialog frame=1000,650,300,200\n"
                          "window n A close-button=no frame=100,650,300,200\n"
                          "window c A frame=100,50,300,200\n"
                          "window b A frame=90,40,300,200\n",
                      out);
  const HitMap map = HitMap::of(runner->scene());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t window = 0;
    // Script windows are known by their handle and the program's own by their name, so both are
    // tried.
    for (const auto& w : runner->desktop().windows().windowsOnScreen()) {
      const auto id = static_cast<std::uint32_t>(w.handle);
      if (runner->windowHandle(id) == c.window || runner->programWindowName(id) == c.window)
        window = id;
    }
    ASSERT_NE(window, 0u);
    const auto aimed = runner->desktop().windows().partPoint(window, c.area);
    ASSERT_TRUE(aimed);
    const HitTarget hit = map.at({aimed->x + c.nudge.x, aimed->y + c.nudge.y});
    // Kind, window and part must agree together: another window's close button at the same point
    // does not count as a hit on this one.
    EXPECT_EQ(hit.kind == HitTarget::Kind::windowPart && hit.window == window && hit.part == c.area,
              c.hitsPart)
        << static_cast<int>(hit.kind) << " in " << hit.window;
  }
}

TEST(HitMapTest, ACheckboxIsClickedWhereItIsDrawn) {
  std::ostringstream out;
  auto runner =
      world("screen 1440x900\npermission accessibility on\nlaunch\nmenu choose menu.about\n", out);
  const HitMap map = HitMap::of(runner->scene());
  const std::string title = "Check for updates automatically";
  // Left empty when no such mark exists, so a missing checkbox stops the test below instead of
  // being looked for at 0,0.
  std::optional<Rect> box;
  for (const auto& m : map.marks())
    if (m.name() == "checkbox:" + title) box = m.frame;
  ASSERT_TRUE(box);
  const HitTarget hit = map.at(centre(*box));
  EXPECT_EQ(hit.kind, HitTarget::Kind::checkbox);
  EXPECT_EQ(hit.title, title);
  EXPECT_EQ(runner->programWindowName(hit.window), "about");
  // One point past the right edge the click already belongs to the window's blank area, so the
  // box's frame is also the limit of its clickable area.
  EXPECT_EQ(map.at({box->origin.x + box->size.width + 1, centre(*box).y}).kind,
            HitTarget::Kind::world);
}

TEST(HitMapTest, AModalAlertIsInFrontOfEverything) {
  std::ostringstream out;
  auto runner = world(std::string(kDesk), out);
  Scene scene = runner->scene();
  // The alert is set on this copy of the scene, over a desk whose exceptions window is open; the
  // world itself has no alert.
  scene.moment.alert = AlertLook{"Cannot Add This App", "", {"OK"}};
  const HitMap map = HitMap::of(scene);
  std::optional<Rect> ok, alert;
  for (const auto& m : map.marks()) {
    if (m.name() == "alert-button:OK") ok = m.frame;
    if (m.name() == "alert") alert = m.frame;
  }
  ASSERT_TRUE(ok && alert);
  EXPECT_EQ(map.at(centre(*ok)).kind, HitTarget::Kind::alertButton);
  EXPECT_EQ(map.at(centre(*ok)).title, "OK");
  // 3 points in and 40 down is inside the card but off its button: the card takes the click
  // instead of passing it to what lies behind.
  EXPECT_EQ(map.at({alert->origin.x + 3, alert->origin.y + 40}).kind, HitTarget::Kind::alertOther);
}

TEST(HitMapTest, TheOpenPanelPicksByRowInFrontOfEverything) {
  std::ostringstream out;
  auto runner = world(std::string(kDesk), out);
  Scene scene = runner->scene();
  scene.moment.openPanel =
      PanelLook{"Choose an app", {"/Applications/A.app", "/Applications/B.app"}};
  const HitMap map = HitMap::of(scene);
  std::optional<Rect> second, cancel, panel;
  for (const auto& m : map.marks()) {
    if (m.name() == "panel-item:1") second = m.frame;
    if (m.name() == "panel-cancel") cancel = m.frame;
    if (m.name() == "open-panel") panel = m.frame;
  }
  ASSERT_TRUE(second && cancel && panel);
  struct Case {
    const char* name;
    Point at;
    HitTarget::Kind kind;
    int index;
  };
  // Two points above the second row is still the first, so the rows leave no dead strip of that
  // width between them. The margin belongs to the panel, and 5 points to its left the world begins
  // again.
  const Case cases[] = {
      {"the second bundle", centre(*second), HitTarget::Kind::panelItem, 1},
      {"just above it: the first",
       {centre(*second).x, second->origin.y - 2},
       HitTarget::Kind::panelItem,
       0},
      {"Cancel", centre(*cancel), HitTarget::Kind::panelCancel, 0},
      {"the panel's margin",
       {panel->origin.x + 3, panel->origin.y + 3},
       HitTarget::Kind::panelOther,
       0},
      {"beside the panel", {panel->origin.x - 5, panel->origin.y + 3}, HitTarget::Kind::world, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HitTarget hit = map.at(c.at);
    EXPECT_EQ(hit.kind, c.kind);
    EXPECT_EQ(hit.index, c.index);
  }
  // Drawn where the hit map has it: the rows are the panel's, not the exceptions window's.
  const Picture picture = Picture::draw(scene);
  // Both sides are optionals and `second` is known to be set, so a row missing from the picture
  // fails here too.
  EXPECT_EQ(picture.mark("panel-item:1"), second);
}

}  // namespace
}  // namespace vespane::picture
