/*
 * Checks the window server's list as a program would receive it, both when the simulated desktop
 * builds it from its own windows and when a recorded list is loaded in its place. Requests go
 * through one call, copyWindowInfo, and the tests change its answer beforehand: a failure setting
 * comes first, then a loaded list, then the world's windows. Both settings stay on the world until
 * they are cleared or, for a counted failure, used up. The last test covers the reader that turns
 * property list files into such recorded lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/WindowListFile.hpp"
#include "formats/PlistValue.hpp"
#include "tests/desktop/AxWorld.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;
using test::titled;

using Numbers = std::vector<std::int64_t>;

// The window numbers of a list, front to back; none when there is no list.
std::optional<Numbers> numbers(AxWorld& w, std::uint32_t options) {
  auto list = w.sys->windowServer->copyWindowInfo(options, kCGNullWindowID);
  // A refused request and an answer that is not an array both come back as no list, which keeps
  // them apart from an empty list.
  if (!list || !list->asArray()) return std::nullopt;
  Numbers result;
  for (const Value& entry : *list->asArray()) {
    const Value* n = entry.find("kCGWindowNumber");
    // An entry without an integer number becomes -1 and is not skipped, so the result has as many
    // items as the list and the positions still match.
    result.push_back(n && n->asInteger() ? *n->asInteger() : -1);
  }
  return result;
}

// The options differ in one bit: 0x11 asks for on-screen windows only, 0x10 does not. Numbers
// count up from 1001 in opening order, so each window below is known by its number. The full list
// keeps windows that are minimized, hidden or on another Space and drops only the closed one.
TEST(WorldWindowListTest, OnScreenOnlyOrEveryWindowFrontToBack) {
  AxWorld w;
  const AppHandle a = w.app("A");
  const AppHandle hidden = w.app("Hidden");
  w.window(a);  // 1001
  WindowParams elsewhere;
  elsewhere.space = 2;
  w.window(a, elsewhere);                  // 1002
  const WindowHandle small = w.window(a);  // 1003
  w.desktop.windows().setMinimized(small, true);
  w.window(hidden);  // 1004
  // Hiding acts on the app, and its window 1004 leaves the on-screen list with it.
  w.desktop.processes().setHidden(hidden, true);
  WindowParams bare;
  bare.hasAX = false;
  w.window(a, bare);  // 1005: listed, though it has no element
  WindowParams above;
  above.layer = 25;
  w.window(a, above);                      // 1006: a higher layer comes first
  w.desktop.windows().close(w.window(a));  // 1007: gone

  EXPECT_EQ(numbers(w, 0x11), (Numbers{1006, 1005, 1001}));
  EXPECT_EQ(numbers(w, 0x10), (Numbers{1006, 1005, 1004, 1003, 1002, 1001}));
  // On-screen means on the Space now shown: after the switch 1002 is the only one left, and even
  // the window on layer 25 is gone.
  w.desktop.spaces().show(2);
  EXPECT_EQ(numbers(w, 0x11), (Numbers{1002}));
}

// Process id, layer and number are expected as integers, alpha and the four bounds as reals,
// because a program reading the list may ask for one type and get nothing for the other.
TEST(WorldWindowListTest, EntriesCarryTheWindowServerKeys) {
  AxWorld w;
  AppParams params;
  params.pid = 777;
  WindowParams ws;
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

// Covers two kinds of trouble: the whole request failing, and a single field of a single window
// being absent or of the wrong type.
TEST(WorldWindowListTest, FailuresAndBrokenFields) {
  AxWorld w;
  const AppHandle a = w.app("A");
  const WindowHandle front = w.window(a);
  w.window(a);

  // The count is shared by all requests whatever their options, so each call to numbers uses one
  // up.
  w.desktop.setWindowListFailure(2);
  EXPECT_EQ(numbers(w, 0x11), std::nullopt);
  EXPECT_EQ(numbers(w, 0x10), std::nullopt);
  EXPECT_TRUE(numbers(w, 0x11)) << "two requests fail, the third is answered";

  // Without a count the failure never runs out by itself and has to be cleared.
  w.desktop.setWindowListFailure(std::nullopt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(numbers(w, 0x11), std::nullopt);
  w.desktop.clearWindowListFailure();
  EXPECT_TRUE(numbers(w, 0x11));

  struct Case {
    const char* key;
    bool missing;
  };
  // Each case gets its own world, so a fault set for one key cannot show up in the next.
  for (const Case c : {Case{"kCGWindowNumber", true}, Case{"kCGWindowNumber", false},
                       Case{"kCGWindowBounds", false}, Case{"kCGWindowOwnerPID", true}}) {
    SCOPED_TRACE(std::string(c.key) + (c.missing ? " missing" : " bad"));
    AxWorld x;
    const AppHandle b = x.app("B");
    const WindowHandle broken = x.window(b);
    x.window(b);
    x.desktop.windows().setFieldFault(broken, c.key,
                                      c.missing ? FieldFault::missing : FieldFault::badType);
    auto list = x.sys->windowServer->copyWindowInfo(0x11, kCGNullWindowID);
    ASSERT_TRUE(list && list->asArray() && list->asArray()->size() == 2);
    // The broken window was opened first, so it is the rear one and comes last in the list.
    const Value& bad = list->asArray()->back();
    const Value& good = list->asArray()->front();
    if (c.missing) {
      EXPECT_EQ(bad.find(c.key), nullptr);
    } else {
      ASSERT_NE(bad.find(c.key), nullptr);
      // The keys tried here normally hold a number or a dictionary, so a bad type has to be
      // neither.
      EXPECT_FALSE(bad.find(c.key)->asNumber());
      EXPECT_FALSE(bad.find(c.key)->asDictionary());
    }
    EXPECT_NE(good.find(c.key), nullptr) << "only that window's entry is broken";
  }
  (void)front;
}

// Sets the same fault on six keys to show how it treats each: integers turn into reals of equal
// value (1001 becomes 1001.0), bounds are changed inside their dictionary, and a key the entry
// lacks stays absent.
TEST(WorldWindowListTest, IntegralFieldsWrittenAsReals) {
  AxWorld w;
  AppParams params;
  params.pid = 640;
  const WindowHandle win = w.window(w.app("A", params));
  for (const char* key : {"kCGWindowNumber", "kCGWindowOwnerPID", "kCGWindowLayer",
                          "kCGWindowBounds", "kCGWindowAlpha", "kCGWindowName"}) {
    w.desktop.windows().setFieldFault(win, key, FieldFault::real);
  }
  auto list = w.sys->windowServer->copyWindowInfo(0x11, kCGNullWindowID);
  ASSERT_TRUE(list && list->asArray() && list->asArray()->size() == 1);
  const Value& entry = list->asArray()->front();
  EXPECT_EQ(*entry.find("kCGWindowNumber"), Value(1001.0));
  EXPECT_EQ(*entry.find("kCGWindowOwnerPID"), Value(640.0));
  EXPECT_EQ(*entry.find("kCGWindowLayer"), Value(0.0));
  EXPECT_TRUE(entry.find("kCGWindowBounds")->find("Width")->asReal());
  EXPECT_EQ(*entry.find("kCGWindowAlpha"), Value(1.0)) << "a real stays a real";
  EXPECT_EQ(entry.find("kCGWindowName"), nullptr) << "a missing key is not made up";
}

const std::string kLists = std::string(VESPANE_FIXTURES_DIR) + "/windowlists/";

// Gives an empty array when the value is not a list, so a wrong answer fails the comparison and
// does not dereference null.
Array entries(const Value& list) {
  return list.asArray() ? *list.asArray() : Array{};
}

TEST(WorldWindowListTest, ALoadedListAnswersAsItStandsUntilCleared) {
  AxWorld w;
  const AppHandle a = w.app("A");
  w.window(a, titled("own"));  // 1001
  auto file = readWindowListFile(kLists + "switch-2014-textedit-save-sheet.plist");
  ASSERT_TRUE(file.entries) << file.error;
  // From here the recording replaces the world's windows in the answer; window 1001 does not
  // appear among its entries.
  w.desktop.loadWindowList(*file.entries);

  for (std::uint32_t options : {0x11u, 0x10u, 0x0u}) {
    SCOPED_TRACE(options);
    auto list = w.sys->windowServer->copyWindowInfo(options, kCGNullWindowID);
    ASSERT_TRUE(list);
    EXPECT_EQ(entries(*list), *file.entries) << "every entry, in order, with its own types";
  }
  // The world's own windows still answer Accessibility queries.
  EXPECT_EQ(w.windowTitles(a), (std::vector<std::string>{"own"}));

  // The failure is used up by the first request, after which the recording answers again, so the
  // two settings do not cancel each other.
  w.desktop.setWindowListFailure(1);
  EXPECT_EQ(numbers(w, 0x11), std::nullopt) << "a failure comes before the recorded answer";
  EXPECT_EQ(numbers(w, 0x11)->size(), file.entries->size());

  // Clearing brings back the list built from the world, where 1001 was open all along.
  w.desktop.clearLoadedWindowList();
  EXPECT_EQ(numbers(w, 0x11), (Numbers{1001}));
}

// A loaded list is filtered by its own key, not by the state of the world. Any non-zero number
// counts as on screen, -1 included, while text does not, even "1".
TEST(WorldWindowListTest, OnScreenOptionKeepsEntriesWhoseOnScreenKeyIsAbsentTrueOrNonZero) {
  struct Case {
    const char* name;
    std::optional<Value> onScreen;
    bool kept;
  };
  const Case cases[] = {
      {"absent", std::nullopt, true},  {"true", Value(true), true},
      {"false", Value(false), false},  {"integer 1", Value(1), true},
      {"integer 0", Value(0), false},  {"real 1.0", Value(1.0), true},
      {"real 0.0", Value(0.0), false}, {"negative", Value(-1), true},
      {"text", Value("1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    Dictionary entry{{"kCGWindowNumber", Value(7)}};
    if (c.onScreen) entry.emplace("kCGWindowIsOnscreen", *c.onScreen);
    // The second entry is no dictionary and so cannot carry the key. It is treated like one where
    // the key is absent and shows up as -1 under both options.
    w.desktop.loadWindowList(Array{Value(std::move(entry)), Value("not a dictionary")});
    EXPECT_EQ(numbers(w, 0x11), c.kept ? (Numbers{7, -1}) : (Numbers{-1}));
    EXPECT_EQ(numbers(w, 0x10), (Numbers{7, -1})) << "without the option every entry is listed";
  }
}

// The same recording is read as XML and as binary and must give equal entries. Files that cannot
// be used must give no entries together with an error text.
TEST(WorldWindowListTest, RecordedFilesReadInEitherFormat) {
  const std::string xmlPath = kLists + "switch-2016-xcode-fullscreen-1366x768.plist";
  auto xml = readWindowListFile(xmlPath);
  ASSERT_TRUE(xml.entries) << xml.error;
  ASSERT_EQ(xml.entries->size(), 2u);
  EXPECT_EQ(*xml.entries->front().find("kCGWindowNumber"), Value(14131));

  const test::TempDir dir;

  // The same list in Apple's binary format.
  std::ifstream in(xmlPath, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plist_t root = nullptr;
  plist_from_xml(text.data(), static_cast<std::uint32_t>(text.size()), &root);
  ASSERT_NE(root, nullptr);
  char* bin = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root, &bin, &length);
  // The binary buffer is a separate allocation, so the tree can go before the buffer is used.
  plist_free(root);
  ASSERT_NE(bin, nullptr);
  // The length is passed explicitly because binary data may contain zero bytes. The string owns a
  // copy, so the buffer can be freed right after.
  const std::string binary(bin, length);
  plist_to_bin_free(bin);
  auto fromBinary = readWindowListFile(dir.write("list.bplist", binary));
  ASSERT_TRUE(fromBinary.entries) << fromBinary.error;
  EXPECT_EQ(*fromBinary.entries, *xml.entries);

  struct Bad {
    const char* name;
    std::string path;
  };
  // The last row is a well-formed property list, yet it is refused because a window list needs an
  // array at its root.
  const Bad bad[] = {
      {"no such file", (dir / "missing.plist").string()},
      {"a folder", dir.string()},
      {"not a property list", dir.write("text.plist", "kCGWindowNumber = 1;")},
      {"a dictionary at the root",
       dir.write("dict.plist", *formats::writePlistXml(Value(Dictionary{})))},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    auto file = readWindowListFile(b.path);
    EXPECT_FALSE(file.entries);
    EXPECT_FALSE(file.error.empty());
  }
}

}  // namespace
}  // namespace vespane::desktop
