/*
 * Checks the window list that the simulated window server returns: which windows it holds and in
 * what order, what an entry carries, and how it fails. Each test opens windows in a fresh world
 * and asks copyWindowInfo for the list, mostly through numbers(), which reduces it to window
 * numbers. Those numbers start at 1001 in every world and rise by one per window opened, so the
 * order of the window() calls decides what the expectations mean.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;

using Numbers = std::vector<std::int64_t>;

// The window numbers of a list, front to back; none when there is no list.
std::optional<Numbers> numbers(AxWorld& w, std::uint32_t options) {
  auto list = w.sys->windowServer->copyWindowInfo(options, kCGNullWindowID);
  if (!list || !list->asArray()) return std::nullopt;
  Numbers result;
  for (const Value& entry : *list->asArray()) {
    const Value* n = entry.find("kCGWindowNumber");
    // An entry whose number is missing or not an integer counts as -1, so it still takes its place
    // in the list instead of vanishing from the comparison.
    result.push_back(n && n->asInteger() ? *n->asInteger() : -1);
  }
  return result;
}

TEST(WorldWindowList, OnScreenOnlyOrEveryWindowFrontToBack) {
  AxWorld w;
  const AppHandle a = w.app("A");
  const AppHandle hidden = w.app("Hidden");
  w.window(a);  // 1001
  WindowSpec elsewhere;
  elsewhere.space = 2;
  w.window(a, elsewhere);                  // 1002
  const WindowHandle small = w.window(a);  // 1003
  w.desktop.minimize(small, true);
  w.window(hidden);  // 1004
  w.desktop.hide(hidden, true);
  WindowSpec bare;
  bare.hasAX = false;
  w.window(a, bare);  // 1005: listed, though it has no element
  WindowSpec above;
  above.layer = 25;
  w.window(a, above);                  // 1006: a higher layer comes first
  w.desktop.closeWindow(w.window(a));  // 1007: gone

  // Left out are 1002 (on space 2), 1003 (minimized), 1004 (its application is hidden) and 1007
  // (closed). Without the lowest bit, as in 0x10 below, the first three come back and only the
  // closed one stays away.
  EXPECT_EQ(numbers(w, 0x11), (Numbers{1006, 1005, 1001}));
  EXPECT_EQ(numbers(w, 0x10), (Numbers{1006, 1005, 1004, 1003, 1002, 1001}));
  // Being on screen depends on the current space: 1002 appears, and the windows that stayed on the
  // first space drop out, even 1006 with its higher layer.
  w.desktop.setCurrentSpace(2);
  EXPECT_EQ(numbers(w, 0x11), (Numbers{1002}));
}

TEST(WorldWindowList, EntriesCarryTheWindowServerKeys) {
  AxWorld w;
  AppSpec params;
  params.pid = 777;
  WindowSpec ws;
  ws.frame = Rect{{10, 20}, {300, 200}};
  ws.alpha = 0.5;
  ws.layer = 3;
  w.window(w.app("A", params), ws);
  auto list = w.sys->windowServer->copyWindowInfo(0x11, kCGNullWindowID);
  ASSERT_TRUE(list && list->asArray() && list->asArray()->size() == 1);
  const Value& entry = list->asArray()->front();
  EXPECT_EQ(*entry.find("kCGWindowOwnerPID"), Value(777));
  EXPECT_EQ(*entry.find("kCGWindowLayer"), Value(3));
  EXPECT_EQ(*entry.find("kCGWindowAlpha"), Value(0.5));
  EXPECT_EQ(*entry.find("kCGWindowNumber"), Value(1001));
  EXPECT_EQ(*entry.find("kCGWindowBounds"), Value(Dictionary{{"X", Value(10.0)},
                                                             {"Y", Value(20.0)},
                                                             {"Width", Value(300.0)},
                                                             {"Height", Value(200.0)}}));
}

TEST(WorldWindowList, FailuresAndBrokenFields) {
  AxWorld w;
  const AppHandle a = w.app("A");
  const WindowHandle front = w.window(a);
  w.window(a);

  // The count is spent by requests whatever their options: 0x11 uses one, 0x10 the other.
  w.desktop.setWindowListFailure(2);
  EXPECT_EQ(numbers(w, 0x11), std::nullopt);
  EXPECT_EQ(numbers(w, 0x10), std::nullopt);
  EXPECT_TRUE(numbers(w, 0x11)) << "two requests fail, the third is answered";

  // With no count the failure lasts until it is cleared; three requests in a row show that it is
  // not used up.
  w.desktop.setWindowListFailure(std::nullopt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(numbers(w, 0x11), std::nullopt);
  w.desktop.clearWindowListFailure();
  EXPECT_TRUE(numbers(w, 0x11));

  struct Case {
    const char* key;
    bool missing;
  };
  for (const Case c : {Case{"kCGWindowNumber", true}, Case{"kCGWindowNumber", false},
                       Case{"kCGWindowBounds", false}, Case{"kCGWindowOwnerPID", true}}) {
    SCOPED_TRACE(std::string(c.key) + (c.missing ? " missing" : " bad"));
    AxWorld x;
    const AppHandle b = x.app("B");
    const WindowHandle broken = x.window(b);
    x.window(b);
    x.desktop.setWindowField(broken, c.key, c.missing);
    auto list = x.sys->windowServer->copyWindowInfo(0x11, kCGNullWindowID);
    ASSERT_TRUE(list && list->asArray() && list->asArray()->size() == 2);
    // The broken window was opened first, so it is at the back, and the untouched one opened after
    // it is at the front.
    const Value& bad = list->asArray()->back();
    const Value& good = list->asArray()->front();
    if (c.missing) {
      EXPECT_EQ(bad.find(c.key), nullptr);
    } else {
      ASSERT_NE(bad.find(c.key), nullptr);
      // A bad field is present but of a kind no reader expects, neither a number nor a dictionary,
      // which covers both the numeric keys and the bounds.
      EXPECT_FALSE(bad.find(c.key)->asNumber());
      EXPECT_FALSE(bad.find(c.key)->asDictionary());
    }
    EXPECT_NE(good.find(c.key), nullptr) << "only that window's entry is broken";
  }
  (void)front;
}

}  // namespace
}  // namespace vespane::desktop
